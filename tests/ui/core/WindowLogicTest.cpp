// The handlers of the two windows on fake views: the engine calls of each command, the log
// pane from start to "save log", the pickers, the error box, the options dialog and the
// options state as the engine reads it.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeViews.h"
#include "TestSupport.h"
#include "jfl/JFLCommands.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;
using kelvorn_ui::TPicker;

// The tests below depend on this list having two entries: the "(2)" in Unpack's header line, the
// overall bar's maximum of 2 and the 6 * 2 log lines all change if a member is added.
const std::vector<std::pair<std::string, Bytes>> kMembers = {
    {"a.txt", ToBytes("first member\r\n")},
    {"big.bmp", Distinct(300, 7)},
};

// Each test gets fake views bound to the engine through `sinks`, and a scratch directory for its
// files. A test sets the fields a user would fill in, queues the answers to pickers and boxes in
// `Answers`, runs a handler, and then reads what the views recorded.
class WindowLogic : public ::testing::Test {
  protected:
    void SetUp() override {
        JFLFile::ResetJFLEngine();
        // Bound after the reset, so that each test starts from a fresh engine with its own two
        // views attached.
        sinks.emplace(main, options);
    }
    void TearDown() override {
        // The reverse of SetUp: the sinks go while the views they were built on still exist, and
        // before the engine is reset.
        sinks.reset();
        JFLFile::ResetJFLEngine();
    }

    // Runs a main window handler as the window runs it, inside the handler boundary.
    void Click(void (*handler)(kelvorn_ui::TMainView&)) {
        kelvorn_ui::RunHandler(main, [&] { handler(main); });
    }

    // Text of a single newline counts as one empty line, which is why an untouched pane gives {""}
    // and not an empty list.
    std::vector<std::string> PaneLines() const { return kelvorn_ui::LogLinesOf(main.Log.Text); }

    // A directory holding kMembers.
    std::string MemberDir(const std::string& name) {
        const std::string src = dir / name;
        fs::create_directory(src);
        for (const auto& [member, content] : kMembers) WriteFile(src + "/" + member, content);
        return src;
    }

    FakeMainView main;
    FakeOptionsView options;
    // Optional, so that SetUp decides when the binding starts and TearDown when it ends. Declared
    // after the views, it would also be destroyed before them.
    std::optional<kelvorn_ui::TWindowSinks> sinks;
    ScratchDir dir;
};

TEST_F(WindowLogic, StartsWithTheDefaultPathsAndOneEmptyLogLine) {
#ifdef _WIN32
    EXPECT_EQ(kelvorn_ui::DefaultDirectoryPath(), "D:\\temp\\2\\fron1");
    EXPECT_EQ(kelvorn_ui::DefaultArchivePath(), "D:\\temp\\2\\fron1.jfl");
    EXPECT_EQ(JFLFile::DefaultDescriptorPath(), "c:\\temp\\descriptor.txt");
#else
    // The temp directory differs between machines, so it is taken from the descriptor path: if
    // that is /tmp/descriptor.txt, the directory is expected at /tmp/2/fron1.
    const std::string temp = fs::path(JFLFile::DefaultDescriptorPath()).parent_path().string();
    EXPECT_EQ(kelvorn_ui::DefaultDirectoryPath(), temp + "/2/fron1");
    EXPECT_EQ(kelvorn_ui::DefaultArchivePath(), temp + "/2/fron1.jfl");
#endif
    EXPECT_EQ(PaneLines(), std::vector<std::string>{""});
}

