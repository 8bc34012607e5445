// The folder window through a fake view: every member of every archive of a game folder in one
// table with an unreadable archive as one row, the copies compared and the check behind it;
// extraction and drags out laid out as extract --to writes each archive; a find in members
// narrowing to what the engine's find finds; a row's member in its archive's window; an archive
// changed on disk read again with the selection kept; the preview of a member of any archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FakeFolderView.h"
#include "FolderWindow.h"
#include "TestSupport.h"
#include "WindowArguments.h"
#include "WindowLogic.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/FolderSearch.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace kelvorn_ui;
namespace fs = std::filesystem;

std::string Utf8(std::u8string_view s) {
    return {s.begin(), s.end()};
}

const std::string kCyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2.txt";  // "Привет.txt" in CP1251
const std::string kNeedleCp1251 = "\xC8\xE3\xEB\xE0";          // "Игла" in CP1251

// Every file below a folder with its bytes, by its path relative to the folder.
std::map<std::string, Bytes> Tree(const std::string& folder) {
    std::map<std::string, Bytes> tree;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            tree[fs::relative(e.path(), folder).generic_string()] = ReadFile(e.path().string());
    return tree;
}

// A game folder: archives in two levels of folders, names held twice (logo.bmp with the same
// bytes, dlg.txt with others), names in CP1251, a member whose data ends early, and a file
// named as an archive that is none.
class FolderWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(game / "patch");
        const Bytes logo = Distinct(300, 5);
        Write("art.jfl", {{"logo.bmp", LiteralChunks(logo)},
                          {"dlg.txt", LiteralChunks(ToBytes("Hello, a needle here."))},
                          {"intro.txt", LiteralChunks(ToBytes("The intro."))}});
        Write("patch/p1.jfl",
              {{"dlg.txt", LiteralChunks(ToBytes("Other words, no pin."))},
               {"logo.bmp", LiteralChunks(logo)},
               {"new.bin", LiteralChunks(Concat({Distinct(200, 9), Bytes{0xDE, 0xAD, 0xBE, 0xEF},
                                                 Distinct(50, 3)}))}});
        Write("names.jfl", {{kCyrillic, LiteralChunks(ToBytes(kNeedleCp1251 + " needle"))}});
        const Bytes cut = ArchiveOfStreams({{"cut.txt", LiteralChunks(Distinct(400, 2))}});
        WriteFile(game / "cut.jfl", Bytes(cut.begin(), cut.end() - 5));
        WriteFile(game / "broken.jfl", ToBytes("not an archive at all"));
        window->Open(game.Str());
        window->WaitIdle();
    }
    void Write(const std::string& relative,
               const std::vector<std::pair<std::string, Bytes>>& members) {
        WriteFile(game / relative, ArchiveOfStreams(members));
    }
    // The patch's path below the folder, as the folder's walk joins it.
    static std::string Patch() { return JFLFile::JoinPath("patch", "p1.jfl"); }
    // The rows shown: "archive #index name".
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (std::int32_t at = 0; at < window->ShownCount(); ++at)
            shown.push_back(Cell(at, TFolderColumn::Archive) + " " +
                            Cell(at, TFolderColumn::Index) + " " + Cell(at, TFolderColumn::Name));
        return shown;
    }
    std::string Cell(std::int32_t at, TFolderColumn column) const {
        return window->Cell(at, static_cast<int>(column));
    }
    // The row shown of the archive's member, or -1.
    std::int32_t At(const std::string& archive, const std::string& name) const {
        for (std::int32_t at = 0; at < window->ShownCount(); ++at)
            if (Cell(at, TFolderColumn::Archive) ==
                    JFLFile::ShowJFLPath(archive == "patch/p1.jfl" ? Patch() : archive) &&
                Cell(at, TFolderColumn::Name) == name)
                return at;
        return -1;
    }
    void Select(const std::vector<std::int32_t>& rows) {
        window->SelectionChanged(rows, rows.empty() ? -1 : rows.front());
    }
    // What the engine's find gives for the folder: "archive #index name", and each first hit.
    std::vector<std::string> Found(const JFLFile::TJFLFolderQuery& query,
                                   std::vector<std::int64_t>* hits = nullptr) const {
        std::vector<std::string> found;
        JFLFile::TJFLFolderSearchSinks sinks;
        sinks.Archive = [&](const JFLFile::TJFLFolderArchive& a,
                            std::vector<JFLFile::TJFLFoundMember>&& members) {
            for (const JFLFile::TJFLFoundMember& m : members) {
                found.push_back(JFLFile::ShowJFLPath(a.Relative) + " #" + std::to_string(m.Index) +
                                " " + m.Shown.Text);
                if (hits) hits->push_back(m.FirstHit);
            }
        };
        sinks.Unreadable = [](const JFLFile::TJFLUnreadable&) {};
        JFLFile::FindInJFLFolder(game.Str(), query, JFLFile::TJFLNames(view.NamesChoice), sinks);
        return found;
    }

    ScratchDir game;
    FakeFolderView view;
    std::unique_ptr<TFolderWindow> window = std::make_unique<TFolderWindow>(view);
};

