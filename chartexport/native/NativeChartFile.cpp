// Saving: the chart and everything it owns become a tree of stored objects
// (ChartProperties), each object keeping only the properties that differ
// from those of a new object of its class; the tree is written in binary
// behind the header, or as text.
//
// Loading: the whole file is read and checked first. The chart's stored
// properties are laid over those of a new chart, so a property the file
// does not name gets its default; the result is set on a scratch chart of
// the same kind, and only when that succeeds on the chart itself, which
// therefore never changes when the file is refused.
#include "chartexport/native/NativeChartFile.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesTypes.h"
#include "chart/tools/ChartTools.h"
#include "chart/tools/PlotCustomTool.h"
#include "chartexport/native/ChartProperties.h"
#include "chartexport/native/FileObject.h"
#include "chartexport/native/PropertyIO.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace cb::chartexport {

using namespace cb::chart;

namespace {

constexpr unsigned char kHeader[4] = {0x60, 0x30, 0x57, 0x01};
// A stored chart larger than this is refused before it is read.
constexpr std::int64_t kMaxFileSize = std::int64_t(1) << 30;
constexpr const char* kCustomAxisClass = "TChartAxis";
// What a panel that is no chart is stored as.
constexpr const char* kPanelClass = "TCustomPlotPanel";

bool IsChartClass(const std::string& name) {
    return name == "TChart" || name == "TChartChart" || name == "TODBCChart";
}

std::string RootClassOf(const TCustomAxisPanel& chart) {
    return dynamic_cast<const TCustomChart*>(&chart) ? "TChart" : "TAxisPanel";
}

std::unique_ptr<TCustomAxisPanel> NewChartLike(const TCustomAxisPanel& chart) {
    if (dynamic_cast<const TCustomChart*>(&chart)) return std::make_unique<TChart>();
    return std::make_unique<TAxisPanel>();
}

[[noreturn]] void WrongFormat(const std::string& why) {
    throw ChartException(PlotText(TPlotText::txtWrongFileFormat) + ": " + why);
}

template <class F>
TFileObject Collect(F&& describe) {
    TFileObject o;
    TPropertyIO io(o);
    describe(io);
    return o;
}

// Leaves the properties that differ from (or are missing in) defaults.
void KeepChanged(TFileObject& o, const TFileObject& defaults) {
    std::map<std::string_view, const TFileValue*> known;
    for (const TFileProperty& p : defaults.Properties) known.emplace(p.Name, &p.Value);
    std::erase_if(o.Properties, [&](const TFileProperty& p) {
        const auto it = known.find(p.Name);
        return it != known.end() && *it->second == p.Value;
    });
}

// The file's properties laid over the defaults (in the defaults' order,
// then the file's own).
TFileObject Overlay(const TFileObject& defaults, const TFileObject& stored) {
    TFileObject out = stored;
    out.Properties.clear();
    std::map<std::string_view, const TFileProperty*> given;
    for (const TFileProperty& p : stored.Properties) given.emplace(p.Name, &p);
    for (const TFileProperty& p : defaults.Properties) {
        const auto it = given.find(p.Name);
        out.Properties.push_back(it == given.end() ? p : *it->second);
        if (it != given.end()) given.erase(it);
    }
    for (const TFileProperty& p : stored.Properties)
        if (given.count(p.Name)) out.Properties.push_back(p);
    return out;
}

// --- saving ---

TFileObject StoreSeries(TChartSeries& s, TCustomAxisPanel& scratch, bool includeData, bool all) {
    const TSeriesClass* registered = SeriesStoredClass(s);
    if (!registered)
        throw ChartException("The series class " + SeriesClassName(s) +
                             " is not registered: a chart file cannot name it");
    const std::string& cls = registered->Name;
    TFileObject o = Collect([&](TPropertyIO& io) { DescribeSeries(io, s, includeData); });
    TChartSeries* fresh = scratch.AdoptSeries(registered->Create());
    if (!all) KeepChanged(o, Collect([&](TPropertyIO& io) { DescribeSeries(io, *fresh, false); }));
    o.ClassName = cls;
    o.Name = s.Name();
    // One data source by name; more are among the series' own stored
    // properties ("DataSources").
    if (s.DataSources().size() == 1) o.Properties.push_back({"DataSource", TFileValue::Of(s.DataSource()->Name())});
    if (TPlotFunction* f = s.Function()) {
        const std::string fcls = FunctionClassName(*f);
        if (fcls.empty()) throw ChartException("A series function of a class a chart file cannot name");
        TFileObject fo = Collect([&](TPropertyIO& io) { DescribeFunction(io, *f); });
        std::unique_ptr<TPlotFunction> defaults = CreateFunction(fcls);
        if (!all) KeepChanged(fo, Collect([&](TPropertyIO& io) { DescribeFunction(io, *defaults); }));
        fo.ClassName = fcls;
        o.Children.push_back(std::move(fo));
    }
    return o;
}

}  // namespace

