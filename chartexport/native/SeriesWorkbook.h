#pragma once
// A workbook of one worksheet for the series data: text, number and blank
// cells written as records of the spreadsheet's binary format (texts as
// its Unicode strings), the workbook stream packed into a compound file.
#include <cstdint>
#include <string>
#include <string_view>

namespace cb::chartexport {

class TSeriesWorkbook {
public:
    // Cells in any order; rows below 65,536, columns below 256 (checked by
    // the caller).
    void Text(int row, int column, std::string_view utf8);
    void Number(int row, int column, double value);
    void Blank(int row, int column);
    // The compound file's bytes; rows and columns are the sheet's used size.
    std::string Finish(int rows, int columns) const;

    // A text cell holds at most this many characters; a longer one is cut
    // after that many whole characters.
    static constexpr int kMaxTextChars = 255;

private:
    void Record(std::uint16_t type, const std::string& body);
    std::string FCells;
};

// The compound (structured storage) file holding one stream of that name.
std::string PackCompoundFile(std::u16string_view streamName, std::string stream);

}  // namespace cb::chartexport