TEST_F(FolderWindow, EveryMemberOfEveryArchiveAnUnreadableArchiveAsOneRowAndTheWorkBehind) {
    EXPECT_EQ(view.Caption, JFLFile::ExtractFileName(game.Str()) + " - Kelvorn");
    // The members in the folder's order, each archive's in table order, as find gives them; the
    // archive that is none, one row saying why.
    std::vector<std::string> members = Shown();
    const auto broken = std::find(members.begin(), members.end(), "broken.jfl  ");
    ASSERT_NE(broken, members.end());
    const std::int32_t brokenAt = static_cast<std::int32_t>(broken - members.begin());
    EXPECT_NE(Cell(brokenAt, TFolderColumn::State).find("broken.jfl"), std::string::npos)
        << Cell(brokenAt, TFolderColumn::State);
    members.erase(broken);
    JFLFile::TJFLFolderQuery every;
    EXPECT_EQ(members, Found(every));
    EXPECT_EQ(window->ColumnCount(), 8);

    // Behind the table: the lengths and states of the check, the copies compared.
    const struct {
        std::string archive, name, length, copies;
        bool ok;
    } cases[] = {
        {"art.jfl", "logo.bmp", "300", "2, same", true},
        {"patch/p1.jfl", "logo.bmp", "300", "2, same", true},
        {"art.jfl", "dlg.txt", "21", "2, differs", true},
        {"patch/p1.jfl", "dlg.txt", "20", "2, differs", true},
        {"patch/p1.jfl", "new.bin", "254", "", true},
        {"cut.jfl", "cut.txt", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive + " " + c.name);
        const std::int32_t at = At(c.archive, c.name);
        ASSERT_GE(at, 0);
        if (!c.length.empty()) {
            EXPECT_EQ(Cell(at, TFolderColumn::Length), c.length);
        }
        EXPECT_EQ(Cell(at, TFolderColumn::Copies), c.copies);
        EXPECT_EQ(Cell(at, TFolderColumn::State) == "ok", c.ok) << Cell(at, TFolderColumn::State);
    }
    EXPECT_NE(view.Status.find("4 archives, 8 members, 1 not read"), std::string::npos)
        << view.Status;
    EXPECT_NE(view.Status.find("damage finding"), std::string::npos) << view.Status;

    // View > Duplicates: the names two archives hold, ticked; the filter on top of it.
    window->Run(TMenuCommand::DuplicatesOnly);
    EXPECT_TRUE(view.DuplicatesTicked);
    EXPECT_EQ(window->ShownCount(), 4);
    window->SetFilter("*.txt");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"art.jfl #1 dlg.txt",
                                                 JFLFile::ShowJFLPath(Patch()) + " #0 dlg.txt"}));
    window->Run(TMenuCommand::DuplicatesOnly);
    EXPECT_FALSE(view.DuplicatesTicked);
    EXPECT_EQ(window->ShownCount(), 5) << "every .txt";
}

TEST_F(FolderWindow, AFolderThatCannotBeReadIsSaidInTheErrorBox) {
    window->Open(game / "none");
    window->WaitIdle();
    ASSERT_EQ(view.ErrorBoxes.size(), 1u);
    EXPECT_NE(view.ErrorBoxes[0].find("none"), std::string::npos) << view.ErrorBoxes[0];
    EXPECT_EQ(window->ShownCount(), 0);
}

