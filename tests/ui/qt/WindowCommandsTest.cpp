// The archive commands driven through the main window's buttons, with the path fields set as
// a user sets them: the files written, the log pane's lines, the progress bars, the options
// dialog's settings and the error box.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "WindowLogic.h"
#include "WindowTestSupport.h"
#include "jfl/JFLCommands.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;

// A short text with a line break, an empty file and 300 bytes of data. Their number is built into
// later expectations, such as 1 + 1 + 6 * 3 log lines and a bar maximum of 3, so adding a member
// means changing those too.
const std::vector<std::pair<std::string, Bytes>> kMembers = {
    {"a.txt", ToBytes("first member\r\n")},
    {"empty.bin", {}},
    {"big.bmp", Distinct(300, 7)},
};

// Archives come from a byte builder, not from the engine's packer, so an Unpack test does not
// depend on Pack working. Expected log lines come from a direct run of the engine command, which
// keeps the engine's wording out of the tests.
class WindowCommands : public WindowTest {
  protected:
    // An archive of kMembers written as bytes, named fron1.jfl.
    std::string WriteArchive() {
        std::vector<std::pair<std::string, Bytes>> streams;
        for (const auto& [name, content] : kMembers)
            streams.emplace_back(name, LiteralChunks(content));
        const std::string path = dir / "fron1.jfl";
        WriteFile(path, ArchiveOfStreams(streams));
        return path;
    }

    // The lines the engine itself logs for an unpack of `archive` into `target`.
    QStringList EngineUnpackLines(const std::string& archive, const std::string& target) {
        RecordingLog log;
        JFLFile::TJFLSinks sinks = JFLFile::BoundJFLSinks();
        sinks.Log = &log;
        sinks.Overall = nullptr;
        // Declared after the recorder, so it is destroyed before the log that its sinks point to.
        const JFLFile::TJFLBinding bound(sinks);
        JFLFile::RunUnpackCommand(archive, target);
        return QStringList{""} + ToQStrings(log.Lines);  // after the pane's line at start
    }

    // The directory field is the source for Pack and the target for Unpack, so a test that does
    // both sets the paths again in between.
    void SetPaths(const std::string& archive, const std::string& directory) {
        Form1->txt_JFLfilename->setText(Q(archive));
        Form1->txt_dirForFiles->setText(Q(directory));
    }
};

TEST_F(WindowCommands, UnpackWritesEveryMemberWithTheEnginesLogAndBars) {
    const std::string archive = WriteArchive();
    const std::string out = dir / "out";
    fs::create_directory(out);
    const QStringList expected = EngineUnpackLines(archive, out);
    // Removes what the reference run unpacked, so the files read below can come only from the
    // button. The path stays the same because both runs should log the same lines.
    fs::remove_all(out);
    fs::create_directory(out);

    SetPaths(archive, out);
    Click(Form1->btn_unpack);

    for (const auto& [name, content] : kMembers)
        EXPECT_EQ(ReadFile(dir / ("out/fron1/" + name)), content) << name;
    EXPECT_EQ(PaneLines(), expected);
    // The pane's empty line, the heading and six lines for each of three members make 20. The
    // assertion also guards the index on the next line.
    ASSERT_EQ(PaneLines().size(), 1 + 1 + 6 * 3);
    EXPECT_EQ(PaneLines()[1], " Files info : (3) :");
    // The maximum is the member count and the bar is back at 0 after the command, unlike Pack,
    // which ends on the index of its last member.
    EXPECT_EQ(Form1->pb_overall->maximum(), 3);
    EXPECT_EQ(Form1->pb_overall->value(), 0);
    EXPECT_EQ(Form1->pb_particular->value(), 0) << "Unpack does not drive the per-file bar";
    EXPECT_EQ(JFLFile::JFLFileStream, nullptr) << "the archive stays open";
}

