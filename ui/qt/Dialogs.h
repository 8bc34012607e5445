// The dialogs and boxes of the Qt windows: the file dialogs and the error box (WindowLogic.h's
// RunHandler decides when it shows).
#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

namespace kelvorn_ui {

// A file dialog with the toolkit's defaults as the design asks for them: resizable, detail
// view, no demand that the chosen file exist, no prompt before a file is replaced, no
// default extension. `filter` is one "description (mask)" entry, or empty for none.
QFileDialog* MakeFileDialog(QWidget* owner, const char* name, const QString& title,
                            const QString& filter, QFileDialog::AcceptMode accept,
                            QFileDialog::FileMode mode);

// Runs the dialog; on confirmation stores the chosen path (with the platform's separators)
// in `path` and returns true.
bool RunFileDialog(QFileDialog* dialog, QString& path);

// Titled with the application's title, an error icon, `text` as it stands, OK to go back to
// the windows as they were and Abort to end the program. Returns true when the user chose
// Abort.
bool ShowErrorBox(QWidget* parent, const QString& text);

}  // namespace kelvorn_ui