TEST_F(FolderWindow, ExtractionAndDragsWriteEachArchivesMembersAsExtractToInAFolderOfItsOwn) {
    // What extract --to writes of each archive's members, below <archive without .jfl>/.
    const std::string expected = game / "../expected-extraction";
    const auto extract = [&](const std::string& relative, const std::vector<std::int32_t>& at,
                             const std::string& below) {
        const std::string folder = JFLFile::JoinPath(expected, below);
        fs::create_directories(folder);
        JFLFile::TJFLArchive a;
        a.OpenForReading(game / relative);
        JFLFile::ExtractJFLEntries(a, at, folder, {});
    };
    extract("art.jfl", {1, 2}, "art");
    extract("patch/p1.jfl", {0}, "patch/p1");
    extract("names.jfl", {0}, "names");

    // Every text but the one whose data ends early.
    std::vector<std::int32_t> all;
    window->SetFilter("*.txt");
    for (std::int32_t at = 0; at < window->ShownCount(); ++at)
        if (Cell(at, TFolderColumn::Archive) != "cut.jfl") all.push_back(at);
    Select(all);
    const std::string out = game / "../window-extraction";
    fs::create_directories(out);
    view.Folders.push_back(out);
    window->Run(TMenuCommand::ExtractSelected);
    window->WaitIdle();
    EXPECT_EQ(Tree(out), Tree(expected));
    EXPECT_NE(view.Status.find("Extracted 4 members ("), std::string::npos) << view.Status;
    EXPECT_NE(view.Status.find("of 3 archives"), std::string::npos) << view.Status;
    EXPECT_TRUE(view.ErrorBoxes.empty()) << view.ErrorBoxes.front();

    // A drag of the same rows: the drop gets the top folders, holding the same files.
    const std::uint64_t drag = window->BeginDrag();
    ASSERT_NE(drag, 0u);
    const std::vector<std::string> dropped = window->DragFiles(drag);
    ASSERT_EQ(dropped.size(), 3u);  // art, patch, names
    std::map<std::string, Bytes> draggedTree;
    for (const std::string& top : dropped) {
        ASSERT_TRUE(fs::is_directory(top)) << top;
        for (const auto& [path, bytes] : Tree(top))
            draggedTree[JFLFile::ExtractFileName(top) + "/" + path] = bytes;
    }
    EXPECT_EQ(draggedTree, Tree(expected));
    EXPECT_EQ(window->DragFiles(drag), dropped) << "asked again: the same files";

    // The broken archive's row alone gives nothing to extract or drag.
    window->SetFilter("");
    const std::vector<std::string> shown = Shown();
    Select({static_cast<std::int32_t>(std::find(shown.begin(), shown.end(), "broken.jfl  ") -
                                      shown.begin())});
    EXPECT_EQ(window->BeginDrag(), 0u);
}

