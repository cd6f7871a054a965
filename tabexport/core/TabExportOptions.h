#pragma once
// Exporter settings in an INI-style store: list sections of numbered lines
// ("line0", "line1", ...) and the helpers the exporters share.
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

#include <string>

namespace cb::tabexport {

// Erases section, then writes lines under prefix + index from 0.
void SaveLinesSection(cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& prefix,
                      const cb::rtl::TStringList& lines);
// Clears lines and fills it with the values of section in file order; a
// missing section (what an empty list saves) leaves lines empty.
void LoadLinesSection(const cb::rtl::TCustomIniFile& store, const std::string& section, cb::rtl::TStringList& lines);

// An enumeration stored as its position: a stored value outside 0 .. count-1
// keeps current.
template <typename E>
E ReadEnum(const cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& ident, E current,
           int count) {
    const int v = store.ReadInteger(section, ident, static_cast<int>(current));
    return v >= 0 && v < count ? static_cast<E>(v) : current;
}

// Items of a numbered family of sections ("STRIP0", "STRIP1", ...): the
// count stored under Ident, capped so a damaged store cannot ask for much.
constexpr int kMaxStoredItems = 4096;
int ReadItemCount(const cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& ident);
// Erases the sections prefix + index from count while they exist.
void EraseItemSections(cb::rtl::TCustomIniFile& store, const std::string& prefix, int count);

}  // namespace cb::tabexport
