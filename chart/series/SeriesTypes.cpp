/*
 * Keeps two process-wide registries and the lookups over them. One is a map from upper-cased names
 * to series class descriptors, which stored charts use to name classes. The other is the list of
 * series-type entries returned by SeriesTypes. Registering a type also puts its series class into
 * the name map, and an entry whose series and function classes both match an existing one by type
 * and name is skipped. Names of live series come from the map, or else from the demangled C++
 * name. Unregistering filters only the entry list and leaves the name map untouched.
 */
#include "chart/series/SeriesTypes.h"

#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesHelpers.h"

#include <algorithm>
#include <cxxabi.h>
#include <map>

namespace cb::chart {

bool TSeriesClass::IsClassOf(const TChartSeries& series) const {
    // Matches only the exact dynamic type, never a derived one. Is then picks the kind among
    // descriptors that share one C++ class, so a horizontal TBarSeries fails the vertical bar
    // descriptor.
    return std::type_index(typeid(series)) == Type && (!Is || Is(series));
}

namespace {

std::map<std::string, const TSeriesClass*>& classRegistry() {
    // Stores pointers it does not own, so each descriptor must outlive the map; the statics made
    // by SeriesClassOf do. A later registration under a name that upper-cases the same replaces
    // the earlier pointer.
    static std::map<std::string, const TSeriesClass*> registry;
    return registry;
}

// A C++ class's name without its namespaces ("TBarSeries").
std::string shortTypeName(std::type_index type) {
    int status = 0;
    // __cxa_demangle returns malloc'd memory, hence std::free. When it fails, status is nonzero
    // and the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // For "cb::chart::TBarSeries" the last "::" is found and "TBarSeries" is returned.
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

std::string SeriesClassName(const TChartSeries& series) {
    const std::type_index type(typeid(series));
    // Iteration follows upper-cased name order. If two descriptors accept one series, the name
    // sorting first wins; a descriptor without Is accepts every series of its exact type.
    for (const auto& [name, c] : classRegistry())
        if (c->IsClassOf(series)) return c->Name;
    return shortTypeName(type);
}

std::string SeriesParentClassName(const TChartSeries& series) {
    // The class's own base class, from its type information.
    const std::type_info& type = typeid(series);
    const std::type_info* base = nullptr;
    // With single inheritance the type info has one base; with multiple or virtual bases the first
    // listed base is taken. A class with no base gives an empty string.
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type))
        base = single->__base_type;
    else if (const auto* many = dynamic_cast<const abi::__vmi_class_type_info*>(&type); many && many->__base_count > 0)
        base = many->__base_info[0].__base_type;
    if (!base) return {};
    // A registered class of that type, the kind of the series first (a
    // horizontal bar series' subclass has the horizontal bars as parent).
    const std::type_index baseType(*base);
    const TSeriesClass* named = nullptr;
    // A descriptor of the base type whose Is accepts this series wins at once; otherwise the first
    // of that type in name order is used.
    for (const auto& [name, c] : classRegistry()) {
        if (c->Type != baseType) continue;
        if (!c->Is || c->Is(series)) return c->Name;
        if (!named) named = c;
    }
    if (named) return named->Name;
    // Same demangle-and-strip fallback as shortTypeName, applied to the base.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(base->name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : base->name();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

TPlotSeriesType* TPlotSeriesTypes::FindSeriesClass(std::type_index type) const {
    for (const auto& e : FItems)
        if (e->SeriesClass && e->SeriesClass->Type == type && !e->FunctionClass) return e.get();
    return nullptr;
}

TPlotSeriesType* TPlotSeriesTypes::FindSeriesClassOf(const TChartSeries& series) const {
    for (const auto& e : FItems)
        if (e->SeriesClass && e->SeriesClass->IsClassOf(series) && !e->FunctionClass) return e.get();
    return nullptr;
}

void TPlotSeriesTypes::RemoveIf(const std::function<bool(const TPlotSeriesType&)>& match) {
    // Removed entries are destroyed, so pointers obtained earlier from GetItem or the Find methods
    // dangle afterwards.
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [&](const auto& e) { return match(*e); }), FItems.end());
}

TPlotSeriesTypes& SeriesTypes() {
    static TPlotSeriesTypes types;
    return types;
}

void RegisterSeriesClass(const TSeriesClass& seriesClass) {
    classRegistry()[upper(seriesClass.Name)] = &seriesClass;
}