TEST_F(FolderWindow, AFindInMembersNarrowsTheTableToWhatTheEnginesFindFinds) {
    const struct {
        std::string what;
        TFindRequest request;
        std::string bytes;  // what the engine looks for
        std::string names;  // the window's names
    } cases[] = {
        {"a text", {"needle", false, ""}, "needle", ""},
        {"a text in CP1251, names read in it",
         {Utf8(u8"Игла"), false, "CP1251"},
         kNeedleCp1251,
         "CP1251"},
        {"hex bytes", {"de ad BEEF", true, ""}, "\xDE\xAD\xBE\xEF", ""},
        {"bytes no member holds", {"needle!", false, ""}, "needle!", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (view.NamesChoice != c.names) {
            window->SetNames(c.names);
            window->WaitIdle();
        }
        view.Finds.push_back(c.request);
        window->Run(TMenuCommand::FindInMembers);
        window->WaitIdle();
        EXPECT_TRUE(window->Narrowed());
        EXPECT_EQ(window->ColumnCount(), 9);
        EXPECT_EQ(window->Column(8).Title, "First hit");
        JFLFile::TJFLFolderQuery query;
        query.Content = c.bytes;
        std::vector<std::int64_t> hits;
        const std::vector<std::string> found = Found(query, &hits);
        EXPECT_EQ(Shown(), found);
        for (std::size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(Cell(static_cast<std::int32_t>(i), TFolderColumn::FirstHit),
                      std::to_string(hits[i]));
        EXPECT_NE(view.Status.find(found.empty() ? "Found no member" : "Found "), std::string::npos)
            << view.Status;
        // Escape: every member again.
        window->Escape(false);
        EXPECT_FALSE(window->Narrowed());
        EXPECT_EQ(window->ColumnCount(), 8);
        EXPECT_EQ(window->ShownCount(), 9);
    }
    // The dialog offers what was asked last; bytes that are none are refused, nothing found.
    EXPECT_EQ(view.FindsShown.back(), (TFindRequest{"de ad BEEF", true, ""}));
    const struct {
        TFindRequest request;
        std::string refusal;
    } refused[] = {
        {{"DE A", true, ""}, "\"A\" is not whole bytes"},
        {{"XY", true, ""}, "\"X\" is no hex digit"},
        {{"", false, ""}, "no text to find"},
        {{Utf8(u8"中"), false, "CP1251"}, "cannot be written in CP1251"},
    };
    for (const auto& r : refused) {
        window->Find(r.request);
        window->WaitIdle();
        ASSERT_FALSE(view.Refusals.empty());
        EXPECT_NE(view.Refusals.back().find(r.refusal), std::string::npos) << view.Refusals.back();
        EXPECT_FALSE(window->Narrowed());
    }
    EXPECT_EQ(view.Refusals.size(), std::size(refused));
}

TEST_F(FolderWindow, EnterOpensTheRowsMemberInItsArchivesWindow) {
    window->SetNames("CP1251");
    window->WaitIdle();
    const std::int32_t dlg = At("patch/p1.jfl", "dlg.txt");
    Select({dlg});
    window->Run(TMenuCommand::OpenMemberArchive);
    ASSERT_EQ(view.ArchiveWindows.size(), 1u);
    EXPECT_EQ(view.ArchiveWindows[0].Path, JFLFile::JoinPath(game.Str(), Patch()));
    EXPECT_EQ(view.ArchiveWindows[0].Names, "CP1251");
    EXPECT_EQ(view.ArchiveWindows[0].Member, (std::vector<TMemberKey>{{"dlg.txt", 0}}));

    // An archive that could not be read opens with nothing to select: its window says why.
    for (std::int32_t at = 0; at < window->ShownCount(); ++at)
        if (Cell(at, TFolderColumn::Archive) == "broken.jfl") Select({at});
    window->OpenCurrentArchive();
    ASSERT_EQ(view.ArchiveWindows.size(), 2u);
    EXPECT_EQ(view.ArchiveWindows[1].Path, game / "broken.jfl");
    EXPECT_TRUE(view.ArchiveWindows[1].Member.empty());
}

TEST_F(FolderWindow, AnArchiveChangedOnDiskIsReadAgainKeepingTheSelectionByMember) {
    window->SortBy(TFolderColumn::Name);
    Select({At("patch/p1.jfl", "new.bin")});
    window->Activated();  // nothing changed: the same rows
    window->WaitIdle();
    EXPECT_EQ(window->ShownCount(), 9);

    // Another program puts a member before it.
    Write("patch/p1.jfl",
          {{"first.txt", LiteralChunks(ToBytes("1"))}, {"new.bin", LiteralChunks(Distinct(70))}});
    window->Activated();
    window->WaitIdle();
    EXPECT_EQ(window->ShownCount(), 8);
    ASSERT_EQ(view.Selected.size(), 1u);
    EXPECT_EQ(Cell(view.Selected[0], TFolderColumn::Index), "#1");
    EXPECT_EQ(Cell(view.Selected[0], TFolderColumn::Name), "new.bin");
    EXPECT_EQ(window->SortedColumn(), static_cast<int>(TFolderColumn::Name)) << "sorted as it was";
    EXPECT_EQ(view.Preview.Kind, TPreview::kHex);
    EXPECT_EQ(view.Preview.Text.substr(0, 10), "00000000  ");
}

TEST_F(FolderWindow, ThePreviewShowsAMemberOfAnyArchiveInTheNamesChosen) {
    window->SetNames("CP1251");
    window->WaitIdle();
    Select({At("names.jfl", Utf8(u8"Привет.txt"))});
    window->WaitIdle();
    EXPECT_EQ(view.Preview.Kind, TPreview::kText);
    EXPECT_EQ(view.Preview.Text, Utf8(u8"Игла needle"));
    Select({At("patch/p1.jfl", "dlg.txt"), At("art.jfl", "dlg.txt")});
    window->WaitIdle();
    EXPECT_EQ(view.Preview.Kind, TPreview::kNothing) << "two members: no preview";
}

TEST(WindowArguments, AFolderOpensTheFolderWindow) {
    ScratchDir dir;
    const TWindowArguments folder = ParseWindowArguments({"--names", "cp1251", dir.Str()});
    EXPECT_EQ(folder.Folder, dir.Str());
    EXPECT_FALSE(folder.Archive);
    EXPECT_EQ(folder.Names, "CP1251");
    const TWindowArguments archive = ParseWindowArguments({dir / "game.jfl"});
    EXPECT_EQ(archive.Archive, dir / "game.jfl") << "a path that is no folder: an archive";
    EXPECT_FALSE(archive.Folder);
}

}  // namespace
}  // namespace kelvorn_test
