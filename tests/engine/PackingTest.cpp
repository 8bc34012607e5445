// Packing a directory into an archive: the bytes written, the log and the bars, compression,
// failures, and round trips through the unpacker.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "DirectoryPacking.h"
#include "PathRules.h"
#include "TestSupport.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

const std::string kAll = std::string(1, PathDelim) + "*.*";

std::vector<TJFLFileEntry> TableOf(const Bytes& archive) {
    std::int32_t count = 0;
    std::memcpy(&count, archive.data(), sizeof count);
    std::vector<TJFLFileEntry> table(static_cast<std::size_t>(count));
    std::memcpy(table.data(), archive.data() + kCountSize, table.size() * sizeof(TJFLFileEntry));
    return table;
}

std::string NameOf(const TJFLFileEntry& e) {
    return ConvertJFLFileNameToString(e.Name);
}

Bytes StoredOf(const Bytes& archive, const TJFLFileEntry& e) {
    return Bytes(archive.begin() + e.Offset, archive.begin() + e.Offset + e.Size + 1);
}

// The layout every packed archive has: five zero bytes after the table, the first member
// right behind them, each member right after the one before, the last one ending the file.
void ExpectBackToBack(const Bytes& archive) {
    const std::vector<TJFLFileEntry> table = TableOf(archive);
    const std::int64_t start = DataStart(static_cast<std::int64_t>(table.size()));
    ASSERT_GE(archive.size(), static_cast<std::size_t>(start));
    EXPECT_EQ(Bytes(archive.begin() + start - kGapSize, archive.begin() + start),
              Bytes(kGapSize, 0));
    std::int64_t at = start;
    for (const TJFLFileEntry& e : table) {
        EXPECT_EQ(e.Offset, at) << NameOf(e);
        EXPECT_EQ(e.Hlam0, 0);
        EXPECT_EQ(e.Hlam1, 0);
        at = static_cast<std::int64_t>(e.Offset) + e.Size + 1;
    }
    EXPECT_EQ(at, static_cast<std::int64_t>(archive.size()));
}

Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// Runs of 1 to 300 bytes of a few values: long runs, short ones and pairs.
Bytes RunHeavy(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        const std::size_t len = rng() % 4 == 0 ? 1 + rng() % 300 : 1 + rng() % 4;
        out.insert(out.end(), len, static_cast<std::uint8_t>(rng() % 5));
    }
    out.resize(n);
    return out;
}

// Stretches of random bytes, runs and text.
Bytes Mixed(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    const Bytes text = ToBytes("All work and no play makes a dull archive.\r\n");
    while (out.size() < n) {
        switch (rng() % 3) {
            case 0: {
                const Bytes r = RandomBytes(1 + rng() % 200, rng());
                out.insert(out.end(), r.begin(), r.end());
                break;
            }
            case 1:
                out.insert(out.end(), 3 + rng() % 400, static_cast<std::uint8_t>(rng()));
                break;
            default:
                out.insert(out.end(), text.begin(), text.end());
        }
    }
    out.resize(n);
    return out;
}

class Packing : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directory(src);
    }
    void Put(const std::string& name, const Bytes& content) {
        WriteFile(JoinPath(src, name), content);
    }
    void Pack() { RunPackCommand(archive, src); }
    Bytes Archive() const { return ReadFile(archive); }
    // The member names in the order the listing delivers them, which is the archive's order.
    TStringList Order() const { return GetDirContent(src, kAll, false, false); }
    // Stored chunk stream by member name.
    std::map<std::string, Bytes> Stored() const {
        const Bytes bytes = Archive();
        std::map<std::string, Bytes> out;
        for (const TJFLFileEntry& e : TableOf(bytes)) out[NameOf(e)] = StoredOf(bytes, e);
        return out;
    }

    // An archive at `archive` from before, which a failed pack must leave as it is.
    Bytes PutPreviousArchive() {
        const Bytes previous = ArchiveOfStreams({{"old.txt", LiteralChunks(ToBytes("old"))}});
        WriteFile(archive, previous);
        return previous;
    }

    const std::string src = dir / "src";
    const std::string archive = dir / "out.jfl";
};

