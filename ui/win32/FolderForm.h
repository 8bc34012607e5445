// The folder window on the native Win32 controls: a menu bar, the filter field, the member table
// (TMemberList, the archive window's) and the preview pane (TPreviewPane, the archive window's)
// side by side with a splitter between them (TPaneLayout), and a status bar. A view over
// TFolderWindow (ui/core/FolderWindow.h), which holds what the window does: this class places the
// controls, forwards keys, menu items, clicks and drags to it, and shows what it is told. Enter
// or a double click on a row opens its member in its archive's window. It owns the sound output
// the logic plays through.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FolderWindow.h"
#include "MemberList.h"
#include "PaneLayout.h"
#include "PreviewPane.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TFolderForm final : public TFolderView {
  public:
    struct TSetup {
        // Enter on a row: its member in an archive window (the path, the names' encoding, the
        // member to select), beside this window.
        std::function<void(const std::string&, const std::string&, const std::vector<TMemberKey>&,
                           HWND beside)>
            OpenArchive;
        // Where the window's frame goes on the screen.
        POINT At{40, 30};
    };
    explicit TFolderForm(const TSetup& setup);
    ~TFolderForm() override;
    TFolderForm(const TFolderForm&) = delete;
    TFolderForm& operator=(const TFolderForm&) = delete;

    HWND Handle() const { return window_; }
    // The window was closed (the object may go).
    bool Closed() const { return window_ == nullptr; }
    TFolderWindow& Logic() { return *logic_; }
    // The window's part of the message loop: its keys, then the dialog keys (Tab, Return,
    // Escape). True when the message was taken.
    bool TakeMessage(MSG& message);

    // TFolderView
    void WakeUp() override;
    void SetCaption(const std::string& text) override;
    void RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) override;
    void CellsChanged() override;
    void SetStatus(const std::string& text) override;
    void ShowPreview(const TPreview& preview) override;
    void ShowPlayback(const TPlayback& playback) override;
    TSoundOutput& SoundOutput() override;
    void SetNamesChoice(const std::string& encoding) override;
    void SetFilterText(const std::string& text) override;
    void FocusFilter() override;
    void SelectAllRows() override;
    void ShowAbout(const TAboutText& about) override;
    bool PickFolder(std::string& path) override;
    bool ShowErrorBox(const std::string& text) override;
    void ShowRefusal(const std::string& text) override;
    void CloseWindow() override;
    void EndProgram() override;
    bool PickGameFolder(std::string& path) override;
    bool AskFind(TFindRequest& request) override;
    void SetDuplicatesOnly(bool on) override;
    void OpenArchiveWindow(const std::string& path, const std::string& names,
                           const std::vector<TMemberKey>& member) override;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(WORD id, WORD code, HWND control);
    LRESULT Notify(const NMHDR& header);
    // The selection the list shows, told to the logic now if a change is still on its way.
    void SyncSelection();
    void DragOut();

    TSetup setup_;
    std::atomic<HWND> window_{nullptr};
    HWND filterLabel_ = nullptr, filter_ = nullptr, status_ = nullptr;
    HMENU menu_ = nullptr;
    HACCEL keys_ = nullptr;
    std::vector<std::string> encodings_;
    std::unique_ptr<TMemberList> list_;
    std::unique_ptr<TPreviewPane> preview_;
    std::unique_ptr<TPaneLayout> layout_;
    std::unique_ptr<TSoundOutput> sound_;  // made when the logic first asks
    bool soundTicking_ = false;

    bool settingFilter_ = false;    // SetFilterText is changing the field
    bool selectionPosted_ = false;  // a change of the list's selection waits to be told

    std::unique_ptr<TFolderWindow> logic_;  // last: made when the controls are there
};

}  // namespace kelvorn_ui
