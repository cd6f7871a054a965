#include "zip/Wildcard.h"
#include "platform/rtl/Strings.h"

#include "zip/ZipUtils.h"

#include <string>
#include <vector>

namespace cb::zip {

namespace {

struct TSet {
    std::string_view Items;  // between "<" (and the negation mark) and ">"
    bool Negated = false;

    bool Contains(char c) const {
        bool in = false;
        for (std::size_t i = 0; i < Items.size() && !in; ++i) {
            if (i + 2 < Items.size() && Items[i + 1] == '-') {
                // Bytes past 127 order after the letters, as their values say.
                unsigned char lo = static_cast<unsigned char>(Items[i]), hi = static_cast<unsigned char>(Items[i + 2]);
                if (lo > hi) std::swap(lo, hi);
                const unsigned char u = static_cast<unsigned char>(c);
                in = u >= lo && u <= hi;
                i += 2;
            } else {
                in = c == Items[i];
            }
        }
        return in != Negated;
    }
};

// p points at "<"; on success p moves past ">".
bool ReadSet(std::string_view& p, TSet& set) {
    std::size_t i = 1;
    set.Negated = false;
    if (i < p.size() && (p[i] == '!' || p[i] == '^')) {
        set.Negated = true;
        ++i;
    }
    const std::size_t close = p.find('>', i);
    if (close == std::string_view::npos) return false;
    set.Items = p.substr(i, close - i);
    p.remove_prefix(close + 1);
    return true;
}

// One character of UTF-8 text, s moved past it: its code point, or for a
// byte that begins no whole character the byte alone, marked apart from
// every code point. "?" takes one such character, however many bytes.
char32_t NextCharacter(std::string_view& s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    std::size_t n = c < 0x80                ? 1
                    : c >= 0xC2 && c < 0xE0 ? 2
                    : c >= 0xE0 && c < 0xF0 ? 3
                    : c >= 0xF0 && c < 0xF5 ? 4
                                            : 0;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    if (n > s.size()) n = 0;
    for (std::size_t i = 1; i < n && n; ++i) {
        if ((b(i) & 0xC0) != 0x80) n = 0;
        cp = cp << 6 | (b(i) & 0x3F);
    }
    if (n == 0) {
        s.remove_prefix(1);
        return 0x80000000u | c;
    }
    s.remove_prefix(n);
    return cp;
}

// The pattern in pieces: runs of single-character tokens (a letter, "?",
// a set) between stars. A star takes what its run of stars and question
// marks says: a set right after it limits what it passes over, each "?"
// one character more.
struct TToken {
    enum TKind {
        Letter,
        Any,
        Set,
        BadSet
    } Kind = Letter;
    char32_t Letter_ = 0;
    TSet Set_;

