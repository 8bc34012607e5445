// The names several archives of a game hold, and which of their copies hold the same bytes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "TestSupport.h"
#include "jfl/FolderDuplicates.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using JFLFile::JoinPath;

#ifdef _WIN32
constexpr bool kCaseBlind = true;
#else
constexpr bool kCaseBlind = false;
#endif

// A member stored as run chunks: `n` times `value`.
Bytes RunChunks(std::uint8_t value, std::size_t n) {
    Bytes out;
    while (n > 0) {
        const std::size_t k = std::min<std::size_t>(n, JFLFile::kMaxChunkOutput);
        out.push_back(JFLFile::RunControlByte(static_cast<int>(k)));
        out.push_back(value);
        n -= k;
    }
    return out;
}

class FolderDuplicates : public ::testing::Test {
  protected:
    ScratchDir dir;
};

TEST_F(FolderDuplicates, EachNameSeveralArchivesHoldWithItsCopiesGroupedByTheirBytes) {
    const Bytes big = Distinct(40000, 9);  // more than a read of a member's stored bytes
    WriteFile(dir / "one.jfl", ArchiveOfStreams({{"intro.bmp", LiteralChunks(Repeat('Q', 300))},
                                                 {"dlg.txt", LiteralChunks(ToBytes("first words"))},
                                                 {"solo.txt", LiteralChunks(ToBytes("alone"))},
                                                 {"twice.txt", LiteralChunks(ToBytes("a"))},
                                                 {"twice.txt", LiteralChunks(ToBytes("b"))},
                                                 {"big.dat", LiteralChunks(big)},
                                                 {"big.dat", LiteralChunks(big)}}));
    // The same 300 bytes as runs; other words of the same length.
    WriteFile(dir / "two.jfl", ArchiveOfStreams({{"intro.bmp", RunChunks('Q', 300)},
                                                 {"dlg.txt", LiteralChunks(ToBytes("other words"))},
                                                 {"big.dat", LiteralChunks(big)}}));
    // Two entries sharing one stream; a name that differs from another only in letter case.
    const Bytes shared = LiteralChunks(ToBytes("first words"));
    const auto d = static_cast<std::int32_t>(JFLFile::DataStart(3));
    const auto size = static_cast<std::int32_t>(shared.size()) - 1;
    std::filesystem::create_directories(dir / "sub");
    WriteFile(
        dir / JoinPath("sub", "three.jfl"),
        ArchiveBytes({{d, size, "dlg.txt"}, {d, size, "DLG.TXT"}, {d + size + 1, 1, "INTRO.BMP"}},
                     Concat({shared, LiteralChunks(ToBytes("Q"))})));
    WriteFile(dir / "bad.jfl", ToBytes("not an archive"));

    const JFLFile::TJFLDuplicates found = JFLFile::FindJFLDuplicates(dir.Str(), {});

    ASSERT_EQ(found.Unreadable.size(), 1u);
    EXPECT_EQ(found.Unreadable[0].Archive, "bad.jfl");
    EXPECT_NE(found.Unreadable[0].Error.find("Damaged archive \"" + (dir / "bad.jfl") + "\""),
              std::string::npos)
        << found.Unreadable[0].Error;

    // Each name's groups, each as the set of its copies ("archive #index length"): the test
    // does not know the folder's order, in which copies and groups come.
    using TGroups = std::set<std::set<std::string>>;
    std::map<std::string, TGroups> groups;
    for (const JFLFile::TJFLDuplicateName& n : found.Names) {
        SCOPED_TRACE(n.Name);
        EXPECT_EQ(n.Shown.Text, n.Name);
        std::map<std::int32_t, std::set<std::string>> byGroup;
        std::int32_t highest = 0;
        for (const JFLFile::TJFLCopy& c : n.Copies) {
            EXPECT_LE(c.Group, highest + 1) << "groups are numbered in the order of their copies";
            highest = std::max(highest, c.Group);
            byGroup[c.Group].insert(found.Archives[c.Archive].Relative + " #" +
                                    std::to_string(c.Index) + " " + std::to_string(c.Length));
        }
        EXPECT_EQ(n.Same(), byGroup.size() == 1);
        TGroups& g = groups[JFLFile::FileNameKey(n.Name)];
        for (auto& [number, copies] : byGroup) g.insert(std::move(copies));
    }
    const std::string three = JoinPath("sub", "three.jfl");
    const auto key = [](const char* name) { return JFLFile::FileNameKey(name); };
    std::map<std::string, TGroups> expected = {
        {key("big.dat"), {{"one.jfl #5 40000", "one.jfl #6 40000", "two.jfl #2 40000"}}},
    };
    if (kCaseBlind) {
        expected[key("dlg.txt")] = {{"one.jfl #1 11", three + " #0 11", three + " #1 11"},
                                    {"two.jfl #1 11"}};
        expected[key("intro.bmp")] = {{"one.jfl #0 300", "two.jfl #0 300"}, {three + " #2 1"}};
    } else {
        expected[key("dlg.txt")] = {{"one.jfl #1 11", three + " #0 11"}, {"two.jfl #1 11"}};
        expected[key("intro.bmp")] = {{"one.jfl #0 300", "two.jfl #0 300"}};
    }
    EXPECT_EQ(groups, expected);
}

}  // namespace
}  // namespace kelvorn_test
