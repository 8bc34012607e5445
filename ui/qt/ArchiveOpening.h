// How archive windows and folder windows come to be: from the program's arguments (the window
// alone), from the main window (Ctrl+O, a .jfl dropped on it: an archive window beside it;
// Ctrl+Shift+O: a folder window beside it), from a folder window's row (its member's archive
// window), and from a window's own Open... picker.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <string>
#include <vector>

#include "ArchiveRows.h"

class QWidget;

namespace kelvorn_ui {

class TArchiveForm;
class TFolderForm;

// The View > Names choice new archive windows and folder windows start with ("" as stored;
// from --names).
void SetArchiveWindowNames(const std::string& encoding);

// A new archive window showing `path`, with the options dialog's state and the names chosen;
// placed beside `beside` when given. It deletes itself when it is closed.
TArchiveForm* OpenArchiveWindow(const std::string& path, QWidget* beside = nullptr);
// The same with the names read in `names` ("" as stored) and the members `select` names
// selected once it is read: a folder window's member in its archive's window.
TArchiveForm* OpenArchiveWindow(const std::string& path, QWidget* beside, const std::string& names,
                                const std::vector<TMemberKey>& select);
// A new folder window showing the game folder at `path`, with the names chosen; placed beside
// `beside` when given. It deletes itself when it is closed.
TFolderForm* OpenFolderWindow(const std::string& path, QWidget* beside = nullptr);
// Where an archive window with the frame `window` goes beside the main window's frame `main` on
// the work area `screen` (ViewRules.h's PlaceBeside).
QPoint PlaceArchiveWindow(const QRect& main, const QRect& window, const QRect& screen);
// The archive windows and the folder windows open now.
QList<TArchiveForm*> ArchiveWindows();
QList<TFolderForm*> FolderWindows();

// The main window's ways into archive windows and folder windows: Ctrl+O picks an archive, and
// .jfl files dropped anywhere on it (its fields included) open, each in an archive window
// beside it; Ctrl+Shift+O picks a game folder for a folder window beside it. Nothing shows on
// the window itself.
void OpenArchivesFrom(QWidget* mainWindow);

}  // namespace kelvorn_ui