const TSeriesClass* FindSeriesClassByName(const std::string& name) {
    const auto it = classRegistry().find(upper(name));
    return it == classRegistry().end() ? nullptr : it->second;
}

void RegisterSeriesOrFunction(const TSeriesClass* seriesClass, const TFunctionClass* functionClass,
                              TPlotText description, TPlotText galleryPage, int gallerySeriesCount) {
    if (seriesClass) RegisterSeriesClass(*seriesClass);
    TPlotSeriesTypes& types = SeriesTypes();
    // Descriptors are compared by type and name, not address; two nulls count as the same.
    auto same = [](const auto* a, const auto* b) {
        return (!a && !b) || (a && b && a->Type == b->Type && a->Name == b->Name);
    };
    for (int i = 0; i < types.Count(); ++i) {
        const TPlotSeriesType* e = types.GetItem(i);
        if (same(e->SeriesClass, seriesClass) && same(e->FunctionClass, functionClass)) return;
    }
    auto entry = std::make_unique<TPlotSeriesType>();
    entry->SeriesClass = seriesClass;
    entry->FunctionClass = functionClass;
    entry->Description = description;
    entry->GalleryPage = galleryPage;
    entry->GallerySeriesCount = gallerySeriesCount;
    types.Append(std::move(entry));
}

void RegisterSeriesType(const TSeriesClass& seriesClass, TPlotText description, TPlotText galleryPage,
                        int gallerySeriesCount) {
    RegisterSeriesOrFunction(&seriesClass, nullptr, description, galleryPage, gallerySeriesCount);
}

void RegisterStandardSeriesType(const TSeriesClass& seriesClass, TPlotText description) {
    // Standard gallery page, showing 2 sample series.
    RegisterSeriesType(seriesClass, description, TPlotText::txtGalleryStandard, 2);
}

void RegisterFunctionType(const TFunctionClass& functionClass, TPlotText description, TPlotText galleryPage,
                          int gallerySeriesCount) {
    RegisterSeriesOrFunction(nullptr, &functionClass, description, galleryPage, gallerySeriesCount);
}

void RegisterStandardFunctionType(const TFunctionClass& functionClass, TPlotText description) {
    RegisterFunctionType(functionClass, description, TPlotText::txtGalleryStandard, 2);
}

void UnregisterSeriesOrFunction(bool bySeries, std::type_index type) {
    // Kinds of one C++ class (vertical and horizontal bars) are classes of
    // their own: the type names the kind that bears its name, when one is
    // registered, and every kind of it otherwise.
    const std::string own = shortTypeName(type);
    // Example: with "TBarSeries" and "THorizBarSeries" both registered for typeid(TBarSeries), own
    // is "TBarSeries", named becomes true and only the vertical entries go. With only
    // "THorizBarSeries" registered, named stays false and it is removed.
    bool named = false;
    for (int i = 0; bySeries && i < SeriesTypes().Count(); ++i) {
        const TSeriesClass* c = SeriesTypes().GetItem(i)->SeriesClass;
        named = named || (c && c->Type == type && c->Name == own);
    }
    SeriesTypes().RemoveIf([&](const TPlotSeriesType& e) {
        // Function entries are matched by type alone.
        return bySeries ? e.SeriesClass && e.SeriesClass->Type == type && (!named || e.SeriesClass->Name == own)
                        : e.FunctionClass && e.FunctionClass->Type == type;
    });
}

void UnregisterSeriesClass(const TSeriesClass& seriesClass) {
    SeriesTypes().RemoveIf([&](const TPlotSeriesType& e) {
        // Matched by type and name, so copies of the descriptor count as well.
        return e.SeriesClass && e.SeriesClass->Type == seriesClass.Type && e.SeriesClass->Name == seriesClass.Name;
    });
}

void UnregisterSeriesTypes(const std::vector<std::type_index>& types) {
    for (const std::type_index& t : types) UnregisterSeriesOrFunction(true, t);
}

std::string SeriesTypeDescription(const TChartSeries& series) {
    // Only entries without a function class count; otherwise the class name stands in.
    if (const TPlotSeriesType* e = SeriesTypes().FindSeriesClassOf(series)) return e->DescriptionText();
    return SeriesClassName(series);
}

}  // namespace cb::chart
