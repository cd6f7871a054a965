/*
 * Indexes an upgrade information text once, in the constructor: each "#name=" records, under the
 * lower-cased name, the offset where its value begins, keeping the first occurrence, and the url
 * keys to read are fixed there too. Value and Files cut values out of the kept text on demand, so
 * the object holds the whole text for its lifetime.
 */
#include "upgrade/UpgradeInfoFile.h"

#include "platform/rtl/Strings.h"

namespace cb::upgrade {

TUpgradeInfoFile::TUpgradeInfoFile(std::string text) : FText(std::move(text)) {
    if (FText.size() > kMaxSize)
        throw EUpgradeInfoFile("The upgrade information file is too large (" + std::to_string(FText.size()) +
                               " bytes, at most " + std::to_string(kMaxSize) + ")");
    // One pass: every "#" starts a key that ends at the first "=" after it.
    // A key is looked at for at most kMaxKeyLength characters, so the pass
    // stays linear whatever the text holds.
    for (std::size_t p = FText.find('#'); p != std::string::npos; p = FText.find('#', p + 1)) {
        // Scans at most kMaxKeyLength + 1 characters after "#": a 64-character key with its "=" 65
        // places on is kept, and a longer one is dropped.
        const std::size_t limit = std::min(FText.size(), p + 1 + kMaxKeyLength + 1);
        std::size_t eq = p + 1;
        while (eq < limit && FText[eq] != '=') ++eq;
        if (eq >= limit) continue;
        // emplace leaves an existing entry alone, so a repeated key keeps its first value.
        FValueAt.emplace(cb::rtl::LowerCase(FText.substr(p + 1, eq - p - 1)), eq + 1);
    }
    std::size_t count = 0;
    for (const char* k : {"url", "url0"}) {
        if (!Has(k)) continue;
        FUrlKeys.push_back(k);
        if (!Value(k).empty()) ++count;
    }
    // Numbering continues past the non-empty unnamed keys: with non-empty "url" and "url0", count
    // is 2 and the run starts at "url3".
    for (std::size_t n = count + 1;; ++n) {
        std::string k = "url" + std::to_string(n);
        if (!Has(k)) break;
        if (FUrlKeys.size() >= kMaxFiles)
            throw EUpgradeInfoFile("The upgrade information file lists more than " + std::to_string(kMaxFiles) +
                                   " files");
        FUrlKeys.push_back(std::move(k));
    }
}

std::string TUpgradeInfoFile::Value(const std::string& key) const {
    const std::string lower = cb::rtl::LowerCase(key);
    const auto it = FValueAt.find(lower);
    if (it == FValueAt.end()) return {};
    const std::size_t start = it->second;
    if (lower == "message") {
        if (start >= FText.size() || FText[start] != '{') return {};
        const auto end = FText.find('}', start + 1);
        return FText.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }
    std::size_t end = start;
    while (end < FText.size() && static_cast<unsigned char>(FText[end]) >= 32) ++end;
    return FText.substr(start, end - start);
}

std::vector<std::string> TUpgradeInfoFile::Files() const {
    std::vector<std::string> files;
    for (const auto& k : FUrlKeys)
        if (std::string v = Value(k); !v.empty()) files.push_back(std::move(v));
    return files;
}

}  // namespace cb::upgrade
