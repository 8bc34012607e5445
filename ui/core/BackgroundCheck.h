// The check a window runs behind its table: the deep check of an archive in slices of a few
// tens of milliseconds on the window's worker, the file let go between them, so that a preview
// or a command never waits longer than a slice for the worker. Each slice gives the lengths and
// findings it found, for the window to post to its rows. The archive window and the folder
// window both check their archives this way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jfl/DeepCheck.h"
#include "jfl/JFLArchive.h"

namespace kelvorn_ui {

// One archive's check between its slices.
struct TCheckState {
    std::unique_ptr<JFLFile::TJFLDeepCheck> Check;
    std::size_t FindingsPosted = 0;
};

// What a slice found: the lengths of entries [From, To), and the findings made since the
// slice before (about any entry, or the archive as a whole: Entry -1).
struct TCheckSlice {
    std::int32_t From = 0, To = 0;
    std::vector<std::int64_t> Lengths;
    std::vector<JFLFile::TJFLFinding> Findings;
    bool More = false;  // entries remain
};

// Checks the archive `reader` has read the table of for one slice (Reopen, then Close).
// Raises what Reopen and the check raise (EJFLArchiveChanged when the file is no longer the
// one whose table was read, EJFLInterrupted when stopped); the reader is then left open, for
// the caller to Discard.
TCheckSlice CheckSlice(JFLFile::TJFLArchive& reader, TCheckState& state);

}  // namespace kelvorn_ui
