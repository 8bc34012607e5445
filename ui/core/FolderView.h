// What a folder window's toolkit does for it (TFolderView) beyond what both windows' views do
// (MembersView.h): the folder picker, the find dialog, View > Duplicates' tick, and an archive
// window opened on a member.
#pragma once

#include <string>

#include "ArchiveRows.h"
#include "MembersView.h"

namespace kelvorn_ui {

// What the find dialog asks for: a text in a code page, or bytes spelt in hex.
struct TFindRequest {
    std::string Text;  // as typed
    bool Hex = false;  // Text spells bytes in hex ("DE AD BE EF")
    // The text's code page (a NameEncodingChoices encoding; "" for the text as typed, UTF-8).
    std::string CodePage;
    bool operator==(const TFindRequest&) const = default;
};

class TFolderView : public TMembersView {
  public:
    // Folder > Open folder...: the system's folder picker (its title: PickerTitle(GameFolder)).
    // True when the user chose.
    virtual bool PickGameFolder(std::string& path) = 0;
    // Folder > Find in members...: the find dialog (kFindDialog's words), its fields filled from
    // `request` (what was asked last), and what the user asked in `request`. True for Find.
    virtual bool AskFind(TFindRequest& request) = 0;
    // View > Duplicates' tick.
    virtual void SetDuplicatesOnly(bool on) = 0;
    // Enter on a row: an archive window on the archive at `path`, its names read in `names` (""
    // as stored), with `member` selected once it is read (none: nothing selected).
    virtual void OpenArchiveWindow(const std::string& path, const std::string& names,
                                   const std::vector<TMemberKey>& member) = 0;
};

}  // namespace kelvorn_ui
