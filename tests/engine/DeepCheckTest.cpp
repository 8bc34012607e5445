// The deep check: one archive per defect, each named after it.
#include <gtest/gtest.h>

#include "LogLine.h"
#include "TestSupport.h"
#include "jfl/DeepCheck.h"
#include "jfl/EntryReading.h"
#include "jfl/JFLCommands.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;

// Builds small archives in memory, writes them to the scratch folder and compares what the deep
// check reports with exact texts. A sound archive must give no findings, the table of defects
// looks for one expected text per archive, and the last two tests pin the whole list and its
// order. All four go through Check, which takes bytes to a file, the file to an opened archive and
// the archive to its findings. The last test also runs the check in steps and holds the result
// against that of Check.
class DeepCheck : public EngineTest {
  protected:
    std::vector<TJFLFinding> Check(const Bytes& archive) {
        const std::string path = dir / "deep.jfl";
        WriteFile(path, archive);
        return WithArchive(path, [](TJFLArchive& a) { return DeepCheckJFL(a); });
    }
};

// With one entry the data starts at 225, with two at 441: a 4-byte count, 216 bytes per entry and
// a 5-byte gap. Size is one less than the stored length, so the 4-byte stream of "abc" has Size 3
// and an empty member has -1.
const std::int32_t kData1 = static_cast<std::int32_t>(DataStart(1));
const std::int32_t kData2 = static_cast<std::int32_t>(DataStart(2));

TEST_F(DeepCheck, SoundArchivesHaveNoFindings) {
    EXPECT_TRUE(Check(ArchiveBytes({}, {})).empty());
    // The 300 literal bytes need several chunks, since a count byte of 0x80 or more means a run
    // and one literal chunk thus holds at most 127.
    EXPECT_TRUE(Check(ArchiveOfStreams({{"a.txt", Concat({Bytes{3}, ToBytes("abc")})},
                                        {"empty", {}},
                                        {"b.bin", LiteralChunks(Distinct(300))}}))
                    .empty());
}

TEST_F(DeepCheck, EachDefectIsFound) {
    const Bytes abc = Concat({Bytes{3}, ToBytes("abc")});
    const struct {
        const char* defect;
        Bytes archive;
        // False for two cases, data shared whole and a name that fills its field: these are
        // reported but do not count as damage.
        bool damage;
        std::string finding;
    } cases[] = {
        {"stream past the end", ArchiveBytes({{kData1, 3, "a"}}, Bytes{3, 'a', 'b'}), true,
         "entry 0 \"a\": its stored range 225..228 runs past the end of the file (228 bytes)"},
        {"chunk stream cut short", ArchiveBytes({{kData1, 3, "a"}}, Bytes{3, 'a', 'b'}), true,
         "entry 0 \"a\": its chunk stream runs past the end of the file at position 228"},
        {"offset past the end", ArchiveBytes({{5000, 3, "far"}}, abc), true,
         "entry 0 \"far\": its data starts at 5000, past the end of the file (229 bytes)"},
        {"offset + size overflows", ArchiveBytes({{kData1, 2147483647, "big"}}, abc), true,
         "entry 0 \"big\": Offset + Size (225 + 2147483647) overflows 32 bits"},
        {"size disagrees with chunks", ArchiveBytes({{kData1, 2, "s"}}, abc), true,
         "entry 0 \"s\": its chunk stream ends at position 229, not at 228 where its Size puts the "
         "end"},
        {"overlapping ranges", ArchiveBytes({{kData2, 3, "a"}, {kData2 + 2, 1, "b"}}, abc), true,
         "entry 1 \"b\": its stored range 443..444 overlaps that of entry 0"},
        {"shared range", ArchiveBytes({{kData2, 3, "a"}, {kData2, 3, "b"}}, abc), false,
         "entry 1 \"b\": shares its data with entry 0"},
        {"name without NUL", ArchiveOfStreams({{std::string(200, 'n'), abc}}), false,
         "entry 0 \"" + std::string(200, 'n') + "\": the name fills all 200 bytes, with no NUL"},
        {"empty name", ArchiveOfStreams({{"", abc}}), true,
         "entry 0 \"\": unsafe name (empty name)"},
        {"unsafe name", ArchiveOfStreams({{"../x", abc}}), true,
         "entry 0 \"../x\": unsafe name (\"..\" component)"},
        {"duplicated name", ArchiveOfStreams({{"d", abc}, {"d", abc}}), true,
         "entry 1 \"d\": the same name as entry 0"},
        {"nonzero gap",
         [&] {
             Bytes b = ArchiveOfStreams({{"a", abc}});
             // The table ends at 220, so the gap is 220 to 224 and this sets its last byte.
             b[kData1 - 1] = 1;
             return b;
         }(),
         true, "the 5 bytes between the table and the first member are not zeros"},
        {"no gap", ArchiveBytes({{kData1 - 5, 3, "a"}}, abc), true,
         "0 bytes lie between the table and the first member, not 5 zero bytes"},
    };
    // One defect can bring several findings, so the expected text is searched for anywhere in the
    // list. The first two cases rely on this: the same archive yields both the range and the chunk
    // stream finding.
    for (const auto& c : cases) {
        const auto findings = Check(c.archive);
        const auto found = std::find_if(findings.begin(), findings.end(),
                                        [&](const TJFLFinding& f) { return f.Text == c.finding; });
        // Must stop the test here, as the next check dereferences the iterator.
        ASSERT_NE(found, findings.end())
            << c.defect
            << "; first finding: " << (findings.empty() ? "(none)" : findings.front().Text);
        EXPECT_EQ(found->Damage, c.damage) << c.defect;
    }
}

