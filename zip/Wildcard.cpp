#include "zip/Wildcard.h"
#include "platform/rtl/Strings.h"

#include "zip/ZipUtils.h"

#include <string>

namespace cb::zip {

namespace {

struct TSet {
    std::string_view Items;  // between "<" (and the negation mark) and ">"
    bool Negated = false;

    bool Contains(char c) const {
        bool in = false;
        for (std::size_t i = 0; i < Items.size() && !in; ++i) {
            if (i + 2 < Items.size() && Items[i + 1] == '-') {
                char lo = Items[i], hi = Items[i + 2];
                if (lo > hi) std::swap(lo, hi);
                in = c >= lo && c <= hi;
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

bool MatchFrom(std::string_view p, std::string_view t) {
    while (true) {
        if (p.empty()) return t.empty();
        if (t.empty()) return p == "*";
        const char c = p.front();
        if (c == '?') {
            p.remove_prefix(1);
            t.remove_prefix(1);
        } else if (c == '<') {
            TSet set;
            if (!ReadSet(p, set) || !set.Contains(t.front())) return false;
            t.remove_prefix(1);
        } else if (c == '*') {
            p.remove_prefix(1);
            TSet set;
            bool hasSet = false;
            if (!p.empty() && p.front() == '<') {
                if (!ReadSet(p, set) || set.Items.empty()) return false;
                hasSet = true;
            }
            while (!p.empty() && (p.front() == '*' || p.front() == '?')) {
                if (p.front() == '?') {
                    if (t.empty()) return false;
                    t.remove_prefix(1);
                }
                p.remove_prefix(1);
            }
            if (p.empty()) return true;
            while (!t.empty()) {
                if ((p.front() == t.front() || p.front() == '<') && MatchFrom(p, t)) return true;
                if (hasSet && !set.Contains(t.front())) return false;
                t.remove_prefix(1);
            }
            return false;
        } else {
            if (c != t.front()) return false;
            p.remove_prefix(1);
            t.remove_prefix(1);
        }
    }
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view text) {
    const std::string p = cb::rtl::LowerCase(pattern);
    const std::string t = cb::rtl::LowerCase(text);
    if (p == "*") return true;
    return MatchFrom(p, t);
}

}  // namespace cb::zip
