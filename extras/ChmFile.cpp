/*
 * Reads compiled help files through chmlib. The constructor refuses a file that is missing, not
 * regular, or fails the structure check, and only then opens it, keeping the handle until
 * destruction. Files enumerates every object, Topics keeps the HTML pages among them, and Read
 * fetches one object whole. ChmSystemRecord parses the #SYSTEM object for the default topic and
 * the contents file's name, and Contents reads that file and turns its sitemap objects into pairs
 * of title and path.
 */
#include "extras/ChmFile.h"
#include "extras/ChmCheck.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Strings.h"

#include <chm_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

namespace cb::extras {

// ChmOnDemand.cpp: whether chmlib can be opened.
bool ChmLibraryPresent();

namespace {

// Enumeration callback: context is the vector to fill, and returning continue keeps chmlib
// visiting every object.
int CollectFile(chmFile*, chmUnitInfo* ui, void* context) {
    auto* out = static_cast<std::vector<std::string>*>(context);
    out->emplace_back(ui->path);
    return CHM_ENUMERATOR_CONTINUE;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    // Only the characters of s are lowered, so tail must be given in lower case; ".HTM" would
    // never match.
    return std::equal(s.end() - n, s.end(), tail, [](char a, char b) { return std::tolower((unsigned char)a) == b; });
}

// The quoted value of attribute Key in the tag text[from, to).
std::string AttributeValue(const std::string& text, const std::string& lower, std::size_t from, std::size_t to,
                           const std::string& key) {
    // Positions come from lower so the search ignores case, while the value is cut from text to
    // keep its case. A match must follow whitespace, so key "name" is not found inside "filename".
    for (std::size_t at = lower.find(key, from); at < to; at = lower.find(key, at + 1)) {
        std::size_t q = at + key.size();
        if (at == 0 || !std::isspace((unsigned char)lower[at - 1])) continue;
        while (q < to && std::isspace((unsigned char)lower[q])) ++q;
        if (q >= to || lower[q] != '=') continue;
        ++q;
        while (q < to && std::isspace((unsigned char)lower[q])) ++q;
        // Only double-quoted values are taken.
        if (q >= to || lower[q] != '"') continue;
        const std::size_t e = lower.find('"', q + 1);
        // A value whose closing quote lies past the tag yields empty rather than the next
        // occurrence.
        if (e == std::string::npos || e > to) return {};
        return text.substr(q + 1, e - q - 1);
    }
    return {};
}

}  // namespace

std::string ChmObjectPath(const std::string& topic) {
    std::string p = topic;
    std::replace(p.begin(), p.end(), '\\', '/');
    // Backslashes become slashes and a leading slash is added: "html\a.htm" becomes "/html/a.htm",
    // and an empty topic becomes "/".
    if (p.empty() || p[0] != '/') p.insert(p.begin(), '/');
    return p;
}

TChmFile::TChmFile(const std::string& fileName) : FFileName(fileName) {
    struct stat st {};
    // Checks run in order: a regular file must exist, chmlib must be loadable, and the structure
    // check must pass before chm_open sees the file.
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EChmError("The help file \"" + fileName + "\" was not found.");
    if (!ChmLibraryPresent())
        throw EChmError("The help file \"" + fileName + "\" cannot be read: chmlib (libchm.so.1) is not installed.");
    // chmlib trusts the file's tables: they are checked first.
    if (const std::string fault = ChmStructureFault(fileName); !fault.empty())
        throw EChmError("The file \"" + fileName + "\" is not a valid help file: " + fault + ".");
    FHandle = chm_open(fileName.c_str());
    if (!FHandle) throw EChmError("The file \"" + fileName + "\" is not a valid help file.");
}

TChmFile::~TChmFile() {
    if (FHandle) chm_close(FHandle);
}

std::vector<std::string> TChmFile::Files() const {
    std::vector<std::string> out;
    chm_enumerate(FHandle, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectFile, &out);
    return out;
}

std::vector<std::string> TChmFile::Topics() const {
    std::vector<std::string> out;
    for (auto& f : Files())
        if (EndsWithNoCase(f, ".htm") || EndsWithNoCase(f, ".html")) out.push_back(f);
    return out;
}

std::optional<std::string> TChmFile::Read(const std::string& path) const {
    chmUnitInfo ui{};
    if (chm_resolve_object(FHandle, ChmObjectPath(path).c_str(), &ui) != CHM_RESOLVE_SUCCESS) return std::nullopt;
    // An object larger than kMaxObjectSize throws instead of being allocated.
    if (ui.length > kMaxObjectSize)
        throw EChmError("\"" + path + "\" in the help file \"" + FFileName + "\" is too large.");
    std::string data(std::size_t(ui.length), '\0');
    std::size_t got = 0;
    // chm_retrieve_object may return fewer bytes than asked, so reading continues from got; a
    // return of zero or less throws, which ends the loop on a file that stops yielding data.
    while (got < data.size()) {
        const LONGINT64 n = chm_retrieve_object(FHandle, &ui, reinterpret_cast<unsigned char*>(data.data()) + got, got,
                                                LONGINT64(data.size() - got));
        if (n <= 0) throw EChmError("\"" + path + "\" in the help file \"" + FFileName + "\" cannot be read.");
        got += std::size_t(n);
    }
    return data;
}

std::string TChmFile::SystemEntry(unsigned code) const {
    std::optional<std::string> sys;
    try {
        sys = Read("/#SYSTEM");
    } catch (const EChmError&) {
        return {};
    }
    return sys ? ChmSystemRecord(*sys, code) : std::string();
}

std::string TChmFile::DefaultTopic() const {
    return SystemEntry(2);
}

std::string TChmFile::ContentsFile() const {
    return SystemEntry(0);
}

std::vector<std::pair<std::string, std::string>> TChmFile::Contents() const {
    const std::string file = ContentsFile();
    if (file.empty()) return {};
    std::optional<std::string> text;
    try {
        text = Read(file);
    } catch (const EChmError&) {
        return {};
    }
    return text ? ChmSitemapEntries(*text) : std::vector<std::pair<std::string, std::string>>();
}

std::string ChmSystemRecord(const std::string& system, unsigned code) {
    // A 32-bit version, then records of code, length and data.
    if (system.size() < 4) return {};
    // Skips the 32-bit version; each record then has a 16-bit code and a 16-bit length. For code
    // 2, length 6 and data "a.htm\0", the value is "a.htm", cut at its first NUL.
    std::size_t at = 4;
    while (at + 4 <= system.size()) {
        const unsigned id = cb::rtl::GetLE16(system.data() + at), len = cb::rtl::GetLE16(system.data() + at + 2);
        at += 4;
        // A record longer than what remains ends the search with no value.
        if (len > system.size() - at) break;
        if (id == code) {
            std::string value = system.substr(at, len);
            value.erase(std::find(value.begin(), value.end(), '\0'), value.end());
            return value;
        }
        at += len;
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> ChmSitemapEntries(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    // Each entry is an <object type="text/sitemap"> with the params Name
    // and Local.
    const std::string lower = cb::rtl::LowerCase(text);
    for (std::size_t at = 0; (at = lower.find("<object", at)) != std::string::npos;) {
        std::size_t end = lower.find("</object", at);
        // An object with no closing tag runs to the end of the text.
        if (end == std::string::npos) end = lower.size();
        std::string name, local;
        for (std::size_t p = lower.find("<param", at); p < end; p = lower.find("<param", p + 6)) {
            // A param tag ends at its '>' or at the object's end, whichever comes first.
            const std::size_t close = std::min(lower.find('>', p), end);
            const std::string key = cb::rtl::LowerCase(AttributeValue(text, lower, p, close, "name"));
            // When a param repeats within one object, the later value wins.
            if (key == "name") name = AttributeValue(text, lower, p, close, "value");
            if (key == "local") local = AttributeValue(text, lower, p, close, "value");
        }
        // Entries without Local are dropped; a missing Name falls back to Local.
        if (!local.empty()) out.emplace_back(name.empty() ? local : name, local);
        at = end;
    }
    return out;
}

}  // namespace cb::extras
