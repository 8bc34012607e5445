// A member opened in the program the system associates with it: written to a folder of its own,
// watched on the window's ticks, and put back into the archive when the user says so.
#include <algorithm>

#include "ArchiveWindow.h"
#include "ArchiveWindowParts.h"
#include "MemberKeys.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/JFLCommands.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;

void TArchiveWindow::OpenSelectedInProgram() {
    if (selected_.size() != 1 || commands_.Busy()) return;
    const TArchiveRow& row = rows_.Entry(selected_.front());
    const TMemberKey key = row.Key();
    const std::string shown = row.Shown;
    const std::string path = path_;
    const JFLFile::TJFLNames names = WorkingNames();
    RunCommand("Opening", 1, [this, path, names, key, shown](const JFLFile::TJFLSinks& sinks) {
        const std::string folder = temporary_->NewFolder("edit");
        std::vector<std::string> written;
        ExtractMembers(path, names, {key}, folder, sinks, &written);
        if (written.empty()) throw JFLFile::EJFLError("Nothing was written to open");
        TOpened opened{key, shown, written.front(), {}, false};
        JFLFile::platform::StampAt(opened.Path, opened.Stamp);
        posts_.Post([this, opened] {
            opened_.push_back(opened);
            if (!view_.OpenWithSystem(opened.Path))
                Failed(Concat("No program is set to open ", JFLFile::Quoted(opened.Name)));
        });
        return TCommandResult{Concat("Opened ", shown, " in its program"), false, {}, {}};
    });
}

void TArchiveWindow::Tick() {
    sound_.ShowPlayback();  // the output may have learnt meanwhile that there is no device
    if (opened_.empty() || ticking_ || commands_.Busy()) return;
    ticking_ = true;
    std::vector<std::string> paths;
    for (const TOpened& o : opened_) paths.push_back(o.Path);
    worker_.Queue([this, paths] {
        std::vector<JFLFile::platform::TFileStamp> stamps(paths.size());
        std::vector<bool> there(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i)
            there[i] = JFLFile::platform::StampAt(paths[i], stamps[i]);
        posts_.Post([this, paths, stamps, there] {
            ticking_ = false;
            for (std::size_t i = 0; i < paths.size(); ++i) {
                // An editor that saves by writing a new file and renaming it over the old one
                // leaves a moment with no file: that is no change yet.
                const auto o = std::find_if(opened_.begin(), opened_.end(),
                                            [&](const TOpened& x) { return x.Path == paths[i]; });
                if (o == opened_.end() || !there[i] || stamps[i] == o->Stamp || o->Asking ||
                    commands_.Busy())
                    continue;
                o->Asking = true;
                const TOpened asked = *o;  // the question's event loop may change opened_
                const TAnswer answer = view_.Ask(
                    Concat(asked.Name, " was changed. Put it back into ", ArchiveName(path_), "?"),
                    {TAnswer::Yes, TAnswer::No});
                for (TOpened& x : opened_)
                    if (x.Path == asked.Path) {
                        x.Stamp = stamps[i];
                        x.Asking = false;
                    }
                if (answer == TAnswer::Yes) {
                    const TMemberKey key = asked.Key;
                    const std::string file = asked.Path;
                    Edit("Replacing", "replace", [key, file](JFLFile::TJFLEdit& edit) {
                        JFLFile::PlanJFLReplace(edit, Resolve(*edit.Archive, {key}).front(), file);
                    });
                    return;  // one at a time: the rest wait for the next tick
                }
            }
        });
    });
}

}  // namespace kelvorn_ui
