/*
 * Runs the modal file dialogs and message boxes the windows ask for and hands back plain values:
 * engine-text paths, a TAnswer or nothing. The pickers differ only in object name, title, filter
 * and selection mode, and all end in the list form of RunPicker; single-path pickers reach it
 * through the overload that takes one string. The boxes are built on the stack and block in exec()
 * until the user is done.
 */
#include "ArchiveDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "Dialogs.h"
#include "ProgramIdentity.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

// The paths a file dialog chose, as the engine's text; false when it was cancelled.
bool RunPicker(QWidget* owner, const char* name, TArchivePicker picker, const QString& filter,
               QFileDialog::FileMode mode, std::vector<std::string>& paths) {
    QFileDialog* dialog = MakeFileDialog(owner, name, QString::fromUtf8(PickerTitle(picker)),
                                         filter, QFileDialog::AcceptOpen, mode);
    // Destroys the dialog on every way out, cancelled or not, so the selection has to be read
    // before the return.
    const std::unique_ptr<QFileDialog> owned(dialog);
    // Returning before the clear leaves the caller's list as it was when the user cancels.
    if (dialog->exec() != QDialog::Accepted) return false;
    paths.clear();
    for (const QString& chosen : dialog->selectedFiles())
        paths.push_back(ToEngineText(QDir::toNativeSeparators(chosen)));
    // An accepted dialog with no selection counts as not chosen, though the list is already empty
    // by then. The single-path overload relies on this to call front().
    return !paths.empty();
}

bool RunPicker(QWidget* owner, const char* name, TArchivePicker picker, const QString& filter,
               QFileDialog::FileMode mode, std::string& path) {
    std::vector<std::string> paths;
    if (!RunPicker(owner, name, picker, filter, mode, paths)) return false;
    path = paths.front();
    return true;
}

// The role lets Qt place the button where the platform expects it. It doesn't settle the default
// or Escape button; AskWithButtons sets both itself.
QMessageBox::ButtonRole AnswerRole(TAnswer answer) {
    switch (answer) {
        case TAnswer::Yes:
            return QMessageBox::YesRole;
        case TAnswer::No:
            return QMessageBox::NoRole;
        case TAnswer::Cancel:
            return QMessageBox::RejectRole;
        default:
            return QMessageBox::AcceptRole;
    }
}

}  // namespace

bool PickExtractFolder(QWidget* owner, std::string& path) {
    return RunPicker(owner, "ExtractFolder", TArchivePicker::ExtractFolder, {},
                     QFileDialog::Directory, path);
}

bool PickGameFolder(QWidget* owner, std::string& path) {
    return RunPicker(owner, "GameFolder", TArchivePicker::GameFolder, {}, QFileDialog::Directory,
                     path);
}

bool PickArchiveFile(QWidget* owner, std::string& path) {
    return RunPicker(owner, "OpenArchive", TArchivePicker::OpenArchive,
                     QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kArchivesFilterName),
                                                   QString::fromUtf8(kArchivesPattern)),
                     QFileDialog::ExistingFile, path);
}

bool PickFilesToAdd(QWidget* owner, std::vector<std::string>& paths) {
    return RunPicker(owner, "AddFiles", TArchivePicker::AddFiles, {}, QFileDialog::ExistingFiles,
                     paths);
}

bool PickReplacementFile(QWidget* owner, std::string& path) {
    return RunPicker(owner, "ReplaceFile", TArchivePicker::Replacement, {},
                     QFileDialog::ExistingFile, path);
}

TAnswer AskWithButtons(QWidget* owner, const std::string& text,
                       const std::vector<TAnswer>& answers) {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    FromEngineText(text), QMessageBox::NoButton, owner);
    // Pairs each button with its answer, because exec()'s result doesn't identify custom buttons;
    // clickedButton() is compared with these pointers afterwards.
    std::vector<std::pair<QAbstractButton*, TAnswer>> buttons;
    for (const TAnswer answer : answers) {
        QPushButton* button =
            box.addButton(QString::fromUtf8(AnswerLabel(answer)), AnswerRole(answer));
        buttons.push_back({button, answer});
        if (buttons.size() == 1) box.setDefaultButton(button);
        // Cancel takes Escape whatever came before, No only while nothing has it. With Yes, No,
        // Cancel the key goes to No first and then moves to Cancel; with Yes, No it stays on No.
        if (answer == TAnswer::Cancel || (answer == TAnswer::No && !box.escapeButton()))
            box.setEscapeButton(button);
    }
    box.exec();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button) return answer;
    // Reached when no listed button was clicked: the last answer stands in, so `answers` must not
    // be empty and its last entry should be the harmless one.
    return answers.back();
}

void ShowRefusalBox(QWidget* owner, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), FromEngineText(text),
                    QMessageBox::Ok, owner);
    box.exec();
}

void ShowAboutBox(QWidget* owner, const TAboutText& about) {
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromUtf8(about.Title));
    box.setIconPixmap(ProgramIcon().pixmap(64, 64));
    // The tags make this rich text, so the heading is escaped; a "<" or "&" in it would otherwise
    // be read as markup.
    box.setText(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(about.Heading).toHtmlEscaped()));
    box.setInformativeText(QString::fromUtf8(about.Text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace kelvorn_ui
