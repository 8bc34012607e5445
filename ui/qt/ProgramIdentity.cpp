#include "ProgramIdentity.h"

#include <QApplication>
#include <QDir>

namespace kelvorn_ui {

QIcon ProgramIcon() {
    // The build puts one PNG per size into the program's resources (ui/CMakeLists.txt); an icon
    // holding them all lets the window system pick the size it draws.
    QIcon icon;
    const QDir dir(QStringLiteral(":/kelvorn/icons"));
    for (const QString& file : dir.entryList({QStringLiteral("kelvorn-*.png")}, QDir::Files))
        icon.addFile(dir.filePath(file));
    return icon;
}

void SetProgramIdentity() {
    QApplication::setWindowIcon(ProgramIcon());
    // Wayland compositors find the icon and name of a window through its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvorn"));
}

}  // namespace kelvorn_ui
