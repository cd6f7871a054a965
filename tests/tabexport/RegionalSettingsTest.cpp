// The regional settings the program takes from the user's locale at
// start-up, as the exporters' default formats and the grid's number and
// date helpers then write and read. Locales are built by name, so the test
// needs none installed on the system.
#include "platform/desktop/RegionalSettings.h"
#include "grid/util/DateUtils.h"
#include "grid/util/NumberUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "tabexport/core/TabExportFormats.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <string>

namespace {

using cb::tabexport::TTabExportFormats;

// The process-wide settings put back when the test ends.
struct KeptSettings {
    cb::rtl::TFormatSettings kept = cb::rtl::FormatSettings();
    ~KeptSettings() { cb::rtl::FormatSettings() = kept; }
};

TEST(RegionalSettings, ExportFormatsAndGridHelpersFollowTheLocale) {
    struct TCase {
        const char* Locale;
        std::string Date, Time, Currency;            // the exporters' defaults
        std::string LeapDay, HalfPastTwoPm, Amount;  // written with them
        std::string TypedNumber, ReadNumber;         // a number typed into a cell
    };
    const TCase cases[] = {
        {"C", "dd/mm/yyyy", "hh:nn", "\"$\"#,###,##0.00", "29/02/2004", "14:30", "$1,234.50", "1,234.5", "1234.5"},
        {"de_DE", "dd/mm/yyyy", "hh:nn", "#,###,##0.00 \"€\"", "29.02.2004", "14:30", "1.234,50 €", "1.234,5",
         "1234.5"},
        {"en_US", "m/d/yyyy", "h:nn ampm", "\"$\"#,###,##0.00", "2/29/2004", "2:30 PM", "$1,234.50", "1,234.5",
         "1234.5"},
    };
    const double leapDay = cb::rtl::EncodeDate(2004, 2, 29);
    for (const TCase& c : cases) {
        const KeptSettings keep;
        cb::os::LoadRegionalSettings(QLocale(QString::fromLatin1(c.Locale)));
        const TTabExportFormats f;
        EXPECT_EQ(f.DateFormat(), c.Date) << c.Locale;
        EXPECT_EQ(f.TimeFormat(), c.Time) << c.Locale;
        EXPECT_EQ(f.DateTimeFormat(), c.Date + " " + c.Time) << c.Locale;
        EXPECT_EQ(f.CurrencyFormat(), c.Currency) << c.Locale;
        EXPECT_EQ(cb::rtl::FormatDateTime(f.DateFormat(), leapDay), c.LeapDay) << c.Locale;
        EXPECT_EQ(cb::rtl::FormatDateTime(f.TimeFormat(), leapDay + 14.5 / 24), c.HalfPastTwoPm) << c.Locale;
        EXPECT_EQ(cb::rtl::FormatFloat(f.CurrencyFormat(), 1234.5), c.Amount) << c.Locale;
        // The grid's helpers read and write the same way.
        EXPECT_EQ(cb::grid::FormatShortDate(leapDay), c.LeapDay) << c.Locale;
        double read = 0;
        EXPECT_TRUE(cb::grid::ParseShortDate(c.LeapDay, read)) << c.Locale;
        EXPECT_EQ(read, leapDay) << c.Locale;
        EXPECT_EQ(cb::grid::NormaliseNumberText(c.TypedNumber), c.ReadNumber) << c.Locale;
        EXPECT_EQ(cb::grid::NumberTextKind(c.TypedNumber), cb::grid::ntkFloat) << c.Locale;
    }
}

// The C locale (and POSIX, which Qt reads as C) keeps the invariant set the
// program had before; another locale changes names and separators too.
TEST(RegionalSettings, TheCLocaleKeepsTheInvariantSettings) {
    const cb::rtl::TFormatSettings invariant;
    for (const char* name : {"C", "POSIX"}) {
        const cb::rtl::TFormatSettings fs = cb::os::FormatSettingsOf(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(fs.ShortDateFormat, invariant.ShortDateFormat) << name;
        EXPECT_EQ(fs.ShortTimeFormat, invariant.ShortTimeFormat) << name;
        EXPECT_EQ(fs.LongTimeFormat, invariant.LongTimeFormat) << name;
        EXPECT_EQ(fs.CurrencyString, invariant.CurrencyString) << name;
        EXPECT_EQ(fs.DecimalSeparator, invariant.DecimalSeparator) << name;
        EXPECT_EQ(fs.LongMonthNames, invariant.LongMonthNames) << name;
    }
    const cb::rtl::TFormatSettings de = cb::os::FormatSettingsOf(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(de.DecimalSeparator, ',');
    EXPECT_EQ(de.ThousandSeparator, '.');
    EXPECT_EQ(de.DateSeparator, '.');
    EXPECT_EQ(de.LongMonthNames[2], "März");
    EXPECT_EQ(de.LongDayNames[0], "Sonntag");
    EXPECT_EQ(de.CurrencyFormat, 3);
    // Separators that are no one 8-bit character become the nearest that is.
    const cb::rtl::TFormatSettings fr = cb::os::FormatSettingsOf(QLocale(QStringLiteral("fr_FR")));
    EXPECT_EQ(fr.ThousandSeparator, ' ');
    EXPECT_EQ(fr.DecimalSeparator, ',');
    const cb::rtl::TFormatSettings fi = cb::os::FormatSettingsOf(QLocale(QStringLiteral("fi_FI")));
    EXPECT_EQ(fi.TimeSeparator, '.');
    EXPECT_EQ(fi.ShortTimeFormat, "h:nn");
}

}  // namespace
