// The archive window on Qt: a thin view (TArchiveView) over the window's logic
// (core/ArchiveWindow.h). It places the menu bar (ArchiveMenu.h), the filter field, the member
// table (MemberList.h) and the preview pane (PreviewPane.h) in a splitter, and the status bar;
// forwards menu items, keys, clicks and drops to the logic; and shows what the logic tells it. Its
// worker's results come back through Qt's event queue (WakeUp), a timer gives the logic its ticks
// (and a faster one its sound's while one plays), and activating the window tells the logic to
// look whether the archive changed on disk. It owns the sound output the logic plays through.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>

#include "ArchiveWindow.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QTimer;

namespace kelvorn_ui {

class TPreviewPane;
class TMemberList;

class TArchiveForm final : public QMainWindow, public TArchiveView {
    Q_OBJECT

  public:
    // `options`: the options state whose compression choices the edits use (null: the start
    // values); `optionsDialog`: what Edit > Options... shows (null: the item is disabled).
    TArchiveForm(const JFLFile::TJFLOptions* options, QWidget* optionsDialog,
                 QWidget* parent = nullptr);
    ~TArchiveForm() override;

    TArchiveWindow& Logic() { return *window_; }
    QLineEdit* Filter() const { return filter_; }
    TMemberList* Table() const { return table_; }
    TPreviewPane* Preview() const { return preview_; }
    QLabel* Status() const { return status_; }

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

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* filter_;
    TMemberList* table_;
    TPreviewPane* preview_;
    QLabel* status_;
    QWidget* optionsDialog_;
    QActionGroup* names_ = nullptr;
    std::map<TMenuCommand, QAction*> named_;  // Undo and Redo
    QAction* cancel_ = nullptr;               // Escape while a command runs
    QTimer* ticks_;
    QTimer* soundTicks_ = nullptr;            // while a sound plays
    std::unique_ptr<TSoundOutput> sound_;     // made when the logic first asks
    std::unique_ptr<TArchiveWindow> window_;  // made last: it starts telling the view at once
};

}  // namespace kelvorn_ui
