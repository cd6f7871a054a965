#pragma once
// Row filter conditions: wildcard patterns ("A*", "?b"), comparisons
// (">10", "<B", dates in the short date format), negation ("!A*") and terms
// joined by "&" (and) or ";", "^", "|" (or), evaluated left to right.
//
// A condition is read once into a TFilterCondition and then matched against
// as many values as needed (the row filter reads each of its conditions once
// per pass over the rows); numbers and dates are read with the format
// settings of that moment. Without case sensitivity condition and value are
// folded to upper case (letters of every script fold). A wildcard match
// takes time in proportion to the value's length times the pattern's.
#include "grid/util/DateUtils.h"

#include <string>
#include <string_view>
#include <vector>

namespace cb::grid {

// One pattern of a condition, read once.
class TFilterPattern {
public:
    explicit TFilterPattern(std::string_view pattern);
    bool Matches(std::string_view value) const;

private:
    // The operand of ">" or "<": the text, and what it reads as.
    struct TOperand {
        std::string Text;
        bool Inclusive = false;
        bool IsNumber = false;
        double Number = 0;
        bool IsDate = false;
        TDateTime Date = 0;
    };
    static TOperand ReadOperand(std::string_view pattern, size_t p);
    // <0, 0, >0: numbers numerically, then dates, then the texts byte by byte.
    static int Compare(std::string_view value, const TOperand& operand);

    std::string FPattern;
    bool FHasGreater = false;
    bool FHasLess = false;
    bool FNegated = false;
    bool FHasCaret = false;
    bool FHasAmpersand = false;
    TOperand FGreater;
    TOperand FLess;
};

class TFilterCondition {
public:
    TFilterCondition(std::string_view condition, bool caseSensitive);
    bool Matches(std::string_view value) const;

private:
    struct TTerm {
        char Op;  // the operator before the term; 0 for the first
        TFilterPattern Pattern;
    };
    std::vector<TTerm> FTerms;
    bool FCaseSensitive;
};

// One value against a condition or a single pattern, read for that value.
bool MatchFilterCondition(std::string_view condition, std::string_view value, bool caseSensitive);
// One term of a condition (no operators between terms), folded to one case
// with its value unless case sensitive.
bool MatchFilterTerm(std::string_view term, std::string_view value, bool caseSensitive);
bool MatchFilterPattern(std::string_view pattern, std::string_view value);

}  // namespace cb::grid
