// How archive windows come to be: from the program's arguments (the archive window alone), from
// the main window (Ctrl+O, a .jfl dropped on it: an archive window beside it), and from an
// archive window's own Archive > Open... picker.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <string>

class QWidget;

namespace kelvorn_ui {

class TArchiveForm;

// The View > Names choice new archive windows start with ("" as stored; from --names).
void SetArchiveWindowNames(const std::string& encoding);

// A new archive window showing `path`, with the options dialog's state and the names chosen;
// placed beside `beside` when given. It deletes itself when it is closed.
TArchiveForm* OpenArchiveWindow(const std::string& path, QWidget* beside = nullptr);
// Where an archive window with the frame `window` goes beside the main window's frame `main` on
// the work area `screen` (ViewRules.h's PlaceBeside).
QPoint PlaceArchiveWindow(const QRect& main, const QRect& window, const QRect& screen);
// The archive windows open now.
QList<TArchiveForm*> ArchiveWindows();

// The main window's ways into archive windows: Ctrl+O picks an archive, and .jfl files dropped
// anywhere on it (its fields included) open, each in an archive window beside it. Nothing
// shows on the window itself.
void OpenArchivesFrom(QWidget* mainWindow);

}  // namespace kelvorn_ui
