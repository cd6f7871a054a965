/*
 * Writes the upgrade journal and reads it back. JournalText writes a header, the direction, one
 * "file" line per file and "end"; each file line holds the download's identity, the old file's
 * identity and the escaped name. ParseJournal reads the current format and ParseFirstJournal reads
 * the version-1 format, which holds inode numbers instead. Both readers go through ParseLines,
 * which checks the size, header, direction and names and the closing "end", and throws
 * EUpgradeError naming the path on any fault. IsFirstJournal tells which reader a text needs.
 */
#include "tools/upgrader/UpgradeJournal.h"

#include "platform/rtl/EscapedName.h"
#include "tools/upgrader/UpgradeFiles.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>
#include <unordered_set>

namespace cb::upgrader {

namespace {

// ParseLines refuses any journal whose first line differs from this, so a change to the format
// needs a new number here.
constexpr const char* kHeader = "cubebrowser-upgrade-journal 2";
// ParseIdentity accepts a digest only of exactly this many lowercase hex digits.
constexpr std::size_t kDigestLength = 64;
// "file " + two identities ("file:" + 20 digits + ":" + digest) and a name
// of three characters a byte, blanks and the line's end.
constexpr std::size_t kLongestLine = 5 + 2 * (5 + 20 + 1 + kDigestLength) + 2 + 3 * kMaxNameBytes + 1;
// Keeps the byte limit from refusing a journal of kMaxJournalFiles longest lines; the 64 bytes
// cover the header, the direction and "end" (42 bytes with their line ends).
static_assert(kMaxJournalBytes >= 64 + kMaxJournalFiles * kLongestLine, "a journal within the limits fits");

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Clears identity first, so "none" yields a default identity; "file:1234:" followed by 64 hex
// digits gives kind File, size 1234 and that digest.
bool ParseIdentity(const std::string& text, FileIdentity& identity) {
    identity = {};
    if (text == "none") return true;
    if (text == "gone") {
        identity.kind = FileIdentity::Gone;
        return true;
    }
    const auto colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    if (colon == std::string::npos || (kind != "file" && kind != "link")) return false;
    identity.kind = kind == "file" ? FileIdentity::File : FileIdentity::Link;
    const auto second = text.find(':', colon + 1);
    // An empty size, as in "file::…", is refused here.
    if (second == std::string::npos || second == colon + 1) return false;
    const auto [end, ec] = std::from_chars(text.data() + colon + 1, text.data() + second, identity.size);
    // from_chars must stop exactly at the second colon, so a size such as "12x" is refused.
    if (ec != std::errc() || end != text.data() + second) return false;
    identity.digest = text.substr(second + 1);
    return identity.digest.size() == kDigestLength &&
           identity.digest.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

// Produces the text ParseIdentity reads, except for Other: "other" is not among the forms
// ParseIdentity accepts.
std::string IdentityText(const FileIdentity& identity) {
    switch (identity.kind) {
    case FileIdentity::File:
        return "file:" + std::to_string(identity.size) + ":" + identity.digest;
    case FileIdentity::Link:
        return "link:" + std::to_string(identity.size) + ":" + identity.digest;
    case FileIdentity::None:
        return "none";
    case FileIdentity::Gone:
        return "gone";
    case FileIdentity::Other:
        break;
    }
    return "other";
}

// Refuses names that would reach outside the folder or that end in the download or kept suffix or
// begin with the journal's name, so a journal can never move the program's own working files.
bool IsPlainTargetName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes ||
        name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    // rfind with position 0 is a prefix test.
    return !EndsWith(name, kDownloadSuffix) && !EndsWith(name, kKeptSuffix) && name.rfind(kUpgradeJournalName, 0) != 0;
}

// A two-file set going forward yields four lines before "end": the header, "forward" and two "file
// DOWNLOAD OLD NAME" lines.
std::string JournalText(const Journal& journal) {
    std::string text = std::string(kHeader) + "\n" + (journal.back ? "back" : "forward") + "\n";
    for (const JournalFile& f : journal.files)
        text +=
            "file " + IdentityText(f.download) + " " + IdentityText(f.old) + " " + cb::rtl::EscapeName(f.name) + "\n";
    return text + "end\n";
}

namespace {

constexpr const char* kFirstHeader = "cubebrowser-upgrade-journal 1";

// Journal text for a message: at most `limit` bytes, not cutting a
// character of several bytes, control characters written "%XX", so that
// what the journal holds cannot steer a terminal or cut a message short.
std::string Quoted(const std::string& text, std::size_t limit = 80) {
    std::size_t end = std::min(text.size(), limit);
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < end; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        // A newline (0x0A), for example, is written as "%0A".
        if (u < 0x20 || u == 0x7f) {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += text[i];
        }
    }
    return out;
}

// Returns the error rather than throwing it, so callers write "throw Unreadable(...)".
EUpgradeError Unreadable(const std::string& path, const std::string& why) {
    return EUpgradeError("The journal " + path + " of an upgrade that was stopped cannot be read (" + why +
                         "); the files beside it were left as they are");
}

// The lines both versions share: the header, the direction, "file ..."
// lines (each read by readFile, which returns the file's escaped name or
// throws), "end". Returns whether the set goes back.
bool ParseLines(const std::string& text, const std::string& path, const std::string& header,
                const std::function<std::string(std::istringstream& fields, const std::string& line)>& readFile) {
    // The size is checked before any parsing, so an oversized file is never split into lines.
    if (text.size() > kMaxJournalBytes)
        throw Unreadable(path, "it is larger than " + std::to_string(kMaxJournalBytes) + " bytes");
    std::istringstream in(text);
    std::string line;
    // Tells a journal of another version from text that is no journal at all, for the message.
    if (!std::getline(in, line) || line != header)
        throw Unreadable(path, line.rfind("cubebrowser-upgrade-journal ", 0) == 0
                                   ? "it was written by another version of the upgrade program"
                                   : "it is not a journal of this upgrade program");
    if (!std::getline(in, line) || (line != "forward" && line != "back")) throw Unreadable(path, "no direction");
    const bool back = line == "back";
    std::unordered_set<std::string> names;
    bool ended = false;
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        std::istringstream fields(line);
        std::string word, name;
        if (!(fields >> word) || word != "file") throw Unreadable(path, "a malformed line \"" + Quoted(line) + "\"");
        // readFile checks the fields of its own format; the name is unescaped and checked here,
        // and duplicates are found by the unescaped name.
        const std::string escaped = readFile(fields, line);
        if (!cb::rtl::UnescapeName(escaped, name) || !IsPlainTargetName(name))
            throw Unreadable(path, "a file name that is no plain name in the folder: \"" + Quoted(escaped) + "\"");
        if (!names.insert(name).second) throw Unreadable(path, Quoted(name, kMaxNameBytes) + " is listed twice");
        // Checked after the insert, so kMaxJournalFiles + 1 names throw.
        if (names.size() > kMaxJournalFiles)
            throw Unreadable(path, "more than " + std::to_string(kMaxJournalFiles) + " files");
    }
    // A journal without "end", or with any line after it (even an empty one), is taken as cut
    // short or altered.
    if (!ended || std::getline(in, line)) throw Unreadable(path, "it does not end where it should");
    if (names.empty()) throw Unreadable(path, "no files");
    return back;
}

}  // namespace

