#pragma once
// The texts of the upgrade component and its windows, by language and number.
#include <cstdio>
#include <string>

namespace cb::upgrade {

enum class TNetUpgraderLanguage {
    wlAuto,
    wlEnglish,
    wlRussian,
    wlGerman,
    wlFrench,
    wlSpanish,
    wlPortuguese,
    wlPortugueseBrazilian,
    wlItalian,
    wlDutch,
    wlDanish,
    wlSwedish,
    wlChineseTraditional,
    wlChineseSimplified,
    wlEstonian,
    wlUkrainian,
    wlCzech,
    wlHungarian,
    wlRomanian,
    wlCatalan,
    wlBasque,
    wlAfrikaans,
    wlIndonesian,
    wlMalay
};

// The language wlAuto stands for, from the user's locale (LC_ALL, LC_MESSAGES, LANG).
TNetUpgraderLanguage AutoLanguage();
// Sets the language of every upgrade component of the process (wlAuto is
// resolved; a value outside the table is English).
void SetUpgraderLanguage(TNetUpgraderLanguage language);
TNetUpgraderLanguage UpgraderLanguage();
// 41000 + 50 x (language - 1).
int MessageBase();

// The languages of the table (wlEnglish to wlMalay) and the messages of each:
// 0..31 those of the wizard and its questions, 32..37 why a listed file or
// address is not used (a file larger than announced or allowed, a checksum
// that differs, a file or information file that came over plain http, an
// address that is no web address), 38..39 a redirect from https to plain
// http that was not followed (of the information file, of a listed file),
// 40..41 files the user skipped (all of them: nothing to install; some:
// the wizard's last note, naming them), 42..43 a list that cannot be
// installed as it stands (two files of one name, more than one setup), 44 a
// listed name the upgrade program keeps for its own files, 45..46 an
// upgrade that was not installed (the upgrade program's reason; a download
// changed or removed before OK).
inline constexpr int kUpgraderLanguages = 23;
inline constexpr int kUpgraderMessages = 47;

// Message n of the current language; of the given one (empty past the table).
std::string LoadMessage(int n);
std::string LoadMessage(TNetUpgraderLanguage language, int n);
// Strings of the windows: "<AppTitle>" and "Upgrader".
std::string AppTitlePlaceholder();
std::string UpgraderBanner();

// Message n with printf arguments (the placeholders of the table).
template <class... Args>
std::string FormatMessage(int n, Args... args) {
    const std::string format = LoadMessage(n);
    int size = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (size < 0) return format;
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), args...);
    out.resize(static_cast<size_t>(size));
    return out;
}

}  // namespace cb::upgrade
