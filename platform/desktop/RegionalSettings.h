#pragma once
// The user's regional settings: the process-wide format settings (number
// separators, date and time pictures, day and month names, the currency)
// taken from a locale. The program's start-up reads the user's locale
// (LC_ALL, LC_NUMERIC, LC_TIME, LANG); the C and POSIX locales keep the
// invariant settings.
#include "platform/rtl/FormatSettings.h"

#include <string>
#include <string_view>

class QLocale;

namespace cb::os {

// The settings of a locale, in the toolkit's pictures ("dd/mm/yyyy",
// "hh:nn", "ampm"); the C locale gives the invariant set. Years of the short
// date are written with four digits, as the system's own date format does.
cb::rtl::TFormatSettings FormatSettingsOf(const QLocale& locale);

// Sets the process-wide settings from the locale; only at start-up, before
// anything reads them.
void LoadRegionalSettings(const QLocale& locale);
// From the user's locale.
void LoadRegionalSettings();

// A number picture ("#,##0.###") in the user's notation: its "," and "." as
// the settings' thousand and decimal separators. Quoted text ("x10", 'x')
// is literal and stays as it is.
std::string NumberPictureToLocal(std::string_view picture,
                                 const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings());
// The picture a text in the user's notation stands for, so that
// NumberPictureToInvariant(NumberPictureToLocal(p)) is p. A thousand
// separator that is also a blank or a quote (a space, an apostrophe) is one
// only between two digit places ("# ##0"); elsewhere it keeps its own
// meaning ("0 %", a quoted text).
std::string NumberPictureToInvariant(std::string_view text,
                                     const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings());

}  // namespace cb::os
