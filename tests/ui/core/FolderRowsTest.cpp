// The folder window's table: every member of every archive of a game folder and a row for each
// archive that could not be read; the filter, the names several archives hold, a find in
// members' narrowing, sorting by each column and type-ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

#include "FolderRows.h"
#include "TestSupport.h"
#include "jfl/MemberPatterns.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::TFolderColumn;
using kelvorn_ui::TFolderRows;

#ifdef _WIN32
// Decides what the plain filter "logo" finds below: Logo.bmp where letter case is ignored, nothing
// elsewhere.
constexpr bool kCaseBlind = true;
#else
constexpr bool kCaseBlind = false;
#endif

// Lays the members out one after another from offset 500, each taking size + 1 bytes: a size of 40
// puts the next member at 541. A size of -1 takes no bytes, so the member after it has the same
// offset, as intro.bmp and new.wav do at 510 in Patch.jfl.
JFLFile::TJFLFileEntries Table(const std::vector<std::pair<std::string, std::int32_t>>& members) {
    JFLFile::TJFLFileEntries table;
    std::int32_t offset = 500;
    for (const auto& [name, size] : members) {
        JFLFile::TJFLFileEntry e;
        e.Name = JFLFile::MakeJFLFileName(name);
        e.Offset = offset;
        e.Size = size;
        offset += size + 1;
        table.push_back(e);
    }
    return table;
}

JFLFile::TJFLDuplicateName Name(const std::string& name, std::vector<JFLFile::TJFLCopy> copies) {
    JFLFile::TJFLDuplicateName n;
    n.Name = n.StoredName = name;
    n.Shown = {name, true};
    n.Copies = std::move(copies);
    return n;
}

// The rows shown, as "archive #index".
std::vector<std::string> Shown(const TFolderRows& rows) {
    // An unreadable archive's row has an empty index cell, so its text ends in a space:
    // "broken.jfl ". The expected lists below rely on that.
    std::vector<std::string> shown;
    for (std::int32_t at = 0; at < rows.ShownCount(); ++at)
        shown.push_back(rows.Cell(at, TFolderColumn::Archive) + " " +
                        rows.Cell(at, TFolderColumn::Index));
    return shown;
}

// Three archives in the folder's order, the second one unreadable, and what a duplicates run
// over them finds: intro.bmp the same in both, dlg.txt differing.
class FolderRows : public ::testing::Test {
  protected:
    // The order of these calls numbers the archives 0, 1 and 2, the unreadable one included, and
    // the rows 0 to 6: three members, one row for broken.jfl, three members.
    void SetUp() override {
        rows.AddArchive("sprites.jfl",
                        Table({{"intro.bmp", 40}, {"Logo.bmp", 5}, {"dlg.txt", 300}}), {});
        rows.AddUnreadable("broken.jfl", "Damaged archive \"g/broken.jfl\": its table ...");
        rows.AddArchive("Patch.jfl", Table({{"dlg.txt", 9}, {"intro.bmp", -1}, {"new.wav", 70}}),
                        {});
        // broken.jfl is not in this list, so Patch.jfl is archive 1 here but archive 2 in the
        // table. SetCopies therefore cannot pair the archives by number. Each copy starts with the
        // archive's place in this list and the member's index: {1, 0, ...} is dlg.txt, the first
        // member of Patch.jfl.
        duplicates.Archives = {{"g/sprites.jfl", "sprites.jfl"}, {"g/Patch.jfl", "Patch.jfl"}};
        duplicates.Names = {Name("intro.bmp", {{0, 0, 40, false, 1}, {1, 1, 40, false, 1}}),
                            Name("dlg.txt", {{0, 2, 300, false, 1}, {1, 0, 9, false, 2}})};
    }
    TFolderRows rows;
    JFLFile::TJFLDuplicates duplicates;
};