    // c: a character of the text; lead: its first byte, which sets compare.
    bool Takes(char32_t c, char lead) const {
        switch (Kind) {
        case Letter:
            return c == Letter_;
        case Any:
            return true;
        case Set:
            return Set_.Contains(lead);
        case BadSet:
            return false;
        }
        return false;
    }
};

struct TStar {
    bool LastCharacter = false;  // the pattern's last character
    bool BadHeader = false;      // the set after it is not closed, or empty
    bool HasSet = false;
    TSet Set_;
    std::size_t Skip = 0;  // question marks in its run
};

struct TPattern {
    std::vector<std::vector<TToken>> Runs;  // one more than Stars
    std::vector<TStar> Stars;
};

TPattern Parse(std::string_view p) {
    TPattern pattern;
    pattern.Runs.emplace_back();
    while (!p.empty()) {
        const char c = p.front();
        if (c == '*') {
            TStar star;
            star.LastCharacter = p.size() == 1;
            p.remove_prefix(1);
            if (!p.empty() && p.front() == '<') {
                star.HasSet = true;
                if (!ReadSet(p, star.Set_) || star.Set_.Items.empty()) {
                    // Whatever follows is never reached.
                    star.BadHeader = true;
                    pattern.Stars.push_back(star);
                    pattern.Runs.emplace_back();
                    return pattern;
                }
            }
            while (!p.empty() && (p.front() == '*' || p.front() == '?')) {
                if (p.front() == '?') ++star.Skip;
                p.remove_prefix(1);
            }
            pattern.Stars.push_back(star);
            pattern.Runs.emplace_back();
            continue;
        }
        TToken token;
        if (c == '?') {
            token.Kind = TToken::Any;
            p.remove_prefix(1);
        } else if (c == '<') {
            if (!ReadSet(p, token.Set_)) {
                // Never matched: what follows is never reached.
                token.Kind = TToken::BadSet;
                pattern.Runs.back().push_back(token);
                return pattern;
            }
            token.Kind = TToken::Set;
        } else {
            token.Letter_ = NextCharacter(p);
        }
        pattern.Runs.back().push_back(token);
    }
    return pattern;
}

// Whether the pattern matches the whole text. The classic matcher tries
// each place a star could end and backtracks, which takes exponential time
// on patterns of many stars; here the answers are worked out once for every
// place in the text, from the last star back: Rest[k] says whether the
// pattern after a star matches the text from k. Time: pattern length times
// text length; memory: two rows of the text's length.
bool MatchPattern(const TPattern& pattern, std::string_view text) {
    // The text as characters, each with its first byte.
    std::vector<char32_t> t;
    std::vector<char> lead;
    t.reserve(text.size());
    lead.reserve(text.size());
    for (std::string_view rest = text; !rest.empty();) {
        lead.push_back(rest.front());
        t.push_back(NextCharacter(rest));
    }
    const std::size_t n = t.size();
    // Whether run r, then what follows it, matches the text from k.
    const auto runFrom = [&](std::size_t r, std::size_t k, const std::vector<char>& after) -> bool {
        const std::vector<TToken>& run = pattern.Runs[r];
        // Text that ends inside the run leaves a letter, "?" or a set: no match.
        if (k + run.size() > n) return false;
        for (std::size_t m = 0; m < run.size(); ++m)
            if (!run[m].Takes(t[k + m], lead[k + m])) return false;
        const std::size_t at = k + run.size();
        if (r == pattern.Stars.size()) return at == n;
        const TStar& star = pattern.Stars[r];
        if (at == n) return star.LastCharacter;
        if (star.BadHeader || at + star.Skip > n) return false;
        if (r + 1 == pattern.Stars.size() && pattern.Runs[r + 1].empty()) return true;
        return after[at + star.Skip] != 0;
    };
    // after[k] of star s: the star ends its pass somewhere from k on and the
    // rest matches. A star with a set stops at the first character outside it.
    std::vector<char> rest(n + 1, 0), after(n + 1, 0);
    for (std::size_t s = pattern.Stars.size(); s-- > 0;) {
        const TStar& star = pattern.Stars[s];
        const std::vector<TToken>& next = pattern.Runs[s + 1];
        // rest[k]: run s + 1 and what follows match from k (k < n).
        for (std::size_t k = 0; k < n; ++k) rest[k] = runFrom(s + 1, k, after);
        std::vector<char> mine(n + 1, 0);
        for (std::size_t k = n; k-- > 0;) {
            const bool tried =
                !next.empty() && (next.front().Kind != TToken::Letter || next.front().Letter_ == t[k]) && rest[k];
            mine[k] = tried || ((!star.HasSet || star.Set_.Contains(lead[k])) && mine[k + 1]);
        }
        after.swap(mine);
    }
    return runFrom(0, 0, after);
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view text) {
    const std::string p = cb::rtl::LowerCase(pattern);
    const std::string t = cb::rtl::LowerCase(text);
    if (p == "*") return true;
    return MatchPattern(Parse(p), t);
}

}  // namespace cb::zip
