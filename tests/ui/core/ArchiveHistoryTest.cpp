// Undo, redo and the history from the archive window through a fake view: the items name the
// change they would undo or redo, each step gives back the archive's earlier bytes with the table
// read again and the selection kept by name, the history is the one the engine's commands keep
// (what kelvorn-cli does), a refusal comes in the refusal box with the archive untouched, and a
// history that cannot be written leaves the edit made and says so in the status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ArchiveWindow.h"
#include "FakeArchiveView.h"
#include "TestSupport.h"
#include "jfl/History.h"
#include "jfl/JFLCommands.h"

namespace kelvorn_test {
namespace {

using namespace kelvorn_ui;
namespace fs = std::filesystem;
using TItems = std::pair<std::string, std::string>;  // Undo's and Redo's, as Items() shows them

class ArchiveHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(archive, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("alpha"))},
                                             {"b.bmp", LiteralChunks(Distinct(300))},
                                             {"c.txt", LiteralChunks(ToBytes("gamma"))}}));
        window->Open(archive);
        window->WaitIdle();
    }
    void Select(std::initializer_list<std::int32_t> rows) {
        window->SelectionChanged(rows, rows.size() ? *rows.begin() : -1);
    }
    void Run(TMenuCommand command) {
        window->Run(command);
        window->WaitIdle();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (std::int32_t at = 0; at < window->Rows().ShownCount(); ++at)
            names.push_back(window->Rows().Shown(at).Shown);
        return names;
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (const std::int32_t at : view.Selected) names.push_back(window->Rows().Shown(at).Shown);
        return names;
    }
    // The Undo and Redo items as the view shows them: text, and "" when disabled.
    TItems Items() {
        const auto shown = [&](TMenuCommand c) {
            const auto item = view.Items.find(c);
            if (item == view.Items.end()) return std::string();  // never named: as built
            return item->second.second ? item->second.first : "(disabled) " + item->second.first;
        };
        return {shown(TMenuCommand::UndoChange), shown(TMenuCommand::RedoChange)};
    }
    OwnStateFolder state;
    ScratchDir dir;
    std::string archive = dir / "h.jfl";
    FakeArchiveView view;
    std::unique_ptr<TArchiveWindow> window = std::make_unique<TArchiveWindow>(view, nullptr);
};