TEST_F(WindowCommands, PackThenUnpackGivesBackTheDirectory) {
    const std::string src = dir / "fron1";
    fs::create_directory(src);
    for (const auto& [name, content] : kMembers) WriteFile(src + "/" + name, content);
    const std::string archive = dir / "fron1.jfl";

    // What the engine itself writes and logs for the same directory.
    RecordingLog engineLog;
    {
        // The inner block ends this binding before the button is clicked, so the click logs to the
        // pane and not to the recorder.
        JFLFile::TJFLSinks sinks = JFLFile::BoundJFLSinks();
        sinks.Log = &engineLog;
        const JFLFile::TJFLBinding bound(sinks);
        JFLFile::RunPackCommand(dir / "engine.jfl", src);
    }

    SetPaths(archive, src);
    Click(Form1->btn_pack);

    EXPECT_EQ(ReadFile(archive), ReadFile(dir / "engine.jfl"));
    EXPECT_EQ(PaneLines(), QStringList{""} + ToQStrings(engineLog.Lines));
    ASSERT_GE(PaneLines().size(), 2);
    // Three members give 3 * 216 + 9 = 657, so the line reads "Position:657,Filenames count:3".
    EXPECT_EQ(PaneLines()[1], QString("Position:%1,Filenames count:3").arg(3 * 216 + 9));
    // Pack counts members from 0, so three members give a maximum of 2.
    EXPECT_EQ(Form1->pb_overall->maximum(), 2);
    EXPECT_EQ(Form1->pb_overall->value(), 2) << "the overall bar stays on the last member";
    // The pane is not cleared between commands, so this count is also the index of the first line
    // the unpack adds. That run adds 1 + 18 = 19 lines, without another empty line at the start.
    const qsizetype packedLines = PaneLines().size();

    const std::string out = dir / "out";
    fs::create_directory(out);
    SetPaths(archive, out);
    Click(Form1->btn_unpack);

    for (const auto& [name, content] : kMembers)
        EXPECT_EQ(ReadFile(out + "/fron1/" + name), content) << name;
    const QStringList lines = PaneLines();
    ASSERT_EQ(lines.size(), packedLines + 1 + 6 * 3) << "the unpack's lines follow the pack's";
    EXPECT_EQ(lines[packedLines], " Files info : (3) :");
    EXPECT_EQ(Form1->pb_overall->maximum(), 3);
    EXPECT_EQ(Form1->pb_overall->value(), 0);
}

TEST_F(WindowCommands, PackReplacesAnExistingArchiveWithoutAsking) {
    const std::string src = dir / "src";
    fs::create_directory(src);
    WriteFile(src + "/one", ToBytes("1"));
    const std::string archive = dir / "old.jfl";
    // The old file is filler that is no archive at all. Comparing the whole file afterwards would
    // show any of its 5000 bytes left behind the new content.
    WriteFile(archive, Repeat('x', 5000));

    SetPaths(archive, src);
    Click(Form1->btn_pack);

    EXPECT_EQ(ReadFile(archive), ArchiveOfStreams({{"one", LiteralChunks(ToBytes("1"))}}));
}

TEST_F(WindowCommands, UnpackOfAMissingArchiveShowsTheErrorBoxAndLogsNothing) {
    const std::string missing = dir / "missing.jfl";
    SetPaths(missing, dir.Str());
    // An arbitrary mark: if the failed command touched the bar, the value would no longer be 40 at
    // the end.
    Form1->pb_overall->setValue(40);

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // The handler is set before the click because the box opens and is answered while the click is
    // still being handled.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // Qt may put an & for the keyboard shortcut into a button's text, and the order of the
        // buttons depends on the platform. Removing the one and sorting the list below makes the
        // comparison hold everywhere.
        for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::Ok)->click();
    });
    Click(Form1->btn_unpack);

    EXPECT_EQ(text, Q("Unable to open file \"" + missing + "\"."));
    EXPECT_EQ(title, QCoreApplication::applicationName());
    EXPECT_EQ(icon, QMessageBox::Critical);
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Abort", "OK"}));
    EXPECT_EQ(PaneLines(), QStringList{""}) << "the pane's line at start, nothing more";
    EXPECT_EQ(Form1->pb_overall->value(), 40);
    EXPECT_TRUE(Form1->isVisible()) << "OK goes back to the windows as they were";
}

TEST_F(WindowCommands, AbortInTheErrorBoxEndsTheProgram) {
    SetPaths(dir / "missing.jfl", dir.Str());
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Abort)->click(); });

    // The program's own event loop, which the error box ends with exit code 1.
    QTimer::singleShot(0, Form1->btn_unpack, &QPushButton::click);
    // A time limit: if the box never ends the loop, exec returns 99 and the test fails instead of
    // hanging. The click above is queued with a delay of 0 so that it happens inside exec, where
    // there is a running loop to exit.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 1);
}

TEST_F(WindowCommands, ErrorBoxEndsTheMessageWithOneFullStop) {
    // A stop is added only where the message does not already end with one, so the second case
    // comes back unchanged. An empty message still gives a lone stop.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Access denied", "Access denied."},
        {"Damaged archive \"x.jfl\": 2 entries were skipped.",
         "Damaged archive \"x.jfl\": 2 entries were skipped."},
        {"", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelvorn_ui::ErrorBoxText(c.message), std::string(c.shown)) << c.message;
}

