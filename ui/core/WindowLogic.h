// What the two windows do, written once for every toolkit: the handlers of the main window
// and of the options dialog, the boundary that shows a failed handler's error, the options
// state and the message box as the engine reads and shows them, and the windows' start
// values. A window is a thin view over this: it places its controls, forwards each click to
// the handler of the same name here and does what the handler tells it through the view
// interfaces below. Text crosses these interfaces as the engine's bytes; a view converts.
#pragma once

#include <functional>
#include <string>

#include "jfl/Reporting.h"

namespace kelvorn_ui {

// The file dialogs the windows own.
enum class TPicker {
    SelectDirectory,  // "Select directory of unpacked files", folders
    OpenDialog,       // "Select JFL filename", "Zembrola JFL archives" (*.jfl)
    Savelog,          // "Save file as", "Log files" (*.log)
    descriptor_save,  // "Save file as", no filter
};

// What every window offers its handlers.
class TWindowView {
  public:
    virtual ~TWindowView() = default;
    // Runs the picker with the toolkit's default options (no demand that the file exist, no
    // prompt before replacing one, no default extension, not preset). On confirmation stores
    // the chosen path, with the platform's separators, and returns true.
    virtual bool RunPicker(TPicker picker, std::string& path) = 0;
    // The error box over this window: the application's title, an error icon, `text` as it
    // stands, OK and Abort. Returns true when the user chose Abort.
    virtual bool ShowErrorBox(const std::string& text) = 0;
    // Ends the program at once, with exit code 1.
    virtual void EndProgram() = 0;
};

// The main window (Form1).
class TMainView : public TWindowView {
  public:
    virtual std::string DirectoryField() const = 0;  // txt_dirForFiles
    virtual void SetDirectoryField(const std::string& text) = 0;
    virtual std::string ArchiveField() const = 0;  // txt_JFLfilename
    virtual void SetArchiveField(const std::string& text) = 0;
    // The log pane (Progress): its text with '\n' as the line break, and emptying it.
    virtual std::string LogText() const = 0;
    virtual void ClearLog() = 0;
    // The engine's sinks on the log pane, pb_overall and pb_particular.
    virtual JFLFile::TJFLLogPane& LogPane() = 0;
    virtual JFLFile::TJFLProgressBar& OverallBar() = 0;
    virtual JFLFile::TJFLProgressBar& PerFileBar() = 0;
    // The options dialog's visibility.
    virtual bool OptionsVisible() const = 0;
    virtual void SetOptionsVisible(bool visible) = 0;
    // A modal box over this window: the application's title, `text`, an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
};

// The options dialog (frm_options).
class TOptionsView : public TWindowView {
  public:
    // The check boxes chk_desc_create, chk_RLE_compression and chk_compress_BM.
    enum TBox { kDescCreate, kRLECompression, kCompressBM };
    virtual bool Ticked(TBox box) const = 0;
    virtual std::string DescriptorField() const = 0;  // txt_descriptor
    virtual void SetDescriptorField(const std::string& text) = 0;
    // descriptionbox with the controls inside it.
    virtual void SetDescriptionGroupEnabled(bool enabled) = 0;
};

// ---- Start values ----
// The path fields' text at start: "D:\temp\2\fron1" and "D:\temp\2\fron1.jfl" on Windows;
// elsewhere the same names below the temporary directory that holds the description file's
// default.
std::string DefaultDirectoryPath();
std::string DefaultArchivePath();

// ---- The main window's handlers (the form's btn_dirClick, btn_fileClick, ... call them) ----
// "...": the folder picker into the directory field; the archive picker into the archive field.
void PickFolder(TMainView& view);
void PickArchive(TMainView& view);
// Binds the log pane and both bars, then InitJFLForWriting, CreateFullJFLFromDirectory,
// UnInitJFL with the fields' text.
void PackFolder(TMainView& view);
// Binds the log pane and the overall bar, then InitJFLForReading,
// ExtractFullJFLToDirectory, UnInitJFL.
void UnpackArchive(TMainView& view);
// As Unpack, with CheckJFLStructure; its findings go to the log pane line by line.
void CheckArchive(TMainView& view);
// "save log": the log pane's lines to a file the save picker names (LogText.h).
void SaveLog(TMainView& view);
// "delete log": the log pane emptied.
void DeleteLog(TMainView& view);
// "Options...": the options dialog shown, or hidden again.
void ToggleOptions(TMainView& view);

// ---- The options dialog's handlers (chk_desc_createChange, btn_descriptorClick) ----
// The description group enabled while its tick is set.
void FollowDescriptionTick(TOptionsView& view);
// The save picker into the description file's field.
void PickDescriptionFile(TOptionsView& view);

// ---- The handler boundary ----
// Runs one of the main window's handlers as a command (CommandPacing.h). An error that leaves
// it ends it there and is shown in the view's error box; when the user chooses Abort the
// program ends. A command stopped by a request to end the program (EJFLInterrupted) just ends.
// This is the main window's one handler boundary; the archive window runs its commands on its
// worker, which catches what a command raises and reports it the same way (ArchiveWindow.h).
void RunHandler(TWindowView& view, const std::function<void()>& handler);
// The message as the error box shows it: a full stop added when it does not end with one.
std::string ErrorBoxText(std::string message);

// The options state and the message box of the engine on the two windows, bound for the
// life of the object (program start makes one after both windows).
class TWindowSinks {
  public:
    TWindowSinks(TMainView& main, const TOptionsView& options);

  private:
    class TOptionsState final : public JFLFile::TJFLOptions {
      public:
        explicit TOptionsState(const TOptionsView& view) : view_(view) {}
        bool RLECompression() const override;
        bool CompressOnlyBitmaps() const override;
        bool GenerateDescription() const override;
        std::string DescriptionPath() const override;

      private:
        const TOptionsView& view_;
    };
    class TModalMessages final : public JFLFile::TJFLMessageBox {
      public:
        explicit TModalMessages(TMainView& view) : view_(view) {}
        void Show(std::string_view text) override;

      private:
        TMainView& view_;
    };

    TOptionsState options_;
    TModalMessages messages_;
    JFLFile::TJFLBinding bound_;
};

}  // namespace kelvorn_ui
