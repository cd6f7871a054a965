#pragma once
// The user's regional settings: the process-wide format settings (number
// separators, date and time pictures, day and month names, the currency)
// taken from a locale. The program's start-up reads the user's locale
// (LC_ALL, LC_NUMERIC, LC_TIME, LANG); the C and POSIX locales keep the
// invariant settings.
#include "platform/rtl/FormatSettings.h"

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

}  // namespace cb::os
