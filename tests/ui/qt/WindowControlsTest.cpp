// The windows' own controls: defaults, the options toggle, the description group, the
// pickers, the log's save and delete, and the tab order.
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <filesystem>

#include "WindowTestSupport.h"
#include "WindowText.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;

using WindowControls = WindowTest;

// Outside Windows the paths are built from the system's temporary directory, so the expected
// values are computed instead of written out.
TEST_F(WindowControls, StartsWithTheDefaultPathsAndTheDialogHidden) {
#ifdef Q_OS_WIN
    EXPECT_EQ(Form1->txt_dirForFiles->text(), "D:\\temp\\2\\fron1");
    EXPECT_EQ(Form1->txt_JFLfilename->text(), "D:\\temp\\2\\fron1.jfl");
    EXPECT_EQ(frm_options->txt_descriptor->text(), "c:\\temp\\descriptor.txt");
#else
    const QString temp = QDir::tempPath();
    EXPECT_EQ(Form1->txt_dirForFiles->text(), temp + "/2/fron1");
    EXPECT_EQ(Form1->txt_JFLfilename->text(), temp + "/2/fron1.jfl");
    EXPECT_EQ(frm_options->txt_descriptor->text(), Q(JFLFile::DefaultDescriptorPath()));
#endif
    EXPECT_FALSE(frm_options->isVisible());
    EXPECT_FALSE(frm_options->chk_desc_create->isChecked());
    EXPECT_FALSE(frm_options->chk_RLE_compression->isChecked());
    EXPECT_FALSE(frm_options->chk_compress_BM->isChecked());
    EXPECT_FALSE(frm_options->descriptionbox->isEnabled());
    EXPECT_FALSE(Form1->btn_checkJFL->isVisible());
    EXPECT_FALSE(Form1->GroupBox2->isVisible());
    // One pixel wide but still visible, so this button keeps its place in the tab order tested at
    // the end, unlike the two hidden controls above.
    EXPECT_TRUE(Form1->Button1->isVisible());
    EXPECT_EQ(Form1->Button1->width(), 1);
    EXPECT_EQ(PaneLines(), QStringList{""}) << "the log pane starts with one empty line";
}

TEST_F(WindowControls, OptionsButtonShowsAndHidesTheDialog) {
    Click(Form1->Button4);
    EXPECT_TRUE(frm_options->isVisible());
    Click(Form1->Button4);
    EXPECT_FALSE(frm_options->isVisible());

    Click(Form1->Button4);
    frm_options->chk_RLE_compression->setChecked(true);
    // Closing hides the dialog without destroying it, which is why its controls can still be read
    // below. The next click on the button has to show it again, so the toggle must follow the
    // dialog's real visibility and not count clicks.
    EXPECT_TRUE(frm_options->close()) << "the close box";
    EXPECT_FALSE(frm_options->isVisible());
    Click(Form1->Button4);
    EXPECT_TRUE(frm_options->isVisible());
    EXPECT_TRUE(frm_options->chk_RLE_compression->isChecked()) << "closing keeps the settings";
}