TFileObject StoreChartObjects(TCustomAxisPanel& chart, bool includeData, bool all) {
    std::unique_ptr<TCustomAxisPanel> scratch = NewChartLike(chart);
    TFileObject root = Collect([&](TPropertyIO& io) {
        DescribeChart(io, chart);
        DescribeChartReferences(io, chart);
    });
    if (!all)
        KeepChanged(root, Collect([&](TPropertyIO& io) {
                        DescribeChart(io, *scratch);
                        DescribeChartReferences(io, *scratch);
                    }));
    root.ClassName = RootClassOf(chart);
    // The stored chart carries no name.
    if (chart.CustomAxes().Count() > 0) {
        const TFileObject defaults = Collect([&](TPropertyIO& io) { DescribeAxis(io, *scratch->CustomAxes().Add()); });
        for (int i = 0; i < chart.CustomAxes().Count(); ++i) {
            TFileObject a = Collect([&](TPropertyIO& io) { DescribeAxis(io, *chart.CustomAxes().AxisAt(i)); });
            if (!all) KeepChanged(a, defaults);
            a.ClassName = kCustomAxisClass;
            root.Children.push_back(std::move(a));
        }
    }
    for (TChartSeries* s : cb::rtl::LiveItems(chart.SeriesList().Items()))
        if (!s->Internal()) root.Children.push_back(StoreSeries(*s, *scratch, includeData, all));
    for (TPlotCustomTool* tool : cb::rtl::LiveItems(chart.Tools().Items())) {
        if (tool->Internal()) continue;
        const std::string cls = ToolClassName(*tool);
        if (cls.empty()) throw ChartException("A chart tool of a class a chart file cannot name");
        TFileObject t = Collect([&](TPropertyIO& io) { DescribeTool(io, *tool); });
        std::unique_ptr<TPlotCustomTool> fresh = CreateTool(cls);
        TPlotCustomTool* joined = fresh.get();
        scratch->Tools().AddTool(fresh.release());
        if (!all) KeepChanged(t, Collect([&](TPropertyIO& io) { DescribeTool(io, *joined); }));
        t.ClassName = cls;
        t.Name = tool->Name();
        root.Children.push_back(std::move(t));
    }
    return root;
}

std::vector<TStoredObjectBounds> StoredChartBounds(TCustomAxisPanel& chart) {
    std::vector<TStoredObjectBounds> out;
    auto list = [&](std::vector<std::size_t> path, auto&& describe) {
        TStoredObjectBounds o{std::move(path), {}};
        TPropertyIO io(o.Bounds);
        describe(io);
        out.push_back(std::move(o));
    };
    list({}, [&](TPropertyIO& io) {
        DescribeChart(io, chart);
        DescribeChartReferences(io, chart);
    });
    // The children in the order StoreChartObjects keeps them.
    std::size_t child = 0;
    for (int i = 0; i < chart.CustomAxes().Count(); ++i)
        list({child++}, [&](TPropertyIO& io) { DescribeAxis(io, *chart.CustomAxes().AxisAt(i)); });
    for (int i = 0; i < chart.NumberOfSeries(); ++i) {
        TChartSeries& s = *chart.SeriesAt(i);
        if (s.Internal()) continue;
        const std::size_t at = child++;
        list({at}, [&](TPropertyIO& io) { DescribeSeries(io, s, true); });
        if (TPlotFunction* f = s.Function()) list({at, 0}, [&](TPropertyIO& io) { DescribeFunction(io, *f); });
    }
    for (TPlotCustomTool* tool : cb::rtl::LiveItems(chart.Tools().Items()))
        if (!tool->Internal()) list({child++}, [&](TPropertyIO& io) { DescribeTool(io, *tool); });
    return out;
}

