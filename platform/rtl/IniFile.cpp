/*
 * Keeps an INI file in memory as a list of sections of lines, so that each line that is not
 * changed is written back with its own text, along with comments, blank lines and a leading UTF-8
 * byte order mark. The constructor reads the file and Impl::Parse splits it into lines. AddLine
 * starts a new section at each bracketed header and marks lines holding '=' as keys. Reads find
 * sections and keys case-insensitively through indexes built when first needed, and each index
 * maps a folded name to its first occurrence. Writes change or insert lines, update or invalidate
 * those indexes, then call Changed, which marks the file modified and, with auto-flush on,
 * rewrites the whole text with CRLF line ends.
 */
#include "platform/rtl/IniFile.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/Strings.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace cb::rtl {

namespace {

// One line of a section; comments, blank lines and any other text keep isKey false and are written
// back from raw alone.
struct IniLine {
    bool isKey = false;
    std::string raw;  // the line as read; empty for a key changed or added
    std::string key;
    std::string value;
};

struct IniSection {
    bool hasHeader = false;  // false only for the lines before the first section
    std::string name;
    std::string headerRaw;
    std::vector<IniLine> lines;
    // Folded key name -> index of its first line; built when first needed.
    std::unordered_map<std::string, std::size_t> keyIndex;
    // Cleared whenever lines are erased or inserted before others, since the stored indices would
    // then point at the wrong lines.
    bool keyIndexValid = false;
};

// Turns CR and LF into spaces, so a written name or value cannot split into further lines that
// read back as a header or key of their own.
std::string OneLine(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c == '\r' || c == '\n') c = ' ';
    return r;
}

// Needs at least two characters, so a lone quote character is not quoted.
bool Quoted(const std::string& v) {
    return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

// What an INI line does not keep: blanks and control characters at either
// end, and line breaks.
bool LostInLine(const std::string& v) {
    // Every character code up to space counts as blank, tabs and control characters included.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    return !v.empty() && (blank(v.front()) || blank(v.back()) || v.find_first_of("\r\n") != std::string::npos);
}

// A value as a line holds it so that it reads back as written. A value
// quoted (it begins and ends with the same quote) gets one more pair of
// double quotes; one the line would change goes in double quotes with
// backslash, CR and LF (and a quote it begins with) escaped, so that what
// the quotes hold never begins and ends with the same quote, as the first
// form's does.
std::string TextValue(const std::string& v) {
    // Examples: "a b" stays as is; "x" in double quotes gets a second pair of double quotes; " x"
    // has a blank at its front and becomes " x" in double quotes.
    if (!LostInLine(v)) return Quoted(v) ? "\"" + v + "\"" : v;
    std::string out = "\"";
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (i == 0 && (c == '"' || c == '\''))
            (out += '\\') += c;
        else
            out += c;
    }
    return out + "\"";
}

// A backslash followed by r or n gives CR or LF, and followed by any other character gives that
// character; a lone backslash at the end stays.
std::string Unescaped(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char next = v[++i];
        out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return out;
}

// The value a line holds: the quotes of either form taken off.
std::string FromTextValue(const std::string& v) {
    if (!Quoted(v)) return v;
    const std::string inner = v.substr(1, v.size() - 2);
    // Single quotes, an inner text that is itself quoted (the first form), or no backslash all
    // mean there is nothing to unescape, so the inner text is returned as it stands.
    if (v.front() == '\'' || Quoted(inner) || inner.find('\\') == std::string::npos) return inner;
    return Unescaped(inner);
}

}  // namespace

struct TCustomIniFile::Impl {
    std::vector<IniSection> sections;  // sections[0] holds the lines before any header
    bool bom = false;
    // Folded section name -> index of its first section, so that look-ups
    // stay fast in files of many sections; built when first needed.
    std::unordered_map<std::string, std::size_t> index;
    bool indexValid = false;

    void Parse(const std::string& text) {
        sections.clear();
        indexValid = false;
        sections.push_back(IniSection{});
        std::size_t i = 0;
        // The byte order mark is skipped here and remembered in bom so that Text writes it again.
        bom = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
        if (bom) i = 3;
        while (i <= text.size()) {
            std::size_t e = text.find_first_of("\r\n", i);
            bool last = e == std::string::npos;
            if (last) e = text.size();
            std::string raw = text.substr(i, e - i);
            // An empty last piece is dropped, so "a\n" gives one line, "a\r\nb" gives two, and
            // empty text gives none.
            if (last && raw.empty()) break;
            AddLine(raw);
            if (last) break;
            // CRLF is consumed as one break; a lone CR or a lone LF also counts as one.
            i = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
        }
    }

