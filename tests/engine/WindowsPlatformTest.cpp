// What the engine does on Windows in particular: exclusive access by share mode against any
// other program, the run-time error texts for the platform's own errors, directory listing
// by attributes, devices and drive-relative names, and "\" in paths and log lines.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Platform.h"
#include "TestSupport.h"
#include "WindowsApi.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;

class WindowsPlatform : public EngineTest {
  protected:
    // The whole line has to match, not a part of it.
    bool Logged(const std::string& line) const {
        return std::find(log.Lines.begin(), log.Lines.end(), line) != log.Lines.end();
    }
};

// Another program's handle on a file, with the sharing it grants.
class ForeignHandle {
  public:
    // OPEN_EXISTING never creates the file. A refused open leaves INVALID_HANDLE_VALUE in the
    // handle, which Held reports and the destructor must not close.
    ForeignHandle(const std::string& path, DWORD share)
        : h_(::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {
    }
    ~ForeignHandle() {
        if (Held()) ::CloseHandle(h_);
    }
    bool Held() const { return h_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE h_;
};

// With everything shared on this side, a refusal can come only from the sharing mode of whoever
// already has the file open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST_F(WindowsPlatform, HeldFilesShareWithNoOne) {
    const std::string path = dir / "held.jfl";
    WriteFile(path, ArchiveBytes({{13, 0, "a"}}, {}));

    // The engine holds the archive: no program gets in, however much it would share.
    InitJFLForReading(path);
    {
        ForeignHandle other(path, kShareAll);
        EXPECT_FALSE(other.Held());
        // The error code belongs to the thread's last failed call, so it is read before another
        // system call can replace it.
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(ErrorOf([&] { TTextFile text(path); }), "Access denied");
    // The engine must let go of the archive here, or the foreign handle below could not be opened.
    UnInitJFL();

    // Another program holds it, even only for reading and sharing reads: the engine neither
    // opens nor empties it, and says so with the exact texts.
    {
        ForeignHandle reader(path, FILE_SHARE_READ);
        ASSERT_TRUE(reader.Held());
        EXPECT_EQ(ErrorOf([&] { InitJFLForReading(path); }),
                  "Unable to open file \"" + path + "\"");
        EXPECT_EQ(ErrorOf([&] { InitJFLForWriting(path); }),
                  "Unable to create file \"" + path + "\"");
        EXPECT_EQ(ErrorOf([&] { TTextFile text(path); }), "Access denied");
    }
    // DataStart(1) is the size of a table with one entry and no data, which is what the test wrote
    // at the start. The refused attempt to open for writing must not have cut it short.
    EXPECT_EQ(ReadFile(path).size(), static_cast<std::size_t>(DataStart(1)))
        << "a held file is never emptied";
}

// Windows refuses to create over a hidden or system file unless asked for the same
// attributes; replacing goes by opening and emptying, which it allows.
TEST_F(WindowsPlatform, HiddenAndSystemFilesAreReplaced) {
    const std::string hidden = dir / "hidden.jfl";
    WriteFile(hidden, Repeat(7, 100));
    ASSERT_TRUE(::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Nothing is written between opening and closing, so the file has to end up empty rather than
    // keep its 100 bytes.
    InitJFLForWriting(hidden);
    UnInitJFL();
    EXPECT_TRUE(ReadFile(hidden).empty());

    const std::string text = dir / "hidden.txt";
    WriteFile(text, Repeat('x', 100));
    ASSERT_TRUE(::SetFileAttributesA(text.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    {
        TTextFile file(text);
        file.WriteLine("one");
        file.Close();
    }
    // The five bytes show that the old 100 were cut off and not just overwritten at the front.
    // WriteLine ends the line with a carriage return and a line feed.
    EXPECT_EQ(ReadText(text), "one\r\n");
}

TEST_F(WindowsPlatform, RunTimeErrorTextsForThePlatformsErrors) {
    const std::string file = dir / "file.txt";
    WriteFile(file, ToBytes("x"));
    const std::string missing = dir / "missing";
    // The lambdas capture the paths by reference and run inside this test, while those strings are
    // still alive. A missing folder on the way gives "Invalid filename"; something unsuitable at
    // the target itself gives "Access denied".
    const struct {
        const char* what;
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {"text file in a missing folder", [&] { TTextFile t(missing + "\\d.txt"); },
         "Invalid filename"},
        {"text file over a folder", [&] { TTextFile t(dir.Str()); }, "Access denied"},
        {"folder whose parent is missing", [&] { CreateDir(missing + "\\sub"); },
         "Invalid filename"},
        {"folder that exists", [&] { CreateDir(dir.Str()); }, "Access denied"},
        {"folder over a file", [&] { CreateDir(file); }, "Access denied"},
        {"text file on a device", [&] { TTextFile t("NUL"); }, "Access denied"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.run), c.message) << c.what;

    // The causes no test can bring about on demand, by their platform numbers.
    const struct {
        DWORD err;
        std::string message;
    } codes[] = {
        {ERROR_DISK_FULL, "Disk Full"},
        {ERROR_HANDLE_DISK_FULL, "Disk Full"},
        {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
        {ERROR_WRITE_PROTECT, "Access denied"},
        {ERROR_INVALID_PARAMETER, "Unknown Run-Time error : 087"},
        {ERROR_INVALID_NAME, "Unknown Run-Time error : 123"},
    };
    for (const auto& c : codes)
        EXPECT_EQ(platform::InOutErrorText(static_cast<int>(c.err)), c.message) << c.err;
}

TEST_F(WindowsPlatform, DevicesAreNoFiles) {
    // Windows itself would open NUL without complaint, so the refusal has to come from the engine,
    // with the same text as for a file that cannot be opened.
    EXPECT_EQ(ErrorOf([&] { InitJFLForReading("NUL"); }), "Unable to open file \"NUL\"");
    // A folder in front does not make the device name an ordinary file name; it has to be refused
    // all the same.
    const std::string device = dir / "CON";
    EXPECT_EQ(ErrorOf([&] { InitJFLForWriting(device); }),
              "Unable to create file \"" + device + "\"");
    EXPECT_EQ(JFLFileStream, nullptr);
}

TEST_F(WindowsPlatform, ListingKeepsEveryFileWhateverItsAttributes) {
    // "hiddensub" combines several attributes, so a folder must be recognised by its directory bit
    // and not by comparing the whole attribute value.
    const struct {
        const char* name;
        DWORD attributes;
        bool directory;
    } entries[] = {
        {"plain.bmp", FILE_ATTRIBUTE_NORMAL, false},
        {"noext", FILE_ATTRIBUTE_ARCHIVE, false},
        {"hidden.txt", FILE_ATTRIBUTE_HIDDEN, false},
        {"system.ifc", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN, false},
        {"readonly.bin", FILE_ATTRIBUTE_READONLY, false},
        {"sub", FILE_ATTRIBUTE_NORMAL, true},
        {"hiddensub", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
         true},
    };
    for (const auto& e : entries) {
        const std::string path = dir / e.name;
        if (e.directory)
            CreateDir(path);
        else
            WriteFile(path, ToBytes(e.name));
        // The attributes are set after the content is written, because Windows does not let a
        // read-only file be opened for writing.
        ASSERT_TRUE(::SetFileAttributesA(path.c_str(), e.attributes)) << e.name;
    }
    // This file must not turn up in the listing below, which covers one level and does not descend
    // into "sub".
    WriteFile(dir / "sub\\inner.bmp", ToBytes("inner"));

    std::vector<std::string> files, dirs;
    ASSERT_TRUE(EnumerateDirectory(dir.Str(), [&](const std::string& name, bool isDirectory) {
        (isDirectory ? dirs : files).push_back(name);
    }));
    // The order in which a directory is enumerated is not guaranteed, so both lists are sorted
    // before they are compared.
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(files, (std::vector<std::string>{"hidden.txt", "noext", "plain.bmp", "readonly.bin",
                                               "system.ifc"}));
    EXPECT_EQ(dirs, (std::vector<std::string>{"hiddensub", "sub"}));

    // A trailing separator on the directory changes nothing; a missing one cannot be listed.
    std::size_t count = 0;
    EXPECT_TRUE(EnumerateDirectory(dir.Str() + "\\", [&](const std::string&, bool) { ++count; }));
    // Five files and two folders make seven; the entries "." and ".." are not passed on.
    EXPECT_EQ(count, 7u);
    EXPECT_FALSE(EnumerateDirectory(dir / "missing", [](const std::string&, bool) {}));
    EXPECT_FALSE(EnumerateDirectory("", [](const std::string&, bool) {}));

    // Windows refuses to delete a read-only file, so the attributes are put back to normal before
    // the test ends.
    for (const auto& e : entries)
        ::SetFileAttributesA((dir / e.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsPlatform, PathsLongerThanMaxPathWork) {
    std::string deep = dir.Str();
    // MAX_PATH is 260, so the loop goes on until the path has at least 520 characters, adding 61 a
    // round. Each level is created before the next because CreateDir needs the parent to exist.
    while (deep.size() < 2 * MAX_PATH) {
        deep += "\\" + std::string(60, 'd');
        CreateDir(deep);
    }
    EXPECT_TRUE(DirectoryExists(deep));
    // Names of 60 and 200 characters stay below the limit of 255 for a single component, so it is
    // the total length alone that is put to the test.
    const std::string file = deep + "\\" + std::string(200, 'f');
    {
        TFileStream out(file, TFileMode::Create);
        out.Write("data", 4);
        // Streams hold their file exclusively, so this one has to be closed before the file can be
        // opened for reading.
        out.Close();
    }
    TFileStream in(file, TFileMode::OpenRead);
    EXPECT_EQ(in.Size(), 4);
    // The second open has to fail while `in` is alive: exclusive access applies to long paths too.
    EXPECT_EQ(ErrorOf([&] { TFileStream again(file, TFileMode::OpenRead); }),
              "Unable to open file \"" + file + "\"");
    in.Close();

    TTextFile text(deep + "\\d.txt");
    text.WriteLine("line");
    text.Close();
    std::vector<std::string> names;
    EXPECT_TRUE(
        EnumerateDirectory(deep, [&](const std::string& name, bool) { names.push_back(name); }));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"d.txt", std::string(200, 'f')}));
}

TEST_F(WindowsPlatform, NamesTheCodePageLacksAreListedAsNoOtherFile) {
    // U+0142 has a look-alike in the ANSI code page ("l"), which names another file here.
    WriteFile(dir / "l.bmp", ToBytes("another file"));
    // The name is built in wide characters and created with CreateFileW, because no string in the
    // ANSI code page can express it.
    const std::wstring wide = std::filesystem::path(dir.Str()).wstring() + L"\\\u0142.bmp";
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
    std::vector<std::string> names;
    EnumerateDirectory(dir.Str(), [&](const std::string& name, bool) { names.push_back(name); });
    std::sort(names.begin(), names.end());
    // A "?" cannot occur in a Windows file name, so the listed name cannot be that of some other
    // file. Had the letter been replaced by its look-alike, "l.bmp" would appear twice.
    EXPECT_EQ(names, (std::vector<std::string>{"?.bmp", "l.bmp"}));
    // Opening the listed name fails instead of reaching the content of "l.bmp".
    EXPECT_EQ(ErrorOf([&] { TFileStream in(dir / "?.bmp", TFileMode::OpenRead); }),
              "Unable to open file \"" + (dir / "?.bmp") + "\"");
}

TEST_F(WindowsPlatform, UnpackJoinsWithBackslashAndRefusesNamesLeadingElsewhere) {
    const std::string archive = dir / "in/fron1.data.jfl";  // "/" in the given path works too
    CreateDir(dir / "in");
    CreateDir(dir / "out");
    // In turn: a parent folder, a path relative to the current directory of drive C, one from the
    // root of the drive, a device, a named stream of "ok.txt", and a trailing dot, which Windows
    // drops so that the name would mean "ok.txt" again.
    const std::vector<std::string> hostile = {"..\\evil1.txt", "C:evil2.txt",   "\\evil3.txt",
                                              "NUL",           "ok.txt:hidden", "ok.txt."};
    std::vector<std::pair<std::string, Bytes>> members = {
        {"ok.txt", LiteralChunks(ToBytes("fine"))}};
    for (const std::string& name : hostile)
        members.push_back({name, LiteralChunks(ToBytes("evil"))});
    WriteFile(archive, ArchiveOfStreams(members));

    // Extraction works on the archive opened here. ErrorOf catches what it throws, so UnInitJFL is
    // reached even though entries are refused.
    InitJFLForReading(archive);
    const std::string error = ErrorOf([&] { ExtractFullJFLToDirectory(dir / "out"); });
    UnInitJFL();
    EXPECT_NE(error, "") << "skipped entries are reported";

    const std::string fullDir = dir.Str() + "\\out\\fron1";
    // Had "ok.txt." been written as well, it would have replaced this content with "evil". The
    // folder is "fron1", the archive's name without ".data.jfl".
    EXPECT_EQ(ReadText(fullDir + "\\ok.txt"), "fine");
    // The ASSERT guards the access to the third line that follows.
    ASSERT_GE(log.Lines.size(), 3u);
    EXPECT_EQ(log.Lines[2], " >>>> " + fullDir + "\\ok.txt <<<");

    // Nothing but ok.txt was written, here or anywhere the names point.
    std::vector<std::string> written;
    // The names are collected from the disk and not from the log, so a file written without being
    // logged would show up too.
    for (const auto& e : std::filesystem::directory_iterator(fullDir))
        written.push_back(e.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"ok.txt"});
    for (const std::string& place :
         {dir / "out\\evil1.txt", std::string("C:evil2.txt"), std::string("C:\\evil3.txt")})
        EXPECT_FALSE(std::filesystem::exists(place)) << place;
}

// What Windows says about each name is its own; these are its reasons.
TEST_F(WindowsPlatform, RefusedNamesCostOnlyTheirOwnEntry) {
    const struct {
        std::string name;
        std::string reason;
    } refused[] = {
        {"missing\\x", "a folder of its path does not exist"},
        {"missing/x", "a folder of its path does not exist"},
        {"plain\\x", "a part of its path is not a folder"},  // "plain" is a file, written first
        {"folder", "a folder of that name is in the way"},
        {"folder\\", "a folder of that name is in the way"},
        {"x\\", "a folder of its path does not exist"},
    };
    // "plain" has to come first, so that it already exists as a file when "plain\x" tries to use
    // it as a folder. The data 0x80 'p' is a run that unpacks to "ppp".
    std::vector<std::pair<std::string, Bytes>> members = {{"plain", Bytes{0x80, 'p'}}};
    // With "plain" at index 0, the refused names take indices 1 to 6, the numbers the error
    // message lists.
    for (const auto& r : refused) members.push_back({r.name, Bytes{0x80, 'r'}});
    members.push_back({"real\\y", Bytes{0x80, 'y'}});  // a folder that exists is used
    members.push_back({"real/z", Bytes{0x80, 'z'}});
    const std::string path = dir / "names.jfl";
    WriteFile(path, ArchiveOfStreams(members));
    // Unpacking does not create the folders that names lead through, so "real" and "folder" have
    // to be there beforehand, while "missing" deliberately is not.
    CreateDir(dir / "names");
    CreateDir(dir / "names\\folder");
    CreateDir(dir / "names\\real");

    const std::string error = ErrorOf([&] { RunUnpackCommand(path, dir.Str()); });

    // A refused name does not stop the run. The refusals are collected and reported in a single
    // error at the end, each with its index and stored name.
    EXPECT_EQ(error, "Incomplete unpack of \"" + path +
                         "\": 6 entries were not written, the file system refused the name "
                         "(1:missing\\x, 2:missing/x, 3:plain\\x, 4:folder, 5:folder\\, 6:x\\)");
    for (const auto& r : refused)
        EXPECT_TRUE(Logged("Not written:" + r.name + " (" + r.reason + ")")) << r.name;
    EXPECT_EQ(ReadText(dir / "names\\plain"), "ppp");
    EXPECT_EQ(ReadText(dir / "names\\real\\y"), "yyy")
        << "the entries after them are still written";
    EXPECT_EQ(ReadText(dir / "names\\real\\z"), "zzz");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "names\\folder"));
    EXPECT_EQ(JFLFileStream, nullptr);
}

// Links that someone planted in the output directory, pointing out of it. Hard links are
// made everywhere; symbolic links only where Windows lets this process make them.
TEST_F(WindowsPlatform, PlantedLinksAreReplacedNotWrittenThrough) {
    const std::string outside = dir / "outside", out = dir / "planted";
    CreateDir(outside);
    CreateDir(out);
    CreateDir(out + "\\real");
    WriteFile(outside + "\\shared.txt", ToBytes("shared"));
    WriteFile(outside + "\\kept.txt", ToBytes("keep"));
    // Both names now refer to the same data, so writing into "hardlink" in place would change
    // "shared.txt" too.
    ASSERT_TRUE(::CreateHardLinkA((out + "\\hardlink").c_str(), (outside + "\\shared.txt").c_str(),
                                  nullptr));
    // Success is judged by what is on disk. GetFileAttributesA describes the link itself and not
    // its target, so the reparse bit shows that a link was made; if creating it failed, the
    // attributes are invalid and the result is false.
    auto symlink = [](const std::string& link, const std::string& target, DWORD flags) {
        constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
        ::CreateSymbolicLinkA(link.c_str(), target.c_str(), flags | kUnprivileged);
        const DWORD a = ::GetFileAttributesA(link.c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    // The && stops at the first link that cannot be made, and the checks that depend on links are
    // then skipped as a whole.
    const bool links = symlink(out + "\\link", outside + "\\kept.txt", 0) &&
                       symlink(out + "\\sub", outside, SYMBOLIC_LINK_FLAG_DIRECTORY) &&
                       symlink(out + "\\real\\deeper", outside, SYMBOLIC_LINK_FLAG_DIRECTORY);

    const std::string path = dir / "planted.jfl";
    WriteFile(path, ArchiveOfStreams({{"hardlink", Bytes{0x80, 'h'}},
                                      {"link", Bytes{0x80, 'l'}},
                                      {"sub\\x", Bytes{0x80, 'x'}},
                                      {"real\\deeper\\y", Bytes{0x80, 'y'}},
                                      {"after", Bytes{0x80, 'a'}}}));
    const std::string error = ErrorOf([&] { RunUnpackCommand(path, dir.Str()); });

    EXPECT_EQ(ReadText(outside + "\\shared.txt"), "shared");
    EXPECT_EQ(ReadText(out + "\\hardlink"), "hhh");
    // A count of 1 shows that the name was taken off the shared data and given a new file, rather
    // than the old one being emptied and refilled.
    EXPECT_EQ(std::filesystem::hard_link_count(out + "\\hardlink"), 1u);
    EXPECT_EQ(ReadText(out + "\\after"), "aaa");
    if (!links) return;  // the rest needs symbolic links
    // A link as the last part of a name is replaced, so "link" is not listed. A link among the
    // folders leading there causes the entry to be refused, as with entries 2 and 3, counted from
    // 0.
    EXPECT_NE(error.find("2 entries were not written, the file system refused the name "
                         "(2:sub\\x, 3:real\\deeper\\y)"),
              std::string::npos)
        << error;
    EXPECT_TRUE(Logged("Not written:sub\\x (its path leads through a symbolic link)"));
    // The target keeps its content while the name in the output directory has become a file of its
    // own.
    EXPECT_EQ(ReadText(outside + "\\kept.txt"), "keep");
    EXPECT_EQ(ReadText(out + "\\link"), "lll");
    EXPECT_FALSE(std::filesystem::exists(outside + "\\x"));
    EXPECT_FALSE(std::filesystem::exists(outside + "\\y"));
}

// Windows knows names that differ only in letter case, or in "/" for "\\", as one file: the
// later entry gets a name of its own instead of overwriting the earlier one.
TEST_F(WindowsPlatform, NamesWindowsTakesForOneFileAreWrittenApart) {
    const std::string path = dir / "case.jfl";
    // "A.TXT" clashes with "a.txt", and "0_A.TXT" would clash with the stored "0_a.txt", so it
    // becomes "1_A.TXT". The bytes E9 and C9 are the small and capital form of one accented
    // letter, so case is compared beyond ASCII.
    WriteFile(path, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("one"))},
                                      {"A.TXT", LiteralChunks(ToBytes("two"))},
                                      {"0_a.txt", LiteralChunks(ToBytes("three"))},
                                      {"caf\xE9", LiteralChunks(ToBytes("four"))},
                                      {"CAF\xC9", LiteralChunks(ToBytes("five"))},
                                      {"sub/x", LiteralChunks(ToBytes("six"))},
                                      {"SUB\\X", LiteralChunks(ToBytes("seven"))}}));
    CreateDir(dir / "case");
    CreateDir(dir / "case\\sub");
    RunUnpackCommand(path, dir.Str());
    const std::string out = dir / "case";
    // The number goes in front of the last component and not of the whole path: "SUB\X" becomes
    // "SUB\0_X", which still lies in the existing folder "sub".
    const struct {
        std::string file, content;
    } expected[] = {
        {"a.txt", "one"},      {"1_A.TXT", "two"}, {"0_a.txt", "three"},  {"caf\xE9", "four"},
        {"0_CAF\xC9", "five"}, {"sub\\x", "six"},  {"SUB\\0_X", "seven"},
    };
    for (const auto& e : expected) EXPECT_EQ(ReadText(JoinPath(out, e.file)), e.content) << e.file;
}

// A plain TEST is enough, since the default path is merely computed and needs neither the
// temporary directory nor the log.
TEST(WindowsDefaults, DescriptionFileDefaultsToCTemp) {
    EXPECT_EQ(DefaultDescriptorPath(), "c:\\temp\\descriptor.txt");
}

}  // namespace
}  // namespace kelvorn_test

#endif  // _WIN32
