#pragma once
// The plain text of cells as the clipboard and drags carry it: TAB between
// fields, a line break (CR LF, CR or LF) after rows. A field whose text holds
// a TAB, a line break or starts with a double quote is written as
// spreadsheets write it: in double quotes, its quotes doubled. A field read
// back is taken as quoted only when it starts with a quote and its closing
// quote comes right before a TAB, a line break or the end; any other quote
// stands as it is. Reading stays linear: a run of quotes at a field's start
// ends either the scans that reach it or the field's own.
#include <cstddef>
#include <string>
#include <string_view>

namespace cb::grid {

// Appends the field to out, quoted when it must be.
void AppendTabField(std::string& out, std::string_view field);

// When a quoted field starts at start: the index just past its closing
// quote, else std::string_view::npos.
std::size_t QuotedTabFieldEnd(std::string_view text, std::size_t start);

// The text between the quotes of a quoted field, its doubled quotes single
// (kept in scratch when it has any).
std::string_view UnquoteTabField(std::string_view quoted, std::string& scratch);

// Calls field(col, row, text, lastOfText, quoted) for every field of every
// line; the segment after a final line break comes last, empty and not
// quoted. The text a field is handed lives until the next call.
template <class F>
void ForEachTabField(std::string_view text, F&& field) {
    int col = 0, row = 0;
    std::size_t start = 0;
    std::string scratch;
    for (;;) {
        std::string_view value;
        std::size_t end = QuotedTabFieldEnd(text, start);
        const bool quoted = end != std::string_view::npos;
        if (quoted) {
            value = UnquoteTabField(text.substr(start, end - start), scratch);
        } else {
            end = text.find_first_of("\t\r\n", start);
            if (end == std::string_view::npos) end = text.size();
            value = text.substr(start, end - start);
        }
        const bool last = end == text.size();
        field(col, row, value, last, quoted);
        if (last) break;
        if (text[end] == '\t') {
            ++col;
        } else {
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            col = 0;
            ++row;
        }
        start = end + 1;
    }
}

}  // namespace cb::grid