TEST_F(WindowCommands, FailedPackKeepsItsLinesAndTheArchiveAsItWas) {
    // The archive inside the directory being packed: its own item cannot be opened.
    const std::string src = dir / "src";
    fs::create_directory(src);
    WriteFile(src + "/a.txt", ToBytes("a"));
    const std::string archive = src + "/fron1.jfl";
    const Bytes before = ArchiveOfStreams({{"old.txt", LiteralChunks(ToBytes("old"))}});
    WriteFile(archive, before);
    SetPaths(archive, src);

    QString text;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    Click(Form1->btn_pack);

    EXPECT_EQ(text, Q("Unable to open file \"" + archive + "\"."));
    ASSERT_FALSE(PaneLines().isEmpty());
    // The item's heading is logged before the item is opened, so the last line names the file on
    // which the pack failed.
    EXPECT_EQ(PaneLines().last(), Q(" <<<< " + archive + " >>>>"));
    EXPECT_EQ(JFLFile::JFLFileStream, nullptr);
    EXPECT_EQ(ReadFile(archive), before) << "the archive it was to replace is as it was";
    // Opening the archive again through another command would fail if the pack had left a stream
    // on it; an empty string means no error.
    EXPECT_EQ(ErrorOf([&] { JFLFile::RunCheckCommand(archive); }), "")
        << "nothing holds the archive";
}

TEST_F(WindowCommands, CheckJFLLogsItsFindingsLineByLine) {
    const std::string archive = dir / "check.jfl";
    // The first entry's offset is 221 + 432 = 653, which is 5 + 3 * 216, and it leaves no line in
    // the log. The other two are reported with their own numbers, as in 99999>3. Both lines begin
    // with !1, so that figure is not the entry's index.
    WriteFile(archive,
              ArchiveBytes({{221 + 432, 4, "ok"}, {99999, 3, "far"}, {77777, -1, "farther"}},
                           Repeat(1, 5)));
    SetPaths(archive, dir.Str());
    // Clicked directly because the button is hidden, as the last check confirms, and click() does
    // not need a visible widget.
    Form1->btn_checkJFL->click();
    EXPECT_EQ(PaneLines(), QStringList({"", "!1 99999>3 far", "!1 77777>-1 farther"}));
    EXPECT_FALSE(Form1->btn_checkJFL->isVisible());
}

// The description file follows the dialog's settings at the moment of each Unpack.
TEST_F(WindowCommands, DescriptionFileFollowsTheDialogAtEachUnpack) {
    const std::string archive = WriteArchive();
    SetPaths(archive, dir.Str());
    const struct {
        bool tick;
        const char* path;
        bool written;
    } steps[] = {
        {false, "first.txt", false},  // off: nothing, whatever the path says
        {true, "second.txt", true},
        {true, "third.txt", true},  // a new path applies to the next command
        {false, "fourth.txt", false},
    };
    // A different path in each step shows which run wrote a file, since files from earlier steps
    // stay in the directory.
    for (const auto& s : steps) {
        frm_options->chk_desc_create->setChecked(s.tick);
        frm_options->txt_descriptor->setText(Q(dir / s.path));
        Click(Form1->btn_unpack);
        EXPECT_EQ(fs::exists(dir / s.path), s.written) << s.path;
    }
    const std::string text = ReadText(dir / "third.txt");
    // A search limited to position 0, so the text has to begin with this comment line.
    EXPECT_EQ(text.rfind("# This line is a comment.", 0), 0u);
    EXPECT_NE(text.find("Original filename:big.bmp\r\nSuggested filename:big.bmp\r\n"),
              std::string::npos);
}

TEST_F(WindowCommands, CompressionSettingIsReadWhilePacking) {
    const std::string src = dir / "src";
    fs::create_directory(src);
    WriteFile(src + "/flat.bmp", Repeat(0x55, 200));
    const std::string archive = dir / "flat.jfl";
    SetPaths(archive, src);

    Click(Form1->btn_pack);
    EXPECT_EQ(ReadFile(archive), ArchiveOfStreams({{"flat.bmp", LiteralChunks(Repeat(0x55, 200))}}))
        << "compression off: literal chunks";

    frm_options->chk_RLE_compression->setChecked(true);
    int boxes = 0;
    // A named std::function, so that the handler can set itself again: one WhenModal call answers
    // one box. It stops after the second, leaving no handler waiting for a box that does not come.
    std::function<void(QMessageBox*)> answer = [&](QMessageBox* box) {
        ++boxes;
        EXPECT_TRUE(box->text().startsWith("Block length=")) << box->text().toStdString();
        // A single button tells this message from the error box, which has two.
        EXPECT_EQ(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
        if (boxes < 2) WhenModal<QMessageBox>(answer);
    };
    WhenModal<QMessageBox>(answer);
    Click(Form1->btn_pack);
    EXPECT_EQ(boxes, 2) << "one message per compressed block (200 bytes: two blocks)";

    // Whatever the compressor made of the blocks, the archive unpacks to the same bytes.
    const std::string out = dir / "out";
    fs::create_directory(out);
    SetPaths(archive, out);
    frm_options->chk_RLE_compression->setChecked(false);
    Click(Form1->btn_unpack);
    // Unpack puts the files into a folder named after the archive, so flat.jfl gives out/flat. The
    // compression setting is off again by now, and unpacking does not need it.
    EXPECT_EQ(ReadFile(out + "/flat/flat.bmp"), Repeat(0x55, 200));
}

}  // namespace
}  // namespace kelvorn_test
