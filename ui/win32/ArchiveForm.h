// The archive window on the native Win32 controls: a menu bar, the filter field, the member
// table (TMemberList) and the preview pane (TPreviewPane) side by side with a splitter between
// them, and a status bar. A view over TArchiveWindow (ui/core/ArchiveWindow.h), which holds
// what the window does: this class places the controls, forwards keys, menu items, clicks and
// drops to it, and shows what it is told. It owns the sound output the logic plays through.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveWindow.h"
#include "MemberDrag.h"
#include "MemberList.h"
#include "PaneLayout.h"
#include "PreviewPane.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TArchiveForm final : public TArchiveView {
  public:
    struct TSetup {
        // The options state whose compression choices the edits use.
        const JFLFile::TJFLOptions* Options = nullptr;
        // The window is the program's only one: closing it ends the program.
        bool Alone = false;
        // Edit > Options...: shows the main program's options dialog.
        std::function<void()> ShowOptions;
        // Where the window's frame goes on the screen.
        POINT At{40, 30};
    };
    explicit TArchiveForm(const TSetup& setup);
    ~TArchiveForm() override;
    TArchiveForm(const TArchiveForm&) = delete;
    TArchiveForm& operator=(const TArchiveForm&) = delete;

    HWND Handle() const { return window_; }
    // The window was closed (the object may go).
    bool Closed() const { return window_ == nullptr; }
    TArchiveWindow& Logic() { return *logic_; }
    // The window's part of the message loop: its keys, then the dialog keys (Tab, Return,
    // Escape). True when the message was taken.
    bool TakeMessage(MSG& message);

    // TArchiveView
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
    void StartRename() override;
    void FocusFilter() override;
    void SelectAllRows() override;
    void ShowOptions() override;
    void ShowHistory(const THistoryListing& listing) override;
    void SetMenuItem(TMenuCommand command, const std::string& text, bool enabled) override;
    void ShowAbout(const TAboutText& about) override;
    bool PickFolder(std::string& path) override;
    bool PickArchive(std::string& path) override;
    bool PickFiles(std::vector<std::string>& paths) override;
    bool PickFile(std::string& path) override;
    bool ShowErrorBox(const std::string& text) override;
    void ShowRefusal(const std::string& text) override;
    TAnswer Ask(const std::string& text, const std::vector<TAnswer>& answers) override;
    bool OpenWithSystem(const std::string& path) override;
    void CloseWindow() override;
    void EndProgram() override;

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
    TFileDropTarget* dropTarget_ = nullptr;
    std::unique_ptr<TSoundOutput> sound_;  // made when the logic first asks
    bool soundTicking_ = false;

    bool settingFilter_ = false;    // SetFilterText is changing the field
    bool selectionPosted_ = false;  // a change of the list's selection waits to be told
    bool draggingOut_ = false;
    struct TDrop {
        std::vector<std::string> Paths;
        std::int32_t Row = -1;
    };
    std::vector<TDrop> drops_;  // dropped, waiting for the drag to be over

    std::unique_ptr<TArchiveWindow> logic_;  // last: made when the controls are there
};

}  // namespace kelvorn_ui