TEST_F(FolderRows, EveryColumnOfAMemberAndOfAnArchiveThatCouldNotBeRead) {
    EXPECT_EQ(rows.RowCount(), 7);
    EXPECT_EQ(rows.ArchiveCount(), 3);
    // Takes the archive, the index in it and the length found. With false and an empty note the
    // row reads "ok"; with true, as in the next call, it shows the note instead. Rows that were
    // not checked keep both cells empty.
    rows.SetChecked(0, 2, 1234, false, "");
    rows.SetChecked(2, 2, 60, true, "data ends early");
    rows.SetCopies(duplicates);
    const std::vector<std::vector<std::string>> expected = {
        {"sprites.jfl", "#0", "intro.bmp", "", "41", "500", "", "2, same", ""},
        {"sprites.jfl", "#1", "Logo.bmp", "", "6", "541", "", "", ""},
        {"sprites.jfl", "#2", "dlg.txt", "1234", "301", "547", "ok", "2, differs", ""},
        {"broken.jfl", "", "", "", "", "", "Damaged archive \"g/broken.jfl\": its table ...", "",
         ""},
        {"Patch.jfl", "#0", "dlg.txt", "", "10", "500", "", "2, differs", ""},
        {"Patch.jfl", "#1", "intro.bmp", "", "0", "510", "", "2, same", ""},
        {"Patch.jfl", "#2", "new.wav", "60", "71", "510", "data ends early", "", ""},
    };
    ASSERT_EQ(rows.ShownCount(), 7);
    for (std::int32_t at = 0; at < rows.ShownCount(); ++at) {
        std::vector<std::string> cells;
        // Walks the columns by number and takes FirstHit as the last one. A column added after it
        // would go unchecked, and one added before it needs a new cell in each expected row.
        for (int c = 0; c <= static_cast<int>(TFolderColumn::FirstHit); ++c)
            cells.push_back(rows.Cell(at, static_cast<TFolderColumn>(c)));
        EXPECT_EQ(cells, expected[static_cast<std::size_t>(at)]) << "row " << at;
    }
    // Three rows of sprites.jfl and one of broken.jfl come first, so member 1 of archive 2 is row
    // 3 + 1 + 1 = 5.
    EXPECT_EQ(rows.RowOf(2, 1), 5);
    EXPECT_EQ(rows.RowOf(1, 0), -1) << "an unreadable archive has no entries";
    // sprites.jfl has the indexes 0 to 2, so 3 is just past its end.
    EXPECT_EQ(rows.RowOf(0, 3), -1);
}

