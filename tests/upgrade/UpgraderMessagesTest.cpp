// The upgrade's string table: every language holds every message, with the
// English message's placeholders in the same order (a translation that
// dropped or swapped one would print garbage or read past its arguments),
// and the language follows the user's locale.
#include "upgrade/UpgraderMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace cb::upgrade;

namespace {

// The printf conversions of a text, in order ("%.1f", "%d", "%s", ...).
std::vector<std::string> Conversions(const std::string& text) {
    // Collects each '%' and its run of flags, width and precision, plus the one character after as
    // the conversion letter. For "%.1f of %d" it yields "%.1f" then "%d"; "%%" yields "%%" once,
    // because the search resumes past the second '%'.
    std::vector<std::string> out;
    for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 1)) {
        size_t end = i + 1;
        while (end < text.size() && std::string("-+ #0123456789.").find(text[end]) != std::string::npos) ++end;
        // The length end + 1 - i takes the conversion letter too; a text ending in a lone '%'
        // gives just "%", since substr clamps the length to the text.
        out.push_back(text.substr(i, end + 1 - i));
        i = end;
    }
    return out;
}

size_t Count(const std::string& text, char c) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

TNetUpgraderLanguage Language(int ordinal) {
    return static_cast<TNetUpgraderLanguage>(ordinal);
}

// Sets the locale's variables for a while.
class TLocale {
public:
    // Saves the three variables' present values before any is overwritten, so the destructor can
    // put back exactly what was there, unset ones included.
    TLocale(const char* all, const char* messages, const char* lang) {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            FWas.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
        Set("LC_ALL", all);
        Set("LC_MESSAGES", messages);
        Set("LANG", lang);
    }
    ~TLocale() {
        // FWas was filled in kNames order, so index i pairs each name with its saved value; a null
        // saved value unsets the variable again.
        for (size_t i = 0; i < 3; ++i) Set(kNames[i], FWas[i] ? FWas[i]->c_str() : nullptr);
    }

private:
    static void Set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> FWas;
};

}  // namespace

TEST(UpgraderMessages, EveryLanguageHoldsEveryMessageWithItsPlaceholders) {
    const auto english = TNetUpgraderLanguage::wlEnglish;
    // Language ordinals from 1 to kUpgraderLanguages are checked, English among them, which simply
    // matches itself.
    for (int l = 1; l <= kUpgraderLanguages; ++l) {
        const TNetUpgraderLanguage language = Language(l);
        int translated = 0;
        for (int n = 0; n < kUpgraderMessages; ++n) {
            SCOPED_TRACE("language " + std::to_string(l) + ", message " + std::to_string(n));
            const std::string text = LoadMessage(language, n), model = LoadMessage(english, n);
            // An empty text stops this language at once, since comparing its placeholders against
            // English would say nothing.
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(Conversions(text), Conversions(model)) << text;
            // Line breaks and the button's accelerator stand as in English.
            EXPECT_EQ(Count(text, '\r'), Count(model, '\r')) << text;
            EXPECT_EQ(Count(text, '\n'), Count(model, '\n')) << text;
            EXPECT_EQ(Count(text, '&'), Count(model, '&')) << text;
            if (text != model) ++translated;
        }
        if (language != english) {
            // Up to four messages of a translation may read the same as English and still pass.
            EXPECT_GE(translated, kUpgraderMessages - 4) << "language " << l;
        }
        // Index kUpgraderMessages is one past the last message and must read as empty.
        EXPECT_EQ(LoadMessage(language, kUpgraderMessages), "");
        // Through the process's language, as the windows take them.
        SetUpgraderLanguage(language);
        // Each language owns a block of 50 message ids; language 3, for example, starts at 41000 +
        // 50 * 2 = 41100.
        EXPECT_EQ(MessageBase(), 41000 + 50 * (l - 1));
        EXPECT_EQ(LoadMessage(9), LoadMessage(language, 9));
        // With both arguments filled in, no '%' may be left over.
        EXPECT_EQ(FormatMessage(9, 2, 3).find('%'), std::string::npos);
    }
    // Restores English so later tests do not inherit the last language set in the loop.
    SetUpgraderLanguage(english);
}

TEST(UpgraderMessages, TheLanguageFollowsTheUserLocale) {
    using L = TNetUpgraderLanguage;
    const struct {
        const char *All, *Messages, *Lang;
        L Expected;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", L::wlGerman},
        {nullptr, nullptr, "pt_BR.UTF-8", L::wlPortugueseBrazilian},
        {nullptr, nullptr, "pt_PT.UTF-8", L::wlPortuguese},
        {nullptr, nullptr, "pt", L::wlPortuguese},
        {nullptr, nullptr, "zh_CN.UTF-8", L::wlChineseSimplified},
        {nullptr, nullptr, "zh_SG", L::wlChineseSimplified},
        {nullptr, nullptr, "zh_TW.UTF-8", L::wlChineseTraditional},
        {nullptr, nullptr, "zh_HK", L::wlChineseTraditional},
        {nullptr, nullptr, "eu_ES.UTF-8", L::wlBasque},
        {nullptr, nullptr, "ms_MY", L::wlMalay},
        {nullptr, nullptr, "sr_RS@latin", L::wlEnglish},
        {nullptr, nullptr, "C.UTF-8", L::wlEnglish},
        {nullptr, nullptr, nullptr, L::wlEnglish},
        {nullptr, "uk_UA.UTF-8", "de_DE.UTF-8", L::wlUkrainian},
        {"ca_ES.UTF-8", "uk_UA.UTF-8", "de_DE.UTF-8", L::wlCatalan},
        {"", "", "af_ZA", L::wlAfrikaans},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.All ? c.All : "-") + " " + (c.Messages ? c.Messages : "-") + " " +
                     (c.Lang ? c.Lang : "-"));
        const TLocale locale(c.All, c.Messages, c.Lang);
        // The cases rank LC_ALL over LC_MESSAGES over LANG. Empty strings count as unset, so the
        // last case falls through to LANG.
        EXPECT_EQ(AutoLanguage(), c.Expected);
        SetUpgraderLanguage(TNetUpgraderLanguage::wlAuto);
        EXPECT_EQ(UpgraderLanguage(), c.Expected);
    }
    // Leaves the process in English, whatever locale the last case set.
    SetUpgraderLanguage(TNetUpgraderLanguage::wlEnglish);
}
