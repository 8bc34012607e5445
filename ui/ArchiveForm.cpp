/*
 * Shows an archive in a Qt window with a filter field, a member table, a preview and a status
 * line, and passes what the user does there to the logic object in window_. The logic answers
 * through the view methods at the end, which update the widgets or run modal dialogs and return
 * the choice. Menus and keys are built from shared tables and end in one dispatcher, Run. A timer
 * on the window's thread drives the logic's ticks, and a worker reaches that thread only through a
 * queued call. The widgets must exist before the logic is made, and the logic must go before them.
 */
#include "ArchiveForm.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ArchiveDragData.h"
#include "ArchivePreviewPane.h"
#include "ArchiveTable.h"
#include "EngineText.h"
#include "ErrorBox.h"
#include "FormSupport.h"
#include "KelvornVersion.h"
#include "ProgramIdentity.h"

namespace kelvorn_ui {

namespace {

// The logic asks for its ticks about twice a second.
constexpr int kTickMs = 500;

// The paths a file dialog chose, as the engine's text; false when it was cancelled.
bool RunPicker(QWidget* owner, const char* name, const QString& title, const QString& filter,
               QFileDialog::FileMode mode, std::vector<std::string>& paths) {
    QFileDialog* dialog = MakeFileDialog(owner, name, title, filter, QFileDialog::AcceptOpen, mode);
    // The dialog may have a parent, but deleting it here is no double deletion: a QObject leaves
    // its parent's child list when destroyed. Without this, each use could leave a dialog behind
    // until the parent goes.
    const std::unique_ptr<QFileDialog> owned(dialog);
    if (dialog->exec() != QDialog::Accepted) return false;
    // Cleared only after acceptance, so a cancelled dialog leaves the caller's list as it was.
    paths.clear();
    for (const QString& chosen : dialog->selectedFiles())
        paths.push_back(ToEngineText(QDir::toNativeSeparators(chosen)));
    // An accepted dialog that names nothing counts as a refusal too, which lets callers rely on at
    // least one path after true.
    return !paths.empty();
}

bool RunPicker(QWidget* owner, const char* name, const QString& title, const QString& filter,
               QFileDialog::FileMode mode, std::string& path) {
    std::vector<std::string> paths;
    if (!RunPicker(owner, name, title, filter, mode, paths)) return false;
    // front() is valid because the list overload returns true only for a non-empty list. On false,
    // path is not touched.
    path = paths.front();
    return true;
}

// The ampersand marks the letter that works as the button's Alt key. The switch has no default, so
// a compiler that checks enum switches can point out an answer without a label; the empty string
// after it covers a value outside the cases.
QString AnswerText(TAnswer answer) {
    switch (answer) {
        case TAnswer::Yes:
            return QStringLiteral("&Yes");
        case TAnswer::No:
            return QStringLiteral("&No");
        case TAnswer::Cancel:
            return QStringLiteral("Cancel");
        case TAnswer::ReplaceThem:
            return QStringLiteral("&Replace those members");
        case TAnswer::AddOnlyNew:
            return QStringLiteral("&Add only the new ones");
    }
    return {};
}

// The role lets Qt place the button where the platform expects it; it does not decide what Ask
// returns. ReplaceThem and AddOnlyNew both take AcceptRole through the default.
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

TArchiveForm::TArchiveForm(const JFLFile::TJFLOptions* options, QWidget* optionsDialog,
                           QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("ArchiveWindow"));
    resize(980, 640);

    auto* central = new QWidget(this);
    filter_ = new QLineEdit(central);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setAccessibleName(QStringLiteral("Filter"));
    filter_->setPlaceholderText(
        QStringLiteral("Filter by name (Ctrl+F): * any run of characters, ? one character"));
    filter_->setClearButtonEnabled(true);
    // The form sees the field's events first, in eventFilter, which is what lets Escape clear the
    // text.
    filter_->installEventFilter(this);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    table_ = new TArchiveTable(splitter);
    table_->setObjectName(QStringLiteral("members"));
    // The callback reads window_ when it is called, not now, so it may be made here although the
    // logic does not exist yet.
    preview_ = new TArchivePreviewPane(splitter, [this] { window_->PreviewAnyway(); });
    preview_->setObjectName(QStringLiteral("preview"));
    splitter->addWidget(table_);
    splitter->addWidget(preview_);
    // The factors share out width gained or lost on resizing, about 3 to 2. The starting widths
    // are set apart from them: 580 + 400 is the 980 the window opens with.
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
    // Left to itself, a QLabel guesses whether its text is rich text, so a status text that
    // contains tags could be shown as formatting instead of as written.
    status_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(true);

