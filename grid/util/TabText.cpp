/*
 * Writes and reads spreadsheet-style TAB fields. AppendTabField quotes a field when writing. When
 * reading, QuotedTabFieldEnd decides whether a field is quoted and where it ends, and
 * UnquoteTabField then strips that span.
 */
#include "grid/util/TabText.h"

namespace cb::grid {

namespace {

bool EndsField(char c) {
    return c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

void AppendTabField(std::string& out, std::string_view field) {
    const bool quote =
        (!field.empty() && field.front() == '"') || field.find_first_of("\t\r\n") != std::string_view::npos;
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::size_t QuotedTabFieldEnd(std::string_view text, std::size_t start) {
    if (start >= text.size() || text[start] != '"') return std::string_view::npos;
    std::size_t at = start + 1;
    for (;;) {
        const std::size_t q = text.find('"', at);
        if (q == std::string_view::npos) return q;
        // A doubled quote is text, so both are skipped; for "a""b" the quote found last, after b,
        // closes the field.
        if (q + 1 < text.size() && text[q + 1] == '"') {
            at = q + 2;
            continue;
        }
        if (q + 1 == text.size() || EndsField(text[q + 1])) return q + 1;
        // A quote followed by anything else means the field is not quoted after all, and the
        // caller reads it raw.
        return std::string_view::npos;
    }
}

std::string_view UnquoteTabField(std::string_view quoted, std::string& scratch) {
    // Needs the span's two enclosing quotes, as QuotedTabFieldEnd delimits it.
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    if (inner.find('"') == std::string_view::npos) return inner;
    scratch.clear();
    for (std::size_t i = 0; i < inner.size(); ++i) {
        scratch += inner[i];
        if (inner[i] == '"') ++i;  // the second of a doubled quote
    }
    return scratch;
}

}  // namespace cb::grid
