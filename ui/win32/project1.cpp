// Program start on Windows: the engine's state, the main window and the options dialog
// (hidden), the message loop; the engine's state is released at the end. The program reads no
// arguments.
#include "JFLFile.h"
#include "ProgramWindows.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    JFLFile::ResetJFLEngine();
    int exitCode = 0;
    {
        kelvorn_ui::TProgramWindows windows;
        exitCode = windows.Run();
        JFLFile::ResetJFLEngine();  // nothing bound to the windows outlives them
    }
    return exitCode;
}