    // Tab: filter, table, then the preview's part shown.
    QWidget* last = table_;
    setTabOrder(filter_, table_);
    // Each call puts one widget right after the previous one, so last must move along with the
    // loop. With a chain of A and B the order becomes filter, table, A, B.
    for (QWidget* w : preview_->FocusChain()) {
        setTabOrder(last, w);
        last = w;
    }

    // textEdited reports the user's edits only. With textChanged, SetFilterText would send the
    // logic's own text back to it.
    connect(filter_, &QLineEdit::textEdited, this,
            [this](const QString& text) { window_->SetFilter(ToEngineText(text)); });
    connect(table_, &TArchiveTable::previewWanted, this, [this] {
        if (QWidget* target = preview_->FocusTarget()) target->setFocus(Qt::OtherFocusReason);
    });
    connect(table_, &TArchiveTable::renameRefused, this, [this](const QString& reason) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                        QStringLiteral("The member was not renamed: %1.").arg(reason),
                        QMessageBox::Ok, this);
        box.exec();
    });

    // The logic receives this form as its view, so all widgets above have to be in place. The
    // menus are not built yet: until then SetStatus skips the missing cancel_ and SetNamesChoice
    // returns at once.
    window_ = std::make_unique<TArchiveWindow>(*this, options);
    table_->Attach(*window_);
    BuildMenus(optionsDialog);
    // Repeated here because a choice announced before BuildMenus had no menu items to tick.
    SetNamesChoice(window_->NamesChoice());
    ticks_ = new QTimer(this);
    connect(ticks_, &QTimer::timeout, this, [this] { window_->Tick(); });
    ticks_->start(kTickMs);
    table_->setFocus();
}

// The timer stops first so that no tick can reach a logic object that is gone. The child widgets
// are deleted later, by the base class, so they are still alive while window_ is destroyed.
// reset() empties the pointer before it deletes the object, so a SetStatus arriving meanwhile
// finds window_ null and disables cancel_.
TArchiveForm::~TArchiveForm() {
    ticks_->stop();
    table_->Detach();  // nothing reads the rows once the logic is gone
    window_.reset();
}

// ---- The menus and keys ----

namespace {

// The keys a shortcut stands for (Enter: the main keyboard's and the keypad's).
QList<QKeySequence> KeysOf(const TShortcut& shortcut) {
    // The modifiers apply to every key returned, so with Control set, Enter yields Ctrl with both
    // the main and the keypad key.
    const Qt::KeyboardModifiers modifiers((shortcut.Control ? Qt::ControlModifier : Qt::NoModifier) |
                                          (shortcut.Shift ? Qt::ShiftModifier : Qt::NoModifier));
    const auto with = [&](Qt::Key key) { return QKeySequence(QKeyCombination(modifiers, key)); };
    switch (shortcut.Key) {
        case TKeyName::None:
            // An empty list leaves the action without a shortcut.
            return {};
        case TKeyName::Letter:
            // Qt numbers its letter keys in alphabetical order, so 'C' gives Key_A + 2, which is
            // Key_C. The letter must be a capital from A to Z; a small one would land outside the
            // letter keys.
            return {with(static_cast<Qt::Key>(Qt::Key_A + (shortcut.Letter - 'A')))};
        case TKeyName::F2:
            return {with(Qt::Key_F2)};
        case TKeyName::F9:
            return {with(Qt::Key_F9)};
        case TKeyName::Insert:
            return {with(Qt::Key_Insert)};
        case TKeyName::Delete:
            return {with(Qt::Key_Delete)};
        case TKeyName::Enter:
            return {with(Qt::Key_Return), with(Qt::Key_Enter)};
    }
    return {};
}

}  // namespace

