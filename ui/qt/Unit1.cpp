/*
 * Joins the main window's widgets to the logic's free functions. A click goes through RunHandler
 * to a handler, which passes this form to a kelvorn_ui function; that function can reach the
 * widgets through the TMainView overrides. Text changes form at this border: FromEngineText on the
 * way into a widget, ToEngineText on the way out. setupUi must run before any other line touches a
 * widget, since it creates them.
 */
#include "Unit1.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "ArchiveOpening.h"
#include "Dialogs.h"
#include "EngineAdapters.h"
#include "FormSupport.h"
#include "Unit2.h"
#include "WindowText.h"

TForm1* Form1 = nullptr;

using namespace kelvorn_ui;

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    move(281, 196);
    PlaceInClientArea(GroupBox1);
    PlaceInClientArea(GroupBox2);
    txt_dirForFiles->setText(FromEngineText(DefaultDirectoryPath()));
    txt_JFLfilename->setText(FromEngineText(DefaultArchivePath()));
    // Without an undo history the pane does not keep a second record of each line added to a long
    // log.
    Progress->setUndoRedoEnabled(false);
    LogPaneOf(Progress);  // the pane's document as the engine's log needs it
    Progress->setPlainText(FromEngineText(kStartLogText));

    SelectDirectory = MakeFileDialog(this, "SelectDirectory",
                                     QStringLiteral("Select directory of unpacked files"),
                                     QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
    // AnyFile also accepts a name that does not exist yet, which choosing a new archive needs;
    // ExistingFile would refuse it.
    OpenDialog = MakeFileDialog(this, "OpenDialog", QStringLiteral("Select JFL filename"),
                                QStringLiteral("Zembrola JFL archives (*.jfl)"),
                                QFileDialog::AcceptOpen, QFileDialog::AnyFile);
    Savelog = MakeFileDialog(this, "Savelog", QStringLiteral("Save file as"),
                             QStringLiteral("Log files (*.log)"), QFileDialog::AcceptSave,
                             QFileDialog::AnyFile);

    // Takes a pointer to a member function, so one helper serves all eight buttons. Passing this
    // as the context lets Qt drop the connection when the form is destroyed.
    const auto bind = [this](QAbstractButton* button, void (TForm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { RunHandler(*this, [this, handler] { (this->*handler)(); }); });
    };
    bind(btn_dir, &TForm1::btn_dirClick);
    bind(btn_file, &TForm1::btn_fileClick);
    bind(btn_pack, &TForm1::btn_packClick);
    bind(btn_unpack, &TForm1::btn_unpackClick);
    bind(btn_checkJFL, &TForm1::btn_checkJFLClick);
    bind(Button2, &TForm1::Button2Click);
    bind(Button3, &TForm1::Button3Click);
    bind(Button4, &TForm1::Button4Click);

    // Ctrl+O and a .jfl dropped on the window open the archive window beside it.
    OpenArchivesFrom(this);

    btn_dir->setFocus();
}

void TForm1::btn_dirClick() {
    kelvorn_ui::PickFolder(*this);
}
void TForm1::btn_fileClick() {
    kelvorn_ui::PickArchive(*this);
}
void TForm1::btn_packClick() {
    kelvorn_ui::PackFolder(*this);
}
void TForm1::btn_unpackClick() {
    kelvorn_ui::UnpackArchive(*this);
}
void TForm1::btn_checkJFLClick() {
    kelvorn_ui::CheckArchive(*this);
}
void TForm1::Button2Click() {
    kelvorn_ui::SaveLog(*this);
}
void TForm1::Button3Click() {
    kelvorn_ui::DeleteLog(*this);
}
void TForm1::Button4Click() {
    kelvorn_ui::ToggleOptions(*this);
}

// ---- The view ----

bool TForm1::RunPicker(TPicker picker, std::string& path) {
    // Any value other than the first two ends at the save dialog, so a new TPicker value needs its
    // own branch here.
    QFileDialog* dialog = picker == TPicker::SelectDirectory ? SelectDirectory
                          : picker == TPicker::OpenDialog    ? OpenDialog
                                                             : Savelog;
    QString chosen;
    // The caller's path is written only once a choice was made; on false it stays as it was.
    if (!RunFileDialog(dialog, chosen)) return false;
    path = ToEngineText(chosen);
    return true;
}

bool TForm1::ShowErrorBox(const std::string& text) {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function.
    return kelvorn_ui::ShowErrorBox(this, FromEngineText(text));
}

void TForm1::EndProgram() {
    // exit only tells the event loop to finish with code 1 and then returns, so the code after a
    // call to EndProgram still runs.
    QCoreApplication::exit(1);
}

std::string TForm1::DirectoryField() const {
    return ToEngineText(txt_dirForFiles->text());
}
void TForm1::SetDirectoryField(const std::string& text) {
    txt_dirForFiles->setText(FromEngineText(text));
}
std::string TForm1::ArchiveField() const {
    return ToEngineText(txt_JFLfilename->text());
}
void TForm1::SetArchiveField(const std::string& text) {
    txt_JFLfilename->setText(FromEngineText(text));
}

std::string TForm1::LogText() const {
    return LogTextOf(Progress);
}
void TForm1::ClearLog() {
    Progress->clear();
}

JFLFile::TJFLLogPane& TForm1::LogPane() {
    // A reference is handed out, so the lookup must yield a pointer that is not null; the same
    // holds for both bars.
    return *LogPaneOf(Progress);
}
JFLFile::TJFLProgressBar& TForm1::OverallBar() {
    return *ProgressBarOf(pb_overall);
}
JFLFile::TJFLProgressBar& TForm1::PerFileBar() {
    return *ProgressBarOf(pb_particular);
}

bool TForm1::OptionsVisible() const {
    // Works through the global, so it needs the options dialog to exist; TProgramWindows creates
    // that after this window and deletes it first.
    return frm_options->isVisible();
}
void TForm1::SetOptionsVisible(bool visible) {
    frm_options->setVisible(visible);
}

void TForm1::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), FromEngineText(text),
                    QMessageBox::Ok, this);
    // Blocks the caller until the box is closed, but runs an event loop of its own, so timers and
    // repaints go on meanwhile.
    box.exec();
}
