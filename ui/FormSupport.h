// Small pieces the windows share: placing a group's controls in its client area and running
// the file dialogs.
#pragma once

#include <QFileDialog>
#include <QString>
#include <string>

class QGroupBox;

namespace kelvorn_ui {

// The design places a group's controls relative to its client area, inside the frame and below
// the caption's line, whose sizes depend on the style; this moves them there.
void PlaceInClientArea(QGroupBox* group);

// A file dialog with the toolkit's defaults as the design asks for them: resizable, detail
// view, no demand that the chosen file exist, no prompt before a file is replaced, no
// default extension. `filter` is one "description (mask)" entry, or empty for none.
QFileDialog* MakeFileDialog(QWidget* owner, const char* name, const QString& title,
                            const QString& filter, QFileDialog::AcceptMode accept,
                            QFileDialog::FileMode mode);

// Runs the dialog; on confirmation stores the chosen path (with the platform's separators)
// in `path` and returns true.
bool RunFileDialog(QFileDialog* dialog, QString& path);

// The system's picker of an archive to open, over `owner`. True when one was chosen.
bool PickArchiveToOpen(QWidget* owner, std::string& path);

}  // namespace kelvorn_ui
