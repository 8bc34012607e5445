/*
 * Joins the Qt widgets of the archive window to its logic in both directions. User input, menu
 * actions and two timers call into window_, which answers by calling the view methods here; those
 * update the widgets or open a dialog. Work finished on another thread comes in through WakeUp,
 * which queues RunPosted on this window's event loop. Because the logic may call the view before
 * the menus, the Escape action and the timers exist, several methods test their pointers first,
 * and the constructor later applies what was missed.
 */
#include "ArchiveForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ArchiveDialogs.h"
#include "ArchiveMenu.h"
#include "Dialogs.h"
#include "HistoryDialog.h"
#include "MemberDrag.h"
#include "MemberList.h"
#include "PreviewPane.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

// The logic asks for its ticks about twice a second.
constexpr int kTickMs = 500;

}  // namespace

// The order matters: the widgets come first because the logic may update them while it is being
// constructed, then the logic, then the menus, whose actions need a reference to it.
TArchiveForm::TArchiveForm(const JFLFile::TJFLOptions* options, QWidget* optionsDialog,
                           QWidget* parent)
    : QMainWindow(parent), optionsDialog_(optionsDialog) {
    setObjectName(QStringLiteral("ArchiveWindow"));
    resize(980, 640);

    auto* central = new QWidget(this);
    filter_ = new QLineEdit(central);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setAccessibleName(QStringLiteral("Filter"));
    filter_->setPlaceholderText(
        QStringLiteral("Filter by name (Ctrl+F): * any run of characters, ? one character"));
    filter_->setClearButtonEnabled(true);
    filter_->installEventFilter(this);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    table_ = new TMemberList(splitter);
    table_->setObjectName(QStringLiteral("members"));
    // window_ is still null here. The callbacks capture `this` and look it up when clicked, by
    // which time the constructor has set it.
    preview_ = new TPreviewPane(
        splitter, [this] { window_->PreviewAnyway(); }, [this] { window_->PlayOrStop(); });
    preview_->setObjectName(QStringLiteral("preview"));
    splitter->addWidget(table_);
    splitter->addWidget(preview_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({580, 400});
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(filter_);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(QStringLiteral("Status"));
    // Keeps Qt from guessing at rich text, so angle brackets in a status message appear as typed.
    status_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(true);

    // Tab: filter, table, then the preview's part shown.
    QWidget* last = table_;
    setTabOrder(filter_, table_);
    // Each call links one pair, so `last` carries the end of the chain forward: table to first
    // preview control, first to second, and so on.
    for (QWidget* w : preview_->FocusChain()) {
        setTabOrder(last, w);
        last = w;
    }

    // textEdited fires for the user's typing but not for setText, so SetFilterText can change the
    // field without the change coming back to the logic as a new filter.
    connect(filter_, &QLineEdit::textEdited, this,
            [this](const QString& text) { window_->SetFilter(ToEngineText(text)); });
    connect(table_, &TMemberList::rowEntered, this, [this] {
        if (QWidget* target = preview_->FocusTarget()) target->setFocus(Qt::OtherFocusReason);
    });
    // window_ stays null until this constructor returns, so a view method called from within it
    // must not use window_ unchecked.
    window_ = std::make_unique<TArchiveWindow>(*this, options);
    table_->Attach(*window_);
    TBuiltMenus menus =
        BuildMenus(*this, ArchiveWindowMenus(), *window_, optionsDialog_ != nullptr);
    names_ = menus.Names;
    named_ = std::move(menus.Named);
    // What the window named before its menus were there.
    const THistoryItems& items = window_->HistoryItemsShown();
    // Calls to SetMenuItem made before named_ was filled found no item and were dropped, so the
    // current texts and states are applied now.
    SetMenuItem(TMenuCommand::UndoChange, items.Undo, items.CanUndo);
    SetMenuItem(TMenuCommand::RedoChange, items.Redo, items.CanRedo);
    cancel_ = new QAction(this);
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_->setEnabled(window_->Busy());  // else Escape is the focused control's (a sound too)
    connect(cancel_, &QAction::triggered, this, [this] { window_->Cancel(); });
    addAction(cancel_);
    // Likewise repeats the encoding mark, which SetNamesChoice skips while names_ is null.
    SetNamesChoice(window_->NamesChoice());
    ticks_ = new QTimer(this);
    connect(ticks_, &QTimer::timeout, this, [this] { window_->Tick(); });
    ticks_->start(kTickMs);
    // Only prepared here; ShowPlayback starts and stops it.
    soundTicks_ = new QTimer(this);
    soundTicks_->setInterval(kSoundTickMs);
    connect(soundTicks_, &QTimer::timeout, this, [this] { window_->SoundTick(); });
    table_->setFocus();
}

// The logic is destroyed while the widgets still exist, since Qt deletes the child widgets only
// later, in the base class destructor. Anything the logic tells the view on its way out still
// finds them.
TArchiveForm::~TArchiveForm() {
    ticks_->stop();
    soundTicks_->stop();
    table_->Detach();  // nothing reads the rows once the logic is gone
    window_.reset();
}

// Activation is passed on in addition to Qt's own handling. The null test covers events that
// arrive before the logic is made or after it is gone.
bool TArchiveForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && window_) window_->Activated();
    return QMainWindow::event(event);
}

