// Program start (Qt): the engine's state, the application object, the main window and the
// options dialog, the event loop; the engine's state is released at the end. Qt's own options
// pass through to the application object; what is left is "[--names ENC] [ARCHIVE | FOLDER]".
// With an archive, the archive window shows it alone, with a folder the folder window shows
// every archive under it alone (the main window and the options dialog are made but stay
// hidden, and closing the window ends the program); without either, the main window shows.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <vector>

#include "ArchiveForm.h"
#include "ArchiveOpening.h"
#include "FolderForm.h"
#include "ProgramIdentity.h"
#include "ProgramWindows.h"
#include "Unit1.h"
#include "WindowArguments.h"
#include "WindowText.h"
#include "jfl/JFLFile.h"
#include "jfl/System.h"

int main(int argc, char* argv[]) {
    JFLFile::ResetJFLEngine();
    QApplication application(argc, argv);
    kelvorn_ui::SetProgramIdentity();

    // The arguments Qt left, as the bytes they are (a path need not be UTF-8).
    const kelvorn_ui::TWindowArguments arguments =
        kelvorn_ui::ParseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!arguments.Error.empty()) {
        std::fprintf(stderr, "kelvorn: %s\n", arguments.Error.c_str());
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                        kelvorn_ui::FromEngineText(arguments.Error), QMessageBox::Ok);
        box.exec();
        return 2;
    }

    int exitCode = 0;
    {
        kelvorn_ui::TProgramWindows windows;
        kelvorn_ui::SetArchiveWindowNames(arguments.Names);
        // A request to terminate (kill, logout, Ctrl+C in a terminal) stops a running command
        // as it stops kelvorn-cli's, and closes the windows as their close boxes would, so the
        // program ends through its event loop like any other close.
        JFLFile::platform::CatchInterrupts();
        QSocketNotifier interrupted(JFLFile::platform::InterruptNotice(), QSocketNotifier::Read);
        QObject::connect(&interrupted, &QSocketNotifier::activated, Form1, [] {
            for (kelvorn_ui::TArchiveForm* form : kelvorn_ui::ArchiveWindows()) form->close();
            for (kelvorn_ui::TFolderForm* form : kelvorn_ui::FolderWindows()) form->close();
            Form1->close();
        });
        if (arguments.Archive)
            kelvorn_ui::OpenArchiveWindow(*arguments.Archive);
        else if (arguments.Folder)
            kelvorn_ui::OpenFolderWindow(*arguments.Folder);
        else
            Form1->show();
        exitCode = QApplication::exec();
        // Archive windows still open when the program ends (Abort in an error box) go before
        // the windows whose options they read.
        qDeleteAll(kelvorn_ui::ArchiveWindows());
        qDeleteAll(kelvorn_ui::FolderWindows());
        JFLFile::ResetJFLEngine();  // nothing bound to the windows outlives them
    }
    return exitCode;
}
