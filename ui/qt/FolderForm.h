// The folder window on Qt: a thin view (TFolderView) over the window's logic
// (core/FolderWindow.h). It places the menu bar (ArchiveMenu.h), the filter field, the member
// table (MemberList.h, the archive window's) and the preview pane (PreviewPane.h, the archive
// window's) in a splitter, and the status bar; forwards menu items, keys, clicks and drags to the
// logic; and shows what the logic tells it. Enter or a double click on a row opens the member in
// its archive's window; activating the window tells the logic to look whether an archive
// changed on disk. Timers give the logic its ticks (and a faster one its sound's while one
// plays); it owns the sound output the logic plays through.
#pragma once

#include <QMainWindow>
#include <memory>

#include "FolderWindow.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QTimer;

namespace kelvorn_ui {

class TPreviewPane;
class TMemberList;

class TFolderForm final : public QMainWindow, public TFolderView {
    Q_OBJECT

  public:
    explicit TFolderForm(QWidget* parent = nullptr);
    ~TFolderForm() override;

    TFolderWindow& Logic() { return *window_; }
    QLineEdit* Filter() const { return filter_; }
    TMemberList* Table() const { return table_; }
    TPreviewPane* Preview() const { return preview_; }
    QLabel* Status() const { return status_; }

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

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Escape is the window's while a command runs, a sound plays or a find narrows the table.
    void EnableEscape();

    QLineEdit* filter_;
    TMemberList* table_;
    TPreviewPane* preview_;
    QLabel* status_;
    QActionGroup* names_ = nullptr;
    QAction* duplicates_ = nullptr;
    QAction* escape_ = nullptr;  // while a command runs, a sound plays or a find narrows the table
    QTimer* ticks_ = nullptr;
    QTimer* soundTicks_ = nullptr;           // while a sound plays
    std::unique_ptr<TSoundOutput> sound_;    // made when the logic first asks
    std::unique_ptr<TFolderWindow> window_;  // made last: it starts telling the view at once
};

}  // namespace kelvorn_ui
