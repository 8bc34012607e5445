/*
 * Builds archive images in memory and gives tests temporary folders, file helpers and an engine
 * fixture. ArchiveOfStreams works out offsets and sizes and leaves the byte layout to
 * ArchiveBytes; LiteralChunks makes streams it can take. The state folder is process-wide, held in
 * an environment variable: one folder is set during static initialization, and an OwnStateFolder
 * replaces it for its lifetime, then puts the earlier value back.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace kelvorn_test {

namespace fs = std::filesystem;

Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Repeat(std::uint8_t value, std::size_t n) {
    return Bytes(n, value);
}

// Takes bits 16 to 23 of each step of a linear congruential generator and drops a value equal to
// the last one kept, so the loop may step more than n times. The same seed gives the same bytes.
Bytes Distinct(std::size_t n, std::uint32_t seed) {
    Bytes out;
    std::uint32_t x = seed * 2654435761u + 1;
    while (out.size() < n) {
        x = x * 1103515245u + 12345u;
        const auto b = static_cast<std::uint8_t>(x >> 16);
        if (out.empty() || out.back() != b) out.push_back(b);
    }
    return out;
}

namespace {
// Little-endian, whatever the host: 300 (0x12C) becomes 2C 01 00 00. The unsigned copy keeps the
// shifts well defined for negatives; -1 becomes four FF bytes.
void PutInt(Bytes& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
}  // namespace

Bytes ArchiveBytes(const std::vector<Entry>& entries, const Bytes& data) {
    Bytes out;
    PutInt(out, static_cast<std::int32_t>(entries.size()));
    for (const Entry& e : entries) {
        PutInt(out, e.Offset);
        PutInt(out, e.Hlam0);
        PutInt(out, e.Size);
        PutInt(out, e.Hlam1);
        // The name field has a fixed width: a shorter name is padded with zeros, a longer one is
        // cut, and one that fills it has no terminating zero.
        Bytes name(JFLFile::kNameSize, 0);
        std::memcpy(name.data(), e.Name.data(), std::min<std::size_t>(e.Name.size(), name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    out.insert(out.end(), JFLFile::kGapSize, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes ArchiveOfStreams(const std::vector<std::pair<std::string, Bytes>>& members) {
    std::vector<Entry> entries;
    Bytes data;
    // Offsets count from the start of the archive, so the first depends on how many members the
    // table holds.
    std::int64_t at = JFLFile::DataStart(static_cast<std::int64_t>(members.size()));
    for (const auto& [name, stream] : members) {
        // Size is one less than the stream's length. Streams of 5 and 3 bytes with data starting
        // at D give offsets D and D+5 and sizes 4 and 2; an empty stream gives -1.
        entries.push_back(
            {static_cast<std::int32_t>(at), static_cast<std::int32_t>(stream.size()) - 1, name});
        data.insert(data.end(), stream.begin(), stream.end());
        at += static_cast<std::int64_t>(stream.size());
    }
    return ArchiveBytes(entries, data);
}

// Each chunk is a length byte followed by that many bytes: 300 bytes become chunks of 127, 127 and
// 46, 303 bytes in all. Empty content gives an empty stream.
Bytes LiteralChunks(const Bytes& content) {
    Bytes out;
    for (std::size_t at = 0; at < content.size(); at += JFLFile::kMaxBlockLen) {
        const std::size_t n = std::min<std::size_t>(JFLFile::kMaxBlockLen, content.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), content.begin() + static_cast<std::ptrdiff_t>(at),
                   content.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return out;
}

ScratchDir::ScratchDir() {
    static int serial = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Parameterized tests have '/' in their names, which would otherwise split the folder name
    // into nested paths.
    for (char& c : name)
        if (c == '/') c = '_';
    path_ = fs::temp_directory_path() / ("kelvorn-test-" + std::to_string(std::random_device{}()) +
                                         "-" + std::to_string(serial++) + "-" + name);
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // A test may have taken away the folder's write permission, which would block removal. Errors
    // go to ec because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

namespace {

#ifdef _WIN32
constexpr const char* kStateVariable = "LOCALAPPDATA";
#else
constexpr const char* kStateVariable = "XDG_STATE_HOME";
#endif

fs::path FreshFolder(const std::string& lead) {
    static int serial = 0;
    const fs::path path =
        fs::temp_directory_path() /
        (lead + std::to_string(std::random_device{}()) + "-" + std::to_string(serial++));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// The test program's own state folder, from its start to its end.
struct TProgramStateFolder {
    TProgramStateFolder() : path(FreshFolder("kelvorn-test-state-")) {
        SetStateFolderVariable(path.string());
    }
    ~TProgramStateFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};
// Constructed before main runs, so the variable is already set when the first test starts.
const TProgramStateFolder programStateFolder;

}  // namespace

void SetStateFolderVariable(const std::optional<std::string>& path) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so none and an empty path come to the same;
    // elsewhere an empty path leaves it set but empty.
    _putenv_s(kStateVariable, path ? path->c_str() : "");
#else
    if (path)
        ::setenv(kStateVariable, path->c_str(), 1);
    else
        ::unsetenv(kStateVariable);
#endif
}

OwnStateFolder::OwnStateFolder() : path_(FreshFolder("kelvorn-test-own-state-")) {
    // Copied before the variable changes, since getenv's pointer may not outlive that. If it was
    // unset, previous_ stays empty and the destructor unsets it again.
    if (const char* before = std::getenv(kStateVariable)) previous_ = before;
    SetStateFolderVariable(path_.string());
}

OwnStateFolder::~OwnStateFolder() {
    SetStateFolderVariable(previous_);
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> NamesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A file that cannot be opened reads as empty bytes.
Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    const Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

void EngineTest::SetUp() {
    JFLFile::ResetJFLEngine();
    options.Path = dir / "descriptor.txt";
    bound.emplace(JFLFile::TJFLSinks{&log, &overall, &perFile, &options, &messages});
}

void EngineTest::TearDown() {
    // Unbinds first, so that the engine is reset with no sinks bound, as in SetUp.
    bound.reset();
    JFLFile::ResetJFLEngine();
}

}  // namespace kelvorn_test
