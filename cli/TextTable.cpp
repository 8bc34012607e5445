/*
 * Prints aligned tables in two passes: the first fixes each column's width from its title and
 * cells, the second builds each line in one reused buffer and writes it. Columns line up only if
 * row gives the same cells in both passes.
 */
#include "TextTable.h"

#include <algorithm>

#include "jfl/Utf8.h"

namespace kelvorn_cli {

std::size_t DisplayWidth(const std::string& s) {
    std::size_t width = 0;
    char32_t cp;
    for (std::size_t i = 0; i < s.size(); ++width) {
        const std::size_t len = JFLFile::Utf8SequenceAt(s, i, cp);
        // One sequence that cannot be read drops the count so far: "ab" and then such a byte give
        // 3, the size in bytes.
        if (len == 0) return s.size();
        i += len;
    }
    return width;
}

void PrintTable(const std::vector<TTableColumn>& columns, std::size_t rows,
                const std::function<std::vector<std::string>(std::size_t)>& row, std::FILE* out) {
    std::vector<std::size_t> widths(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) widths[c] = DisplayWidth(columns[c].Title);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::vector<std::string> cells = row(i);
        for (std::size_t c = 0; c < columns.size() && c < cells.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
    }
    std::string line;
    const auto put = [&](const std::vector<std::string>& cells) {
        line.clear();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string& cell = c < cells.size() ? cells[c] : std::string();
            // The min keeps the unsigned subtraction from wrapping when a cell is wider than was
            // measured; width 8 and a cell of 5 give 3 blanks.
            const std::string pad(widths[c] - std::min(widths[c], DisplayWidth(cell)), ' ');
            if (c > 0) line += "  ";
            // The last column is not padded on its right: no blanks end a line.
            if (columns[c].Right)
                line += pad + cell;
            else
                line += c + 1 < columns.size() || cells.size() > columns.size() ? cell + pad : cell;
        }
        // A row with extra cells had its last column padded above, so first notes start at the
        // same place in each such row.
        for (std::size_t c = columns.size(); c < cells.size(); ++c) line += "  " + cells[c];
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    };
    std::vector<std::string> titles;
    for (const TTableColumn& c : columns) titles.push_back(c.Title);
    put(titles);
    for (std::size_t i = 0; i < rows; ++i) put(row(i));
}

}  // namespace kelvorn_cli
