#pragma once
// Names of dimensions, levels, members and measures match without regard to
// letter case, for the letters of every script (not ASCII alone): "ZÜRICH"
// and "Zürich" are one name. The folding is cb::rtl::FoldCase (Unicode's
// simple case folding, see platform/rtl/CaseFold.h).
#include "platform/rtl/CaseFold.h"

#include <string>
#include <string_view>

namespace cb::olap {

// The name case-folded: the form two matching names share.
inline std::string FoldName(std::string_view name) {
    return cb::rtl::FoldCase(name);
}

// Whether the names match.
bool SameName(std::string_view a, std::string_view b);

// A hash of the folded name, without building it for ASCII names.
size_t FoldedNameHash(std::string_view name, size_t seed);

using cb::rtl::InvalidUtf8At;

}  // namespace cb::olap