TEST_F(Packing, WorkedExampleByteForByte) {
    const Bytes bin = RandomBytes(200, 3);
    Put("a.txt", ToBytes("abc"));
    Put("b.bin", bin);
    Pack();

    const Bytes abc = {0x03, 'a', 'b', 'c'};
    const Bytes binStream = Concat({Bytes{0x7F}, Bytes(bin.begin(), bin.begin() + 127), Bytes{0x49},
                                    Bytes(bin.begin() + 127, bin.end())});
    const Bytes expected =
        Order() == TStringList{"a.txt", "b.bin"}
            ? ArchiveBytes({{441, 3, "a.txt"}, {445, 201, "b.bin"}}, Concat({abc, binStream}))
            : ArchiveBytes({{441, 201, "b.bin"}, {643, 3, "a.txt"}}, Concat({binStream, abc}));
    EXPECT_EQ(Archive(), expected);
    EXPECT_EQ(Archive().size(), 647u);
    EXPECT_EQ(GetNumberOfEntries(), 0) << "packing leaves the count of the last open alone";
    ASSERT_EQ(JFLFileEntries.size(), 2u) << "the table in memory is the one just packed";
}

TEST_F(Packing, NoFilesGiveANineByteArchive) {
    fs::create_directory(dir / "onlydirs");
    fs::create_directory(dir / "onlydirs/sub");
    WriteFile(dir / "onlydirs/sub/deep.bin", ToBytes("deep"));
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"empty directory", src},
        {"only a subdirectory", dir / "onlydirs"},
        {"missing directory", dir / "missing"},
    };
    for (const auto& c : cases) {
        log.Lines.clear();
        overall = RecordingBar{};
        perFile = RecordingBar{};
        RunPackCommand(archive, c.path);
        EXPECT_EQ(Archive(), Bytes(9, 0)) << c.what;
        EXPECT_EQ(log.Lines, TStringList{"Position:9,Filenames count:0"}) << c.what;
        EXPECT_EQ(overall.Min, 0);
        EXPECT_EQ(overall.Max, -1);
        EXPECT_TRUE(overall.Positions.empty());
        EXPECT_EQ(perFile.Changes, 0) << "the per-file bar is not touched";
        EXPECT_TRUE(perFile.Positions.empty());
    }
}

TEST_F(Packing, MembersAreCutInto127ByteLiteralChunks) {
    const struct {
        std::size_t length;
        std::int32_t size;  // the entry's Size: stored length minus one
    } cases[] = {{0, -1},    {1, 1},     {126, 126}, {127, 127},
                 {128, 129}, {254, 255}, {255, 257}, {1000, 1007}};
    for (const auto& c : cases) {
        fs::remove_all(src);
        fs::create_directory(src);
        const Bytes content = RandomBytes(c.length, static_cast<std::uint32_t>(c.length));
        Put("m.bin", content);
        Pack();
        const Bytes bytes = Archive();
        const std::vector<TJFLFileEntry> table = TableOf(bytes);
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table[0].Size, c.size) << c.length;
        EXPECT_EQ(table[0].Offset, 225) << c.length;
        EXPECT_EQ(StoredOf(bytes, table[0]), LiteralChunks(content)) << c.length;
        ExpectBackToBack(bytes);
    }
}

// Files are read ahead of the packer in pieces of 64 KiB, a few dozen at a time: many files of
// sizes around those bounds, empty ones among them, come out whole and in their order.
TEST_F(Packing, ManyMembersOfEverySizeKeepTheirBytesAndOrder) {
    const std::size_t sizes[] = {0, 1, 127, 65535, 65536, 65537, 2, 0, 4096, 131072, 200001, 3};
    std::map<std::string, Bytes> files;
    for (int i = 0; i < 150; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        files[name] = RandomBytes(sizes[i % std::size(sizes)], static_cast<std::uint32_t>(i));
        Put(name, files[name]);
    }
    Pack();
    const Bytes bytes = Archive();
    const std::vector<TJFLFileEntry> table = TableOf(bytes);
    ASSERT_EQ(table.size(), files.size());
    const TStringList order = Order();
    for (std::size_t i = 0; i < table.size(); ++i) {
        ASSERT_EQ(NameOf(table[i]), order[i]);
        ASSERT_EQ(StoredOf(bytes, table[i]), LiteralChunks(files[order[i]])) << order[i];
    }
    ExpectBackToBack(bytes);
}

