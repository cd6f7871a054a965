// Number pictures in the user's notation and back: the separators of the
// user's settings swapped for the pictures' "," and ".", quoted text left
// as written, and a blank or quote that is also the thousand separator read
// as one only between digit places.
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

cb::rtl::TFormatSettings Separators(char thousand, char decimal) {
    cb::rtl::TFormatSettings fs;
    fs.ThousandSeparator = thousand;
    fs.DecimalSeparator = decimal;
    return fs;
}

TEST(RegionalNotation, PicturesGoToTheUsersNotationAndBackUnchanged) {
    const cb::rtl::TFormatSettings de = Separators('.', ','), fr = Separators(' ', ','), ch = Separators('\'', '.'),
                                   c = Separators(',', '.');
    const struct {
        const char* name;
        const cb::rtl::TFormatSettings& fs;
        std::string stored, shown;
    } cases[] = {
        {"de", de, "#,##0.###", "#.##0,###"},
        {"de", de, "0.0", "0,0"},
        {"de", de, "#,##0.00;(#,##0.00)", "#.##0,00;(#.##0,00)"},
        {"de", de, "#.0 \"x10\" E+0", "#,0 \"x10\" E+0"},
        {"de", de, "0.0 'm.'", "0,0 'm.'"},  // quoted text stays
        {"de", de, "0.0 \"open, not closed.", "0,0 \"open, not closed."},
        {"fr", fr, "#,##0.###", "# ##0,###"},
        {"fr", fr, "##0.## %", "##0,## %"},
        {"fr", fr, "##0.# %", "##0,# %"},
        {"fr", fr, "#.# x10E-#", "#,# x10E-#"},
        {"fr", fr, "0 \"a b\"", "0 \"a b\""},
        {"ch", ch, "#,##0.00", "#'##0.00"},
        {"ch", ch, "0 'kg'", "0 'kg'"},
        {"C", c, "#,##0.00 \"x\"", "#,##0.00 \"x\""},
        {"C", c, "", ""},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.name << " " << t.stored);
        EXPECT_EQ(cb::os::NumberPictureToLocal(t.stored, t.fs), t.shown);
        EXPECT_EQ(cb::os::NumberPictureToInvariant(t.shown, t.fs), t.stored);
    }
    // What the user types: a blank between digit places groups, other
    // blanks are blanks.
    EXPECT_EQ(cb::os::NumberPictureToInvariant("# ##0,00 %", fr), "#,##0.00 %");
    EXPECT_EQ(cb::os::NumberPictureToInvariant(" 0 ", fr), " 0 ");
}

}  // namespace
