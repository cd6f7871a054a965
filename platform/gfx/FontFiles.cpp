/*
 * Asks fontconfig which file holds a family's face in a given weight and slant. Returns an empty
 * string whenever initialisation, pattern creation, matching or reading the match fails.
 */
#include "platform/gfx/FontFiles.h"

#include "platform/rtl/Strings.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace cb::gfx {

std::string FontFileOf(const std::string& family, bool bold, bool italic) {
    if (!FcInit()) return {};
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    // Config and default substitution complete the pattern before it is matched, as FcFontMatch
    // expects.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                  &FcPatternDestroy);
    if (!match) return {};
    FcChar8* matched = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return {};
    // fontconfig answers with its closest face even for a family it lacks, so a match naming
    // another family is turned into an empty answer.
    if (!cb::rtl::SameText(reinterpret_cast<const char*>(matched), family)) return {};
    return reinterpret_cast<const char*>(file);
}

}  // namespace cb::gfx