TEST_F(Packing, EmptyMembersPointAtTheNextMember) {
    Put("empty1", {});
    Put("data.bin", RandomBytes(300, 1));
    Put("empty2", {});
    Put("z", ToBytes("z"));
    Pack();
    const Bytes bytes = Archive();
    ExpectBackToBack(bytes);  // an empty member's Offset is where the next one begins
    for (const TJFLFileEntry& e : TableOf(bytes))
        if (NameOf(e).starts_with("empty")) {
            EXPECT_EQ(e.Size, -1);
        }
}

TEST_F(Packing, LogLinesAndBars) {
    const std::size_t big = 300000;
    Put("a.txt", ToBytes("abc"));
    Put("empty", {});
    Put("big.bin", RandomBytes(big, 5));
    Pack();
    const Bytes bytes = Archive();
    const std::vector<TJFLFileEntry> table = TableOf(bytes);

    TStringList expected{"Position:657,Filenames count:3"};
    for (const TJFLFileEntry& e : table) {
        const std::string path = JoinPath(src, NameOf(e));
        expected.push_back(" <<<< " + path + " >>>>");
        expected.push_back(" Original Length:" + std::to_string(fs::file_size(path)));
        expected.push_back("Name:" + NameOf(e));
        expected.push_back("Offset:" + std::to_string(e.Offset));
        expected.push_back("Size:" + std::to_string(e.Size));
    }
    EXPECT_EQ(log.Lines, expected);
    EXPECT_NE(std::find(log.Lines.begin(), log.Lines.end(), "Size:-1"), log.Lines.end());

    EXPECT_EQ(overall.Min, 0);
    EXPECT_EQ(overall.Max, 2);
    EXPECT_EQ(overall.Positions, (std::vector<std::int32_t>{0, 1, 2}));

    // The per-file bar starts at 0 for every member, follows the bytes read in a few steps
    // and ends at the member's size; the last member's range stays on it.
    EXPECT_EQ(perFile.Min, 0);
    EXPECT_EQ(perFile.Max,
              static_cast<std::int32_t>(fs::file_size(JoinPath(src, NameOf(table.back())))));
    std::vector<std::vector<std::int32_t>> runs;
    for (std::int32_t p : perFile.Positions) {
        if (p == 0) runs.emplace_back();
        runs.back().push_back(p);
    }
    ASSERT_EQ(runs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto size = static_cast<std::int32_t>(fs::file_size(JoinPath(src, NameOf(table[i]))));
        EXPECT_EQ(runs[i].back(), size) << NameOf(table[i]);
        EXPECT_TRUE(std::is_sorted(runs[i].begin(), runs[i].end()));
        if (size == big) {
            EXPECT_GE(runs[i].size(), 4u) << "moves while the member is written";
            EXPECT_LE(runs[i].size(), big / 65536 + 2) << "but only now and then";
        }
    }
}

TEST_F(Packing, NamesAreCutTo200Characters) {
    const std::string n200(200, 'a'), n201 = std::string(200, 'b') + "c";
    Put(n200, ToBytes("x"));
    Put(n201, ToBytes("y"));
    Pack();
    const Bytes bytes = Archive();
    std::set<std::string> names;
    for (const TJFLFileEntry& e : TableOf(bytes)) {
        EXPECT_EQ(std::find(e.Name.begin(), e.Name.end(), '\0'), e.Name.end())
            << "the field holds no NUL";
        names.insert(NameOf(e));
    }
    EXPECT_EQ(names, (std::set<std::string>{n200, std::string(200, 'b')}));
}