// Each case sets the filter, the duplicates view, the hits and the sort together, then compares
// the rows shown. Sorting by copies puts rows without copies first, then "2, same", then "2,
// differs", each group in the folder's order.
TEST_F(FolderRows, FilterViewsAndSortKeepTheRowsPeopleAskFor) {
    rows.SetCopies(duplicates);
    struct {
        const char* Label;
        std::string Filter;
        bool DuplicatesOnly;
        std::vector<kelvorn_ui::TFolderHit> Hits;  // none: no find in members
        std::vector<TFolderColumn> Clicks;
        std::vector<std::string> Shown;
    } const cases[] = {
        {"the folder's order",
         "",
         false,
         {},
         {},
         {"sprites.jfl #0", "sprites.jfl #1", "sprites.jfl #2", "broken.jfl ", "Patch.jfl #0",
          "Patch.jfl #1", "Patch.jfl #2"}},
        {"a wildcard pattern",
         "*.bmp",
         false,
         {},
         {},
         {"sprites.jfl #0", "sprites.jfl #1", "Patch.jfl #1"}},
        {"plain text anywhere in the name, letters as the system compares them",
         "logo",
         false,
         {},
         {},
         kCaseBlind ? std::vector<std::string>{"sprites.jfl #1"} : std::vector<std::string>{}},
        {"the names several archives hold",
         "",
         true,
         {},
         {},
         {"sprites.jfl #0", "sprites.jfl #2", "Patch.jfl #0", "Patch.jfl #1"}},
        {"and a filter", "dlg*", true, {}, {}, {"sprites.jfl #2", "Patch.jfl #0"}},
        {"a find in members",
         "",
         false,
         {{2, 2, 17}, {0, 1, 3}},
         {},
         {"sprites.jfl #1", "Patch.jfl #2"}},
        {"a find in members by its first hit",
         "",
         false,
         {{2, 2, 17}, {0, 1, 3}, {0, 0, 9}},
         {TFolderColumn::FirstHit},
         {"sprites.jfl #1", "sprites.jfl #0", "Patch.jfl #2"}},
        {"by archive, letters without case, then the folder's order",
         "",
         false,
         {},
         {TFolderColumn::Archive},
         {"broken.jfl ", "Patch.jfl #0", "Patch.jfl #1", "Patch.jfl #2", "sprites.jfl #0",
          "sprites.jfl #1", "sprites.jfl #2"}},
        {"by name, reversed",
         "*.*",
         false,
         {},
         {TFolderColumn::Name, TFolderColumn::Name},
         {"Patch.jfl #2", "sprites.jfl #1", "Patch.jfl #1", "sprites.jfl #0", "Patch.jfl #0",
          "sprites.jfl #2"}},
        {"by stored bytes",
         "*.bmp",
         false,
         {},
         {TFolderColumn::Stored},
         {"Patch.jfl #1", "sprites.jfl #1", "sprites.jfl #0"}},
        {"by copies",
         "",
         false,
         {},
         {TFolderColumn::Copies},
         {"broken.jfl ", "sprites.jfl #1", "Patch.jfl #2", "sprites.jfl #0", "Patch.jfl #1",
          "sprites.jfl #2", "Patch.jfl #0"}},
        {"\"#\" gives the order back",
         "",
         false,
         {},
         {TFolderColumn::Name, TFolderColumn::Index},
         {"sprites.jfl #0", "sprites.jfl #1", "sprites.jfl #2", "broken.jfl ", "Patch.jfl #0",
          "Patch.jfl #1", "Patch.jfl #2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // All cases share one table, so the filter and sort of the case before are cleared first.
        // Without this a click on a column that is already sorted would reverse it instead of
        // starting in ascending order.
        rows.Arrange("", TFolderColumn::Index, false);
        rows.SetDuplicatesOnly(c.DuplicatesOnly);
        if (c.Hits.empty())
            rows.ClearHits();
        else
            rows.SetHits(c.Hits);
        rows.SetFilter(c.Filter);
        // Each entry acts like a click on a column's title, and a second click on the same column
        // reverses the order. Rows that tie are reversed too: by name, dlg.txt of sprites.jfl
        // comes before that of Patch.jfl, and after it once reversed.
        for (const TFolderColumn column : c.Clicks) rows.SortBy(column);
        EXPECT_EQ(Shown(rows), c.Shown);
        // PositionOf must undo ShownRow for each row shown, whatever the filter and sort.
        for (std::int32_t at = 0; at < rows.ShownCount(); ++at)
            EXPECT_EQ(rows.PositionOf(rows.ShownRow(at)), at);
    }
    // Relies on the last case having left the folder's order, no filter and no duplicates view.
    // The one hit leaves Logo.bmp alone at position 0; once the hits are cleared it is back at
    // position 1, and its cell is empty.
    rows.SetHits({{0, 1, 3}});
    EXPECT_EQ(rows.Cell(0, TFolderColumn::FirstHit), "3");
    rows.ClearHits();
    EXPECT_EQ(rows.Cell(1, TFolderColumn::FirstHit), "");
}

// The search starts after the given place and goes round past the end, so -1 starts at the first
// row. Letter case is ignored on every system here, unlike in the filter: "INT" finds intro.bmp.
TEST_F(FolderRows, TypingSelectsTheNextNameThatStartsSo) {
    EXPECT_EQ(rows.FindByPrefix("INT", -1), 0);
    EXPECT_EQ(rows.FindByPrefix("int", 0), 5);
    EXPECT_EQ(rows.FindByPrefix("int", 5), 0) << "round again";
    EXPECT_EQ(rows.FindByPrefix("zzz", 0), -1);
}

// Numbers that differ in any of their 16-bit digits, many of them tied, and a member whose
// length is not known: sorting by them must give the plain rule's order, ties in row order.
TEST(FolderRowsNumbers, SortByEveryDigitWithTiesInRowOrder) {
    // The fixed seed gives the same sizes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The stored bytes are size + 1, so the sizes 0, 65536 and 3 << 16 are sorted as 1, 65537 and
    // 196609. All three have the same low 16 bits, and only the high ones put them in order. The
    // size -1 counts as 0 bytes.
    const std::vector<std::int32_t> sizes = {-1,    0,     1,     5,       255,    65535,
                                             65536, 65537, 70000, 1 << 20, 3 << 16};
    TFolderRows rows;
    for (int archive = 0; archive < 3; ++archive) {
        std::vector<std::pair<std::string, std::int32_t>> members;
        // Offsets are 32-bit: 300 members of at most 1 << 20 end below 315 million, but 2048 of
        // that size would overflow.
        for (int i = 0; i < 300; ++i)
            members.emplace_back("m" + std::to_string(i), sizes[random() % sizes.size()]);
        rows.AddArchive("a" + std::to_string(archive) + ".jfl", Table(members), {});
    }
    const struct {
        TFolderColumn Column;
        std::function<std::int64_t(const kelvorn_ui::TFolderRow&)> Key;
    } cases[] = {
        {TFolderColumn::Stored, [](const kelvorn_ui::TFolderRow& r) { return r.StoredBytes(); }},
        {TFolderColumn::Offset,
         [](const kelvorn_ui::TFolderRow& r) { return std::int64_t{r.Offset}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kelvorn_ui::FolderColumnTitle(c.Column));
        // The expected order starts as the row numbers 0, 1, 2 and so on, and the stable sort
        // keeps that order among equal keys. Ties are certain: the sizes have only eleven values,
        // and the first member of each archive is at offset 500.
        std::vector<std::int32_t> expected(static_cast<std::size_t>(rows.RowCount()));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](std::int32_t a, std::int32_t b) {
            return c.Key(rows.Row(a)) < c.Key(rows.Row(b));
        });
        rows.Arrange("", TFolderColumn::Index, false);
        rows.SortBy(c.Column);
        std::vector<std::int32_t> shown;
        for (std::int32_t at = 0; at < rows.ShownCount(); ++at) shown.push_back(rows.ShownRow(at));
        EXPECT_EQ(shown, expected);
    }
}

// Many names alike in their first sixteen bytes, in letter case, or altogether, in several
// archives: the order and the filters worked out quickly must be the plain rules' own.
class ManyNames : public ::testing::Test {
  protected:
    void SetUp() override {
        std::mt19937 random(11);
        // The last but one part is two bytes long and is added whole, so names also hold bytes
        // above the ASCII range.
        const std::vector<std::string> parts = {"a", "A", "b", "B", "1", ".", "_", "\xC3\xA9", "z"};
        for (int archive = 0; archive < 3; ++archive) {
            std::vector<std::pair<std::string, std::int32_t>> members;
            for (int i = 0; i < 700; ++i) {
                // The prefix is exactly sixteen bytes, so about half the names differ only after
                // them, and a comparison of the first sixteen bytes cannot order those.
                std::string name = random() % 2 ? "sprites/Characte" : "";
                const std::size_t n = random() % 12;
                for (std::size_t k = 0; k < n; ++k) name += parts[random() % parts.size()];
                // No prefix and no parts would give an empty name. These all become "x", which
                // adds names that are wholly equal.
                if (name.empty()) name = "x";
                members.emplace_back(name, 0);
            }
            rows.AddArchive("a" + std::to_string(archive) + ".jfl", Table(members), {});
        }
        // The names as shown (on Windows the ANSI code page's text of the bytes).
        for (std::int32_t r = 0; r < rows.RowCount(); ++r) names.push_back(rows.Row(r).Name);
    }
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> shown;
        for (std::int32_t at = 0; at < rows.ShownCount(); ++at)
            shown.push_back(rows.Shown(at).Name);
        return shown;
    }
    TFolderRows rows;
    std::vector<std::string> names;  // as shown, in the folder's order
};

