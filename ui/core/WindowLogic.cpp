/*
 * Carries out the windows' commands through the view interfaces, so none of it names a toolkit.
 * The pack, unpack and check commands hand the view's log and bars to the library before starting
 * it, with the paths read from the view's fields. RunHandler wraps a handler between BeginCommand
 * and EndCommand and turns its exceptions into an error box, while TWindowSinks lets the library
 * read options from the options view and show messages in the main one.
 */
#include "WindowLogic.h"

#include <exception>

#include "CommandPacing.h"
#include "LogText.h"
#include "jfl/JFLFile.h"

namespace kelvorn_ui {

std::string DefaultDirectoryPath() {
    return JFLFile::DefaultWorkFolder();
}

std::string DefaultArchivePath() {
    // The suffix goes straight onto the folder's path, so a folder "x/work" gives the archive
    // "x/work.jfl" beside it.
    return DefaultDirectoryPath() + ".jfl";
}

void PickFolder(TMainView& view) {
    std::string path;
    // A picker that returns false leaves the field as it was.
    if (view.RunPicker(TPicker::SelectDirectory, path)) view.SetDirectoryField(path);
}

void PickArchive(TMainView& view) {
    std::string path;
    if (view.RunPicker(TPicker::OpenDialog, path)) view.SetArchiveField(path);
}

void PackFolder(TMainView& view) {
    JFLFile::InitJFLMemoBox(&view.LogPane());
    JFLFile::InitJFLFileProgress(&view.OverallBar());
    JFLFile::InitJFLAdditionalProgress(&view.PerFileBar());
    JFLFile::RunPackCommand(view.ArchiveField(), view.DirectoryField());
}

void UnpackArchive(TMainView& view) {
    JFLFile::InitJFLMemoBox(&view.LogPane());
    // Unlike PackFolder, this sets no per-file bar.
    JFLFile::InitJFLFileProgress(&view.OverallBar());
    JFLFile::RunUnpackCommand(view.ArchiveField(), view.DirectoryField());
}

void CheckArchive(TMainView& view) {
    JFLFile::InitJFLMemoBox(&view.LogPane());
    JFLFile::InitJFLFileProgress(&view.OverallBar());
    for (const std::string& finding : JFLFile::RunCheckCommand(view.ArchiveField()))
        view.LogPane().Append(finding);
}

void SaveLog(TMainView& view) {
    std::string path;
    // The log is read after the picker returns, so lines added while it was open are saved too.
    if (view.RunPicker(TPicker::Savelog, path)) WriteLogFile(LogLinesOf(view.LogText()), path);
}

void DeleteLog(TMainView& view) {
    view.ClearLog();
}

void ToggleOptions(TMainView& view) {
    view.SetOptionsVisible(!view.OptionsVisible());
}

void FollowDescriptionTick(TOptionsView& view) {
    view.SetDescriptionGroupEnabled(view.Ticked(TOptionsView::kDescCreate));
}

void PickDescriptionFile(TOptionsView& view) {
    std::string path;
    if (view.RunPicker(TPicker::descriptor_save, path)) view.SetDescriptorField(path);
}

std::string ErrorBoxText(std::string message) {
    // "Disk full" becomes "Disk full.", text already ending in a full stop is kept, and an empty
    // message becomes "." alone.
    if (message.empty() || message.back() != '.') message += '.';
    return message;
}

void RunHandler(TWindowView& view, const std::function<void()>& handler) {
    std::string error;
    BeginCommand();
    // The interruption is caught ahead of the general clauses, which would otherwise report it as
    // an error.
    try {
        handler();
        EndCommand();
        return;
    } catch (const JFLFile::EJFLInterrupted&) {
        // The program was asked to end: the command has undone what it was writing, and the
        // window closes next; no box to wait on.
        EndCommand();
        return;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    // Ends the command before the error box opens, so it does not count as running while the user
    // reads.
    EndCommand();
    if (view.ShowErrorBox(ErrorBoxText(std::move(error)))) view.EndProgram();
}

TWindowSinks::TWindowSinks(TMainView& main, const TOptionsView& options)
    : options_(options),
      messages_(main),
      bound_(JFLFile::TJFLSinks{nullptr, nullptr, nullptr, &options_, &messages_}) {}

// Ticks and the path are asked of the view at each call, not stored, so a change in the options
// view shows at the next question.
bool TWindowSinks::TOptionsState::RLECompression() const {
    return view_.Ticked(TOptionsView::kRLECompression);
}
bool TWindowSinks::TOptionsState::CompressOnlyBitmaps() const {
    return view_.Ticked(TOptionsView::kCompressBM);
}
bool TWindowSinks::TOptionsState::GenerateDescription() const {
    return view_.Ticked(TOptionsView::kDescCreate);
}
std::string TWindowSinks::TOptionsState::DescriptionPath() const {
    return view_.DescriptorField();
}

void TWindowSinks::TModalMessages::Show(std::string_view text) {
    // Has to come before ShowMessage, which may not return until the user answers.
    BeforeModal();
    view_.ShowMessage(std::string(text));
}

}  // namespace kelvorn_ui
