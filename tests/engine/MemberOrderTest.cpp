// Repacking in the order a description file gives: unpack, repack, same bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "DirectoryPacking.h"
#include "MemberOrder.h"
#include "TestSupport.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// Checks that an archive rebuilt from its unpacked files and a description file keeps the member
// order. The first test does a full round trip and compares bytes; the second feeds hand-written
// descriptions to pin down duplicates, unlisted files and missing ones.
class MemberOrder : public EngineTest {
  protected:
    void PackInOrder(const std::string& archive, const std::string& from,
                     const std::string& description) {
        // The order is worked out before the archive is opened for writing, so an error about
        // missing files leaves an existing archive untouched. The last test relies on this.
        const TStringList order = OrderJFLMembers(from, ReadJFLDescription(description));
        WithOpenArchive([&] { InitJFLForWriting(archive); },
                        [&] { PackJFLFiles(DefaultJFLArchive(), order, BoundJFLSinks()); });
    }
};

TEST_F(MemberOrder, UnpackThenRepackInOrderGivesTheSameBytes) {
    const std::string src = dir / "src";
    fs::create_directories(src);
    // Enough files that the directory's own order is unlikely to be the creation order.
    for (int i = 0; i < 40; ++i)
        WriteFile(JoinPath(src, "m" + std::to_string(i * 7919 % 97) + (i % 3 ? ".bmp" : ".txt")),
                  i % 2 ? Repeat(static_cast<std::uint8_t>(i), 300 + i)
                        : Distinct(static_cast<std::size_t>(i * 13)));
    for (const bool rle : {false, true}) {
        SCOPED_TRACE(rle ? "compressed" : "plain");
        options.Rle = options.BitmapsOnly = rle;
        options.Describe = true;
        const std::string first = dir / "first.jfl", second = dir / "second.jfl", out = dir / "out";
        // Both passes share this directory, so it is emptied to keep the plain pass's output out
        // of the compressed one.
        fs::remove_all(out);
        fs::create_directories(out);
        RunPackCommand(first, src);
        RunUnpackCommand(first, out);
        // options.Path is read only after both commands have run, and must name the description of
        // the archive just unpacked.
        PackInOrder(second, JoinPath(out, "first"), options.Path);
        EXPECT_EQ(ReadFile(second), ReadFile(first));
    }
}

TEST_F(MemberOrder, UnlistedFilesFollowAndMissingOnesAreNamed) {
    const std::string src = dir / "src";
    fs::create_directories(src);
    for (const char* name : {"b", "a", "extra"}) WriteFile(JoinPath(src, name), ToBytes(name));
    const std::string description = dir / "d.txt";
    // "b" is listed twice but must be packed once, at its first position; "extra" is not listed
    // and goes last.
    WriteFile(description,
              ToBytes("Original filename:b\r\nOriginal filename:a\r\nOriginal filename:b\r\n"));
    const TStringList order = OrderJFLMembers(src, ReadJFLDescription(description));
    EXPECT_EQ(order, (TStringList{JoinPath(src, "b"), JoinPath(src, "a"), JoinPath(src, "extra")}));
    PackInOrder(dir / "ordered.jfl", src, description);
    // PackInOrder leaves the packed entries in JFLFileEntries, so the archive's real order is
    // checked as well as the computed list.
    TStringList names;
    for (const TJFLFileEntry& e : JFLFileEntries)
        names.push_back(ConvertJFLFileNameToString(e.Name));
    EXPECT_EQ(names, (TStringList{"b", "a", "extra"}));

    WriteFile(
        description,
        ToBytes(
            "Original filename:a\r\nOriginal filename:gone\r\nSize:1\r\nOriginal filename:x\r\n"));
    const std::string archive = dir / "keep.jfl";
    WriteFile(archive, ToBytes("an archive that must survive"));
    EXPECT_EQ(ErrorOf([&] { PackInOrder(archive, src, description); }),
              "The description lists 2 files that \"" + src +
                  "\" does not hold: \"gone\" (line 2), \"x\" (line 4)");
    EXPECT_EQ(ReadText(archive), "an archive that must survive")
        << "nothing is written before the order is known";
}

}  // namespace
}  // namespace kelvorn_test
