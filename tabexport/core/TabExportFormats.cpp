/*
 * Holds one format string for each value type, plus the boolean words and a null text, with the
 * date, time and currency defaults read from the regional settings at call time. Each setter
 * except SetNullString turns an empty value back into its default. A default currency format can
 * itself be empty when the regional layout is not one of the four handled.
 */
#include "tabexport/core/TabExportFormats.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

namespace cb::tabexport {

namespace {
const char* const kIntegerFormat = "#,###,##0";
const char* const kFloatFormat = "#,###,##0.00";
}  // namespace

std::string DefaultDateFormat() {
    return cb::rtl::FormatSettings().ShortDateFormat;
}
std::string DefaultTimeFormat() {
    return cb::rtl::FormatSettings().ShortTimeFormat;
}
std::string DefaultDateTimeFormat() {
    return DefaultDateFormat() + " " + DefaultTimeFormat();
}
std::string DefaultCurrencyFormat() {
    // The symbol where the regional settings place it, quoted: its letters
    // are no part of the picture.
    const auto& fs = cb::rtl::FormatSettings();
    const std::string symbol = "\"" + fs.CurrencyString + "\"";
    // Layouts 0 .. 3 put the symbol before, after, before with a space, and after with a space,
    // e.g. layout 2 with symbol $ gives the quoted "$", a space, then the float picture.
    switch (fs.CurrencyFormat) {
    case 0:
        return symbol + kFloatFormat;
    case 1:
        // This addition works because symbol is a std::string; case 3 wraps kFloatFormat because
        // two char pointers cannot be added.
        return kFloatFormat + symbol;
    case 2:
        return symbol + " " + kFloatFormat;
    case 3:
        return std::string(kFloatFormat) + " " + symbol;
    // Any other layout value yields an empty format.
    default:
        return {};
    }
}

void TTabExportFormats::ResetFormats() {
    FIntegerFormat = kIntegerFormat;
    FFloatFormat = kFloatFormat;
    // The date, time and currency defaults are read again on each reset, so they follow the
    // current regional settings.
    FDateFormat = DefaultDateFormat();
    FTimeFormat = DefaultTimeFormat();
    FDateTimeFormat = DefaultDateTimeFormat();
    FCurrencyFormat = DefaultCurrencyFormat();
    FBooleanTrue = "true";
    FBooleanFalse = "false";
}

void TTabExportFormats::SetIntegerFormat(const std::string& v) {
    FIntegerFormat = v.empty() ? kIntegerFormat : v;
}
void TTabExportFormats::SetFloatFormat(const std::string& v) {
    FFloatFormat = v.empty() ? kFloatFormat : v;
}
void TTabExportFormats::SetDateFormat(const std::string& v) {
    FDateFormat = v.empty() ? DefaultDateFormat() : v;
}
void TTabExportFormats::SetTimeFormat(const std::string& v) {
    FTimeFormat = v.empty() ? DefaultTimeFormat() : v;
}
void TTabExportFormats::SetDateTimeFormat(const std::string& v) {
    FDateTimeFormat = v.empty() ? DefaultDateTimeFormat() : v;
}
void TTabExportFormats::SetCurrencyFormat(const std::string& v) {
    FCurrencyFormat = v.empty() ? DefaultCurrencyFormat() : v;
}
void TTabExportFormats::SetBooleanTrue(const std::string& v) {
    FBooleanTrue = v.empty() ? "true" : v;
}
void TTabExportFormats::SetBooleanFalse(const std::string& v) {
    FBooleanFalse = v.empty() ? "false" : v;
}
void TTabExportFormats::SetNullString(const std::string& v) {
    // E.g. " NULL " is stored as "NULL".
    FNullString = cb::rtl::Trim(v);
}

}  // namespace cb::tabexport