TEST_F(ArchiveHistory, UndoAndRedoStepThroughTheWindowsEditsByteForByte) {
    EXPECT_TRUE(view.Items.empty());  // nothing recorded: the items stay as built, disabled
    const Bytes original = ReadFile(archive);
    Select({0, 1});
    view.Answers.push_back(TAnswer::Yes);
    window->DeleteSelected();
    window->WaitIdle();
    const Bytes deleted = ReadFile(archive);
    EXPECT_EQ(Items(), TItems("&Undo delete of 2 members", "(disabled) &Redo"));
    ASSERT_EQ(window->Rename(0, "c2.txt"), "");
    window->WaitIdle();
    const Bytes renamed = ReadFile(archive);
    EXPECT_EQ(Items().first, "&Undo rename of 1 member");

    // Each step: the bytes of the version, the items, and the table read again with the member
    // selected before it still selected where its name is still there.
    const struct {
        TMenuCommand command;
        std::string select;
        const Bytes& bytes;
        TItems items;
        std::string status;
        std::vector<std::string> names, selected;
    } steps[] = {
        {TMenuCommand::UndoChange,
         "c2.txt",
         deleted,
         {"&Undo delete of 2 members", "&Redo rename of 1 member"},
         "Undone: rename of 1 member",
         {"c.txt"},
         {}},
        {TMenuCommand::UndoChange,
         "c.txt",
         original,
         {"(disabled) &Undo", "&Redo delete of 2 members"},
         "Undone: delete of 2 members",
         {"a.txt", "b.bmp", "c.txt"},
         {"c.txt"}},
        {TMenuCommand::UndoChange,  // nothing left to undo: nothing happens
         "c.txt",
         original,
         {"(disabled) &Undo", "&Redo delete of 2 members"},
         "Undone: delete of 2 members",
         {"a.txt", "b.bmp", "c.txt"},
         {"c.txt"}},
        {TMenuCommand::RedoChange,
         "b.bmp",
         deleted,
         {"&Undo delete of 2 members", "&Redo rename of 1 member"},
         "Redone: delete of 2 members",
         {"c.txt"},
         {}},
        {TMenuCommand::RedoChange,
         "c.txt",
         renamed,
         {"&Undo rename of 1 member", "(disabled) &Redo"},
         "Redone: rename of 1 member",
         {"c2.txt"},
         {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.status + " to " + std::to_string(s.names.size()) + " members");
        const std::vector<std::string> before = Names();
        const auto at = std::find(before.begin(), before.end(), s.select);
        ASSERT_NE(at, before.end());
        Select({static_cast<std::int32_t>(at - before.begin())});
        Run(s.command);
        EXPECT_EQ(ReadFile(archive), s.bytes);
        EXPECT_EQ(Items(), s.items);
        EXPECT_NE(view.Status.find(s.status), std::string::npos) << view.Status;
        EXPECT_EQ(Names(), s.names);
        EXPECT_EQ(SelectedNames(), s.selected);
    }
    EXPECT_TRUE(view.ErrorBoxes.empty());
    EXPECT_TRUE(view.Refusals.empty());

    // A new change after an undo drops what could be redone.
    Run(TMenuCommand::UndoChange);
    Select({0});
    view.Answers.push_back(TAnswer::Yes);
    window->DeleteSelected();
    window->WaitIdle();
    EXPECT_EQ(Items(), TItems("&Undo delete of 1 member", "(disabled) &Redo"));

    // Edit > History...: every recorded change, newest first, whether undone.
    Run(TMenuCommand::ShowHistory);
    ASSERT_EQ(view.Histories.size(), 1u);
    const THistoryListing& listing = view.Histories.front();
    EXPECT_EQ(listing.Title, "History of h.jfl");
    ASSERT_EQ(listing.Rows.size(), 2u);
    EXPECT_EQ(listing.Rows[0].What, "delete of 1 member");
    EXPECT_EQ(listing.Rows[0].Members, "removed: c.txt");
    EXPECT_FALSE(listing.Rows[0].Undone);
    EXPECT_EQ(listing.Rows[1].What, "delete of 2 members");
    EXPECT_EQ(listing.Rows[1].Members, "removed: a.txt, removed: b.bmp");
}

TEST_F(ArchiveHistory, TheWindowAndTheCommandLineShareOneHistory) {
    const Bytes original = ReadFile(archive);
    // A change made as kelvorn-cli makes it, seen when the window is activated.
    JFLFile::TJFLArchive edited;
    JFLFile::EditJFLArchive(
        edited, archive, {}, {}, [](JFLFile::TJFLEdit& e) { JFLFile::PlanJFLRemove(e, 1); },
        "remove");
    const Bytes removed = ReadFile(archive);
    window->Activated();
    window->WaitIdle();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(Items().first, "&Undo remove of 1 member");
    Run(TMenuCommand::UndoChange);
    EXPECT_EQ(ReadFile(archive), original);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.bmp", "c.txt"}));

    // And the window's redo undone as kelvorn-cli undoes it.
    Run(TMenuCommand::RedoChange);
    EXPECT_EQ(ReadFile(archive), removed);
    EXPECT_EQ(JFLFile::JFLVersionCaption(JFLFile::UndoJFLArchive(archive, {})),
              "remove of 1 member");
    EXPECT_EQ(ReadFile(archive), original);
    window->Activated();
    window->WaitIdle();
    EXPECT_EQ(Items(), TItems("(disabled) &Undo", "&Redo remove of 1 member"));
}

TEST_F(ArchiveHistory, ARefusalIsShownInTheRefusalBoxAndWritesNothing) {
    const struct {
        const char* label;
        std::function<void()> spoil;
        std::string why;
    } cases[] = {
        {"another program changed the archive",
         [&] {
             Bytes bytes = ReadFile(archive);
             bytes.back() ^= 0x5a;
             WriteFile(archive, bytes);
         },
         "another program changed it since Kelvorn last wrote it"},
        {"the history is damaged",
         [&] {
             const std::string folder = JFLFile::ReadJFLHistory(archive).Folder;
             for (const fs::directory_entry& f : fs::recursive_directory_iterator(folder))
                 if (f.is_regular_file()) WriteFile(f.path().string(), ToBytes("garbled"));
         },
         "not undone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Select({0});
        view.Answers.push_back(TAnswer::Yes);
        window->DeleteSelected();
        window->WaitIdle();
        ASSERT_EQ(Items().first.rfind("&Undo delete", 0), 0u) << Items().first;
        c.spoil();
        const Bytes spoilt = ReadFile(archive);
        view.Refusals.clear();
        Run(TMenuCommand::UndoChange);
        EXPECT_EQ(ReadFile(archive), spoilt);
        ASSERT_EQ(view.Refusals.size(), 1u);
        EXPECT_NE(view.Refusals[0].find(c.why), std::string::npos) << view.Refusals[0];
        EXPECT_TRUE(view.ErrorBoxes.empty());
        EXPECT_NE(view.Status.find("Not undone"), std::string::npos) << view.Status;
    }
}

TEST_F(ArchiveHistory, AHistoryThatCannotBeWrittenLeavesTheEditMadeAndSaysSo) {
    // A file where the history's folder would be.
#ifdef _WIN32
    const fs::path root = state.Path() / "Kelvorn";
#else
    const fs::path root = state.Path() / "kelvorn";
#endif
    WriteFile(root.string(), ToBytes("not a folder"));
    Select({0});
    view.Answers.push_back(TAnswer::Yes);
    window->DeleteSelected();
    window->WaitIdle();
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.bmp", "c.txt"}));
    EXPECT_TRUE(view.ErrorBoxes.empty());
    EXPECT_NE(view.Status.find("Edited: 1 removed"), std::string::npos) << view.Status;
    // The warning names the history's folder.
    EXPECT_NE(view.Status.find(root.string()), std::string::npos) << view.Status;
}

}  // namespace
}  // namespace kelvorn_test
