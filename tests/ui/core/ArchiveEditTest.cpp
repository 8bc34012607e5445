// Editing from the archive window through a fake view: each edit gives the archive the bytes
// the engine's edit of the same plan gives (as kelvorn-cli's commands do), a refusal, a held
// archive and a cancelled edit leave it byte for byte as it was, the selection follows the
// edited members, and a member edited in another program is offered back when its file changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ArchiveWindow.h"
#include "FakeArchiveView.h"
#include "TestSupport.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace kelvorn_ui;
namespace fs = std::filesystem;

// Each test starts with a fresh three-member archive already open in the window: a.txt, b.bmp and
// c.txt at rows 0, 1 and 2. A test acts on the window, calls WaitIdle so that the work it started
// is over, and only then reads the archive file and what the fake view recorded. Reading earlier
// would race with the edit.
class ArchiveEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(archive, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("alpha"))},
                                             {"b.bmp", LiteralChunks(Distinct(300))},
                                             {"c.txt", LiteralChunks(ToBytes("gamma"))}}));
        window->Open(archive);
        window->WaitIdle();
    }
    // The name may hold folders, as in "in/new.txt"; they are made first. Returns the full path,
    // ready to hand to the window.
    std::string File(const std::string& name, const Bytes& bytes) {
        const std::string path = dir / name;
        fs::create_directories(fs::path(path).parent_path());
        WriteFile(path, bytes);
        return path;
    }
    // The bytes the engine's own edit of `plan` gives on a copy of the archive as it is now.
    Bytes Expected(const std::function<void(JFLFile::TJFLEdit&)>& plan) {
        // The copy is taken at the moment of the call, so Expected has to run before the window
        // makes the same edit; afterwards the plan would be applied twice.
        const std::string copy = dir / "copy.jfl";
        WriteFile(copy, ReadFile(archive));  // (mingw's copy_file does not overwrite)
        JFLFile::TJFLArchive edited;
        JFLFile::EditJFLArchive(edited, copy, {}, {}, plan);
        return ReadFile(copy);
    }
    // The first row listed is also passed as the second argument, or -1 when the list is empty.
    void Select(std::initializer_list<std::int32_t> rows) {
        window->SelectionChanged(rows, rows.size() ? *rows.begin() : -1);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (std::int32_t at = 0; at < window->Rows().ShownCount(); ++at)
            names.push_back(window->Rows().Shown(at).Shown);
        return names;
    }
    // The view records row positions, which shift when members are added or removed, so they are
    // turned into names through the table as it is now.
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (const std::int32_t at : view.Selected) names.push_back(window->Rows().Shown(at).Shown);
        return names;
    }
    // The order of these fields matters: archive is built from dir, and window is built on view.
    // Destruction runs backwards, so the window goes first, while the view it refers to and the
    // folder still exist.
    ScratchDir dir;
    std::string archive = dir / "e.jfl";
    FakeArchiveView view;
    std::unique_ptr<TArchiveWindow> window = std::make_unique<TArchiveWindow>(view, nullptr);
};

