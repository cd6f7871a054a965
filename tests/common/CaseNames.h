#pragma once
// Names of the cases of parameterised suites, made from what each case is
// (its PrintTo text), so that a listing and a failure's name stay the same
// from run to run.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace cbtest {

// text as a test name: a minus sign before a digit becomes 'm', every run
// of other characters a name may not hold one '_'.
inline std::string CaseName(std::string_view text) {
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c)) {
            name += static_cast<char>(c);
        } else if (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            name += 'm';
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// Name generator for INSTANTIATE_TEST_SUITE_P: the case's printed text.
struct PrintedCaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return CaseName(::testing::PrintToString(info.param));
    }
};

}  // namespace cbtest
