// Reading a member for the preview pane, on a window's worker: up to the preview's limit unless
// the user asks for all of it (Preview anyway), made into what the pane shows (MemberPreview.h),
// and which member's preview is still wanted once the worker gets to it. The archive window
// and the folder window both preview through this, so the pane shows a member alike in both.
#pragma once

#include <atomic>
#include <cstdint>

#include "ArchiveRows.h"
#include "MemberPreview.h"
#include "jfl/JFLArchive.h"
#include "jfl/NameEncoding.h"

namespace kelvorn_ui {

// Whether the member is not decoded for the pane unless asked: over kPreviewLimit, or (its
// length not known yet) storing more than that.
bool PreviewWaitsForAsking(const TArchiveRow& row);

// The preview of the archive's entry (`row`: its row, for the facts), the file held only while
// it is read (Reopen, Close: `reader` has read the table before). A member over the limit is
// decoded only with `anyway`. A member that cannot be read gives a preview saying why. Raises
// EJFLArchiveChanged when the file is no longer the one whose table was read, and
// EJFLInterrupted when stopped; the reader is let go either way.
TPreview ReadPreview(JFLFile::TJFLArchive& reader, std::int32_t entry, const TArchiveRow& row,
                     const JFLFile::TJFLNames& names, bool anyway);

// Which member the pane shows or waits for: asked on the window's thread (a member by a number
// of the window's own), looked at by the worker before it reads one, so that a preview asked
// for and then passed over is never read.
class TPreviewTurn {
  public:
    // The pane is to show `member` (-1: nothing). False when it shows it already (and `anyway`
    // does not ask for more).
    bool Ask(std::int64_t member, bool anyway) {
        if (!anyway && member == shown_) return false;
        shown_ = member;
        latest_ = member;
        return true;
    }
    // The pane's member, or -1.
    std::int64_t Shown() const { return shown_; }
    // Forget what the pane shows: the next Ask reads it again.
    void Forget() { shown_ = -1; }
    // From the worker: whether `member` is still the one asked for last.
    bool Wanted(std::int64_t member) const { return latest_ == member; }

  private:
    std::int64_t shown_ = -1;  // the window's thread's
    std::atomic<std::int64_t> latest_{-1};
};

}  // namespace kelvorn_ui