// Turns the shared tables into Qt actions. The handlers copy the command, since the loop's item is
// only a reference, but keep optionsDialog as a plain pointer, so the dialog must live as long as
// its menu item can be used. Without a dialog that item is greyed.
void TArchiveForm::BuildMenus(QWidget* optionsDialog) {
    for (const TMenu& menu : ArchiveMenus()) {
        QMenu* bar = menuBar()->addMenu(QString::fromUtf8(menu.Title));
        for (const TMenuItem& item : menu.Items) {
            if (item.Command == TMenuCommand::Separator) {
                bar->addSeparator();
            } else if (item.Command == TMenuCommand::NamesChoices) {
                AddNamesChoices(bar->addMenu(QString::fromUtf8(item.Text)));
            } else {
                QAction* action = bar->addAction(QString::fromUtf8(item.Text));
                action->setShortcuts(KeysOf(item.Shortcut));
                if (item.Command == TMenuCommand::ShowOptions)
                    action->setEnabled(optionsDialog != nullptr);
                connect(action, &QAction::triggered, this,
                        [this, command = item.Command, optionsDialog] { Run(command, optionsDialog); });
            }
        }
    }
    for (const TMenuItem& key : ArchiveKeysWithoutItem()) {
        // A shortcut works only while its action belongs to a widget, so these actions are added
        // to the window itself. They pass no options dialog, and Run ignores ShowOptions in that
        // case.
        auto* action = new QAction(this);
        action->setShortcuts(KeysOf(key.Shortcut));
        connect(action, &QAction::triggered, this,
                [this, command = key.Command] { Run(command, nullptr); });
        addAction(action);
    }
    // The enabled state is refreshed only here and in SetStatus, so a change of Busy() takes
    // effect on the Escape key with the next status text.
    cancel_ = new QAction(this);
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_->setEnabled(window_->Busy());  // else Escape is the focused control's
    connect(cancel_, &QAction::triggered, this, [this] { window_->Cancel(); });
    addAction(cancel_);
}

void TArchiveForm::AddNamesChoices(QMenu* menu) {
    names_ = new QActionGroup(this);
    names_->setExclusive(true);
    for (const std::string& encoding : NameEncodingChoices()) {
        QAction* item = menu->addAction(FromEngineText(NamesChoiceLabel(encoding)));
        item->setCheckable(true);
        // The encoding is stored beside the label because SetNamesChoice finds the item by this
        // value and not by the visible text.
        item->setData(FromEngineText(encoding));
        names_->addAction(item);
        // triggered fires when the user picks an item, not when setChecked changes it, so ticking
        // an item from SetNamesChoice does not call SetNames again.
        connect(item, &QAction::triggered, this, [this, encoding] { window_->SetNames(encoding); });
    }
}

void TArchiveForm::Run(TMenuCommand command, QWidget* optionsDialog) {
    switch (command) {
        case TMenuCommand::OpenArchive:
            return window_->OpenPicked();
        case TMenuCommand::ExtractSelected:
            return window_->ExtractSelected();
        case TMenuCommand::ExtractAll:
            return window_->ExtractAll();
        case TMenuCommand::CheckArchive:
            return window_->Check();
        case TMenuCommand::CloseWindow:
            return window_->CloseWindow();
        case TMenuCommand::AddFiles:
            return window_->AddPicked();
        case TMenuCommand::ReplaceSelected:
            return window_->ReplaceSelectedPicked();
        case TMenuCommand::RenameMember:
            // Renaming starts as an edit in the table's cell, so it goes to the table and not
            // straight to the logic.
            return table_->EditName();
        case TMenuCommand::DeleteMembers:
            return window_->DeleteSelected();
        case TMenuCommand::OpenWithProgram:
            return window_->OpenSelectedInProgram();
        case TMenuCommand::ShowOptions:
            if (!optionsDialog) return;
            optionsDialog->show();
            // show() does nothing for a dialog that is already open, so it is also raised and
            // activated in case it lies behind another window.
            optionsDialog->raise();
            optionsDialog->activateWindow();
            return;
        case TMenuCommand::AboutKelvorn:
            return ShowAbout();
        case TMenuCommand::FocusFilter:
            filter_->setFocus(Qt::ShortcutFocusReason);
            filter_->selectAll();
            return;
        case TMenuCommand::SelectAll:
            table_->setFocus(Qt::ShortcutFocusReason);
            table_->selectAll();
            return;
        // BuildMenus turns these two entries into a line and a submenu without connecting them to
        // Run; the cases complete the switch.
        case TMenuCommand::Separator:
        case TMenuCommand::NamesChoices:
            return;
    }
}