namespace {

// --- loading ---

// A series and the name of its one data source.
using TSourceNames = std::vector<std::pair<TChartSeries*, std::string>>;

void ApplyChild(TCustomAxisPanel& chart, const TFileObject& child, TSourceNames& sources,
                std::vector<std::string>* notices) {
    if (child.ClassName == kCustomAxisClass) {
        if (!child.Children.empty()) throw EFileFormat("a custom axis owns objects");
        TPropertyIO io(child, true);
        DescribeAxis(io, *chart.CustomAxes().Add());
        io.Finish();
    } else if (const TSeriesClass* cls = FindSeriesClassByName(child.ClassName)) {
        TChartSeries* s = chart.AdoptSeries(cls->Create());
        s->SetName(child.Name);
        if (child.Children.size() > 1) throw EFileFormat("more objects than its function");
        for (const TFileObject& fo : child.Children) {
            std::unique_ptr<TPlotFunction> f = CreateFunction(fo.ClassName);
            if (!f) throw EFileFormat("unknown series function class " + fo.ClassName);
            if (!fo.Children.empty()) throw EFileFormat("its function owns objects");
            TPropertyIO fio(fo, true);
            DescribeFunction(fio, *f);
            fio.Finish();
            s->AttachFunction(std::move(f));
        }
        TPropertyIO io(child, true);
        io.SetNotices(notices);
        DescribeSeries(io, *s, false);
        if (const TFileValue* name = io.Take("DataSource")) {
            if (name->Kind != TFileValue::vkString) io.Refuse("DataSource", "a series name expected");
            sources.emplace_back(s, name->Text);
        }
        io.Finish();
    } else if (std::unique_ptr<TPlotCustomTool> tool = CreateTool(child.ClassName)) {
        if (!child.Children.empty()) throw EFileFormat("a tool owns objects");
        TPlotCustomTool* t = tool.get();
        chart.Tools().AddTool(tool.release());
        t->SetName(child.Name);
        TPropertyIO io(child, true);
        DescribeTool(io, *t);
        io.Finish();
    } else {
        throw EFileFormat("unknown class (a series class must be registered)");
    }
}

// Sets the stored chart (already laid over the defaults) on chart; errors
// name the object they are in. What the user is to be told goes to notices
// (none: nowhere).
void Apply(TCustomAxisPanel& chart, const TFileObject& root, std::vector<std::string>* notices) {
    chart.SetLoading(true);
    const auto loaded = cb::rtl::OnScopeExit([&] { chart.SetLoading(false); });
    chart.Tools().Clear();
    chart.FreeSeriesOfClass();
    chart.CustomAxes().Clear();
    TPropertyIO io(root);
    DescribeChart(io, chart);
    TSourceNames sources;
    for (const TFileObject& child : root.Children) try {
            ApplyChild(chart, child, sources, notices);
        } catch (const EFileFormat& e) {
            throw EFileFormat(child.ClassName + (child.Name.empty() ? "" : " " + child.Name) + ": " + e.what());
        }
    // Data sources by name once every series exists (a name not found is
    // skipped; a source fed by the series itself refuses the file), then
    // each series completes its loading.
    for (const auto& [series, name] : sources)
        if (TChartSeries* source = SeriesNamed(chart, name)) try {
                if (source == series) throw ChartException("a series cannot feed itself");
                series->ConnectDataSource(source, false);
            } catch (const ChartException& e) {
                throw EFileFormat("series " + series->Name() + " cannot take " + name +
                                  " as its data source: " + e.what());
            }
    for (TChartSeries* s : cb::rtl::LiveItems(chart.SeriesList().Items())) try {
            s->Loaded();
        } catch (const std::exception& e) {
            throw EFileFormat(e.what());
        }
    // The stored view, not the one a series set as it joined.
    DescribeChartView(io, chart);
    DescribeChartReferences(io, chart);
    io.Finish();
}

// Sets the stored chart on a scratch chart of chart's kind, as loading
// does (chart does not change), and gives what was set on it: the stored
// chart laid over the defaults. Raises ChartException "Wrong *.dza file
// format" naming what it refuses.
TFileObject ReadIntoScratch(const TCustomAxisPanel& chart, const TFileObject& stored) {
    if (!IsChartClass(stored.ClassName) && stored.ClassName != "TAxisPanel")
        WrongFormat("the stored object is a " + stored.ClassName + ", not a chart");
    std::unique_ptr<TCustomAxisPanel> scratch = NewChartLike(chart);
    const TFileObject defaults = Collect([&](TPropertyIO& io) {
        DescribeChart(io, *scratch);
        DescribeChartReferences(io, *scratch);
    });
    TFileObject merged = Overlay(defaults, stored);
    try {
        Apply(*scratch, merged, nullptr);
    } catch (const std::exception& e) {
        WrongFormat(e.what());
    }
    return merged;
}

TFileObject ReadStored(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == kHeader[0] &&
        static_cast<unsigned char>(bytes[1]) == kHeader[1]) {
        if (bytes.size() < 4 || std::memcmp(bytes.data(), kHeader, 4) != 0) WrongFormat("the header is damaged");
        return ReadFileBinary(bytes.substr(4), 4);
    }
    std::size_t at = 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    if (at < bytes.size() && (bytes[at] == 'o' || bytes[at] == 'O')) return ReadFileText(bytes);
    throw ChartException(PlotText(TPlotText::txtWrongFileFormat));
}

