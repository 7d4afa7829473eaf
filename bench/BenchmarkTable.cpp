// bench_table FILE: the closing table of `make bench`, one line a benchmark
// from the tab-separated rows the benchmarks added to FILE.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// The line is cut at every tab, keeping empty cells. "a\t\tb" gives three cells with an empty
// middle one, and an empty line gives one empty cell.
Row split(std::string const& line)
{
    Row cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    return cells;
}

// Characters as a reader counts them: UTF-8 continuation bytes add none.
std::size_t width(std::string const& text)
{
    // Bytes of the form 10xxxxxx are not counted. "é" (two bytes) counts as 1, so columns line up
    // on screen.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_table FILE\n");
        return 2;
    }
    // The header fixes the column count at six. Lines with any other count of cells are skipped
    // below.
    std::vector<Row> rows { { "Benchmark", "Ours", "Floor", "Ratio", "Goal", "Result" } };
    // A file that cannot be opened gives no lines, so only the header and the no-figure notice
    // print.
    std::ifstream file(argv[1]);
    for (std::string line; std::getline(file, line);) {
        Row cells = split(line);
        if (cells.size() == rows.front().size())
            rows.push_back(std::move(cells));
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (auto const& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], width(row[column]));
    }
    std::printf("\n");
    for (std::size_t index = 0; index < rows.size(); ++index) {
        std::string line;
        for (std::size_t column = 0; column < rows[index].size(); ++column) {
            line += rows[index][column];
            // The last column is not padded. Other cells are padded to their column's width plus
            // 2: a 4-character cell in a 9-wide column gets 7 spaces.
            if (column + 1 < rows[index].size())
                line += std::string(widths[column] - width(rows[index][column]) + 2, ' ');
        }
        std::printf("%s\n", line.c_str());
        if (index == 0)
            std::printf("%s\n", std::string(width(line), '-').c_str());
    }
    // Only a last cell of exactly "misses" counts as missed. The header is excluded by starting at
    // begin()+1.
    int const misses = int(std::count_if(rows.begin() + 1, rows.end(), [](Row const& row) { return row.back() == "misses"; }));
    if (rows.size() == 1)
        std::printf("(no benchmark reported a figure)\n");
    std::printf("%d of %zu goals missed\n", misses, rows.size() - 1);
    return 0;
}
