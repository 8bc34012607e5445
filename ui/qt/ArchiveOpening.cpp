/*
 * Makes the archive and folder windows and ties the main window's shortcuts and file drops to
 * them. Both kinds of window go through the same steps: construct, mark for deletion on close,
 * place, set the names, open the path, show. The default names encoding is shared by the whole
 * process and read when a window is made, so changing it later leaves open windows as they are. No
 * list of windows is kept: the open ones are looked up among Qt's top-level widgets.
 */
#include "ArchiveOpening.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

#include "ArchiveDialogs.h"
#include "ArchiveForm.h"
#include "FolderForm.h"
#include "MemberDrag.h"
#include "Unit2.h"
#include "WindowText.h"
#include "jfl/Reporting.h"

namespace kelvorn_ui {

namespace {

// The reference lets SetArchiveWindowNames assign to the one stored string, which is built empty
// on the first call.
std::string& WindowNames() {
    static std::string names;
    return names;
}

// The .jfl files among what a drag carries.
std::vector<std::string> ArchivesIn(const QMimeData* data) {
    std::vector<std::string> archives;
    // Null data or a drag without URLs gives an empty list, which the catcher treats as a drag to
    // leave alone.
    if (!data || !data->hasUrls()) return archives;
    // Of a.jfl, b.txt and C.JFL the first and the third are kept, so a mixed drag is still taken
    // for its archives.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && url.path().endsWith(QStringLiteral(".jfl"), Qt::CaseInsensitive))
            archives.push_back(LocalPath(url));
    return archives;
}

// Takes drags of .jfl files over the widgets it watches, before they do.
class TArchiveDropCatcher final : public QObject {
  public:
    // As a QObject child of the main window, the catcher is deleted with it.
    explicit TArchiveDropCatcher(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow) {}

  protected:
    // True keeps the event from the watched widget; false passes it on, so a field still gets
    // ordinary dropped text.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // Qt's drag enter and drag move events both derive from QDropEvent, so one cast
                // serves both.
                auto* drag = static_cast<QDropEvent*>(event);
                if (ArchivesIn(drag->mimeData()).empty()) return false;
                // Copy is forced whatever the source proposes, so a source offering a move isn't
                // told to remove its file.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const std::vector<std::string> archives = ArchivesIn(drop->mimeData());
                if (archives.empty()) return false;
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                // Once the drop has returned to its source.
                QTimer::singleShot(0, main_, [main = main_, archives] {
                    // The list is captured by value because the drop event and its data are gone
                    // by now. With `main_` as the timer's context, the call is dropped if the main
                    // window is destroyed first.
                    for (const std::string& a : archives) OpenArchiveWindow(a, main);
                });
                return true;
            }
            default:
                return false;
        }
    }

  private:
    QWidget* main_;
};

}  // namespace

void SetArchiveWindowNames(const std::string& encoding) {
    WindowNames() = encoding;
}

TArchiveForm* OpenArchiveWindow(const std::string& path, QWidget* beside) {
    return OpenArchiveWindow(path, beside, WindowNames(), {});
}

TArchiveForm* OpenArchiveWindow(const std::string& path, QWidget* beside, const std::string& names,
                                const std::vector<TMemberKey>& select) {
    // The options dialog's state is bound for the engine (ProgramWindows.h): the edits read it.
    auto* form = new TArchiveForm(JFLFile::BoundJFLSinks().Options, frm_options);
    // Closing the window deletes it, so a caller must not use the returned pointer after that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Moved before show(), so it first appears in its place. The work area is that of the screen
    // `beside` is on, not the primary one.
    if (beside)
        form->move(PlaceArchiveWindow(beside->frameGeometry(), form->frameGeometry(),
                                      beside->screen()->availableGeometry()));
    // Set before Open, so the encoding is in place when the archive is read; an empty one leaves
    // the form's initial choice.
    if (!names.empty()) form->Logic().SetNames(names);
    form->Logic().Open(path, select);
    form->show();
    return form;
}

TFolderForm* OpenFolderWindow(const std::string& path, QWidget* beside) {
    auto* form = new TFolderForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (beside)
        form->move(PlaceArchiveWindow(beside->frameGeometry(), form->frameGeometry(),
                                      beside->screen()->availableGeometry()));
    if (!WindowNames().empty()) form->Logic().SetNames(WindowNames());
    form->Logic().Open(path);
    form->show();
    return form;
}

// Passes widths and heights, not right() and bottom(), because QRect's edges are inclusive: a
// rectangle at 0 that is 100 wide has right() 99.
QPoint PlaceArchiveWindow(const QRect& main, const QRect& window, const QRect& screen) {
    const auto rect = [](const QRect& r) {
        return TScreenRect{r.left(), r.top(), r.width(), r.height()};
    };
    const TScreenPoint at = PlaceBeside(rect(main), window.width(), window.height(), rect(screen));
    return {at.X, at.Y};
}

// Goes by type, not visibility, so a hidden window counts too until it is deleted.
QList<TArchiveForm*> ArchiveWindows() {
    QList<TArchiveForm*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TArchiveForm*>(w)) forms << form;
    return forms;
}

QList<TFolderForm*> FolderWindows() {
    QList<TFolderForm*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TFolderForm*>(w)) forms << form;
    return forms;
}

// Call it once the main window's fields exist: findChildren sees only the widgets present at that
// moment, and one added later would handle a dropped .jfl itself.
void OpenArchivesFrom(QWidget* mainWindow) {
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), mainWindow);
    QObject::connect(open, &QShortcut::activated, mainWindow, [mainWindow] {
        std::string path;
        if (PickArchiveFile(mainWindow, path)) OpenArchiveWindow(path, mainWindow);
    });
    auto* openFolder = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), mainWindow);
    QObject::connect(openFolder, &QShortcut::activated, mainWindow, [mainWindow] {
        std::string path;
        if (PickGameFolder(mainWindow, path)) OpenFolderWindow(path, mainWindow);
    });

    auto* catcher = new TArchiveDropCatcher(mainWindow);
    mainWindow->setAcceptDrops(true);
    mainWindow->installEventFilter(catcher);
    // The fields and the log pane take dropped text themselves: a .jfl goes to the catcher.
    for (QLineEdit* field : mainWindow->findChildren<QLineEdit*>())
        field->installEventFilter(catcher);
    // A scroll area gets its drag events through its viewport, so the filter has to sit there.
    for (QAbstractScrollArea* pane : mainWindow->findChildren<QAbstractScrollArea*>())
        pane->viewport()->installEventFilter(catcher);
}

}  // namespace kelvorn_ui
