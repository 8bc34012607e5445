// A window's menu bar and its keys on Qt, the archive window's and the folder window's, made
// from the tables both toolkits share (core/ArchiveMenus.h): the menus with View > Names as a
// radio group of the encodings and items with a tick where the table has them, and an action
// for every key the table names without an item. Every command goes to the window's Run.
#pragma once

#include <map>
#include <string>

#include "ArchiveMenus.h"

class QAction;
class QActionGroup;
class QMainWindow;

namespace kelvorn_ui {

struct TBuiltMenus {
    QActionGroup* Names = nullptr;  // each item's data is its encoding
    std::map<TMenuCommand, QAction*> Ticked;
    std::map<TMenuCommand, QAction*> Named;  // the items the window names (built disabled)
};

// Builds the menus on `form`; Edit > Options... is disabled without `withOptions`.
TBuiltMenus BuildMenus(QMainWindow& form, const TWindowMenus& menus, TMenuTarget& window,
                       bool withOptions);
// Puts the radio mark on the Names item of `encoding`.
void MarkNamesChoice(QActionGroup& names, const std::string& encoding);

}  // namespace kelvorn_ui
