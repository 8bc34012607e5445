// The archive window's menu bar and its keys on Qt, made from the table both toolkits share
// (core/ArchiveMenus.h): Archive, Edit, View (Names, a radio group of the encodings) and Help,
// and an action for every key the table names without an item. Every command goes to
// TArchiveWindow::Run.
#pragma once

#include <string>

class QActionGroup;
class QMainWindow;

namespace kelvorn_ui {

class TArchiveWindow;

// Builds the menus on `form`; Edit > Options... is disabled without `withOptions`. Returns the
// Names items' group (each item's data is its encoding).
QActionGroup* BuildArchiveMenus(QMainWindow& form, TArchiveWindow& window, bool withOptions);
// Puts the radio mark on the Names item of `encoding`.
void MarkNamesChoice(QActionGroup& names, const std::string& encoding);

}  // namespace kelvorn_ui
