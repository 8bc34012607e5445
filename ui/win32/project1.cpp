// Program start on Windows: `kelvorn.exe [--names ENCODING] [ARCHIVE | FOLDER]`, the arguments
// read as UTF-8 from the wide command line. The engine's state, the main window and the options
// dialog, and with an archive the archive window alone, with a folder the folder window alone
// (the main window hidden: closing the window ends the program); the message loop; the engine's
// state is released at the end. A bad argument is said in a message box, exit code 2.
#include <cstdlib>

#include "ProgramWindows.h"
#include "WindowArguments.h"
#include "WindowText.h"
#include "jfl/JFLFile.h"
#include "jfl/System.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::vector<std::string> args = JFLFile::platform::Utf8Arguments(__argc, __argv);
    if (!args.empty()) args.erase(args.begin());  // the program itself
    const kelvorn_ui::TWindowArguments parsed = kelvorn_ui::ParseWindowArguments(args);
    if (!parsed.Error.empty()) {
        ::MessageBoxW(nullptr, kelvorn_ui::WidenUtf8(parsed.Error).c_str(),
                      kelvorn_ui::ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
        return 2;
    }

    JFLFile::ResetJFLEngine();
    int exitCode = 0;
    {
        kelvorn_ui::TProgramWindows windows(parsed.Names);
        if (parsed.Archive) windows.OpenArchiveWindow(*parsed.Archive, true);
        if (parsed.Folder) windows.OpenFolderWindow(*parsed.Folder, true);
        exitCode = windows.Run();
        JFLFile::ResetJFLEngine();  // nothing bound to the windows outlives them
    }
    return exitCode;
}
