#include "tools/upgrader/UpgradeJournal.h"

#include "tools/upgrader/UpgradeFiles.h"

#include <charconv>
#include <sstream>

namespace cb::upgrader {

namespace {

constexpr const char* kHeader = "cubebrowser-upgrade-journal 1";
constexpr size_t kMaxFiles = 4096;

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Escape(const std::string& name) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '%') {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool Unescape(const std::string& text, std::string& name) {
    name.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size()) return false;
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || end != text.data() + i + 3) return false;
        name += static_cast<char>(value);
        i += 2;
    }
    return true;
}

}  // namespace

bool IsPlainTargetName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    return !EndsWith(name, kDownloadSuffix) && !EndsWith(name, kKeptSuffix) && name.rfind(kJournalName, 0) != 0;
}

std::string JournalText(const Journal& journal) {
    std::string text = std::string(kHeader) + "\n" + (journal.back ? "back" : "forward") + "\n";
    for (const JournalFile& f : journal.files)
        text += "file " + std::to_string(f.download) + " " + (f.hadOld ? "1" : "0") + " " + Escape(f.name) + "\n";
    return text + "end\n";
}

Journal ParseJournal(const std::string& text, const std::string& path) {
    const auto bad = [&](const std::string& why) -> EUpgradeError {
        return EUpgradeError("The journal " + path + " of an upgrade that was stopped cannot be read (" + why +
                             "); the files beside it were left as they are");
    };
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) throw bad("it is not a journal of this upgrade program");
    Journal journal;
    if (!std::getline(in, line) || (line != "forward" && line != "back")) throw bad("no direction");
    journal.back = line == "back";
    bool ended = false;
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        std::istringstream fields(line);
        std::string word, old, escaped, rest;
        JournalFile f;
        if (!(fields >> word >> f.download >> old >> escaped) || word != "file" || (old != "0" && old != "1") ||
            fields >> rest)
            throw bad("a malformed line \"" + line.substr(0, 80) + "\"");
        f.hadOld = old == "1";
        if (!Unescape(escaped, f.name) || !IsPlainTargetName(f.name))
            throw bad("a file name that is no plain name in the folder: \"" + escaped.substr(0, 80) + "\"");
        for (const JournalFile& other : journal.files)
            if (other.name == f.name) throw bad(f.name + " is listed twice");
        if (journal.files.size() >= kMaxFiles) throw bad("more than " + std::to_string(kMaxFiles) + " files");
        journal.files.push_back(std::move(f));
    }
    if (!ended || std::getline(in, line)) throw bad("it does not end where it should");
    if (journal.files.empty()) throw bad("no files");
    return journal;
}

}  // namespace cb::upgrader
