// What an archive window's toolkit does for it (TArchiveView) beyond what both windows' views
// do (MembersView.h), and the answers its questions take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveMenus.h"
#include "HistoryListing.h"
#include "MembersView.h"

namespace kelvorn_ui {

class TArchiveView : public TMembersView {
  public:
    // ---- What a menu command asks of the toolkit itself (TArchiveWindow::Run) ----
    // Edit > Rename: the table's own name editor on the current row; what is typed goes to
    // TArchiveWindow::Rename.
    virtual void StartRename() = 0;
    // Edit > Options...: the options dialog shown; nothing where the program has none.
    virtual void ShowOptions() = 0;
    // Edit > History...: a dialog with the listing's title, its note above a table of its rows
    // (columns kHistoryColumns), and OK.
    virtual void ShowHistory(const THistoryListing& listing) = 0;

    // The text of a menu item the window names as it goes (TMenuItem::Named; "&" before the
    // access key, its key shown beside it as the menus show keys) and whether it can be chosen.
    virtual void SetMenuItem(TMenuCommand command, const std::string& text, bool enabled) = 0;

    // The system's pickers (their titles: PickerTitle): an archive to open, files to add, a
    // file to replace a member with. True when the user chose.
    virtual bool PickArchive(std::string& path) = 0;
    virtual bool PickFiles(std::vector<std::string>& paths) = 0;
    virtual bool PickFile(std::string& path) = 0;
    // A question with the given answers (the first the default button; their labels:
    // AnswerLabel).
    virtual TAnswer Ask(const std::string& text, const std::vector<TAnswer>& answers) = 0;
    // Opens the file with the program the system associates with its kind; false when none.
    virtual bool OpenWithSystem(const std::string& path) = 0;
};

}  // namespace kelvorn_ui
