// qt-drop-source: a window to drag files from, as from a file manager, so a test can drop files
// on a window.
//
//   qt-drop-source FILE... [--log FILE] [--at X,Y]
//
// The window is titled "Drop source", 200x100 at 700,400 (--at moves it), and filled with
// #CC6633. A left button pressed on it starts a drag at once that offers the FILEs as
// text/uri-list (file: URLs of their absolute paths) with copy as the only action. When the
// drag ends it writes, UTF-8, one line:
//   effect<TAB>copy     (the target took the files)
//   effect<TAB>none     (cancelled, or no target took them)
// to standard output, or appended to FILE with --log. A test drags from the window's middle and
// waits for the line. The program runs until it is ended (a signal).
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QUrl>
#include <QWidget>
#include <cstdio>

#include "ToolOptions.h"

namespace {

class DropSource : public QWidget {
  public:
    DropSource(QList<QUrl> urls, QTextStream& log) : urls_(std::move(urls)), log_(log) {
        setWindowTitle("Drop source");
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xCC, 0x66, 0x33));
        setPalette(p);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* data = new QMimeData;
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        log_ << "effect\t" << (action == Qt::CopyAction ? "copy" : "none") << '\n';
        log_.flush();
    }

  private:
    QList<QUrl> urls_;
    QTextStream& log_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ToolOptions options(app.arguments(), {"--log", "--at"});
    if (!options.Ok() || options.Positional().isEmpty()) {
        std::fprintf(stderr, "usage: qt-drop-source FILE... [--log FILE] [--at X,Y]\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString& file : options.Positional()) {
        if (!QFileInfo(file).isFile()) {
            std::fprintf(stderr, "qt-drop-source: %s is no file\n", qPrintable(file));
            return 1;
        }
        urls << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    }
    QFile logFile;
    if (!options.OpenLog(logFile)) {
        std::fprintf(stderr, "qt-drop-source: cannot open the log: %s\n",
                     qPrintable(logFile.errorString()));
        return 1;
    }
    QTextStream log(&logFile);
    log.setEncoding(QStringConverter::Utf8);

    DropSource window(urls, log);
    window.setGeometry(QRect(options.Point("--at", {700, 400}), QSize(200, 100)));
    window.show();
    return app.exec();
}
