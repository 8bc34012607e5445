// The main window on the native Win32 controls: the two path fields, Pack and Unpack, the
// pickers, the log pane with "save log" and "delete log", the two progress bars and
// "Options...". A view over WindowLogic.h, which holds what each handler does. Ctrl+O and a
// .jfl dropped on it open the archive window, Ctrl+Shift+O the folder window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineAdapters.h"
#include "MemberDrag.h"
#include "WindowLogic.h"
#include "WindowsHeaders.h"

class TForm1 final : public kelvorn_ui::TMainView {
  public:
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return window_; }
    // The window's keys (Ctrl+O, Ctrl+Shift+O), for the message loop.
    HACCEL Keys() const { return keys_; }
    // Opens an archive (a UTF-8 path) in an archive window: Ctrl+O's choice, a dropped .jfl.
    std::function<void(const std::string&)> OpenArchiveWindow;
    // Opens a game folder (a UTF-8 path) in a folder window: Ctrl+Shift+O's choice.
    std::function<void(const std::string&)> OpenFolderWindow;

    // The components, in tab order.
    HWND btn_dir, btn_file, btn_pack, btn_unpack, btn_checkJFL, GroupBox1, Label1, Label2,
        txt_dirForFiles, txt_JFLfilename, GroupBox2, ComboBox1, ComboBox2, Progress, Button1,
        Button2, Button3, Button4, Label4, pb_overall, pb_particular;

    // kelvorn_ui::TMainView
    bool RunPicker(kelvorn_ui::TPicker picker, std::string& path) override;
    bool ShowErrorBox(const std::string& text) override;
    void EndProgram() override;
    std::string DirectoryField() const override;
    void SetDirectoryField(const std::string& text) override;
    std::string ArchiveField() const override;
    void SetArchiveField(const std::string& text) override;
    std::string LogText() const override;
    void ClearLog() override;
    JFLFile::TJFLLogPane& LogPane() override { return *log_; }
    JFLFile::TJFLProgressBar& OverallBar() override { return *overall_; }
    JFLFile::TJFLProgressBar& PerFileBar() override { return *perFile_; }
    bool OptionsVisible() const override;
    void SetOptionsVisible(bool visible) override;
    void ShowMessage(const std::string& text) override;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Clicked(HWND control);
    void PickArchiveToOpen();
    void PickFolderToOpen();
    void OpenDroppedArchives();

    HWND window_ = nullptr;
    HACCEL keys_ = nullptr;
    kelvorn_ui::TFileDropTarget* dropTarget_ = nullptr;
    std::vector<std::string> dropped_;  // .jfl files dropped, opened once the drop is over
    std::unique_ptr<kelvorn_ui::TEditLogPane> log_;
    std::unique_ptr<kelvorn_ui::TNativeProgressBar> overall_, perFile_;
};

// The one main window, created at program start.
extern TForm1* Form1;
