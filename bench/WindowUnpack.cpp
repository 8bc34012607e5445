// The main window's Unpack as a user runs it, for the benchmark: the archive and the
// directory typed into the window's fields and the Unpack button clicked, log pane and
// progress bar included. Prints the command's wall, user and system seconds on one line;
// the start of the program and of its windows is not counted.
//
//   QT_QPA_PLATFORM=offscreen kelvorn-window-bench ARCHIVE DIR
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "ProgramWindows.h"
#include "Unit1.h"
#include "jfl/JFLFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace {

struct TCpuTimes {
    double User = 0, System = 0;
};

TCpuTimes CpuTimes() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
    };
    return {seconds(user), seconds(kernel)};
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvorn-window-bench ARCHIVE DIR\n");
        return 2;
    }
    kelvorn_ui::TProgramWindows windows;
    Form1->show();
    Form1->txt_JFLfilename->setText(QString::fromLocal8Bit(argv[1]));
    Form1->txt_dirForFiles->setText(QString::fromLocal8Bit(argv[2]));
    QApplication::processEvents();

    // An error box would wait for a user who is not there: close it and fail.
    bool errorShown = false;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            errorShown = true;
            modal->close();
        }
    });
    watchdog.start(100);

    const auto wallStart = std::chrono::steady_clock::now();
    const TCpuTimes cpuStart = CpuTimes();
    Form1->btn_unpack->click();
    QApplication::processEvents();  // the last paint of the pane and the bar
    const TCpuTimes cpuEnd = CpuTimes();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;

    // The header line, then the index line and the five lines of every entry.
    const int expectedLines = 1 + 6 * JFLFile::TotalFiles;
    const int lines = static_cast<int>(Form1->Progress->toPlainText().count(QLatin1Char('\n'))) + 1;
    int status = 0;
    if (errorShown || lines < expectedLines) {
        std::fprintf(stderr, "kelvorn-window-bench: the unpack failed (%d log lines of %d)\n",
                     lines, expectedLines);
        status = 1;
    } else {
        std::printf("%.3f %.3f %.3f\n", wall.count(), cpuEnd.User - cpuStart.User,
                    cpuEnd.System - cpuStart.System);
    }
    return status;
}
