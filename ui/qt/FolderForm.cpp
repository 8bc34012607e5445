/*
 * Shows the folder window and passes what the user does to TFolderWindow, which decides and calls
 * back through the view methods below. A steady timer drives its regular work, and a second one
 * runs only while a sound plays. Its worker reaches this thread through a queued call. The widgets
 * are made before the logic, and the destructor drops the logic before they go, so handlers that
 * may run outside that span test `window_` first.
 */
#include "FolderForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ArchiveDialogs.h"
#include "ArchiveMenu.h"
#include "ArchiveOpening.h"
#include "Dialogs.h"
#include "FindDialog.h"
#include "MemberList.h"
#include "PreviewPane.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {
// Milliseconds between calls of Tick: two a second for as long as the window lives.
constexpr int kTickMs = 500;
}  // namespace

TFolderForm::TFolderForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FolderWindow"));
    resize(1100, 660);

    auto* central = new QWidget(this);
    filter_ = new QLineEdit(central);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setAccessibleName(QStringLiteral("Filter"));
    filter_->setPlaceholderText(
        QStringLiteral("Filter by name (Ctrl+F): * any run of characters, ? one character"));
    filter_->setClearButtonEnabled(true);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    table_ = new TMemberList(splitter);
    table_->setObjectName(QStringLiteral("members"));
    table_->setAccessibleName(QStringLiteral("Folder members"));  // apart from an archive's
    // These callbacks read `window_` when they are called; at this point it is still null.
    preview_ = new TPreviewPane(
        splitter, [this] { window_->PreviewAnyway(); }, [this] { window_->PlayOrStop(); });
    preview_->setObjectName(QStringLiteral("preview"));
    splitter->addWidget(table_);
    splitter->addWidget(preview_);
    // When the window is resized, the table takes three parts of the change and the preview one.
    // The sizes below are only the starting split, 760 + 340 = 1100, the window's initial width.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({760, 340});
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(filter_);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(QStringLiteral("Status"));
    // Without this, a status text holding something like markup could be drawn as rich text and
    // lose characters.
    status_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(true);

    // Tab: filter, table, then the preview's part shown.
    QWidget* last = table_;
    setTabOrder(filter_, table_);
    // Each setTabOrder call links one pair, so `last` moves along and the links are made in order,
    // starting from the table.
    for (QWidget* w : preview_->FocusChain()) {
        setTabOrder(last, w);
        last = w;
    }

    // textEdited is not emitted by setText, so a text the logic puts in through SetFilterText does
    // not come back to it as a new filter.
    connect(filter_, &QLineEdit::textEdited, this,
            [this](const QString& text) { window_->SetFilter(ToEngineText(text)); });
    // Return in the filter: on to the rows it left.
    connect(filter_, &QLineEdit::returnPressed, this,
            [this] { table_->setFocus(Qt::OtherFocusReason); });
    connect(table_, &TMemberList::rowEntered, this, [this] { window_->OpenCurrentArchive(); });
    connect(table_, &QAbstractItemView::doubleClicked, this,
            [this] { window_->OpenCurrentArchive(); });
    // Made after the widgets because the view methods use them directly. The menu items, `escape_`
    // and `soundTicks_` are set only later, so the view methods test those for null.
    window_ = std::make_unique<TFolderWindow>(*this);
    table_->Attach(*window_);
    const TBuiltMenus menus = BuildMenus(*this, FolderWindowMenus(), *window_, false);
    names_ = menus.Names;
    // at() throws when the key is absent, so the folder window's menu table must keep this ticked
    // item.
    duplicates_ = menus.Ticked.at(TMenuCommand::DuplicatesOnly);
    // Escape: stops a command or a sound, clears the filter, or shows every member again after
    // a find. It is the window's own only while a command runs, a sound plays or a find narrows
    // the table; else it is the focused control's (the filter field clears itself).
    escape_ = new QAction(this);
    escape_->setShortcut(QKeySequence(Qt::Key_Escape));
    escape_->setEnabled(false);
    connect(escape_, &QAction::triggered, this, [this] { window_->Escape(filter_->hasFocus()); });
    addAction(escape_);
    filter_->installEventFilter(this);
    // Marks the logic's current choice now that `names_` is set; SetNamesChoice does nothing
    // before that.
    SetNamesChoice(window_->NamesChoice());
    ticks_ = new QTimer(this);
    connect(ticks_, &QTimer::timeout, this, [this] { window_->Tick(); });
    ticks_->start(kTickMs);
    soundTicks_ = new QTimer(this);
    soundTicks_->setInterval(kSoundTickMs);
    connect(soundTicks_, &QTimer::timeout, this, [this] { window_->SoundTick(); });
    table_->setFocus();
}