TEST_F(Packing, SkipsDirectoriesAndPacksHiddenAndLinkedFiles) {
    Put("plain.bin", ToBytes("plain"));
    Put(".hidden", ToBytes("hidden"));
    fs::create_directory(JoinPath(src, "sub"));
    Put("sub/inner.bin", ToBytes("inner"));
    std::error_code ec;
    fs::create_directory_symlink(JoinPath(src, "sub"), JoinPath(src, "dirlink"), ec);
    if (!ec) fs::create_symlink(JoinPath(src, "plain.bin"), JoinPath(src, "filelink"), ec);
    const bool links = !ec;  // Windows lets only administrators and developer mode make links
    Pack();
    std::map<std::string, Bytes> expected = {{"plain.bin", LiteralChunks(ToBytes("plain"))},
                                             {".hidden", LiteralChunks(ToBytes("hidden"))}};
    if (links) expected["filelink"] = LiteralChunks(ToBytes("plain"));
    EXPECT_EQ(Stored(), expected);
}

TEST_F(Packing, CompressionFollowsTheOptions) {
    const Bytes block = Repeat('x', 127);
    const Bytes plain = LiteralChunks(block);  // 7F and the 127 bytes
    const Bytes packed = {0xFC, 'x'};          // one run chunk of 127
    const TStringList names = {"a.txt",     "b.ifc", "c.bmp", "D.TXT", "NOTES.TXT",
                               "e.txt.bmp", ".txt",  "txt",   "x.ifc"};
    for (const std::string& n : names) Put(n, block);

    const struct {
        bool rle, bitmapsOnly;
        std::set<std::string> compressed;
    } cases[] = {
        {false, false, {}},
        {false, true, {}},
        {true, false, {names.begin(), names.end()}},
        {true, true, {"c.bmp", "D.TXT", "NOTES.TXT", "e.txt.bmp", "txt"}},
    };
    for (const auto& c : cases) {
        options.Rle = c.rle;
        options.BitmapsOnly = c.bitmapsOnly;
        messages.Texts.clear();
        Pack();
        for (const auto& [name, stored] : Stored())
            EXPECT_EQ(stored, c.compressed.count(name) ? packed : plain)
                << name << " rle=" << c.rle << " bitmapsOnly=" << c.bitmapsOnly;
        EXPECT_EQ(messages.Texts, TStringList(c.compressed.size(), "Block length=2"));
        ExpectBackToBack(Archive());
    }
}

// The switch is read again for every block: turning it off while the first block's message
// is up leaves the member's later blocks plain.
TEST_F(Packing, OptionsAreReadForEveryBlock) {
    class SwitchingOff : public TJFLMessageBox {
      public:
        explicit SwitchingOff(FakeOptions& o) : options(o) {}
        void Show(std::string_view) override { options.Rle = false; }
        FakeOptions& options;
    } box(options);
    InitJFLMessageBox(&box);
    options.Rle = true;
    const Bytes content = Repeat('x', 3 * 127);
    Put("m.bmp", content);
    Pack();
    EXPECT_EQ(Stored()["m.bmp"], Concat({Bytes{0xFC, 'x'}, LiteralChunks(Repeat('x', 2 * 127))}));

    RunUnpackCommand(archive, dir.Str());
    EXPECT_EQ(ReadFile(dir / "out/m.bmp"), content);
}

TEST_F(Packing, RoundTripsAreByteIdentical) {
    std::map<std::string, Bytes> files = {
        {"random.bin", RandomBytes(200000, 1)},
        {"runs.bmp", RunHeavy(200000, 2)},
        {"mixed.dat", Mixed(200000, 3)},
        {"notes.txt", Mixed(5000, 4)},
        {"empty", {}},
        {"one", {7}},
        {"b127", RunHeavy(127, 5)},
        {"b128", Repeat(9, 128)},
        {"b130", Repeat(9, 130)},
        {"b131", Concat({Bytes{1}, Repeat(9, 130)})},
    };
    for (const auto& [name, content] : files) Put(name, content);

    const struct { bool rle, bitmapsOnly; } modes[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& m : modes) {
        options.Rle = m.rle;
        options.BitmapsOnly = m.bitmapsOnly;
        const std::string out =
            dir / ("unpacked-" + std::to_string(m.rle) + std::to_string(m.bitmapsOnly));
        fs::create_directory(out);
        Pack();
        const Bytes bytes = Archive();
        ExpectBackToBack(bytes);
        RunUnpackCommand(archive, out);
        for (const auto& [name, content] : files)
            EXPECT_EQ(ReadFile(JoinPath(JoinPath(out, "out"), name)), content)
                << name << " rle=" << m.rle << " bitmapsOnly=" << m.bitmapsOnly;
        if (m.rle) {
            EXPECT_LT(Stored()["runs.bmp"].size(), files["runs.bmp"].size() / 2) << "runs shrink";
        }
    }
}

