#include "chartexport/native/PropertyIO.h"

#include <stdexcept>

namespace cb::chartexport {

TPropertyIO::TPropertyIO(const TFileObject& source) : FSource(&source), FTaken(source.Properties.size(), false) {
    for (std::size_t i = 0; i < source.Properties.size(); ++i) FIndex.emplace(source.Properties[i].Name, i);
}

void TPropertyIO::Put(std::string_view name, TFileValue value) {
    std::string full = FullName(name);
    if (!FIndex.emplace(full, FTarget->Properties.size()).second)
        throw std::logic_error("property " + full + " is described twice");
    FTarget->Properties.push_back({std::move(full), std::move(value)});
}

const TFileValue* TPropertyIO::Take(std::string_view name) {
    const auto it = FIndex.find(FullName(name));
    if (it == FIndex.end()) return nullptr;
    FTaken[it->second] = true;
    return &FSource->Properties[it->second].Value;
}

bool TPropertyIO::HasPart(std::string_view name) const {
    const std::string prefix = FullName(name) + ".";
    const auto it = FIndex.lower_bound(prefix);
    return it != FIndex.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

void TPropertyIO::Finish() const {
    if (!FSource) return;
    for (std::size_t i = 0; i < FTaken.size(); ++i)
        if (!FTaken[i])
            throw EFileFormat("unknown property " + FSource->Properties[i].Name + " of " + FSource->ClassName);
}

void TPropertyIO::Refuse(std::string_view name, const std::string& why) const {
    throw EFileFormat("property " + FullName(name) + ": " + why);
}

}  // namespace cb::chartexport