TEST_F(WindowControls, ClosingTheMainWindowEndsTheProgramWhileTheDialogIsShown) {
    Click(Form1->Button4);
    // Queued so that the window closes inside exec. The dialog is left open on purpose: it must
    // not keep the loop running. If it did, the second timer would end the loop with 99 after five
    // seconds.
    QTimer::singleShot(0, Form1, [] { Form1->close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0) << "the event loop ends with the main window";
}

TEST_F(WindowControls, DescriptionTickEnablesTheGroupAndKeepsThePath) {
    Click(Form1->Button4);
    frm_options->txt_descriptor->setText("kept.txt");
    // The box starts unticked, so four clicks give on, off, on, off. Going round twice shows that
    // the path also survives being disabled and enabled again.
    for (bool on : {true, false, true, false}) {
        frm_options->chk_desc_create->click();
        EXPECT_EQ(frm_options->chk_desc_create->isChecked(), on);
        EXPECT_EQ(frm_options->descriptionbox->isEnabled(), on);
        EXPECT_EQ(frm_options->txt_descriptor->isEnabled(), on);
        EXPECT_EQ(frm_options->btn_descriptor->isEnabled(), on);
        // The tick box has to stay usable while the group is disabled, or the user could not
        // switch the description on again.
        EXPECT_TRUE(frm_options->chk_desc_create->isEnabled());
        EXPECT_EQ(frm_options->txt_descriptor->text(), "kept.txt");
    }
}

// Each picker: the dialog it runs, what a confirmed choice puts in its field, and that a
// cancelled one changes nothing.
TEST_F(WindowControls, PickersFillTheirFieldOnlyWhenConfirmed) {
    // The directory picker takes an existing directory, so this one is made first. The archive
    // choice is deliberately a file that does not exist, since Pack needs to name new archives.
    fs::create_directory(dir / "chosen dir");
    struct Picker {
        const char* name;
        QAbstractButton* button;
        QLineEdit* field;
        QFileDialog* dialog;
        const char* title;
        QStringList filters;
        QFileDialog::FileMode mode;
        QFileDialog::AcceptMode accept;
        std::string choice;
    };
    const Picker pickers[] = {
        {"directory",
         Form1->btn_dir,
         Form1->txt_dirForFiles,
         Form1->SelectDirectory,
         "Select directory of unpacked files",
         {},
         QFileDialog::Directory,
         QFileDialog::AcceptOpen,
         dir / "chosen dir"},
        {"archive",
         Form1->btn_file,
         Form1->txt_JFLfilename,
         Form1->OpenDialog,
         "Select JFL filename",
         {"Zembrola JFL archives (*.jfl)"},
         QFileDialog::AnyFile,
         QFileDialog::AcceptOpen,
         dir / "not yet there.jfl"},
        {"descriptor",
         frm_options->btn_descriptor,
         frm_options->txt_descriptor,
         frm_options->descriptor_save,
         "Save file as",
         {},
         QFileDialog::AnyFile,
         QFileDialog::AcceptSave,
         dir / "desc.txt"},
    };
    // The descriptor button is disabled until this is ticked and cannot be clicked while its
    // dialog is hidden, so both steps come before the loop.
    frm_options->chk_desc_create->setChecked(true);
    frm_options->show();

    for (const Picker& p : pickers) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.dialog->windowTitle(), p.title);
        // An empty list in the table means that the filters are not checked for this picker.
        if (!p.filters.isEmpty()) {
            EXPECT_EQ(p.dialog->nameFilters(), p.filters);
        }
        EXPECT_EQ(p.dialog->fileMode(), p.mode);
        EXPECT_EQ(p.dialog->acceptMode(), p.accept);
        // With no overwrite question and no default suffix, the confirmed name reaches the field
        // as chosen, without a second dialog.
        EXPECT_TRUE(p.dialog->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(p.dialog->defaultSuffix(), "");

        p.field->setText("before");
        // Records which dialog opened, to show that the button runs the window's own dialog object
        // and not a new one.
        QFileDialog* ran = nullptr;
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            ran = d;
            Cancel(d);
        });
        Click(p.button);
        EXPECT_EQ(ran, p.dialog);
        EXPECT_EQ(p.field->text(), "before") << "cancelled";

        WhenModal<QFileDialog>([&](QFileDialog* d) { Confirm(d, Q(p.choice)); });
        Click(p.button);
        // The field shows the platform's separators: backslashes on Windows, an unchanged path
        // elsewhere.
        EXPECT_EQ(p.field->text(), QDir::toNativeSeparators(Q(p.choice)));
    }
}

// Save log writes the pane's lines ended with CR LF, replacing the file; names logged as bytes
// come back as the same bytes.
TEST_F(WindowControls, SaveLogWritesThePanesLinesWithCrLf) {
    EXPECT_EQ(Form1->Savelog->windowTitle(), "Save file as");
    EXPECT_EQ(Form1->Savelog->nameFilters(), QStringList({"Log files (*.log)"}));
    EXPECT_EQ(Form1->Savelog->acceptMode(), QFileDialog::AcceptSave);

    const struct {
        const char* name;
        std::vector<std::string> lines;  // appended through the engine's log pane
        // When set, Button3 empties the pane after the lines were appended, so the saved file must
        // be empty, without even a line break.
        bool clearFirst;
        std::string saved;
    } cases[] = {
        {"lines",
         {"Position:9,Filenames count:0", "", " <<<< x >>>>"},
         false,
         "Position:9,Filenames count:0\r\n\r\n <<<< x >>>>\r\n"},
        {"cleared", {"gone"}, true, ""},
        {"bytes of a name",
         {"0:\xC8\xEC\xFF\x80.bmp,4,437", "1:caf\xC3\xA9.txt,1,2"},
         false,
         "0:\xC8\xEC\xFF\x80.bmp,4,437\r\n1:caf\xC3\xA9.txt,1,2\r\n"},
    };
    const std::string path = dir / "saved.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 100 bytes are more than any of the expected results, the longest being 46, so a file
        // that was overwritten but not shortened would show leftover z's.
        WriteFile(path, Repeat('z', 100));  // replaced, whatever was there
        // Drops the previous case's lines and also the empty line the pane starts with, which
        // would otherwise be saved as a leading CR LF.
        Form1->Progress->clear();
        // These lines are appended outside RunHandler, and saving must still include them.
        for (const std::string& line : c.lines)
            kelvorn_ui::LogPaneOf(Form1->Progress)->Append(line);
        if (c.clearFirst) Click(Form1->Button3);
        WhenModal<QFileDialog>([&](QFileDialog* d) { Confirm(d, Q(path)); });
        Click(Form1->Button2);
        EXPECT_EQ(ReadText(path), c.saved);
    }
}