// The timer handlers use `window_` without a test, so the timers stop before it is reset. The
// child widgets are deleted afterwards, by the base class.
TFolderForm::~TFolderForm() {
    ticks_->stop();
    soundTicks_->stop();
    table_->Detach();  // nothing reads the rows once the logic is gone
    window_.reset();
}

bool TFolderForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && window_) window_->Activated();
    return QMainWindow::event(event);
}

void TFolderForm::closeEvent(QCloseEvent* event) {
    // The logic hears of the closing first, before the base class handles the event and the window
    // can be deleted.
    if (window_) window_->Closing();
    QMainWindow::closeEvent(event);
}

bool TFolderForm::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the filter field clears it (the window's own Escape comes first when enabled).
    if (watched == filter_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // A key press that reaches the field means it has the focus, hence true. The event ends
        // here, so the line edit doesn't handle the key as well.
        window_->Escape(true);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- The view ----

void TFolderForm::WakeUp() {
    // From the worker: the posted functions run on this window's thread, from its event loop.
    QMetaObject::invokeMethod(
        this, [this] { window_->RunPosted(); }, Qt::QueuedConnection);
}

void TFolderForm::SetCaption(const std::string& text) {
    setWindowTitle(FromEngineText(text));
}

void TFolderForm::RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) {
    table_->ShowRows(selected, current);
}

void TFolderForm::CellsChanged() {
    table_->ShowCells();
}

// The view gets no separate call when the logic turns busy or narrowed, so a new status text is
// also the moment to update Escape.
void TFolderForm::SetStatus(const std::string& text) {
    status_->setText(FromEngineText(text));
    EnableEscape();
}

// One of the three states is enough: with a sound playing and no command running, Escape is still
// the window's. When none holds, the shortcut is off and the key reaches the focused control.
void TFolderForm::EnableEscape() {
    if (escape_)
        escape_->setEnabled(window_ &&
                            (window_->Busy() || window_->Playing() || window_->Narrowed()));
}

void TFolderForm::ShowPreview(const TPreview& preview) {
    preview_->Show(preview);
}

void TFolderForm::ShowPlayback(const TPlayback& playback) {
    preview_->ShowPlayback(playback);
    // Starting a running QTimer begins its interval anew, so without the isActive test frequent
    // playback updates could keep putting off the next tick.
    if (playback.Playing && soundTicks_ && !soundTicks_->isActive()) soundTicks_->start();
    if (!playback.Playing && soundTicks_) soundTicks_->stop();
    EnableEscape();
}

TSoundOutput& TFolderForm::SoundOutput() {
    // Made on the first request and then kept, so a window that never asks for sound creates no
    // output, and later calls get the same object.
    if (!sound_) sound_ = MakeSoundOutput();
    return *sound_;
}

void TFolderForm::SetNamesChoice(const std::string& encoding) {
    if (names_) MarkNamesChoice(*names_, encoding);
}

void TFolderForm::SetFilterText(const std::string& text) {
    filter_->setText(FromEngineText(text));
}

void TFolderForm::FocusFilter() {
    filter_->setFocus(Qt::ShortcutFocusReason);
    filter_->selectAll();
}

// The focus moves to the table first, so the keys that follow act on the selected rows and not on
// the filter text.
void TFolderForm::SelectAllRows() {
    table_->setFocus(Qt::ShortcutFocusReason);
    table_->selectAll();
}

void TFolderForm::ShowAbout(const TAboutText& about) {
    ShowAboutBox(this, about);
}

bool TFolderForm::PickFolder(std::string& path) {
    return PickExtractFolder(this, path);
}

bool TFolderForm::ShowErrorBox(const std::string& text) {
    // The qualified name is needed here and in the two similar calls below: the member of the same
    // name hides the free function.
    return kelvorn_ui::ShowErrorBox(this, FromEngineText(text));
}

void TFolderForm::ShowRefusal(const std::string& text) {
    ShowRefusalBox(this, text);
}

// Goes through closeEvent, so the logic's Closing runs just as when the user closes the window.
void TFolderForm::CloseWindow() {
    close();
}

// exit() tells the event loop to return 1 and then comes back itself, so the caller's remaining
// code still runs.
void TFolderForm::EndProgram() {
    QCoreApplication::exit(1);
}

bool TFolderForm::PickGameFolder(std::string& path) {
    return kelvorn_ui::PickGameFolder(this, path);
}

bool TFolderForm::AskFind(TFindRequest& request) {
    return AskFindInMembers(this, request);
}

void TFolderForm::SetDuplicatesOnly(bool on) {
    if (duplicates_) duplicates_->setChecked(on);
}

// Hands over `names` explicitly, so the archive is read in the encoding given here and not in the
// process-wide default.
void TFolderForm::OpenArchiveWindow(const std::string& path, const std::string& names,
                                    const std::vector<TMemberKey>& member) {
    kelvorn_ui::OpenArchiveWindow(path, this, names, member);
}

}  // namespace kelvorn_ui
