/*
 * Splits the log pane's text into lines, writes lines to a file, and gathers new lines until the
 * pane can take them.
 */
#include "LogText.h"

#include "jfl/FileServices.h"

namespace kelvorn_ui {

// A break ends a line and does not begin another: "a\nb" gives "a" and "b", while "a\n" gives just
// "a".
std::vector<std::string> LogLinesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void WriteLogFile(const std::vector<std::string>& lines, const std::string& path) {
    // A Replace stream puts the new log in the file's place only when it is whole.
    JFLFile::TFileStream out(path, JFLFile::TFileMode::Replace);
    for (const std::string& line : lines) {
        out.Write(line.data(), line.size());
        out.Write("\r\n", 2);
    }
    out.Close();
}

void TPendingLines::Add(std::string_view line) {
    text_ += line;
    text_ += '\n';
}

std::string TPendingLines::Take(bool lastLineOpen) {
    std::string text;
    text.swap(text_);
    // Ends the open line first: a held "x" comes out as "\nx\n", so it does not run on behind the
    // user's text.
    if (lastLineOpen) text.insert(text.begin(), '\n');
    return text;
}

}  // namespace kelvorn_ui
