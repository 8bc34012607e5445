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
#include "ArchiveOpening.h"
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
    const std::unique_ptr<QFileDialog> owned(dialog);
    if (dialog->exec() != QDialog::Accepted) return false;
    paths.clear();
    for (const QString& chosen : dialog->selectedFiles())
        paths.push_back(ToEngineText(QDir::toNativeSeparators(chosen)));
    return !paths.empty();
}

bool RunPicker(QWidget* owner, const char* name, const QString& title, const QString& filter,
               QFileDialog::FileMode mode, std::string& path) {
    std::vector<std::string> paths;
    if (!RunPicker(owner, name, title, filter, mode, paths)) return false;
    path = paths.front();
    return true;
}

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
    filter_->installEventFilter(this);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    table_ = new TArchiveTable(splitter);
    table_->setObjectName(QStringLiteral("members"));
    preview_ = new TArchivePreviewPane(splitter, [this] { window_->PreviewAnyway(); });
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
    status_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(true);

    // Tab: filter, table, then the preview's part shown.
    QWidget* last = table_;
    setTabOrder(filter_, table_);
    for (QWidget* w : preview_->FocusChain()) {
        setTabOrder(last, w);
        last = w;
    }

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

    window_ = std::make_unique<TArchiveWindow>(*this, options);
    table_->Attach(*window_);
    BuildMenus(optionsDialog);
    SetNamesChoice(window_->NamesChoice());
    ticks_ = new QTimer(this);
    connect(ticks_, &QTimer::timeout, this, [this] { window_->Tick(); });
    ticks_->start(kTickMs);
    table_->setFocus();
}

TArchiveForm::~TArchiveForm() {
    ticks_->stop();
    table_->Detach();  // nothing reads the rows once the logic is gone
    window_.reset();
}

// ---- The menus and keys ----

QAction* TArchiveForm::AddItem(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                               void (TArchiveWindow::*handler)()) {
    QAction* action = menu->addAction(text);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, [this, handler] { ((*window_).*handler)(); });
    return action;
}

void TArchiveForm::BuildMenus(QWidget* optionsDialog) {
    QMenu* archive = menuBar()->addMenu(QStringLiteral("&Archive"));
    AddItem(archive, QStringLiteral("&Open..."), {QKeySequence(Qt::CTRL | Qt::Key_O)},
            &TArchiveWindow::OpenPicked);
    AddItem(archive, QStringLiteral("&Extract selected..."), {QKeySequence(Qt::CTRL | Qt::Key_E)},
            &TArchiveWindow::ExtractSelected);
    AddItem(archive, QStringLiteral("Extract &all..."), {}, &TArchiveWindow::ExtractAll);
    AddItem(archive, QStringLiteral("&Check"), {QKeySequence(Qt::Key_F9)}, &TArchiveWindow::Check);
    archive->addSeparator();
    AddItem(archive, QStringLiteral("Close &window"), {QKeySequence(Qt::CTRL | Qt::Key_W)},
            &TArchiveWindow::CloseWindow);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    AddItem(edit, QStringLiteral("&Add files..."), {QKeySequence(Qt::Key_Insert)},
            &TArchiveWindow::AddPicked);
    AddItem(edit, QStringLiteral("Re&place selected with file..."),
            {QKeySequence(Qt::CTRL | Qt::Key_R)}, &TArchiveWindow::ReplaceSelectedPicked);
    QAction* rename = edit->addAction(QStringLiteral("Re&name"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    connect(rename, &QAction::triggered, table_, &TArchiveTable::EditName);
    AddItem(edit, QStringLiteral("&Delete"), {QKeySequence(Qt::Key_Delete)},
            &TArchiveWindow::DeleteSelected);
    AddItem(edit, QStringLiteral("Open with default &program"),
            {QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)},
            &TArchiveWindow::OpenSelectedInProgram);
    edit->addSeparator();
    QAction* options = edit->addAction(QStringLiteral("&Options..."));
    options->setEnabled(optionsDialog != nullptr);
    connect(options, &QAction::triggered, this, [optionsDialog] {
        optionsDialog->show();
        optionsDialog->raise();
        optionsDialog->activateWindow();
    });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QMenu* namesMenu = view->addMenu(QStringLiteral("&Names"));
    names_ = new QActionGroup(this);
    names_->setExclusive(true);
    for (const std::string& encoding : NameEncodingChoices()) {
        QAction* item = namesMenu->addAction(FromEngineText(NamesChoiceLabel(encoding)));
        item->setCheckable(true);
        item->setData(FromEngineText(encoding));
        names_->addAction(item);
        connect(item, &QAction::triggered, this, [this, encoding] { window_->SetNames(encoding); });
    }

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("&About Kelvorn")), &QAction::triggered, this,
            &TArchiveForm::ShowAbout);

    // Keys that are no menu item.
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, [this] {
        filter_->setFocus(Qt::ShortcutFocusReason);
        filter_->selectAll();
    });
    addAction(find);
    cancel_ = new QAction(this);
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_->setEnabled(window_->Busy());  // else Escape is the focused control's
    connect(cancel_, &QAction::triggered, this, [this] { window_->Cancel(); });
    addAction(cancel_);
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
    if (event->type() == QEvent::WindowActivate && window_) window_->Activated();
    return QMainWindow::event(event);
}

bool TArchiveForm::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the filter field clears it (while a command runs, Escape cancels it instead).
    if (watched == filter_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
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
    if (cancel_) cancel_->setEnabled(window_ && window_->Busy());
}

void TArchiveForm::ShowPreview(const TPreview& preview) {
    preview_->Show(preview);
}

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
    return kelvorn_ui::ShowErrorBox(this, FromEngineText(text));
}

TAnswer TArchiveForm::Ask(const std::string& text, const std::vector<TAnswer>& answers) {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    FromEngineText(text), QMessageBox::NoButton, this);
    std::vector<std::pair<QAbstractButton*, TAnswer>> buttons;
    for (const TAnswer answer : answers) {
        QPushButton* button = box.addButton(AnswerText(answer), AnswerRole(answer));
        buttons.push_back({button, answer});
        if (buttons.size() == 1) box.setDefaultButton(button);
        if (answer == TAnswer::Cancel || (answer == TAnswer::No && !box.escapeButton()))
            box.setEscapeButton(button);
    }
    box.exec();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button) return answer;
    return answers.back();
}

bool TArchiveForm::OpenWithSystem(const std::string& path) {
    return QDesktopServices::openUrl(FileUrl(path));
}

void TArchiveForm::CloseWindow() {
    close();
}

void TArchiveForm::EndProgram() {
    QCoreApplication::exit(1);
}

}  // namespace kelvorn_ui
