// Unpacking into an output directory that holds links planted by someone else, and entries
// whose names the file system will not take: nothing is written outside the output directory,
// and a refused name costs only its own entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// Each test writes a small archive into the test directory, unpacks it, and compares the error
// text, the log and the files left on disk. RunUnpackCommand puts members in a folder named after
// the archive, so a test that plants links or folders creates that folder before it unpacks.
// Member streams are mostly one run chunk, such as 0x80 'x', which decodes to "xxx".
class UnpackSafety : public EngineTest {
  protected:
    // Matches a whole line at any place in the log, so callers fix the wording but not the order.
    bool Logged(const std::string& line) const {
        return std::find(log.Lines.begin(), log.Lines.end(), line) != log.Lines.end();
    }
};

// With a single member there is nothing to carry on with, so the refusal surfaces as the create
// error with the full joined path. The archive has to be opened by InitJFLForReading before the
// extraction.
TEST_F(UnpackSafety, SingleExtractionOfARefusedNameRaisesTheCreateError) {
    const std::string path = dir / "one.jfl";
    WriteFile(path, ArchiveOfStreams({{"missing/x", Bytes{0x80, 'x'}}}));
    InitJFLForReading(path);
    EXPECT_EQ(ErrorOf([&] { ExtractJFLContentOfFile("missing/x", dir.Str()); }),
              "Unable to create file \"" + JoinPath(dir.Str(), "missing/x") + "\"");
}

TEST_F(UnpackSafety, ARefusedNameAndDamageAreReportedTogether) {
    // The data begins right after a table of three entries, so the offsets must change if an entry
    // is added or removed.
    const std::int32_t at = static_cast<std::int32_t>(DataStart(3));
    const std::string path = dir / "both.jfl";
    // A size is one less than the stored length: "ok" and "no/such" share the two bytes 0x80 'k'
    // at size 1. "cut" claims size 5, six stored bytes, but only two remain, and its 0x05 chunk
    // promises five literals and finds one.
    WriteFile(path, ArchiveBytes({{at, 1, "ok"}, {at, 1, "no/such"}, {at + 2, 5, "cut"}},
                                 Concat({Bytes{0x80, 'k'}, Bytes{0x05, 'a'}})));
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(path, dir.Str()); }),
              "Damaged archive \"" + path +
                  "\": the data of 1 member ends early (cut); 1 entry was not written, the file "
                  "system refused the name (1:no/such)");
    // The good member is written in full although the same unpack ends in an error.
    EXPECT_EQ(ReadText(dir / "both/ok"), "kkk");
}

#ifndef _WIN32

// What the file system says about each name is its own; these are the POSIX reasons.
TEST_F(UnpackSafety, RefusedNamesCostOnlyTheirOwnEntry) {
    const struct {
        std::string name;
        std::string reason;
    } refused[] = {
        {"missing/x", "a folder of its path does not exist"},
        {"plain/x", "a part of its path is not a folder"},  // "plain" is a file, written first
        {"folder", "a folder of that name is in the way"},
        {"folder/", "a folder of that name is in the way"},
        {"x/", "a folder of its path does not exist"},
    };
    // Order matters here: "plain" must be on disk before "plain/x" is tried, and being entry 0 it
    // makes the refused names 1 to 5 in the error text.
    std::vector<std::pair<std::string, Bytes>> members = {{"plain", Bytes{0x80, 'p'}}};
    for (const auto& r : refused) members.push_back({r.name, Bytes{0x80, 'r'}});
    members.push_back({"real/y", Bytes{0x80, 'y'}});  // a folder that exists is used
    const std::string path = dir / "names.jfl";
    WriteFile(path, ArchiveOfStreams(members));
    const fs::path out = dir.Path() / "names";
    fs::create_directories(out / "folder");
    fs::create_directories(out / "real");

    const std::string error = ErrorOf([&] { RunUnpackCommand(path, dir.Str()); });

    EXPECT_EQ(error, "Incomplete unpack of \"" + path +
                         "\": 5 entries were not written, the file system refused the name "
                         "(1:missing/x, 2:plain/x, 3:folder, 4:folder/, 5:x/)");
    for (const auto& r : refused)
        EXPECT_TRUE(Logged("Not written:" + r.name + " (" + r.reason + ")")) << r.name;
    EXPECT_EQ(ReadText((out / "plain").string()), "ppp");
    EXPECT_EQ(ReadText((out / "real" / "y").string()), "yyy")
        << "the entry after them is still written";
    EXPECT_TRUE(fs::is_directory(out / "folder"));
    // The folder in the way is neither replaced by a file nor used as a place to put one.
    EXPECT_TRUE(fs::is_empty(out / "folder"));
    EXPECT_FALSE(fs::exists(out / "missing"));
    EXPECT_EQ(overall.Positions.back(), 0) << "the unpack ran to its end";
    // The shared archive stream is released even though the command ended by raising an error.
    EXPECT_EQ(JFLFileStream, nullptr);
}

