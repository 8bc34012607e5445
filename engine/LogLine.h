// Building the engine's log lines and the texts of what an unpack found wrong. Nothing is
// formatted when no log pane is listening.
#pragma once

#include <string>
#include <vector>

#include "jfl/Reporting.h"
#include "jfl/Text.h"

namespace JFLFile {

// What an unpack found wrong, as unpack and list both say it: "the data of 1 member ends
// early (a)", "the data of 2 members end early (a, b)"; "1 entry was skipped for an unsafe
// name (0:x)" (`would` false) or "... would be skipped ..." (true).
inline std::string EndsEarlyText(const std::vector<std::string>& names) {
    return Concat("the data of ",
                  Plural(static_cast<std::int64_t>(names.size()), "member ends", "members end"),
                  " early (", NameList(names), ")");
}
inline std::string SkippedText(const std::vector<std::string>& entries, bool would) {
    const bool one = entries.size() == 1;
    return Concat(entries.size(),
                  would ? (one ? " entry would be" : " entries would be")
                        : (one ? " entry was" : " entries were"),
                  " skipped for an unsafe name (", NameList(entries), ")");
}

// Appends one line to the sinks' log pane (nothing is formatted when none listens).
template <class... Parts>
void Log(const TJFLSinks& sinks, const Parts&... parts) {
    if (sinks.Log) sinks.Log->Append(Concat(parts...));
}

}  // namespace JFLFile
