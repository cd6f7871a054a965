/*
 * Implements the out-of-line members of TPropertyIO. Writing appends each named value to the
 * target object and refuses a name described twice. Reading looks each name up in an index of the
 * source, marks what it finds as taken, and Finish refuses whatever is left. Messages name the
 * property by its full dotted name.
 */
#include "chartexport/native/PropertyIO.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace cb::chartexport {

TPropertyIO::TPropertyIO(const TFileObject& source, bool newObject)
    : FSource(&source), FNewObject(newObject), FTaken(source.Properties.size(), false) {
    // With duplicate stored names, emplace keeps the first, so a later one is never taken and
    // Finish refuses it.
    for (std::size_t i = 0; i < source.Properties.size(); ++i) FIndex.emplace(source.Properties[i].Name, i);
}

void TPropertyIO::Put(std::string_view name, TFileValue value) {
    std::string full = FullName(name);
    // While writing, FIndex only serves to catch a property described twice; that is a fault in
    // the code, not in the file.
    if (!FIndex.emplace(full, FTarget->Properties.size()).second)
        throw std::logic_error("property " + full + " is described twice");
    FTarget->Properties.push_back({std::move(full), std::move(value)});
}

const TFileValue* TPropertyIO::Take(std::string_view name) {
    if (FIndex.empty()) return nullptr;
    // The full name in a buffer kept for it: a walk asks for every name.
    FKey.assign(FPrefix).append(name);
    const auto it = FIndex.find(FKey);
    if (it == FIndex.end()) return nullptr;
    FTaken[it->second] = true;
    return &FSource->Properties[it->second].Value;
}

bool TPropertyIO::HasPart(std::string_view name) const {
    if (Listing()) return true;
    FKey.assign(FPrefix).append(name).push_back('.');
    // Keys are sorted, so the first key at or after "name." carries that prefix if any does:
    // "Axis." matches "Axis.Min", not "AxisX".
    const auto it = FIndex.lower_bound(FKey);
    return it != FIndex.end() && it->first.compare(0, FKey.size(), FKey) == 0;
}

void TPropertyIO::Finish() const {
    if (!FSource) return;
    for (std::size_t i = 0; i < FTaken.size(); ++i)
        if (!FTaken[i])
            throw EFileFormat("unknown property " + FSource->Properties[i].Name + " of " + FSource->ClassName);
}

std::string TPropertyIO::Number(double x) {
    // Whole values below 1e15 print without decimals (3.0 gives "3"); any other value prints with
    // 17 significant digits.
    if (x == std::trunc(x) && std::fabs(x) < 1e15) return std::to_string(std::int64_t(x));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

std::string TPropertyIO::Outside(double v, double low, double high) {
    return Number(v) + " is outside " + Number(low) + ".." + Number(high);
}

void TPropertyIO::Refuse(std::string_view name, const std::string& why) const {
    throw EFileFormat("property " + FullName(name) + ": " + why);
}

}  // namespace cb::chartexport