// Pack and Unpack through the handlers: the files the engine writes, the engine's own lines
// after the pane's empty first line, and the bars each command binds.
TEST_F(WindowLogic, PackThenUnpackRunTheEnginesCommands) {
    const std::string src = MemberDir("fron1");
    RecordingLog engineLog;
    {
        // A reference run of the engine without the window. Copying the bound sinks and replacing
        // just the log keeps these lines out of the pane, and the inner scope ends the binding
        // before the handler runs, so its lines go to the pane again.
        JFLFile::TJFLSinks engine = JFLFile::BoundJFLSinks();
        engine.Log = &engineLog;
        const JFLFile::TJFLBinding bound(engine);
        JFLFile::RunPackCommand(dir / "engine.jfl", src);
    }

    main.Archive = dir / "fron1.jfl";
    main.Directory = src;
    Click(kelvorn_ui::PackFolder);
    EXPECT_EQ(ReadFile(main.Archive), ReadFile(dir / "engine.jfl"));
    std::vector<std::string> expected{""};
    expected.insert(expected.end(), engineLog.Lines.begin(), engineLog.Lines.end());
    EXPECT_EQ(PaneLines(), expected) << "the engine's lines follow the pane's empty line";
    EXPECT_EQ(main.Overall.ShownMax, 1);
    EXPECT_EQ(main.Overall.ShownValue, 1);
    EXPECT_EQ(JFLFile::Progress2, &main.PerFile);
    // The fourth line from the end carries the original length of the member packed last. Reading
    // it from the log avoids assuming which file that is: the bar's maximum should be 14 if it was
    // a.txt and 300 if it was big.bmp. The log must hold at least four lines for this index to be
    // valid.
    const std::string lastLength = engineLog.Lines[engineLog.Lines.size() - 4];
    EXPECT_EQ(" Original Length:" + std::to_string(main.PerFile.ShownMax), lastLength)
        << "the per-file bar is set to the last member's size";
    EXPECT_TRUE(main.Answers.ErrorBoxes.empty());

    const std::string out = dir / "out";
    fs::create_directory(out);
    main.Directory = out;
    // A marker value: if Unpack moved this bar at all, the check for 77 below would fail.
    main.PerFile.SetPosition(77);
    Click(kelvorn_ui::UnpackArchive);
    for (const auto& [member, content] : kMembers)
        EXPECT_EQ(ReadFile(out + "/fron1/" + member), content) << member;
    const std::vector<std::string> lines = PaneLines();
    // One header line and six lines for each of the two members, 13 in all. This is an ASSERT
    // because the next check indexes into the lines.
    ASSERT_EQ(lines.size(), expected.size() + 1 + 6 * 2) << "Unpack's lines follow Pack's";
    EXPECT_EQ(lines[expected.size()], " Files info : (2) :");
    EXPECT_EQ(main.Overall.ShownMax, 2);
    EXPECT_EQ(main.Overall.ShownValue, 0);
    EXPECT_EQ(main.PerFile.Position(), 77) << "Unpack does not drive the per-file bar";
    EXPECT_EQ(JFLFile::JFLFileStream, nullptr);
}

TEST_F(WindowLogic, CheckLogsItsFindings) {
    main.Archive = dir / "check.jfl";
    // The one entry claims to start at 99999 in an archive with no data behind its table, so Check
    // has exactly one thing to report.
    WriteFile(main.Archive, ArchiveBytes({{99999, 3, "far"}}, {}));
    Click(kelvorn_ui::CheckArchive);
    EXPECT_EQ(PaneLines(), (std::vector<std::string>{"", "!1 99999>3 far"}));
}

// A failed command: the error box with the message and a full stop, the pane and the bars as
// they were, nothing left open; Abort ends the program, OK does not.
TEST_F(WindowLogic, FailedCommandShowsTheErrorBox) {
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "Abort" : "OK");
        // Clears the boxes and the end-of-program count of the previous pass, so each pass expects
        // exactly one box. It has to come before AbortInErrorBox is set, or it would wipe that
        // choice.
        main.Answers = {};
        main.Answers.AbortInErrorBox = abort;
        main.Archive = dir / "missing.jfl";
        // A position the failing command must leave alone; a handler that reset the bar before
        // opening the archive would lose the 40.
        main.Overall.SetPosition(40);
        Click(kelvorn_ui::UnpackArchive);
        EXPECT_EQ(main.Answers.ErrorBoxes,
                  std::vector<std::string>{"Unable to open file \"" + main.Archive + "\"."});
        EXPECT_EQ(main.Answers.EndProgramCalls, abort ? 1 : 0);
        EXPECT_EQ(PaneLines(), std::vector<std::string>{""});
        EXPECT_EQ(main.Overall.ShownValue, 40);
        EXPECT_EQ(JFLFile::JFLFileStream, nullptr);
    }
}

TEST_F(WindowLogic, ErrorBoxEndsTheMessageWithOneFullStop) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Access denied", "Access denied."},
        {"Damaged archive \"x.jfl\": 2 entries were skipped.",
         "Damaged archive \"x.jfl\": 2 entries were skipped."},
        {"", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(kelvorn_ui::ErrorBoxText(c.message), c.shown);
}