    void AddLine(const std::string& raw) {
        std::string t = Trim(raw);
        if (!t.empty() && t[0] == '[') {
            IniSection s;
            s.hasHeader = true;
            auto close = t.find(']');
            // The name is the trimmed text between '[' and the first ']', or up to the end of the
            // line when there is no ']'.
            s.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            s.headerRaw = raw;
            sections.push_back(std::move(s));
            indexValid = false;
            return;
        }
        IniLine l;
        l.raw = raw;
        auto eq = t.find('=');
        // A line counts as a key when it holds '=' and does not begin with ';'; the key and the
        // value are trimmed, and the value keeps any quotes it has.
        if (!t.empty() && t[0] != ';' && eq != std::string::npos) {
            l.isKey = true;
            l.key = Trim(t.substr(0, eq));
            l.value = Trim(t.substr(eq + 1));
        }
        sections.back().lines.push_back(std::move(l));
    }

    // The first section of that name; the lines before any header are not a
    // section.
    IniSection* Find(const std::string& name) {
        if (!indexValid) {
            index.clear();
            // emplace keeps the first entry for a folded name, so the first of several sections
            // with the same name is the one found; index 0 is skipped because it holds the lines
            // before any header.
            for (std::size_t i = 1; i < sections.size(); ++i) index.emplace(LowerCase(sections[i].name), i);
            indexValid = true;
        }
        auto it = index.find(LowerCase(name));
        return it == index.end() ? nullptr : &sections[it->second];
    }
    // Casts const away because building the index only fills a cache and changes no content.
    const IniSection* Find(const std::string& name) const { return const_cast<Impl*>(this)->Find(name); }

    static IniLine* FindKey(IniSection& s, const std::string& key) {
        if (!s.keyIndexValid) {
            s.keyIndex.clear();
            for (std::size_t i = 0; i < s.lines.size(); ++i)
                if (s.lines[i].isKey) s.keyIndex.emplace(LowerCase(s.lines[i].key), i);
            s.keyIndexValid = true;
        }
        auto it = s.keyIndex.find(LowerCase(key));
        return it == s.keyIndex.end() ? nullptr : &s.lines[it->second];
    }

    const IniLine* FindKey(const std::string& section, const std::string& key) const {
        // Trims section and key, the same way the write methods trim them, so that reads and
        // writes match.
        const IniSection* s = Find(Trim(section));
        return s ? FindKey(const_cast<IniSection&>(*s), Trim(key)) : nullptr;
    }

    void Append(const std::string& name) {
        // A blank line between the previous section and the new one.
        const IniSection& prev = sections.back();
        bool hasContent = prev.hasHeader || !prev.lines.empty();
        // A blank line is added unless the previous section already ends in a blank non-key line;
        // an empty sections[0] gets none, so the first section of an empty file starts on the
        // first line.
        if (hasContent && (prev.lines.empty() || !Trim(prev.lines.back().raw).empty() || prev.lines.back().isKey))
            sections.back().lines.push_back(IniLine{});
        IniSection ns;
        ns.hasHeader = true;
        ns.name = name;
        sections.push_back(std::move(ns));
        // Appending at the end keeps the index valid without rebuilding it.
        if (indexValid) index.emplace(LowerCase(name), sections.size() - 1);
    }

    std::string Text() const {
        std::string out = bom ? "\xEF\xBB\xBF" : "";
        for (const IniSection& s : sections) {
            // An added header has no raw text and is written as "[name]".
            if (s.hasHeader) out += (s.headerRaw.empty() ? "[" + s.name + "]" : s.headerRaw) + "\r\n";
            for (const IniLine& l : s.lines) {
                // A key line with empty raw text was changed or added, so it is rebuilt as
                // key=value.
                if (l.isKey && l.raw.empty())
                    out += l.key + "=" + l.value;
                else
                    out += l.raw;
                out += "\r\n";
            }
        }
        return out;
    }
};

TCustomIniFile::TCustomIniFile(const std::string& fileName, bool autoFlush)
    : FFileName(fileName), FAutoFlush(autoFlush), FImpl(std::make_unique<Impl>()) {
    std::string data;
    ReadFileBytes(FFileName, data);
    FImpl->Parse(data);
}

TCustomIniFile::~TCustomIniFile() = default;

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& defaultValue) const {
    const IniLine* l = FImpl->FindKey(section, ident);
    return l ? l->value : defaultValue;
}

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const {
    const IniLine* l = FImpl->FindKey(section, ident);
    // A value that is not an integer gives the default.
    return l ? StrToIntDef(l->value, defaultValue) : defaultValue;
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const {
    const IniLine* l = FImpl->FindKey(section, ident);
    if (!l) return defaultValue;
    int v;
    // Any integer other than zero is true; otherwise the words are compared ignoring case, and any
    // other text gives the default.
    if (TryStrToInt(l->value, v)) return v != 0;
    const std::string& s = l->value;
    if (SameText(s, "true") || SameText(s, "yes") || SameText(s, "on")) return true;
    if (SameText(s, "false") || SameText(s, "no") || SameText(s, "off")) return false;
    return defaultValue;
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident, double defaultValue) const {
    const IniLine* l = FImpl->FindKey(section, ident);
    return l ? StrToFloatDef(l->value, defaultValue) : defaultValue;
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    const std::string name = Trim(OneLine(section));
    const std::string key = Trim(OneLine(ident));
    // Trimming drops blanks at the ends of the value, which is why WriteText quotes a value that
    // has them.
    const std::string text = Trim(OneLine(value));
    auto* s = FImpl->Find(name);
    if (!s) {
        FImpl->Append(name);
        s = &FImpl->sections.back();
    }
    if (IniLine* l = Impl::FindKey(*s, key)) {
        // An unchanged value returns before Changed, so nothing is marked modified or written to
        // disk.
        if (l->value == text) return;
        l->value = text;
        // Clearing raw makes Text rebuild the line as key=value.
        l->raw.clear();
    } else {
        // After the last key or comment, before trailing blank lines.
        std::size_t at = s->lines.size();
        while (at > 0 && !s->lines[at - 1].isKey && Trim(s->lines[at - 1].raw).empty()) --at;
        IniLine nl;
        nl.isKey = true;
        nl.key = key;
        nl.value = text;
        s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(nl));
        // The key index can only be extended when the new line went at the end; an insert before
        // other lines shifts their indices. Example: for lines [k1, blank], at is 1 and the size
        // becomes 3, so the index is invalidated.
        if (at + 1 == s->lines.size() && s->keyIndexValid)
            s->keyIndex.emplace(LowerCase(key), at);
        else
            s->keyIndexValid = false;
    }
    Changed();
}

