// What the desktop knows the Qt program by: its icon and its desktop entry.
#pragma once

#include <QIcon>

namespace kelvorn_ui {

// The icon compiled into the program at every size the build rendered, or a null icon when
// it was built without one.
QIcon ProgramIcon();

// Gives every window of the application the program's icon, and tells the desktop which
// entry (kelvorn.desktop) the windows belong to. Call once, after the application object.
void SetProgramIdentity();

}  // namespace kelvorn_ui
