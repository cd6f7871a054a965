#include "grid/util/FilterMatch.h"

#include "platform/rtl/CaseFold.h"
#include "platform/rtl/Strings.h"

#include <cmath>
#include <cstring>
#include <string>

namespace cb::grid {

namespace {

bool IsOperator(char c) {
    return c == '&' || c == ';' || c == '^' || c == '|';
}

// Texts compared without case: letters of every script fold to one form,
// and that form is upper case where the order against other characters
// depends on it (">A" against "_x": "_" lies between upper and lower case
// letters).
std::string CaseFree(std::string_view text) {
    std::string folded = cb::rtl::FoldCase(text);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return folded;
}

// Pattern and value are UTF-8: "?" stands for one character, whatever its
// bytes, and "*" for a run of whole characters. Quotes and "!" in the
// pattern are read past. The match keeps the last star and where its run
// ends; on a mismatch the run takes one more character and the rest of the
// pattern is tried from there. Time: the value's length times the
// pattern's, at worst (the recursion that tries every way stars can split a
// value takes time exponential in the stars).
bool Wildcard(std::string_view p, std::string_view v) {
    size_t pi = 0, vi = 0;
    size_t star = std::string_view::npos, runEnd = 0;
    const auto skipIgnored = [&] {
        while (pi < p.size() && (p[pi] == '"' || p[pi] == '!')) ++pi;
    };
    for (;;) {
        skipIgnored();
        if (pi < p.size() && p[pi] == '*') {
            while (pi < p.size() && (p[pi] == '*' || p[pi] == '"' || p[pi] == '!')) ++pi;
            if (pi == p.size()) return true;
            star = pi;
            runEnd = vi;
            continue;
        }
        if (vi == v.size() && pi == p.size()) return true;
        if (vi < v.size() && pi < p.size() && (p[pi] == '?' || p[pi] == v[vi])) {
            vi += p[pi] == '?' ? cb::rtl::Utf8CharLength(v, vi) : 1;
            ++pi;
            continue;
        }
        // No star to take more, or nothing left for it to take.
        if (star == std::string_view::npos || runEnd >= v.size()) return false;
        runEnd += cb::rtl::Utf8CharLength(v, runEnd);
        pi = star;
        vi = runEnd;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// A pattern

TFilterPattern::TFilterPattern(std::string_view pattern) : FPattern(pattern) {
    const size_t gt = pattern.find('>');
    const size_t lt = pattern.find('<');
    FHasGreater = gt != std::string_view::npos;
    FHasLess = lt != std::string_view::npos;
    FNegated = pattern.find('!') != std::string_view::npos;
    FHasCaret = pattern.find('^') != std::string_view::npos;
    FHasAmpersand = pattern.find('&') != std::string_view::npos;
    if (FHasGreater) FGreater = ReadOperand(pattern, gt + 1);
    if (FHasLess) FLess = ReadOperand(pattern, lt + 1);
}

// The operand after position p (just past the operator): an "=" right after
// makes the comparison inclusive; blanks skipped; ends at a blank, "&", "|"
// or the end; one quote at either end dropped.
TFilterPattern::TOperand TFilterPattern::ReadOperand(std::string_view pattern, size_t p) {
    TOperand op;
    if (p < pattern.size() && pattern[p] == '=') {
        op.Inclusive = true;
        ++p;
    }
    while (p < pattern.size() && pattern[p] == ' ') ++p;
    size_t e = p;
    while (e < pattern.size() && pattern[e] != ' ' && pattern[e] != '&' && pattern[e] != '|') ++e;
    op.Text = std::string(pattern.substr(p, e - p));
    if (!op.Text.empty() && op.Text.front() == '"') op.Text.erase(0, 1);
    if (!op.Text.empty() && op.Text.back() == '"') op.Text.pop_back();
    op.IsNumber = cb::rtl::TryStrToFloat(op.Text, op.Number);
    op.IsDate = ParseShortDate(op.Text, op.Date);
    return op;
}

int TFilterPattern::Compare(std::string_view value, const TOperand& operand) {
    double a = 0;
    // NaN has no order: a "nan" on either side is compared as text.
    if (operand.IsNumber && !std::isnan(operand.Number) && cb::rtl::TryStrToFloat(value, a) && !std::isnan(a))
        return a < operand.Number ? -1 : a > operand.Number ? 1 : 0;
    TDateTime da = 0;
    if (operand.IsDate && ParseShortDate(value, da)) return da < operand.Date ? -1 : da > operand.Date ? 1 : 0;
    std::string_view x = value.substr(0, 255);
    std::string_view y = std::string_view(operand.Text).substr(0, 255);
    int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool TFilterPattern::Matches(std::string_view value) const {
    bool greater = false;
    bool less = false;
    if (FHasGreater) {
        int c = Compare(value, FGreater);
        greater = FGreater.Inclusive ? c >= 0 : c > 0;
    }
    if (FHasLess) {
        int c = Compare(value, FLess);
        less = FLess.Inclusive ? c <= 0 : c < 0;
    }
    // A negated pattern counts as having both comparisons.
    const bool cmpGreater = FHasGreater || FNegated;
    const bool cmpLess = FHasLess || FNegated;
    if (FHasCaret && (cmpGreater || cmpLess)) return less || greater;
    if (FHasAmpersand && cmpGreater && cmpLess) return less && greater;
    if (FHasGreater && greater) return true;
    if (FHasLess && less) return true;
    const bool match = Wildcard(FPattern, value);
    return FNegated ? !match : match;
}

// ---------------------------------------------------------------------------
// A condition

TFilterCondition::TFilterCondition(std::string_view condition, bool caseSensitive) : FCaseSensitive(caseSensitive) {
    std::string c = cb::rtl::Trim(condition);
    // blanks around the operators and "=" go, then every "="
    std::string tight;
    for (size_t i = 0; i < c.size(); ++i) {
        char ch = c[i];
        if (ch == ' ') {
            bool beforeSpecial = i + 1 < c.size() && (IsOperator(c[i + 1]) || c[i + 1] == '=');
            bool afterSpecial = i > 0 && (IsOperator(c[i - 1]) || c[i - 1] == '=');
            if (beforeSpecial || afterSpecial) continue;
        }
        if (ch == '=') continue;
        tight += ch;
    }
    if (!caseSensitive) tight = CaseFree(tight);
    char op = 0;
    size_t start = 0;
    for (size_t i = 0; i <= tight.size(); ++i) {
        if (i < tight.size() && !IsOperator(tight[i])) continue;
        FTerms.push_back({op, TFilterPattern(std::string_view(tight).substr(start, i - start))});
        if (i < tight.size()) op = tight[i];
        start = i + 1;
    }
}

bool TFilterCondition::Matches(std::string_view value) const {
    std::string folded;
    if (!FCaseSensitive) {
        folded = CaseFree(value);
        value = folded;
    }
    // Left to right, with no precedence.
    bool total = false;
    for (const TTerm& term : FTerms) {
        if (term.Op == 0)
            total = term.Pattern.Matches(value);
        else if (term.Op == '&')
            total = total && term.Pattern.Matches(value);
        else
            total = total || term.Pattern.Matches(value);
    }
    return total;
}

bool MatchFilterCondition(std::string_view condition, std::string_view value, bool caseSensitive) {
    return TFilterCondition(condition, caseSensitive).Matches(value);
}

bool MatchFilterTerm(std::string_view term, std::string_view value, bool caseSensitive) {
    if (caseSensitive) return MatchFilterPattern(term, value);
    return MatchFilterPattern(CaseFree(term), CaseFree(value));
}

bool MatchFilterPattern(std::string_view pattern, std::string_view value) {
    return TFilterPattern(pattern).Matches(value);
}

}  // namespace cb::grid