std::string TCustomIniFile::ReadText(const std::string& section, const std::string& ident,
                                     const std::string& defaultValue) const {
    const IniLine* l = FImpl->FindKey(section, ident);
    return l ? FromTextValue(l->value) : defaultValue;
}

void TCustomIniFile::WriteText(const std::string& section, const std::string& ident, const std::string& value) {
    // TextValue output never has blanks at its ends or line breaks, so WriteString's trimming and
    // OneLine leave it whole for ReadText to undo.
    WriteString(section, ident, TextValue(value));
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    // Stored as "1" or "0", which ReadBool reads through its integer path.
    WriteString(section, ident, value ? "1" : "0");
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

bool TCustomIniFile::SectionExists(const std::string& section) const {
    return FImpl->Find(Trim(section)) != nullptr;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    return FImpl->FindKey(section, ident) != nullptr;
}

std::vector<std::string> TCustomIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> r;
    // Lists the keys of the first section of that name only, in file order, duplicate keys
    // included.
    if (const auto* s = FImpl->Find(Trim(section)))
        for (const IniLine& l : s->lines)
            if (l.isKey) r.push_back(l.key);
    return r;
}

std::vector<std::string> TCustomIniFile::ReadSections() const {
    std::vector<std::string> r;
    std::unordered_set<std::string> seen;
    // Sections whose names fold to the same text are reported once, with the spelling of the
    // first.
    for (std::size_t i = 1; i < FImpl->sections.size(); ++i) {
        const std::string& n = FImpl->sections[i].name;
        if (seen.insert(LowerCase(n)).second) r.push_back(n);
    }
    return r;
}

std::vector<std::string> TCustomIniFile::ReadSectionValues(const std::string& section) const {
    std::vector<std::string> r;
    if (const auto* s = FImpl->Find(Trim(section)))
        for (const IniLine& l : s->lines)
            if (l.isKey) r.push_back(l.key + "=" + l.value);
    return r;
}

void TCustomIniFile::EraseSection(const std::string& section) {
    const std::string name = Trim(section);
    auto& secs = FImpl->sections;
    bool any = false;
    // Walks backwards so that each erase shifts only positions already visited; every section of
    // that name is removed.
    for (std::size_t i = secs.size(); i-- > 1;)
        if (SameText(secs[i].name, name)) {
            secs.erase(secs.begin() + static_cast<std::ptrdiff_t>(i));
            any = true;
        }
    if (any) {
        FImpl->indexValid = false;
        Changed();
    }
}

void TCustomIniFile::AddSection(const std::string& section) {
    const std::string name = Trim(OneLine(section));
    if (FImpl->Find(name)) return;
    FImpl->Append(name);
    Changed();
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    auto* s = FImpl->Find(Trim(section));
    if (!s) return;
    const std::string key = Trim(ident);
    bool any = false;
    // Removes every line with that key, but only in the first section of that name.
    for (std::size_t i = s->lines.size(); i-- > 0;)
        if (s->lines[i].isKey && SameText(s->lines[i].key, key)) {
            s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
            any = true;
        }
    if (any) {
        s->keyIndexValid = false;
        Changed();
    }
}

void TCustomIniFile::UpdateFile() {
    WriteFileAtomic(FFileName, FImpl->Text());
    // The modified flag is cleared only once the write has returned.
    FModified = false;
}

std::string TCustomIniFile::GetText() const {
    return FImpl->Text();
}

void TCustomIniFile::SetText(const std::string& text) {
    // Replaces all content and marks it modified, but does not flush even when auto-flush is on.
    FImpl->Parse(text);
    FModified = true;
}

void TCustomIniFile::Changed() {
    FModified = true;
    // With auto-flush on, every change rewrites the whole file.
    if (FAutoFlush) UpdateFile();
}

}  // namespace cb::rtl
