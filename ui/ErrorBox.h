// The error box of the Qt windows (WindowLogic.h's RunHandler decides when it shows).
#pragma once

#include <QString>

class QWidget;

namespace kelvorn_ui {

// Titled with the application's title, an error icon, `text` as it stands, OK to go back to
// the windows as they were and Abort to end the program. Returns true when the user chose
// Abort.
bool ShowErrorBox(QWidget* parent, const QString& text);

}  // namespace kelvorn_ui