// Links that someone planted in the output directory, pointing out of it.
TEST_F(UnpackSafety, PlantedFilesAreReplacedNotWrittenThrough) {
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(outside);
    WriteFile((outside / "kept.txt").string(), ToBytes("keep"));
    WriteFile((outside / "shared.txt").string(), ToBytes("shared"));
    const fs::path out = dir.Path() / "planted";
    fs::create_directories(out);
    // Four ways a plain open for writing would go wrong: the symbolic link leads to an existing
    // file, the dangling one would create its target, the hard link shares its content with
    // shared.txt, and the FIFO would block until a reader came.
    fs::create_symlink(outside / "kept.txt", out / "link");
    fs::create_symlink(outside / "created-through-link", out / "dangling");
    fs::create_hard_link(outside / "shared.txt", out / "hardlink");
    ASSERT_EQ(::mkfifo((out / "fifo").c_str(), 0666), 0);

    const std::string path = dir / "planted.jfl";
    WriteFile(path, ArchiveOfStreams({{"link", Bytes{0x80, 'l'}},
                                      {"dangling", Bytes{0x80, 'd'}},
                                      {"hardlink", Bytes{0x80, 'h'}},
                                      {"fifo", Bytes{0x80, 'f'}}}));
    // Not wrapped in ErrorOf: replacing what is in the way counts as a normal unpack, so an error
    // raised here fails the test.
    RunUnpackCommand(path, dir.Str());

    EXPECT_EQ(ReadText((outside / "kept.txt").string()), "keep");
    EXPECT_EQ(ReadText((outside / "shared.txt").string()), "shared");
    EXPECT_FALSE(fs::exists(outside / "created-through-link"));
    const struct {
        const char* name;
        const char* content;
    } written[] = {{"link", "lll"}, {"dangling", "ddd"}, {"hardlink", "hhh"}, {"fifo", "fff"}};
    for (const auto& w : written) {
        // symlink_status looks at the entry itself. Plain status would follow a surviving link to
        // kept.txt and report a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / w.name))) << w.name;
        // A count of 1 shows "hardlink" is a new file; rewriting the old one in place would leave
        // it at 2, still tied to shared.txt.
        EXPECT_EQ(fs::hard_link_count(out / w.name), 1u) << w.name;
        EXPECT_EQ(ReadText((out / w.name).string()), w.content) << w.name;
    }
}

TEST_F(UnpackSafety, LinkedFolderIsNotEntered) {
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(outside);
    const fs::path out = dir.Path() / "evil";
    fs::create_directories(out / "real");
    fs::create_symlink(outside, out / "sub");
    // This link sits below a genuine folder, so looking at only the first part of a member's path
    // would miss it.
    fs::create_symlink(outside, out / "real" / "deeper");

    const std::string path = dir / "evil.jfl";
    WriteFile(path, ArchiveOfStreams({{"sub/x", Bytes{0x80, 'x'}},
                                      {"real/deeper/y", Bytes{0x80, 'y'}},
                                      {"after", Bytes{0x80, 'a'}}}));
    const std::string error = ErrorOf([&] { RunUnpackCommand(path, dir.Str()); });

    // Both links lead to a folder that exists, so the writes would succeed if they were followed;
    // the refusal has to come from the links themselves.
    EXPECT_NE(error.find("2 entries were not written, the file system refused the name (0:sub/x, "
                         "1:real/deeper/y)"),
              std::string::npos)
        << error;
    EXPECT_TRUE(Logged("Not written:sub/x (its path leads through a symbolic link)"));
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing was written through the links";
    EXPECT_TRUE(fs::is_symlink(out / "sub")) << "a linked folder is left as it is";
    EXPECT_EQ(ReadText((out / "after").string()), "aaa");
}

TEST_F(UnpackSafety, LinkedOutputDirectoryChosenByTheUserIsFollowed) {
    // The directory the user names may be a link; only what lies below it is the archive's.
    const fs::path real = dir.Path() / "real";
    fs::create_directories(real / "arc");
    fs::create_symlink(real, dir.Path() / "chosen");
    const std::string path = dir / "arc.jfl";
    WriteFile(path, ArchiveOfStreams({{"m", Bytes{0x80, 'm'}}}));
    // The path runs through the link "chosen" and then the real folder "arc", and the member is
    // read back by the direct path to show where it landed.
    RunUnpackCommand(path, dir / "chosen");
    EXPECT_EQ(ReadText((real / "arc" / "m").string()), "mmm");
}

#endif  // _WIN32

}  // namespace
}  // namespace kelvorn_test
