/*
 * Advances one archive's deep check by a short slice and returns what that slice added. The state
 * carries the check and the number of findings already returned from call to call, so it has to
 * come back with the same archive.
 */
#include "BackgroundCheck.h"

#include <chrono>

namespace kelvorn_ui {

namespace {

using Clock = std::chrono::steady_clock;

// The check decodes members for this long, then lets the file go and waits its turn again.
constexpr auto kCheckSlice = std::chrono::milliseconds(40);

}  // namespace

TCheckSlice CheckSlice(JFLFile::TJFLArchive& reader, TCheckState& state) {
    reader.Reopen();
    if (!state.Check) state.Check = std::make_unique<JFLFile::TJFLDeepCheck>(reader);
    JFLFile::TJFLDeepCheck& check = *state.Check;
    TCheckSlice slice;
    slice.From = check.Checked();
    const Clock::time_point until = Clock::now() + kCheckSlice;
    // The clock is read between steps, so a slice takes at least one step and can overrun by the
    // length of one.
    do {
        slice.More = check.Step(reader, 16);
    } while (slice.More && Clock::now() < until);
    reader.Close();

    slice.To = check.Checked();
    slice.Lengths.assign(check.Lengths().begin() + slice.From, check.Lengths().begin() + slice.To);
    // Cut by count, not by entry: with 3 findings returned before and 5 now, those at 3 and 4 go
    // out.
    slice.Findings.assign(
        check.Findings().begin() + static_cast<std::ptrdiff_t>(state.FindingsPosted),
        check.Findings().end());
    state.FindingsPosted = check.Findings().size();
    return slice;
}

}  // namespace kelvorn_ui
