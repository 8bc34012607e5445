// qt-drop-target: a window that takes files dropped on it (text/uri-list) and copies them, as a
// file manager does, so a test can drag files out of a window and compare the bytes.
//
//   qt-drop-target FOLDER [--log FILE] [--at X,Y] [--delay MS]
//
// The window is titled "Drop target", 300x300 at 700,50 (--at moves it), and filled with
// #3366CC (a screenshot finds it). It accepts a drag that offers URLs, checking only the
// formats on entering: the data is asked for at the drop, as most file managers ask. After the
// drop has returned (and --delay MS more), it copies every dropped local file into FOLDER under
// its own name (replacing one there) and writes, UTF-8, one line per file and one per drop:
//   file<TAB>SOURCE-PATH<TAB>COPY-PATH      (copied)
//   failed<TAB>SOURCE-OR-URL<TAB>REASON     (not a local file, or the copy failed)
//   drop<TAB>N                              (N URLs dropped; the drop's lines are all written)
// to standard output, or appended to FILE with --log. A test waits for the "drop" line, then
// compares FOLDER with what was dragged. The program runs until it is ended (a signal).
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

#include "ToolOptions.h"

namespace {

class DropTarget : public QWidget {
  public:
    DropTarget(QString folder, QTextStream& log, int delayMs)
        : folder_(std::move(folder)), log_(log), delayMs_(delayMs) {
        setWindowTitle("Drop target");
        setAcceptDrops(true);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x33, 0x66, 0xCC));
        setPalette(p);
    }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QList<QUrl> urls = event->mimeData()->urls();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Like a file manager, copy once the drop has returned to the source.
        QTimer::singleShot(delayMs_, this, [this, urls] { CopyAll(urls); });
    }

  private:
    void CopyAll(const QList<QUrl>& urls) {
        for (const QUrl& url : urls) {
            if (!url.isLocalFile()) {
                log_ << "failed\t" << url.toString() << "\tnot a local file\n";
                continue;
            }
            const QString source = url.toLocalFile();
            const QString copy = QDir(folder_).filePath(QFileInfo(source).fileName());
            QFile::remove(copy);
            QFile file(source);
            if (file.copy(copy))
                log_ << "file\t" << source << '\t' << copy << '\n';
            else
                log_ << "failed\t" << source << '\t' << file.errorString() << '\n';
        }
        log_ << "drop\t" << urls.size() << '\n';
        log_.flush();
    }

    QString folder_;
    QTextStream& log_;
    int delayMs_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ToolOptions options(app.arguments(), {"--log", "--at", "--delay"});
    if (!options.Ok() || options.Positional().size() != 1) {
        std::fprintf(stderr, "usage: qt-drop-target FOLDER [--log FILE] [--at X,Y] [--delay MS]\n");
        return 2;
    }
    const QString folder = options.Positional()[0];
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "qt-drop-target: %s is no folder\n", qPrintable(folder));
        return 1;
    }
    QFile logFile;
    if (!options.OpenLog(logFile)) {
        std::fprintf(stderr, "qt-drop-target: cannot open the log: %s\n",
                     qPrintable(logFile.errorString()));
        return 1;
    }
    QTextStream log(&logFile);
    log.setEncoding(QStringConverter::Utf8);

    DropTarget window(folder, log, options.Value("--delay", "0").toInt());
    window.setGeometry(QRect(options.Point("--at", {700, 50}), QSize(300, 300)));
    window.show();
    return app.exec();
}
