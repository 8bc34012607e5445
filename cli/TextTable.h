// Tables for people: columns aligned on a terminal, whatever the names in them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kelvorn_cli {

// Columns a text takes on a terminal: UTF-8 text counts its characters, anything else its
// bytes.
std::size_t DisplayWidth(const std::string& s);

struct TTableColumn {
    std::string Title;
    bool Right = false;  // numbers: aligned on their last digit
};

// The titles, then one line per row, columns two blanks apart and each as wide as its widest
// cell; a row's cells past the columns (its note, e.g. "data ends early") follow its last
// column. row(i) gives row i's cells, once to measure them and once to print them, so that a
// table of many rows is never held as text whole. Cells are printed as they are: make names
// safe first (Printable).
void PrintTable(const std::vector<TTableColumn>& columns, std::size_t rows,
                const std::function<std::vector<std::string>(std::size_t)>& row, std::FILE* out);

}  // namespace kelvorn_cli