// The cases run in order on one archive, each starting from what the one before left, so the row
// numbers and expected names depend on that order. Adding, removing or moving a case changes those
// after it.
TEST_F(ArchiveEdit, EachEditGivesTheBytesTheEnginesEditGives) {
    const std::string newFile = File("in/new.txt", ToBytes("new")),
                      replacing = File("in/b2.bmp", Distinct(40, 9)),
                      folder = (fs::path(dir.Str()) / "folder").string();
    File("folder/f1.txt", ToBytes("f1"));
    // Must not turn up in the archive: the window is given the folder, and the expected plan adds
    // f1.txt alone.
    File("folder/sub/skipped.txt", ToBytes("no"));
    const struct {
        const char* label;
        std::function<void()> act;
        std::function<void(JFLFile::TJFLEdit&)> same;
        std::vector<std::string> names, selected;
    } cases[] = {
        {"add a file",
         [&] { window->AddFiles({newFile}); },
         [&](JFLFile::TJFLEdit& e) { JFLFile::PlanJFLAdd(e, newFile, "new.txt", false); },
         {"a.txt", "b.bmp", "c.txt", "new.txt"},
         {"new.txt"}},
        {"a folder's files, not its subfolders",
         [&] { window->AddFiles({folder}); },
         [&](JFLFile::TJFLEdit& e) {
             JFLFile::PlanJFLAdd(e, JFLFile::JoinPath(folder, "f1.txt"), "f1.txt", false);
         },
         {"a.txt", "b.bmp", "c.txt", "new.txt", "f1.txt"},
         {"f1.txt"}},
        {"one file dropped on a row replaces it",
         [&] { window->DropFiles({replacing}, 1); },
         [&](JFLFile::TJFLEdit& e) { JFLFile::PlanJFLReplace(e, 1, replacing); },
         {"a.txt", "b.bmp", "c.txt", "new.txt", "f1.txt"},
         {"b.bmp"}},
        {"rename",
         [&] { EXPECT_EQ(window->Rename(0, "renamed.txt"), ""); },
         [&](JFLFile::TJFLEdit& e) { JFLFile::PlanJFLRename(e, 0, "renamed.txt"); },
         {"renamed.txt", "b.bmp", "c.txt", "new.txt", "f1.txt"},
         {"renamed.txt"}},
        {"delete two, after the question",
         [&] {
             // By now the rows are renamed.txt, b.bmp, c.txt, new.txt and f1.txt, so 2 and 4 are
             // c.txt and f1.txt.
             Select({2, 4});
             window->DeleteSelected();
         },
         [&](JFLFile::TJFLEdit& e) {
             // Both numbers count entries as they were before the edit. Removing entry 2 does not
             // move entry 4 down to 3 within the same plan.
             JFLFile::PlanJFLRemove(e, 2);
             JFLFile::PlanJFLRemove(e, 4);
         },
         {"renamed.txt", "b.bmp", "new.txt"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Worked out before the act, from the archive the previous case left.
        const Bytes expected = Expected(c.same);
        c.act();
        window->WaitIdle();
        EXPECT_TRUE(view.ErrorBoxes.empty()) << (view.ErrorBoxes.empty() ? "" : view.ErrorBoxes[0]);
        EXPECT_EQ(ReadFile(archive), expected);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(SelectedNames(), c.selected);
    }
    EXPECT_EQ(view.Questions.back(), "Delete 2 members from e.jfl?");
}

// Of the two files offered, a.txt is already a member and d.txt is new, so the three answers give
// three different archives: unchanged, d.txt added, or a.txt replaced and d.txt added.
TEST_F(ArchiveEdit, NamesAlreadyHeldAskOnceWhatToDo) {
    const std::string a = File("in/a.txt", ToBytes("new a")), d = File("in/d.txt", ToBytes("d"));
    const struct {
        TAnswer answer;
        std::function<void(JFLFile::TJFLEdit&)> same;  // null: nothing changes
    } cases[] = {
        {TAnswer::Cancel, nullptr},
        {TAnswer::AddOnlyNew,
         [&](JFLFile::TJFLEdit& e) { JFLFile::PlanJFLAdd(e, d, "d.txt", false); }},
        {TAnswer::ReplaceThem,
         [&](JFLFile::TJFLEdit& e) {
             JFLFile::PlanJFLAdd(e, a, "a.txt", true);
             JFLFile::PlanJFLAdd(e, d, "d.txt", true);
         }},
    };
    for (const auto& c : cases) {
        const Bytes before = ReadFile(archive);
        const Bytes expected = c.same ? Expected(c.same) : before;
        // Queued before AddFiles, so the answer is there when the question comes. Clearing the old
        // questions makes the count below this case's own.
        view.Answers.push_back(c.answer);
        view.Questions.clear();
        window->AddFiles({a, d});
        window->WaitIdle();
        ASSERT_EQ(view.Questions.size(), 1u);
        // Only the name already held is counted and listed; d.txt is no part of the question.
        EXPECT_NE(view.Questions[0].find("already holds 1 member of these names: a.txt"),
                  std::string::npos)
            << view.Questions[0];
        EXPECT_EQ(ReadFile(archive), expected);
        WriteFile(archive, before);  // the next answer on the archive as it was
        // The file was just rewritten behind the window's back. Activating it makes it read the
        // archive again, so the next case does not start from the table of the last edit.
        window->Activated();
        window->WaitIdle();
    }
}

TEST_F(ArchiveEdit, RefusedNamesAreRefusedWithTheirReasonAndNothingWritten) {
    const Bytes before = ReadFile(archive);
    // One character over the limit of 200; the reason has to mention both numbers.
    const std::string longName(201, 'n');
    const struct {
        const char* label;
        std::string typed;
        std::string reason;  // "": the reason mentions the name's length and the field's
    } cases[] = {
        {"taken", "c.txt", "\"" + archive + "\" already holds a member named \"c.txt\" (entry #2)"},
        // Where the system's text is a code page (Windows), the code page refuses it first.
        {"too long", longName, ""},
        {"unsafe", "../up.txt", "Name \"../up.txt\" refused: unsafe name (\"..\" component)"},
        {"empty", "", "Name \"\" refused: unsafe name (empty name)"},
    };
    for (const auto& c : cases) {
        // The reason comes back at once, for the name's editor to show, and the same text comes
        // again in the refusal box after WaitIdle.
        const std::string reason = window->Rename(0, c.typed);
        if (c.reason.empty()) {
            EXPECT_NE(reason.find("201"), std::string::npos) << reason;
            EXPECT_NE(reason.find("200"), std::string::npos) << reason;
        } else {
            EXPECT_EQ(reason, c.reason) << c.label;
        }
        window->WaitIdle();
        // The refusal box, with the reason, once the name's editor is gone.
        ASSERT_FALSE(view.Refusals.empty()) << c.label;
        // Earlier refusals stay in the list, so it is the reason, different in each case, that
        // shows the last one belongs to this case.
        EXPECT_EQ(view.Refusals.back(), "The member was not renamed: " + reason + ".");
    }
    // In a code page that cannot hold the name.
    window->SetNames("CP1251");
    // A u8 literal is made of char8_t, which does not convert to std::string, so its bytes are
    // copied over through iterators.
    const std::u8string japanese = u8"日本.txt";
    EXPECT_EQ(window->Rename(0, std::string(japanese.begin(), japanese.end())),
              "The name \"" + std::string(japanese.begin(), japanese.end()) +
                  "\" cannot be stored: a character of it is not in CP1251");
    window->WaitIdle();
    // Counted after WaitIdle, so the refusal of the Japanese name is already in and a later one
    // would show.
    const std::size_t refusals = view.Refusals.size();
    EXPECT_EQ(window->Rename(0, "a.txt"), "") << "its own name: nothing to do";
    window->WaitIdle();
    EXPECT_EQ(view.Refusals.size(), refusals) << "nothing to refuse";
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_TRUE(view.ErrorBoxes.empty()) << "a refusal is no error";
}

TEST_F(ArchiveEdit, AHeldArchiveAndACancelledEditLeaveTheBytes) {
    const Bytes before = ReadFile(archive);
    {
        // Held until WaitIdle has returned, because the edit may open the archive only after
        // Rename has. Rename itself gives "" here: the name is fine, and the failure to write
        // comes later as an error box.
        const JFLFile::TFileStream held(archive, JFLFile::TFileMode::OpenRead);
        EXPECT_EQ(window->Rename(0, "x.txt"), "");
        window->WaitIdle();
    }
    ASSERT_EQ(view.ErrorBoxes.size(), 1u);
    EXPECT_EQ(view.ErrorBoxes[0],
              "Unable to create file \"" + archive + "\" (in use by another program).");
    EXPECT_EQ(ReadFile(archive), before);

    // 64 << 20 is 67,108,864 bytes. Cancel has to arrive while the adding is still under way, and
    // a small file could be finished by then.
    const std::string big = File("big.bin", Repeat(7, 64 << 20));
    window->AddFiles({big});
    window->Cancel();
    window->WaitIdle();
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_NE(view.Status.find("Adding cancelled"), std::string::npos) << view.Status;
    // Still the one box from the held archive: cancelling is reported in the status bar, not as an
    // error.
    EXPECT_EQ(view.ErrorBoxes.size(), 1u);
}

// Editors that save by rewriting the file, by writing a new one in its place, and that return
// at once without changing anything.
TEST_F(ArchiveEdit, AMemberEditedInItsProgramIsOfferedBack) {
    Select({0});
    window->OpenSelectedInProgram();
    window->WaitIdle();
    ASSERT_EQ(view.Opened.size(), 1u);
    const std::string opened = view.Opened[0];
    EXPECT_EQ(ReadFile(opened), ToBytes("alpha"));
    EXPECT_EQ(JFLFile::ExtractFileName(opened), "a.txt");

    // Returns at once, nothing changed: no question.
    window->Tick();
    window->WaitIdle();
    EXPECT_TRUE(view.Questions.empty());

    // The cases build on each other: after the answer No the member must still be "again", as the
    // second case left it.
    const struct {
        const char* editor;
        std::function<void()> save;
        TAnswer answer;
        Bytes member;  // a.txt afterwards
    } cases[] = {
        {"rewrites the file", [&] { WriteFile(opened, ToBytes("alpha, edited")); }, TAnswer::Yes,
         ToBytes("alpha, edited")},
        {"writes a new file in its place",
         [&] {
             // After the rename the path leads to a different file, so a change has to be noticed
             // by path and not through the file first written there.
             WriteFile(opened + ".tmp", ToBytes("again"));
             fs::rename(opened + ".tmp", opened);
         },
         TAnswer::Yes, ToBytes("again")},
        {"changes it, and the answer is No", [&] { WriteFile(opened, ToBytes("not this")); },
         TAnswer::No, ToBytes("again")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later modification time
        c.save();
        view.Questions.clear();
        // Tick is what looks at the opened file and asks, so the answer is queued before it.
        view.Answers.push_back(c.answer);
        window->Tick();
        window->WaitIdle();
        ASSERT_EQ(view.Questions.size(), 1u);
        EXPECT_EQ(view.Questions[0], "a.txt was changed. Put it back into e.jfl?");
        const std::string out = dir / "check";
        // Starting from an empty folder, the a.txt compared below can only come from this round's
        // extraction.
        fs::remove_all(out);
        fs::create_directories(out);
        // The member is read back from the archive file itself, not from the window's table, so
        // this checks what was really written.
        JFLFile::TJFLArchive a;
        a.OpenForReading(archive);
        JFLFile::ExtractJFLContentOfFile(a, "a.txt", out, {});
        EXPECT_EQ(ReadFile(JFLFile::JoinPath(out, "a.txt")), c.member);
    }
    // Gone for a moment (deleted before the new one comes): not a change yet.
    fs::remove(opened);
    view.Questions.clear();
    window->Tick();
    window->WaitIdle();
    EXPECT_TRUE(view.Questions.empty());
    // Destroying the window early lets the test see its clean-up: the folder that held the opened
    // copy must be gone.
    window.reset();
    EXPECT_FALSE(fs::exists(fs::path(opened).parent_path())) << "removed with the window";
}

}  // namespace
}  // namespace kelvorn_test
