// Program start: the engine's state, the application object, the main window, the options
// dialog (hidden), the event loop; the engine's state is released at the end. The program
// reads no arguments of its own; Qt's own options pass through to the application object.
#include <QApplication>

#include "JFLFile.h"
#include "ProgramIdentity.h"
#include "ProgramWindows.h"
#include "Unit1.h"

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#endif

namespace {

#ifdef Q_OS_UNIX
// A request to terminate (kill, logout, Ctrl+C in a terminal) closes the main window as its
// close box would, so the program ends through its event loop like any other close.
int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void CloseOnTerminationSignal(QWidget* window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        window->close();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
    JFLFile::ResetJFLEngine();
    QApplication application(argc, argv);
    kelvorn_ui::SetProgramIdentity();

    int exitCode = 0;
    {
        kelvorn_ui::TProgramWindows windows;
#ifdef Q_OS_UNIX
        CloseOnTerminationSignal(Form1);
#endif
        Form1->show();
        exitCode = QApplication::exec();
        JFLFile::ResetJFLEngine();  // nothing bound to the windows outlives them
    }
    return exitCode;
}