TEST_F(ManyNames, NamesSortByTheirLettersThenTheirBytesThenTheFoldersOrder) {
    // Folds only A to Z; the two-byte part keeps its bytes.
    const auto folded = [](std::string s) {
        for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return s;
    };
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Folded text decides first, so "a" comes before "B"; the raw bytes then put "A" before "a".
    // Names that are equal byte for byte keep their row order through the stable sort.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::string fa = folded(names[a]), fb = folded(names[b]);
        return fa != fb ? fa < fb : names[a] < names[b];
    });
    std::vector<std::string> expected;
    for (const std::size_t i : order) expected.push_back(names[i]);
    rows.SortBy(TFolderColumn::Name);
    EXPECT_EQ(ShownNames(), expected);
    // Ties keep the folder's order: the rows of one name come in row order.
    for (std::int32_t at = 1; at < rows.ShownCount(); ++at)
        if (rows.Shown(at).Name == rows.Shown(at - 1).Name) {
            // Equal names look the same in the list compared above, so only the row numbers show
            // whether ties kept their order.
            EXPECT_LT(rows.ShownRow(at - 1), rows.ShownRow(at));
        }
    rows.SortBy(TFolderColumn::Name);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(ShownNames(), expected);
}

TEST_F(ManyNames, EveryFilterKeepsWhatThePatternRuleMatches) {
    // The list mixes plain text with stars at the start, the end, both ends and doubled, and with
    // question marks. No name starts with "Characte", so the last pattern expects an empty table,
    // although that text stands inside many names.
    for (const std::string filter : {"a", "Ab", "*a", "b*", "*1.*", "**z**", "*", "a?b*", "?",
                                     "sprites/*b", "\xC3\xA9", "*\xC3\xA9", "Characte*"}) {
        SCOPED_TRACE(filter);
        // Text without a wildcard may match anywhere in a name, so "Ab" is compared as "*Ab*". A
        // filter with a wildcard is used as it stands.
        const bool wildcard = filter.find_first_of("*?") != std::string::npos;
        std::vector<std::string> expected;
        for (const std::string& n : names)
            if (JFLFile::MatchesMemberPattern(n, wildcard ? filter : "*" + filter + "*"))
                expected.push_back(n);
        // Index has to come first: the Name pass sorts expected in place, after which it is no
        // longer in the folder's order that the Index pass compares against.
        for (const TFolderColumn column : {TFolderColumn::Index, TFolderColumn::Name}) {
            rows.Arrange(filter, column, false);
            std::vector<std::string> shown = ShownNames();
            // This pass checks only which rows are kept, so both lists are sorted by bytes; the
            // order by name has its own test above.
            if (column == TFolderColumn::Name) {
                std::sort(shown.begin(), shown.end());
                std::sort(expected.begin(), expected.end());
            }
            EXPECT_EQ(shown, expected);
        }
    }
}

}  // namespace
}  // namespace kelvorn_test
