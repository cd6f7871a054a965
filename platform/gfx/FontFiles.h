#pragma once
// The font file the system's font configuration gives for a family.
#include <string>

namespace cb::gfx {

// The file of the family's face in that weight and slant, as fontconfig
// matches it; empty when it finds no file of that family (a substitute of
// another family does not count).
std::string FontFileOf(const std::string& family, bool bold, bool italic);

}  // namespace cb::gfx