TEST_F(Packing, WorksWithNothingListening) {
    InitJFLMemoBox(nullptr);
    InitJFLFileProgress(nullptr);
    InitJFLAdditionalProgress(nullptr);
    InitJFLMessageBox(nullptr);
    options.Rle = true;
    const Bytes content = Mixed(100000, 9);
    Put("m.bin", content);
    Pack();
    RunUnpackCommand(archive, dir.Str());
    EXPECT_EQ(ReadFile(dir / "out/m.bin"), content);
}

// Whatever stops a pack: the error names the cause, the last log line names the member, the
// archive it was to replace stays as it was (or absent), and no stream stays open.
TEST_F(Packing, AnArchiveInsideTheDirectoryStopsAtItself) {
    Put("a.bin", ToBytes("a"));
    Put("b.bin", ToBytes("b"));
    const std::string inside = JoinPath(src, "self.jfl");
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "an archive from before" : "a new archive");
        Bytes previous;
        if (existed) {
            previous = ArchiveOfStreams({{"old.txt", LiteralChunks(ToBytes("old"))}});
            WriteFile(inside, previous);
        }
        log.Lines.clear();
        EXPECT_EQ(ErrorOf([&] { RunPackCommand(inside, src); }),
                  "Unable to open file \"" + inside + "\"");
        EXPECT_EQ(log.Lines.front(),
                  "Position:" + std::to_string(DataStart(3)) + ",Filenames count:3")
            << "the archive is one of the members";
        EXPECT_EQ(log.Lines.back(), " <<<< " + inside + " >>>>");
        EXPECT_EQ(fs::exists(inside), existed);
        if (existed) {
            EXPECT_EQ(ReadFile(inside), previous);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(src), fs::directory_iterator()),
                  existed ? 3 : 2)
            << "nothing is left beside it";
        TFileStream reopened(inside, TFileMode::Create);
    }
}

// The files after the held one may already have been opened and read: the pack still stops at
// the held one, in its turn, and leaves none of them open.
TEST_F(Packing, AMemberHeldElsewhereStopsThePackInItsTurn) {
    const struct {
        int files;
        int held;  // its place in the packing order
    } cases[] = {{3, 1}, {3, 0}, {300, 250}, {300, 299}};
    for (const auto& c : cases) {
        fs::remove_all(src);
        fs::create_directory(src);
        for (int i = 0; i < c.files; ++i)
            Put("m" + std::to_string(i) + ".bin", RandomBytes(100 + 1000 * (i % 7), 1));
        const TStringList order = Order();
        const std::string held = JoinPath(src, order[static_cast<std::size_t>(c.held)]);
        const Bytes previous = PutPreviousArchive();
        log.Lines.clear();
        {
            TFileStream holder(held, TFileMode::OpenRead);
            EXPECT_EQ(ErrorOf([&] { Pack(); }), "Unable to open file \"" + held + "\"");
        }
        EXPECT_EQ(log.Lines.back(), " <<<< " + held + " >>>>") << c.files << "/" << c.held;
        EXPECT_EQ(std::count_if(log.Lines.begin(), log.Lines.end(),
                                [](const std::string& l) { return l.starts_with("Name:"); }),
                  c.held)
            << "every member before it is packed";
        EXPECT_EQ(Archive(), previous);
        for (const std::string& name : order)
            TFileStream reopened(JoinPath(src, name), TFileMode::OpenRead);
        TFileStream reopened(archive, TFileMode::OpenRead);
    }
}

