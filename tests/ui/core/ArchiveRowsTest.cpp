// The archive window's table: filtering as extract --to reads patterns, sorting by each column
// (again: reversed; "#": table order), type-ahead, and rows found again by name after a new
// reading of the table.
#include <gtest/gtest.h>

#include "ArchiveRows.h"
#include "TestSupport.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::TArchiveRows;
using kelvorn_ui::TColumn;

JFLFile::TJFLFileEntries Table(const std::vector<std::pair<std::string, std::int32_t>>& members) {
    JFLFile::TJFLFileEntries table;
    std::int32_t offset = 1000;
    for (const auto& [name, size] : members) {
        JFLFile::TJFLFileEntry e;
        e.Name = JFLFile::MakeJFLFileName(name);
        e.Offset = offset;
        e.Size = size;
        // A member takes size + 1 bytes, so the data lies without gaps: size 40 at offset 1000
        // puts the next member at 1041. A size of -1 takes no bytes, and the entry after it gets
        // the same offset.
        offset += size + 1;
        table.push_back(e);
    }
    return table;
}

std::vector<std::string> ShownNames(const TArchiveRows& rows) {
    std::vector<std::string> names;
    for (std::int32_t at = 0; at < rows.ShownCount(); ++at) names.push_back(rows.Shown(at).Shown);
    return names;
}

TEST(ArchiveRows, FilterAndSortKeepTheRowsPeopleAskFor) {
    TArchiveRows rows;
    rows.Load(Table({{"intro.bmp", 40}, {"Beta.txt", 5}, {"alpha.bmp", 300}, {"intro2.wav", 9}}),
              {});
    struct {
        const char* label;
        std::string filter;
        std::vector<TColumn> clicks;
        std::vector<std::string> shown;
    } const cases[] = {
        {"table order", "", {}, {"intro.bmp", "Beta.txt", "alpha.bmp", "intro2.wav"}},
        {"a wildcard pattern", "*.bmp", {}, {"intro.bmp", "alpha.bmp"}},
        {"one character", "intro?.wav", {}, {"intro2.wav"}},
        {"no wildcard: anywhere in the name", "tro", {}, {"intro.bmp", "intro2.wav"}},
        {"by name, letters without case",
         "",
         {TColumn::Name},
         {"alpha.bmp", "Beta.txt", "intro.bmp", "intro2.wav"}},
        {"by name again: reversed",
         "",
         {TColumn::Name, TColumn::Name},
         {"intro2.wav", "intro.bmp", "Beta.txt", "alpha.bmp"}},
        {"by stored size",
         "",
         {TColumn::Stored},
         {"Beta.txt", "intro2.wav", "intro.bmp", "alpha.bmp"}},
        {"# gives table order back",
         "",
         {TColumn::Name, TColumn::Index},
         {"intro.bmp", "Beta.txt", "alpha.bmp", "intro2.wav"}},
        {"filtered and sorted",
         "*.bmp",
         {TColumn::Offset, TColumn::Offset},
         {"alpha.bmp", "intro.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // One TArchiveRows serves all the cases, so the sort left by the case before has to go
        // first. The first four cases click no column and still expect table order, so a repeated
        // click on Index must not reverse it as a repeated click on Name does.
        rows.SortBy(TColumn::Index);
        rows.SetFilter(c.filter);
        for (const TColumn column : c.clicks) rows.SortBy(column);
        EXPECT_EQ(ShownNames(rows), c.shown);
        // PositionOf must undo Shown. Sorted by name, alpha.bmp stands at position 0 with Index 2,
        // so PositionOf(2) has to give 0.
        for (std::int32_t at = 0; at < rows.ShownCount(); ++at)
            EXPECT_EQ(rows.PositionOf(rows.Shown(at).Index), at);
    }
}

TEST(ArchiveRows, CellsTypeAheadAndKeys) {
    TArchiveRows rows;
    rows.Load(Table({{"a.txt", 3}, {"dup", -1}, {"B.TXT", 9}, {"dup", 7}, {"caf\xE9", 2}}),
              JFLFile::TJFLNames("UTF-8"));
    EXPECT_EQ(rows.Cell(0, TColumn::Index), "#0");
    EXPECT_EQ(rows.Cell(1, TColumn::Stored), "0") << "an empty member stores nothing";
    EXPECT_EQ(rows.Cell(2, TColumn::Stored), "10");
    EXPECT_EQ(rows.Cell(2, TColumn::Length), "") << "not known before the check";
    // Under UTF-8 the byte E9 opens a sequence that never comes, so the name cannot be decoded.
    // The cell shows that byte as an escape, and the State column says why.
    EXPECT_EQ(rows.Cell(4, TColumn::Name), "caf\\xe9");
    EXPECT_EQ(rows.Cell(4, TColumn::State), "name is not text");

    rows.SetChecked(2, 42, true, {"its data ends early"});
    EXPECT_EQ(rows.Cell(2, TColumn::Length), "42");
    EXPECT_EQ(rows.Cell(2, TColumn::State), "its data ends early");
    EXPECT_EQ(rows.DamagedCount(), 1);
    rows.SetChecked(0, 3, false, {});
    EXPECT_EQ(rows.Cell(0, TColumn::State), "ok");

    // The search begins after the row given, so -1 lets it begin at row 0. From row 3 no later
    // name starts with "d", and it goes on from the top to row 1.
    EXPECT_EQ(rows.FindByPrefix("b", -1), 2) << "case-blind";
    EXPECT_EQ(rows.FindByPrefix("d", 1), 3) << "the next one after the current";
    EXPECT_EQ(rows.FindByPrefix("d", 3), 1) << "wrapping round";
    EXPECT_EQ(rows.FindByPrefix("zz", 0), -1);

    // The second "dup" is the second entry of that name, also after its place changes.
    EXPECT_EQ(rows.Entry(3).Occurrence, 1);
    TArchiveRows again;
    again.Load(Table({{"dup", 1}, {"new", 1}, {"dup", 1}, {"a.txt", 1}}), {});
    // A key holds the name and which entry of that name it is. The second "dup" moved from index 3
    // to 2 and a.txt from 0 to 3. The key of B.TXT matches nothing and is left out without an
    // error.
    EXPECT_EQ(again.EntriesOf({rows.Entry(3).Key(), rows.Entry(0).Key(), rows.Entry(2).Key()}),
              (std::vector<std::int32_t>{2, 3}))
        << "B.TXT is gone";
}

}  // namespace
}  // namespace kelvorn_test