std::string ReadRest(cb::rtl::TStream& stream) {
    const std::int64_t left = stream.Size() - stream.Position();
    if (left > kMaxFileSize) WrongFormat("a chart file of " + std::to_string(left) + " bytes is larger than 1 GiB");
    std::string bytes(std::size_t(std::max<std::int64_t>(left, 0)), '\0');
    stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

void SaveChartToStream(TCustomAxisPanel& chart, cb::rtl::TStream& stream, bool includeData, bool asText) {
    const TFileObject root = StoreChartObjects(chart, includeData, false);
    // What is written can be read: the stored chart is read back into a
    // scratch chart first, and a chart its reading would refuse (a number
    // outside its range) is not written.
    try {
        (void)ReadIntoScratch(chart, root);
    } catch (const ChartException& e) {
        const std::string why = e.what(), wrong = PlotText(TPlotText::txtWrongFileFormat) + ": ";
        throw ChartException("The chart is not written: " +
                             (why.rfind(wrong, 0) == 0 ? why.substr(wrong.size()) : why));
    }
    if (asText) {
        stream.WriteBuffer(WriteFileText(root));
        return;
    }
    stream.WriteBuffer(kHeader, 4);
    stream.WriteBuffer(WriteFileBinary(root));
}

void SaveChartToFile(TCustomAxisPanel& chart, std::string fileName, bool includeData, bool asText) {
    if (std::filesystem::path(fileName).extension().empty()) fileName += "." + ChartFileExtension();
    cb::rtl::TMemoryStream m;
    SaveChartToStream(chart, m, includeData, asText);
    cb::rtl::WriteFileAtomic(fileName, std::string(m.View()));
}

void SavePanelToStream(TCustomPlotPanel& panel, cb::rtl::TStream& stream, bool asText) {
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(&panel)) return SaveChartToStream(*chart, stream, true, asText);
    TFileObject root = Collect([&](TPropertyIO& io) { DescribePlotPanel(io, panel); });
    std::unique_ptr<TCustomPlotPanel> fresh;
    if (dynamic_cast<const TCustomPlotPanelExtended*>(&panel))
        fresh = std::make_unique<TCustomPlotPanelExtended>();
    else
        fresh = std::make_unique<TCustomPlotPanel>();
    KeepChanged(root, Collect([&](TPropertyIO& io) { DescribePlotPanel(io, *fresh); }));
    root.ClassName = kPanelClass;
    if (asText) {
        stream.WriteBuffer(WriteFileText(root));
        return;
    }
    stream.WriteBuffer(kHeader, 4);
    stream.WriteBuffer(WriteFileBinary(root));
}

void SavePanelToFile(TCustomPlotPanel& panel, std::string fileName, bool asText) {
    if (std::filesystem::path(fileName).extension().empty()) fileName += "." + ChartFileExtension();
    cb::rtl::TMemoryStream m;
    SavePanelToStream(panel, m, asText);
    cb::rtl::WriteFileAtomic(fileName, std::string(m.View()));
}

void LoadChartObjects(TCustomAxisPanel& chart, const TFileObject& stored) {
    // The file is read twice, checked on a scratch chart and then set on
    // chart: the user is told what the setting found, once, when the chart
    // is loaded whole (no box opens while it is half set).
    std::vector<std::string> notices;
    Apply(chart, ReadIntoScratch(chart, stored), &notices);
    for (const std::string& text : notices) ShowEngineError(text);
}

void LoadChartFromStream(TCustomAxisPanel& chart, cb::rtl::TStream& stream) {
    TFileObject stored;
    try {
        stored = ReadStored(ReadRest(stream));
    } catch (const EFileFormat& e) {
        WrongFormat(e.what());
    } catch (const cb::rtl::EReadError& e) {
        WrongFormat(e.what());
    }
    LoadChartObjects(chart, stored);
}

void ConvertChartStreamToText(cb::rtl::TStream& source, cb::rtl::TStream& target) {
    const std::int64_t start = source.Position();
    unsigned char first[4] = {0, 0, 0, 0};
    const std::size_t got = source.Read(first, 4);
    source.SetPosition(start);
    if (got >= 2 && first[0] == kHeader[0] && first[1] == kHeader[1]) {
        try {
            target.WriteBuffer(WriteFileText(ReadStored(ReadRest(source))));
        } catch (const EFileFormat& e) {
            WrongFormat(e.what());
        }
        return;
    }
    if (got >= 1 && (first[0] == 'O' || first[0] == 'o')) {
        target.CopyFrom(source, source.Size() - start);
        return;
    }
    throw ChartException(PlotText(TPlotText::txtWrongFileFormat));
}

}  // namespace cb::chartexport
