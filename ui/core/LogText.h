// The log pane's text as the windows hold it and "save log" writes it. The pane holds its
// lines the way a memo does: every line ended by a line break ('\n' here; a window whose
// control uses CR LF converts). So an empty text has no lines, "\n" is one empty line (the
// pane at start), and a text whose last line has no break (the user typed it) still counts
// that line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvorn_ui {

// The pane's text at start: one empty line.
inline constexpr std::string_view kStartLogText = "\n";

// The lines of a pane's text, as described above.
std::vector<std::string> LogLinesOf(std::string_view text);

// Writes the lines to `path`, each ended with CR LF, replacing any file there. The new log
// takes the file's place only when it is whole: after a failure the file is as it was (or
// absent). Raises the file services' errors.
void WriteLogFile(const std::vector<std::string>& lines, const std::string& path);

// Lines the engine logged that have not reached the pane yet.
class TPendingLines {
  public:
    void Add(std::string_view line);
    bool Empty() const { return text_.empty(); }
    // The text that puts the held lines after the pane's last line, and forgets them.
    // `lastLineOpen`: the pane's text is not empty and does not end with a line break.
    std::string Take(bool lastLineOpen);

  private:
    std::string text_;  // each line followed by '\n'
};

}  // namespace kelvorn_ui