// Three entries and no data make a file of 657 bytes. The expected list fixes the order: entry by
// entry, and within an entry the name before the data.
TEST_F(DeepCheck, ReportsEveryFindingNotJustTheFirst) {
    const auto findings =
        Check(ArchiveBytes({{9000, 3, "x"}, {9000, 3, "x"}, {-4, 3, "../y"}}, {}));
    std::vector<std::string> texts;
    for (const auto& f : findings) texts.push_back(f.Text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "entry 0 \"x\": its data starts at 9000, past the end of the file (657 bytes)",
                  "entry 1 \"x\": the same name as entry 0",
                  "entry 1 \"x\": its data starts at 9000, past the end of the file (657 bytes)",
                  "entry 2 \"../y\": unsafe name (\"..\" component)",
                  "entry 2 \"../y\": negative Offset -4",
              }));
}

// A window checks in steps, closing the file between them: the same findings in the same order,
// and each member's unpacked length as the listing decodes it.
TEST_F(DeepCheck, InStepsWithTheFileClosedBetweenThemFindsTheSame) {
    const Bytes abc = Concat({Bytes{3}, ToBytes("abc")});
    const std::string path = dir / "steps.jfl";
    // Data starts at 873 and the file ends at 877. Entry 1 starts at 875 on the letter b, read as
    // a count of 98 literals, of which one byte is left; hence its length of 1 below.
    const auto d = static_cast<std::int32_t>(DataStart(4));
    WriteFile(path,
              ArchiveBytes({{d, 3, "a"}, {d + 2, 1, "b"}, {9000, 3, "../c"}, {d, 3, "a"}}, abc));
    const std::vector<TJFLFinding> whole = Check(ReadFile(path));
    ASSERT_GE(whole.size(), 4u);

    TJFLArchive archive;
    archive.OpenForReading(path);
    const std::vector<TJFLListedEntry> listed = ListJFLEntries(archive);
    archive.Close();
    // Created while the archive is closed: the table read earlier stays usable, as the EntryName
    // calls further down also show.
    TJFLDeepCheck check(archive);
    int steps = 0;
    // The step that returns false is counted too, so four entries at one per step make four steps.
    for (bool more = true; more; ++steps) {
        archive.Reopen();
        more = check.Step(archive, 1);
        archive.Close();
    }
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(check.Done());
    std::vector<std::string> stepped, all;
    for (const TJFLFinding& f : check.Findings()) stepped.push_back(f.Text);
    for (const TJFLFinding& f : whole) all.push_back(f.Text);
    EXPECT_EQ(stepped, all);
    // A finding with a negative Entry belongs to no member, so it has no label to compare.
    for (const TJFLFinding& f : check.Findings())
        if (f.Entry >= 0) {
            EXPECT_EQ(f.Text, EntryLabel(f.Entry, archive.EntryName(f.Entry)) + ": " + f.What);
        }
    EXPECT_EQ(check.Lengths(), (std::vector<std::int64_t>{3, 1, -1, 3}))
        << "b decodes the chunk that runs on; ../c starts past the end";
    EXPECT_EQ(listed[0].Length, 3);
}

}  // namespace
}  // namespace kelvorn_test