void TArchiveForm::ShowAbout() {
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("About Kelvorn"));
    box.setIconPixmap(ProgramIcon().pixmap(64, 64));
    box.setText(QStringLiteral("<b>Kelvorn %1</b>").arg(QStringLiteral(KELVORN_VERSION)));
    box.setInformativeText(
        QStringLiteral("Packs, unpacks, shows and edits the .jfl resource archives of Zembrola."));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool TArchiveForm::event(QEvent* event) {
    // window_ is null until the constructor has made the logic and again once the destructor has
    // reset it. The base class gets the event in either case, as it does its own work on
    // activation.
    if (event->type() == QEvent::WindowActivate && window_) window_->Activated();
    return QMainWindow::event(event);
}

bool TArchiveForm::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the filter field clears it (while a command runs, Escape cancels it instead).
    if (watched == filter_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        window_->ClearFilter();
        // Returning true ends the key press here, so the line edit does not handle it as well.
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
    // Both pointers are tested because the logic can send a status while it is being built or
    // destroyed.
    if (cancel_) cancel_->setEnabled(window_ && window_->Busy());
}

void TArchiveForm::ShowPreview(const TPreview& preview) {
    preview_->Show(preview);
}

// The group is exclusive, so ticking the match clears the previous tick. An encoding that is not
// in the menu leaves the old tick standing.
void TArchiveForm::SetNamesChoice(const std::string& encoding) {
    if (!names_) return;
    const QString wanted = FromEngineText(encoding);
    for (QAction* item : names_->actions())
        if (item->data().toString() == wanted) item->setChecked(true);
}

void TArchiveForm::SetFilterText(const std::string& text) {
    filter_->setText(FromEngineText(text));
}

bool TArchiveForm::PickFolder(std::string& path) {
    return RunPicker(this, "ExtractFolder", QStringLiteral("Extract into folder"), {},
                     QFileDialog::Directory, path);
}

bool TArchiveForm::PickArchive(std::string& path) {
    return PickArchiveToOpen(this, path);
}

bool TArchiveForm::PickFiles(std::vector<std::string>& paths) {
    return RunPicker(this, "AddFiles", QStringLiteral("Add files"), {}, QFileDialog::ExistingFiles,
                     paths);
}

bool TArchiveForm::PickFile(std::string& path) {
    return RunPicker(this, "ReplaceFile", QStringLiteral("Replace with file"), {},
                     QFileDialog::ExistingFile, path);
}

bool TArchiveForm::ShowErrorBox(const std::string& text) {
    // The qualified name is needed: inside the class, the bare name finds this member, which takes
    // only the text.
    return kelvorn_ui::ShowErrorBox(this, FromEngineText(text));
}

// answers must not be empty, and its order matters at both ends: the first becomes the default
// button for Enter, and the last is returned if no listed button was clicked.
TAnswer TArchiveForm::Ask(const std::string& text, const std::vector<TAnswer>& answers) {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    FromEngineText(text), QMessageBox::NoButton, this);
    std::vector<std::pair<QAbstractButton*, TAnswer>> buttons;
    for (const TAnswer answer : answers) {
        QPushButton* button = box.addButton(AnswerText(answer), AnswerRole(answer));
        buttons.push_back({button, answer});
        if (buttons.size() == 1) box.setDefaultButton(button);
        // Cancel takes the Escape key wherever it stands, while No takes it only if no button has
        // it yet. For Yes, No, Cancel it goes to No and then moves to Cancel; for Yes, No it stays
        // with No.
        if (answer == TAnswer::Cancel || (answer == TAnswer::No && !box.escapeButton()))
            box.setEscapeButton(button);
    }
    box.exec();
    // For buttons added with a custom text, the value of exec() does not identify the answer, so
    // the clicked button is looked up by pointer.
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button) return answer;
    return answers.back();
}

bool TArchiveForm::OpenWithSystem(const std::string& path) {
    // True means that the request was handed to the system; the program that opens the file may
    // still fail.
    return QDesktopServices::openUrl(FileUrl(path));
}

void TArchiveForm::CloseWindow() {
    // close() sends a close event and does not delete the form on the spot, even with
    // WA_DeleteOnClose set, so a logic method that calls this can still return into a living
    // object.
    close();
}

void TArchiveForm::EndProgram() {
    // exit() only tells the event loop to stop with code 1 and then returns, so code after the
    // call still runs.
    QCoreApplication::exit(1);
}

}  // namespace kelvorn_ui