// "save log": the pane's lines with CR LF, from the empty line at start, after "delete log",
// after a command, and after the user typed an unfinished line.
TEST_F(WindowLogic, SaveLogWritesThePanesLinesWithCrLf) {
    const std::string path = dir / "saved.log";
    // Each case goes through the same steps in order: start text, optional clearing, typing,
    // logging, saving. In the "typed" case the pane holds no line end when "one" is logged, so
    // Append must first finish the user's line. The last case holds bytes that are not valid UTF-8
    // and must reach the file unchanged.
    const struct {
        const char* name;
        bool clearFirst;
        std::string typed;  // the user's own text, after any clearing
        std::vector<std::string> logged;
        std::string saved;
    } cases[] = {
        {"at start", false, "", {}, "\r\n"},
        {"after delete log", true, "", {}, ""},
        {"after a command", false, "", {"one", "", "two"}, "\r\none\r\n\r\ntwo\r\n"},
        {"deleted, then a command", true, "", {"one"}, "one\r\n"},
        {"after an unfinished typed line", true, "typed", {"one"}, "typed\r\none\r\n"},
        {"bytes of a name",
         true,
         "",
         {"0:\xC8\xEC\xFF\x80.bmp,4,437"},
         "0:\xC8\xEC\xFF\x80.bmp,4,437\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the pane is put back to its start text instead of
        // keeping the previous case's lines.
        main.Log.Text = std::string(kelvorn_ui::kStartLogText);
        // Longer than any expected result, so a save that overwrote the file without truncating it
        // would leave a tail of z's.
        WriteFile(path, Repeat('z', 100));  // replaced, whatever was there
        if (c.clearFirst) Click(kelvorn_ui::DeleteLog);
        main.Log.Text += c.typed;
        kelvorn_ui::RunHandler(main, [&] {
            for (const std::string& line : c.logged) main.Log.Append(line);
        });
        main.Answers.Pickers = {path};
        Click(kelvorn_ui::SaveLog);
        EXPECT_EQ(ReadText(path), c.saved);
        EXPECT_EQ(main.Answers.PickersRun.back(), TPicker::Savelog);
    }
}

TEST_F(WindowLogic, FailedSaveLogKeepsThePaneAndTheFile) {
    const std::string path = dir / "held.log";
    WriteFile(path, ToBytes("old"));
    main.Log.Text = "kept\n";
    main.Answers.Pickers = {path};
    {
        // The open stream is what makes SaveLog fail to create the file, so the click has to
        // happen inside this scope. The scope then releases the file before it is read back.
        const JFLFile::TFileStream holder(path, JFLFile::TFileMode::OpenRead);
        Click(kelvorn_ui::SaveLog);
    }
    EXPECT_EQ(main.Answers.ErrorBoxes,
              std::vector<std::string>{"Unable to create file \"" + path + "\"."});
    EXPECT_EQ(main.Log.Text, "kept\n");
    EXPECT_EQ(ReadText(path), "old");
}

// Each picker: a confirmed choice replaces its field, a cancelled one changes nothing, and a
// cancelled "save log" writes nothing.
TEST_F(WindowLogic, PickersFillTheirFieldOnlyWhenConfirmed) {
    const struct {
        const char* name;
        TPicker picker;
        std::function<void()> click;
        std::function<std::string()> field;
    } pickers[] = {
        {"directory", TPicker::SelectDirectory, [&] { Click(kelvorn_ui::PickFolder); },
         [&] { return main.Directory; }},
        {"archive", TPicker::OpenDialog, [&] { Click(kelvorn_ui::PickArchive); },
         [&] { return main.Archive; }},
        {"descriptor", TPicker::descriptor_save,
         [&] {
             // This picker belongs to the options dialog, so it runs with that view as the
             // handler's boundary; Click takes handlers of the main view.
             kelvorn_ui::RunHandler(options, [&] { kelvorn_ui::PickDescriptionFile(options); });
         },
         [&] { return options.Descriptor; }},
    };
    for (const auto& p : pickers) {
        SCOPED_TRACE(p.name);
        const std::string before = p.field();
        // Answers are used in order: the first click is cancelled, the second confirmed. Both
        // views get the same queue, so the loop need not know which one a picker asks.
        main.Answers.Pickers = {std::nullopt, "chosen path"};
        options.Answers.Pickers = main.Answers.Pickers;
        p.click();
        EXPECT_EQ(p.field(), before) << "cancelled";
        p.click();
        EXPECT_EQ(p.field(), "chosen path");
        const auto& run = p.picker == TPicker::descriptor_save ? options.Answers.PickersRun
                                                               : main.Answers.PickersRun;
        EXPECT_EQ(run.back(), p.picker);
    }

    // The emptiness check works because nothing earlier in this test creates a file: the pickers
    // above just fill in fields.
    main.Answers.Pickers = {std::nullopt};
    Click(kelvorn_ui::SaveLog);
    EXPECT_TRUE(fs::is_empty(dir.Path())) << "a cancelled save log writes nothing";
}

TEST_F(WindowLogic, OptionsButtonTogglesTheDialog) {
    for (bool shown : {true, false, true}) {
        Click(kelvorn_ui::ToggleOptions);
        EXPECT_EQ(main.OptionsShown, shown);
    }
    // The box closes the dialog without running the handler. The next toggle must therefore go by
    // what is actually shown; a handler counting its own clicks would hide the dialog here.
    main.OptionsShown = false;  // the dialog's close box
    Click(kelvorn_ui::ToggleOptions);
    EXPECT_TRUE(main.OptionsShown);
}

TEST_F(WindowLogic, DescriptionTickEnablesTheGroupAndKeepsThePath) {
    options.Descriptor = "kept.txt";
    for (bool on : {true, false, true}) {
        options.DescCreate = on;
        kelvorn_ui::RunHandler(options, [&] { kelvorn_ui::FollowDescriptionTick(options); });
        EXPECT_EQ(options.GroupEnabled, on);
        EXPECT_EQ(options.Descriptor, "kept.txt");
    }
}

// The engine reads the dialog's controls at the moment it needs them, and shows its messages
// over the main window after every line logged so far has reached the pane.
TEST_F(WindowLogic, EngineReadsTheDialogAndShowsItsMessagesOverTheMainWindow) {
    // Taken once, before any control is set. The second round of checks uses the same reference,
    // so values cached at the first read would fail it.
    const JFLFile::TJFLOptions& o = JFLFile::OptionsOf(JFLFile::BoundJFLSinks());
    options.RLE = true;
    options.Descriptor = "one.txt";
    EXPECT_TRUE(o.RLECompression());
    EXPECT_FALSE(o.CompressOnlyBitmaps());
    EXPECT_FALSE(o.GenerateDescription());
    EXPECT_EQ(o.DescriptionPath(), "one.txt");
    options.CompressBM = options.DescCreate = true;
    options.Descriptor = "two.txt";
    EXPECT_TRUE(o.CompressOnlyBitmaps());
    EXPECT_TRUE(o.GenerateDescription());
    EXPECT_EQ(o.DescriptionPath(), "two.txt");

    kelvorn_ui::RunHandler(main, [&] {
        main.Log.Append("before the box");
        JFLFile::JFLMessageBox->Show("Block length=42");
    });
    EXPECT_EQ(main.Messages, std::vector<std::string>{"Block length=42"});
    // The pane's text as it was when the box opened: the empty start line, then the line logged
    // just before in the same handler. A line still held back until the handler ended would be
    // absent here.
    EXPECT_EQ(main.LogAtMessage, std::vector<std::string>{"\nbefore the box\n"});
}

TEST_F(WindowLogic, DescriptionFileFollowsTheDialogAtEachUnpack) {
    const std::string src = MemberDir("fron1");
    main.Archive = dir / "fron1.jfl";
    main.Directory = src;
    Click(kelvorn_ui::PackFolder);
    // Unpack writes into a fron1 folder under this directory, which is the source folder itself,
    // so each step writes the members back over their own files.
    main.Directory = dir.Str();
    // Each step names its own file, so one left by an earlier step cannot pass for a new one. The
    // last step turns the tick off again after a step that had it on, showing that the setting
    // does not stick.
    const struct {
        bool tick;
        const char* path;
        bool written;
    } steps[] = {
        {false, "first.txt", false}, {true, "second.txt", true}, {false, "third.txt", false}};
    for (const auto& s : steps) {
        options.DescCreate = s.tick;
        options.Descriptor = dir / s.path;
        Click(kelvorn_ui::UnpackArchive);
        EXPECT_EQ(fs::exists(dir / s.path), s.written) << s.path;
    }
    EXPECT_TRUE(main.Answers.ErrorBoxes.empty());
}

}  // namespace
}  // namespace kelvorn_test