// Each line must hold exactly three fields; the download may be a regular file or "none" but never
// a link or "gone", while the old file may be any parsed kind.
Journal ParseJournal(const std::string& text, const std::string& path) {
    Journal journal;
    journal.back = ParseLines(text, path, kHeader, [&](std::istringstream& fields, const std::string& line) {
        std::string download, old, escaped, rest;
        JournalFile f;
        if (!(fields >> download >> old >> escaped) || fields >> rest || !ParseIdentity(download, f.download) ||
            f.download.kind == FileIdentity::Link || f.download.kind == FileIdentity::Gone ||
            !ParseIdentity(old, f.old))
            throw Unreadable(path, "a malformed line \"" + Quoted(line) + "\"");
        // The result is not checked here because ParseLines unescapes the same returned text and
        // throws when that fails.
        cb::rtl::UnescapeName(escaped, f.name);
        journal.files.push_back(std::move(f));
        return escaped;
    });
    return journal;
}

bool IsFirstJournal(const std::string& text) {
    // With no newline the whole text is compared; an empty text is not a first journal.
    return text.compare(0, text.find('\n'), kFirstHeader) == 0;
}

FirstJournal ParseFirstJournal(const std::string& text, const std::string& path) {
    FirstJournal journal;
    journal.back = ParseLines(text, path, kFirstHeader, [&](std::istringstream& fields, const std::string& line) {
        std::string inode, old, escaped, rest;
        FirstJournalFile f;
        // Digits only, so no sign passes; from_chars still refuses an inode too large for its
        // type, and the old flag must be "0" or "1".
        if (!(fields >> inode >> old >> escaped) || fields >> rest || (old != "0" && old != "1") || inode.empty() ||
            inode.find_first_not_of("0123456789") != std::string::npos ||
            std::from_chars(inode.data(), inode.data() + inode.size(), f.inode).ec != std::errc())
            throw Unreadable(path, "a malformed line \"" + Quoted(line) + "\"");
        f.hadOld = old == "1";
        cb::rtl::UnescapeName(escaped, f.name);
        journal.files.push_back(std::move(f));
        return escaped;
    });
    return journal;
}

}  // namespace cb::upgrader
