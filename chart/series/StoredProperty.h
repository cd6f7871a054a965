#pragma once
// A stored property of a chart object beyond its published settings: a name
// and a value of one of the kinds stored charts hold (a 32-bit integer, a
// text, a list of texts, a binary block). A chart file writes them beside
// the published settings and hands them back by name when it reads them.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace cb::chart {

struct TStoredBinary {
    std::string Bytes;
    bool operator==(const TStoredBinary&) const = default;
};

using TStoredValue = std::variant<std::int32_t, std::string, std::vector<std::string>, TStoredBinary>;

struct TStoredProperty {
    std::string Name;
    TStoredValue Value;
    bool operator==(const TStoredProperty&) const = default;
};

}  // namespace cb::chart