void TArchiveForm::closeEvent(QCloseEvent* event) {
    if (window_) window_->Closing();
    QMainWindow::closeEvent(event);
}

bool TArchiveForm::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the filter field clears it (while a command runs, Escape cancels it instead).
    if (watched == filter_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Returning true consumes the key press, so the line edit and its parents never see it.
        window_->ClearFilter();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- The view ----

void TArchiveForm::WakeUp() {
    // From the worker: the posted functions run on this window's thread, from its event loop.
    QMetaObject::invokeMethod(
        this, [this] { window_->RunPosted(); }, Qt::QueuedConnection);
}

void TArchiveForm::SetCaption(const std::string& text) {
    setWindowTitle(FromEngineText(text));
}

void TArchiveForm::RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) {
    table_->ShowRows(selected, current);
}

void TArchiveForm::CellsChanged() {
    table_->ShowCells();
}

void TArchiveForm::SetStatus(const std::string& text) {
    status_->setText(FromEngineText(text));
    // Escape is live while a command runs or a sound plays. The state is read at this moment, so
    // the logic has to change it before it sends the status text; otherwise the action keeps its
    // old setting.
    if (cancel_) cancel_->setEnabled(window_ && (window_->Busy() || window_->Playing()));
}

void TArchiveForm::ShowPreview(const TPreview& preview) {
    preview_->Show(preview);
}

void TArchiveForm::ShowPlayback(const TPlayback& playback) {
    preview_->ShowPlayback(playback);
    // Starting a running timer would begin its interval again, and frequent playback updates could
    // then keep postponing the tick.
    if (playback.Playing && soundTicks_ && !soundTicks_->isActive()) soundTicks_->start();
    if (!playback.Playing && soundTicks_) soundTicks_->stop();
    if (cancel_) cancel_->setEnabled(window_ && (window_->Busy() || window_->Playing()));
}

// Created on the first request and kept, so the returned reference stays valid as long as the
// form.
TSoundOutput& TArchiveForm::SoundOutput() {
    if (!sound_) sound_ = MakeSoundOutput();
    return *sound_;
}

void TArchiveForm::SetNamesChoice(const std::string& encoding) {
    if (names_) MarkNamesChoice(*names_, encoding);
}

void TArchiveForm::SetFilterText(const std::string& text) {
    filter_->setText(FromEngineText(text));
}

void TArchiveForm::StartRename() {
    table_->EditName();
}

void TArchiveForm::FocusFilter() {
    filter_->setFocus(Qt::ShortcutFocusReason);
    filter_->selectAll();
}

void TArchiveForm::SelectAllRows() {
    table_->setFocus(Qt::ShortcutFocusReason);
    table_->selectAll();
}

// raise() and activateWindow() bring forward a dialog that is already open behind another window,
// where show() alone does nothing.
void TArchiveForm::ShowOptions() {
    if (!optionsDialog_) return;
    optionsDialog_->show();
    optionsDialog_->raise();
    optionsDialog_->activateWindow();
}

void TArchiveForm::ShowAbout(const TAboutText& about) {
    ShowAboutBox(this, about);
}

bool TArchiveForm::PickFolder(std::string& path) {
    return PickExtractFolder(this, path);
}

bool TArchiveForm::PickArchive(std::string& path) {
    return PickArchiveFile(this, path);
}

bool TArchiveForm::PickFiles(std::vector<std::string>& paths) {
    return PickFilesToAdd(this, paths);
}

bool TArchiveForm::PickFile(std::string& path) {
    return PickReplacementFile(this, path);
}

// The qualification is needed: inside the class the plain name finds this member, not the free
// function.
bool TArchiveForm::ShowErrorBox(const std::string& text) {
    return kelvorn_ui::ShowErrorBox(this, FromEngineText(text));
}

void TArchiveForm::ShowHistory(const THistoryListing& listing) {
    ShowHistoryDialog(this, listing);
}

// Affects only commands whose menu item was marked Named when the menus were built; others are
// ignored.
void TArchiveForm::SetMenuItem(TMenuCommand command, const std::string& text, bool enabled) {
    const auto item = named_.find(command);
    if (item == named_.end()) return;
    item->second->setText(FromEngineText(text));
    item->second->setEnabled(enabled);
}

void TArchiveForm::ShowRefusal(const std::string& text) {
    ShowRefusalBox(this, text);
}

TAnswer TArchiveForm::Ask(const std::string& text, const std::vector<TAnswer>& answers) {
    return AskWithButtons(this, text, answers);
}

bool TArchiveForm::OpenWithSystem(const std::string& path) {
    // True means the system accepted the request, not that a program managed to open the file.
    return QDesktopServices::openUrl(FileUrl(path));
}

// Goes through closeEvent, so the logic's Closing() runs just as for the title bar's close button.
void TArchiveForm::CloseWindow() {
    close();
}

// Only tells the event loop to return with code 1. The call itself comes back, so the code after
// it in the caller still runs.
void TArchiveForm::EndProgram() {
    QCoreApplication::exit(1);
}

}  // namespace kelvorn_ui
