// Program start (Qt): the engine's state, the application object, the main window, the options
// dialog (hidden), the event loop; the engine's state is released at the end. Qt's own options
// pass through to the application object.
#include <QApplication>
#include <QSocketNotifier>

#include "ArchiveAccess.h"
#include "Platform.h"
#include "ProgramIdentity.h"
#include "ProgramWindows.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
    JFLFile::ResetJFLEngine();
    QApplication application(argc, argv);
    kelvorn_ui::SetProgramIdentity();

    int exitCode = 0;
    {
        kelvorn_ui::TProgramWindows windows;
        // A request to terminate (kill, logout, Ctrl+C in a terminal) stops a running command
        // as it stops kelvorn-cli's, and closes the main window as its close box would, so the
        // program ends through its event loop like any other close.
        JFLFile::platform::CatchInterrupts();
        QSocketNotifier interrupted(JFLFile::platform::InterruptNotice(), QSocketNotifier::Read);
        QObject::connect(&interrupted, &QSocketNotifier::activated, Form1, [] { Form1->close(); });
        Form1->show();
        exitCode = QApplication::exec();
        JFLFile::ResetJFLEngine();  // nothing bound to the windows outlives them
    }
    return exitCode;
}
