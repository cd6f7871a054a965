// The font file the PDF writer embeds text in, as it reads it: the glyphs
// and advances of the characters a document holds, the metrics its font
// descriptor states, and the subset it embeds. A damaged file is refused
// with an exception, never read past its end. Build with fuzz/build.sh, then:
//   ./fuzz_pdffont corpus_pdffont /work/main/fuzz/seeds/pdffont -max_total_time=600 -rss_limit_mb=2048 -timeout=10
#include "platform/rtl/Exception.h"
#include "platform/rtl/TrueTypeFont.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const cb::rtl::TTrueTypeFont font(std::string(reinterpret_cast<const char*>(data), size));
        std::set<std::uint16_t> used;
        for (char32_t c : std::u32string(U" AZaz09é€Ω中\U0001F600\uFFFF")) {
            const std::uint16_t glyph = font.GlyphOf(c);
            if (glyph != 0 && glyph >= font.GlyphCount()) std::abort();  // a glyph the font does not have
            (void)font.Advance(glyph);
            used.insert(glyph);
        }
        (void)(font.Ascent() + font.Descent() + font.CapHeight() + font.BoxLeft() + font.BoxTop() + font.ItalicAngle());
        const std::string subset = font.Subset(used);
        if (subset.size() % 4 != 0) std::abort();  // tables are padded to four bytes
    } catch (const cb::rtl::Exception&) {
        // refused with its reason
    }
    return 0;
}