#ifndef _WIN32
// A FIFO among the files would block a plain open forever; it is refused like any file that
// cannot be opened.
TEST_F(Packing, AFifoAmongTheFilesStopsThePackInsteadOfHanging) {
    Put("a.bin", ToBytes("a"));
    const std::string fifo = JoinPath(src, "pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Bytes previous = PutPreviousArchive();
    EXPECT_EQ(ErrorOf([&] { Pack(); }), "Unable to open file \"" + fifo + "\"");
    EXPECT_EQ(Archive(), previous);
}
#endif

#ifndef _WIN32
// A member cut short while it is packed stops the pack rather than storing fewer bytes than
// its length said. Only off Windows can anyone change a file we hold exclusively. (The stream
// has buffered the member's start by the time the first block's message shows.)
TEST_F(Packing, AMemberThatShrinksStopsThePack) {
    class Truncating : public TJFLMessageBox {
      public:
        explicit Truncating(std::string p) : path(std::move(p)) {}
        void Show(std::string_view) override {
            if (!done) fs::resize_file(path, 100000);
            done = true;
        }
        std::string path;
        bool done = false;
    } box(JoinPath(src, "m.bmp"));
    InitJFLMessageBox(&box);
    options.Rle = true;
    Put("m.bmp", RandomBytes(3000000, 1));
    const Bytes previous = PutPreviousArchive();
    const std::string error = ErrorOf([&] { Pack(); });
    EXPECT_TRUE(error.starts_with("File \"" + JoinPath(src, "m.bmp") + "\" ended after ")) << error;
    EXPECT_TRUE(error.ends_with(" of its 3000000 bytes while it was being packed")) << error;
    EXPECT_EQ(Archive(), previous);
}

#endif

TEST_F(Packing, StopsBeforeOutgrowingThePositions) {
    Put("a.bin", RandomBytes(300, 1));
    Put("b.bin", RandomBytes(300, 2));
    Pack();
    const Bytes whole = Archive();
    const auto full = static_cast<std::int64_t>(whole.size());

    auto packWithin = [&](std::int64_t limit) {
        return ErrorOf([&] {
            TJFLArchive packed;
            packed.OpenForWriting(archive);
            RunOnOpenArchive(packed,
                             [&](TJFLArchive& a) { PackDirectoryIntoJFL(a, src, Sinks(), limit); });
        });
    };
    EXPECT_EQ(packWithin(full), "") << "an archive of exactly the limit is fine";
    EXPECT_EQ(Archive(), whole);

    // The packing stops when the archive would pass the limit, naming the file it was at, and
    // the archive from before stays; a table that cannot fit stops it before it starts.
    const struct {
        const char* where;
        bool rle;
        std::int64_t limit;
        std::string named;
        bool started;
    } cases[] = {
        {"last block", false, full - 1, "\"" + JoinPath(src, Order().back()) + "\"", true},
        {"first member", false, DataStart(2) + 10, "\"" + JoinPath(src, Order().front()) + "\"",
         true},
        {"table", false, DataStart(2) - 1, "its table of 2 entries", false},
        {"last block, compressed", true, full - 1, "\"" + JoinPath(src, Order().back()) + "\"",
         true},
    };
    for (const auto& c : cases) {
        options.Rle = c.rle;
        log.Lines.clear();
        const std::string error = packWithin(c.limit);
        EXPECT_NE(error.find("would grow past " + std::to_string(c.limit) + " bytes"),
                  std::string::npos)
            << c.where << ": " << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.where << ": " << error;
        EXPECT_EQ(log.Lines.empty(), !c.started) << c.where;
        EXPECT_EQ(Archive(), whole) << c.where << ": the archive from before stays";
    }
    options.Rle = false;

    // Compressed blocks count with their compressed length.
    fs::remove_all(src);
    fs::create_directory(src);
    Put("runs.bmp", Repeat('x', 127 * 10));
    options.Rle = true;
    EXPECT_EQ(packWithin(DataStart(1) + 20), "");
    EXPECT_EQ(Archive().size(), static_cast<std::size_t>(DataStart(1) + 20));
}

}  // namespace
}  // namespace kelvorn_test
