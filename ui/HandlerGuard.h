// The boundary of every event handler of the windows. An error that leaves a handler ends
// it there and is shown in the error box; nothing else in the program catches errors.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kelvorn_ui {

// Runs one handler. Output held back for painting reaches the widgets before the handler
// returns or the error box opens. When the user chooses to end the program in the error box,
// the event loop is told to end (exit code 1) and no further event is handled.
void RunHandler(QWidget* window, const std::function<void()>& handler);

// The error box: titled with the application's title, an error icon, the message with a full
// stop added when it does not end with one, OK to go back to the windows as they were and
// Abort to end the program. Returns true when the user chose Abort.
bool ShowErrorBox(QWidget* parent, const QString& message);

// The message as the error box shows it.
QString ErrorBoxText(const QString& message);

}  // namespace kelvorn_ui