TEST_F(WindowControls, SaveLogFailureShowsTheErrorAndKeepsThePaneAndTheFile) {
    // A log file held open by another stream cannot be created.
    const std::string path = dir / "held.log";
    WriteFile(path, ToBytes("old"));
    // Stays open until the test ends, so the file is still held when the save tries to create it.
    JFLFile::TFileStream holder(path, JFLFile::TFileMode::OpenRead);
    Form1->Progress->setPlainText("kept");

    QString text;
    WhenModal<QFileDialog>([&](QFileDialog* d) { Confirm(d, Q(path)); });
    // Both handlers are set before the one click that leads to both dialogs: confirming the file
    // dialog starts the save, whose failure then opens the message box.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    Click(Form1->Button2);

    EXPECT_EQ(text, Q("Unable to create file \"" + path + "\"."));
    EXPECT_EQ(Form1->Progress->toPlainText(), "kept");
    // Still the old content, so the failed attempt did not empty the file first.
    EXPECT_EQ(ReadText(path), "old");
}

TEST_F(WindowControls, CancelledSaveLogWritesNothing) {
    const std::string path = dir / "saved.log";
    Form1->Progress->setPlainText("kept");
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        // A file is selected before cancelling, so a save that ignored the cancel would have a
        // path to write to and the test would notice.
        d->selectFile(Q(path));
        Cancel(d);
    });
    Click(Form1->Button2);
    EXPECT_FALSE(fs::exists(path));
}

// The focus widgets that Tab visits from `start`, until it comes back.
QStringList TabCycle(QWidget* window, QWidget* start) {
    // Key presses go to the focus widget, and the application has one only while a window is
    // active.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    start->setFocus(Qt::TabFocusReason);
    QStringList names;
    // The limit stops the walk if Tab never returns to `start`. The list then does not end with
    // its name, so the comparison fails instead of looping for ever.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        names << (now ? now->objectName() : "(none)");
        // Checked after the name is added, so `start` closes the list and does not open it.
        if (now == start) break;
    }
    return names;
}

TEST_F(WindowControls, TabOrderSkipsTheHiddenControls) {
    // Waiting comes first because the focus cannot be read reliably until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_EQ(QApplication::focusWidget(), Form1->btn_dir) << "the focus when the window opens";
    EXPECT_EQ(
        TabCycle(Form1, Form1->btn_dir),
        QStringList({"btn_file", "btn_pack", "btn_unpack", "txt_dirForFiles", "txt_JFLfilename",
                     "Progress", "Button1", "Button2", "Button3", "Button4", "btn_dir"}));
}

TEST_F(WindowControls, OptionsTabOrderFollowsTheGroup) {
    frm_options->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm_options));
    EXPECT_EQ(QApplication::focusWidget(), frm_options->chk_desc_create);
    // Tab passes over disabled widgets, so the path field and its button are missing here. Once
    // the box is ticked they appear between chk_compress_BM and chk_desc_create, making five stops
    // instead of three.
    EXPECT_EQ(TabCycle(frm_options, frm_options->chk_desc_create),
              QStringList({"chk_RLE_compression", "chk_compress_BM", "chk_desc_create"}));
    frm_options->chk_desc_create->setChecked(true);
    EXPECT_EQ(TabCycle(frm_options, frm_options->chk_desc_create),
              QStringList({"chk_RLE_compression", "chk_compress_BM", "txt_descriptor",
                           "btn_descriptor", "chk_desc_create"}));
}

}  // namespace
}  // namespace kelvorn_test
