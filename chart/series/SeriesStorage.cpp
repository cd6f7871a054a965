// What a stored chart keeps of a series beside its published settings: the
// stored properties, above all the points ("Data").
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesImpl.h"
#include "chart/series/SeriesContent.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace cb::chart {

namespace {

// Bytes in one mark-position record: eight 4-byte integers and two flag bytes, 8 × 4 + 2 = 34.
// getPosition's offsets 8, 17 and 30 follow this layout.
constexpr int kMarkPositionSize = 34;

// A null position writes a default TSeriesMarkPosition, so every point's record has the same 34
// bytes.
void putPosition(std::string& out, const TSeriesMarkPosition* p) {
    TSeriesMarkPosition m;
    if (p) {
        m.CopyPlacement(*p);
        m.ArrowFix = p->ArrowFix;
        m.Custom = p->Custom;
        m.HoldToChart();  // as the reader takes them
    }
    // Fields go out in the order getPosition reads them, each int as 32-bit little-endian through
    // the unsigned cast.
    cb::rtl::AppendLE32(out, std::uint32_t(m.ArrowFrom.X));
    cb::rtl::AppendLE32(out, std::uint32_t(m.ArrowFrom.Y));
    out.push_back(char(m.ArrowFix ? 1 : 0));
    cb::rtl::AppendLE32(out, std::uint32_t(m.ArrowTo.X));
    cb::rtl::AppendLE32(out, std::uint32_t(m.ArrowTo.Y));
    out.push_back(char(m.Custom ? 1 : 0));
    cb::rtl::AppendLE32(out, std::uint32_t(m.Height));
    cb::rtl::AppendLE32(out, std::uint32_t(m.LeftTop.X));
    cb::rtl::AppendLE32(out, std::uint32_t(m.LeftTop.Y));
    cb::rtl::AppendLE32(out, std::uint32_t(m.Width));
}

TSeriesMarkPosition getPosition(const unsigned char* p) {
    TSeriesMarkPosition m;
    // The unsigned 32 bits are read back as signed, so a coordinate of −5 written through uint32
    // returns as −5.
    auto i32 = [](const unsigned char* q) { return int(std::int32_t(cb::rtl::GetLE32(q))); };
    m.ArrowFrom = {i32(p), i32(p + 4)};
    m.ArrowFix = p[8] != 0;
    m.ArrowTo = {i32(p + 9), i32(p + 13)};
    m.Custom = p[17] != 0;
    m.Height = i32(p + 18);
    m.LeftTop = {i32(p + 22), i32(p + 26)};
    m.Width = i32(p + 30);
    return m;
}

// Every place and size of a mark within the chart's coordinates.
bool onChart(const TSeriesMarkPosition& m) {
    // A single field outside kCoordinateRange rejects the whole mark.
    for (int v : {m.ArrowFrom.X, m.ArrowFrom.Y, m.ArrowTo.X, m.ArrowTo.Y, m.Height, m.LeftTop.X, m.LeftTop.Y, m.Width})
        if (!kCoordinateRange.Holds(v)) return false;
    return true;
}

// The prefix marks every ReadData error as coming from the points block.
[[noreturn]] void bad(const std::string& what) {
    throw cb::rtl::EReadError("Series data: " + what);
}

}  // namespace

// Layout: one flag byte, a 32-bit count, then for each point X (with scfXValues), the mandatory
// value, the colour, the label length and bytes, each extra value list and the mark position.
// ReadData expects exactly this order.
void TChartSeries::WriteData(cb::rtl::TStream& stream) {
    // A file keeps the held points, never those a paint draws.
    const THeldPointsScope held;
    const unsigned flags = ComputeSeriesContentFlags(*this);
    const int n = PointCount();
    // Value lists beyond the first two each add one double per point: with 4 lists, each point
    // carries 2 extra values.
    const int extras = std::max(0, FImpl->ValueLists.Count() - 2);
    std::string out;
    // The estimate leaves out colours, labels and marks: n 100, extras 1 and X values give 5 + 100
    // × 24 = 2405 bytes.
    out.reserve(5 + std::size_t(n) * (8 + 8 * std::size_t(extras) + ((flags & scfXValues) ? 8 : 0)));
    out.push_back(char(flags));
    cb::rtl::AppendLE32(out, std::uint32_t(n));
    const double* other = FOther->Data();
    const double* mandatory = FMandatory->Data();
    for (int i = 0; i < n; ++i) {
        if (flags & scfXValues) cb::rtl::AppendLEDouble(out, other[i]);
        cb::rtl::AppendLEDouble(out, mandatory[i]);
        if (flags & scfPointColors) cb::rtl::AppendLE32(out, StoredPointColor(i));
        if (flags & scfLabels) {
            const std::string label = PointLabel(i);
            cb::rtl::AppendLE32(out, std::uint32_t(label.size()));
            out += label;
        }
        for (int k = 2; k < FImpl->ValueLists.Count(); ++k)
            cb::rtl::AppendLEDouble(out, FImpl->ValueLists[k]->Data()[i]);
        // A point with no custom position gets the default record (see putPosition).
        if (flags & scfCustomMarks) putPosition(out, FMarks->Positions().PositionAt(i));
    }
    stream.WriteBuffer(out);
}

void TChartSeries::ReadData(cb::rtl::TStream& stream) {
    // Everything is read and checked before the series changes.
    const std::int64_t available = stream.Size() - stream.Position();
    std::int64_t left = available;
    auto take = [&](std::int64_t bytes, const char* what) {
        if (bytes > left)
            bad(std::string(what) + " needs " + std::to_string(bytes) + " bytes, " + std::to_string(left) + " remain");
        left -= bytes;
    };
    take(5, "the header");
    const unsigned flags = stream.ReadU8();
    // A value above 15 is refused before any size is computed from the flags.
    if (flags > 15) bad("unknown content flags " + std::to_string(flags));
    const std::int32_t n = stream.ReadI32();
    if (n < 0) bad("negative point count " + std::to_string(n));
    const int extras = std::max(0, FImpl->ValueLists.Count() - 2);
    // Bytes each point needs apart from its label text: X values and colours, no labels, one extra
    // list and no marks give 8 + 8 + 4 + 8 = 28.
    const std::int64_t fixed = ((flags & scfXValues) ? 8 : 0) + 8 + ((flags & scfPointColors) ? 4 : 0) +
                               ((flags & scfLabels) ? 4 : 0) + 8 * std::int64_t(extras) +
                               ((flags & scfCustomMarks) ? kMarkPositionSize : 0);
    // Checked before any vector is sized by n, so a large count in a short block fails here
    // instead of allocating.
    if (fixed * n > left)
        bad(std::to_string(n) + " points need at least " + std::to_string(fixed * n) + " bytes, " +
            std::to_string(left) + " remain");

    std::vector<double> other((flags & scfXValues) ? std::size_t(n) : 0);
    std::vector<double> mandatory{};
    mandatory.resize(std::size_t(n));
    std::vector<TColor> colors((flags & scfPointColors) ? std::size_t(n) : 0);
    std::vector<std::string> labels((flags & scfLabels) ? std::size_t(n) : 0);
    // Flat storage: list k of point i is at index i × extras + k.
    std::vector<double> extra(std::size_t(n) * std::size_t(extras));
    std::vector<TSeriesMarkPosition> positions((flags & scfCustomMarks) ? std::size_t(n) : 0);
    std::vector<unsigned char> buf;
    // Without labels every record has the same size, so fixed × n bytes are charged and read in
    // one call.
    if (!(flags & scfLabels)) {
        // Records of one size: read at once.
        buf.resize(std::size_t(fixed * n));
        take(fixed * n, "the points");
        if (!buf.empty()) stream.ReadBuffer(buf.data(), buf.size());
    }
    const unsigned char* p = buf.data();
    // Holds the part of a labelled point before its text: at most 8 + 8 + 4 + 4 = 24 bytes.
    unsigned char rec[8 + 8 + 4 + 4];
    for (std::int32_t i = 0; i < n; ++i) {
        if (flags & scfLabels) {
            // Up to the label, then the label, then the rest.
            const std::size_t head = ((flags & scfXValues) ? 8 : 0) + 8 + ((flags & scfPointColors) ? 4 : 0) + 4;
            take(std::int64_t(head), "a point");
            stream.ReadBuffer(rec, head);
            p = rec;
        }
        if (flags & scfXValues) other[std::size_t(i)] = cb::rtl::GetLEDouble(p), p += 8;
        mandatory[std::size_t(i)] = cb::rtl::GetLEDouble(p), p += 8;
        if (flags & scfPointColors) {
            colors[std::size_t(i)] = cb::rtl::GetLE32(p), p += 4;
            // Colours outside kColorRange stop the read.
            if (!kColorRange.Holds(colors[std::size_t(i)]))
                bad("point " + std::to_string(i) + " has no colour but " + std::to_string(colors[std::size_t(i)]));
        }
        if (flags & scfLabels) {
            // The label length comes from the head and is charged before ReadString, so a length
            // larger than what remains fails.
            const std::uint32_t len = cb::rtl::GetLE32(p);
            take(std::int64_t(len), "a label");
            labels[std::size_t(i)] = stream.ReadString(len);
            // The extra values and the mark after the label go into buf, so p walks on over them
            // the same way as in the single-read case.
            const std::int64_t rest = 8 * std::int64_t(extras) + ((flags & scfCustomMarks) ? kMarkPositionSize : 0);
            take(rest, "a point");
            buf.resize(std::size_t(rest));
            if (rest > 0) stream.ReadBuffer(buf.data(), buf.size());
            p = buf.data();
        }
        for (int k = 0; k < extras; ++k)
            extra[std::size_t(i) * std::size_t(extras) + std::size_t(k)] = cb::rtl::GetLEDouble(p), p += 8;
        if (flags & scfCustomMarks) {
            positions[std::size_t(i)] = getPosition(p), p += kMarkPositionSize;
            if (!onChart(positions[std::size_t(i)]))
                bad("the mark of point " + std::to_string(i) + " lies outside " + std::to_string(kCoordinateRange.Low) +
                    ".." + std::to_string(kCoordinateRange.High));
        }
    }

    // The clear and the adds call out (OnClearValues, OnBeforeAdd, the
    // dependents): a handler that frees the series ends the reading.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // RemoveAllPoints runs only after the whole block has been parsed and checked.
    RemoveAllPoints();
    if (!self) return;
    // Updates are held across the adds. The guard releases them on an early return or an
    // exception, and only while the series lives; on the normal path it is dismissed and
    // ReleaseUpdates is called directly.
    HoldUpdates();
    auto release = cb::rtl::OnScopeExit([&self] {
        if (self) self->ReleaseUpdates();
    });
    // AddPoint takes the two values in the order (x, y); when FYMandatory is false, the mandatory
    // value goes first.
    const bool swapped = !FYMandatory;
    // Points land in the series' X order, which may not be the stream's: the
    // stream index of each point in the series' order, so that a mark
    // position goes to its own point once every point is in.
    std::vector<std::int32_t> streamIndexAt;
    if (flags & scfCustomMarks) streamIndexAt.reserve(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t u = std::size_t(i);
        // Without stored X values, the stream index serves as X: point 3 gets 3.
        const double a = (flags & scfXValues) ? other[u] : double(i);
        const double b = mandatory[u];
        // The extra values are parked on their lists before AddPoint, so the add can take them.
        for (int k = 0; k < extras; ++k)
            FImpl->ValueLists[k + 2]->SetParkedValue(extra[u * std::size_t(extras) + std::size_t(k)]);
        std::optional<std::string> label;
        if (flags & scfLabels) label = std::move(labels[u]);
        const int at = swapped ? AddPoint(b, a, label, (flags & scfPointColors) ? colors[u] : clDefault)
                               : AddPoint(a, b, label, (flags & scfPointColors) ? colors[u] : clDefault);
        if (!self) return;
        // A negative index means no point was added, so its extra values and mark are skipped.
        if (at < 0) continue;
        // A series type may give a new point values of its own (a Gantt
        // task starts without a next task): the stored ones win.
        for (int k = 0; k < extras; ++k) {
            const double v = extra[u * std::size_t(extras) + std::size_t(k)];
            if (FImpl->ValueLists[k + 2]->Value(at) != v) FImpl->ValueLists[k + 2]->SetValue(at, v);
        }
        // Inserting at at keeps the list in series order. Stream points with X 5, 1 and 3 land at
        // 0, 0 and 1, giving [1, 2, 0], which is the series order of X 1, 3, 5. The at ≤ size
        // check keeps the insert inside the vector.
        if ((flags & scfCustomMarks) && at <= int(streamIndexAt.size()))
            streamIndexAt.insert(streamIndexAt.begin() + at, i);
    }
    // Series position k takes the mark of stream point streamIndexAt[k]; PointCount bounds the
    // loop.
    for (std::size_t k = 0; k < streamIndexAt.size() && int(k) < PointCount(); ++k)
        FMarks->Positions().Ensure(int(k)) = positions[std::size_t(streamIndexAt[k])];
    release.Dismiss();
    ReleaseUpdates();
    // ManualData is set only if the series survived ReleaseUpdates.
    if (self) FImpl->ManualData = true;
}

// --- stored properties ---

namespace {

// The message names the series, so a failed load shows which series held the bad property.
[[noreturn]] void badProperty(const TChartSeries& series, const std::string& what) {
    throw cb::rtl::EReadError("Series \"" + series.Name() + "\": " + what);
}

// Returns the alternative T of the stored value, or throws with the property's name and the
// expected kind.
template <class T>
const T& valueOf(const TChartSeries& series, const TStoredProperty& p, const char* kind) {
    if (const T* v = std::get_if<T>(&p.Value)) return *v;
    badProperty(series, "stored property \"" + p.Name + "\" is not " + kind);
}

}  // namespace

bool TChartSeries::IsValueFormatStored() const {
    // Stored only when it differs from the default text PlotText gives.
    return FSettings.ValueFormat != PlotText(TPlotText::txtValuesFormat);
}

bool TChartSeries::IsPercentFormatStored() const {
    return FSettings.PercentFormat != PlotText(TPlotText::txtPercentFormat);
}

std::vector<TStoredProperty> TChartSeries::StoredProperties() {
    std::vector<TStoredProperty> out;
    // Each property is written only when it differs from its default, so reading a file without it
    // leaves the default in place.
    if (!Identifier().empty()) out.push_back({"Identifier", Identifier()});
    // Only the low six bits are stored; ReadStoredProperty masks again on reading.
    if (Style() != 0) out.push_back({"Style", std::int32_t(Style() & 0x3F)});
    // Sources are listed by name, and only when there is more than one.
    if (FDataSources.Count() > 1) {
        std::vector<std::string> names;
        for (const TChartSeries* source : FDataSources.Items()) names.push_back(source->Name());
        out.push_back({"DataSources", std::move(names)});
    }
    if (TSeriesChart* chart = ParentChart()) {
        // Gives the axis' index among the chart's custom axes, or −1 for null or for an axis not
        // among them, so only custom axes are stored.
        auto customIndex = [chart](const TChartAxis* axis) {
            for (int i = 0; axis && i < chart->CustomAxes().Count(); ++i)
                if (chart->CustomAxes().AxisAt(i) == axis) return i;
            return -1;
        };
        if (const int i = customIndex(FCustomHoriz); i >= 0) out.push_back({"CustomHorizAxis", std::int32_t(i)});
        if (const int i = customIndex(FCustomVert); i >= 0) out.push_back({"CustomVertAxis", std::int32_t(i)});
    }
    if (IsSeriesColorStored()) out.push_back({"SeriesColor", std::int32_t(FSettings.Color)});
    if (IsValueFormatStored()) out.push_back({"ValueFormat", FSettings.ValueFormat});
    if (IsPercentFormatStored()) out.push_back({"PercentFormat", FSettings.PercentFormat});
    // The points are written with WriteData into memory and stored as one binary block.
    if (StoresData()) {
        cb::rtl::TMemoryStream data;
        WriteData(data);
        out.push_back({"Data", TStoredBinary{std::string(data.View())}});
    }
    return out;
}

bool TChartSeries::ReadStoredProperty(const TStoredProperty& p) {
    const std::string& name = p.Name;
    if (name == "Identifier") {
        SetIdentifier(valueOf<std::string>(*this, p, "a text"));
    } else if (name == "Style") {
        // Masked again, so a wider stored value cannot set higher bits.
        SetStyle(unsigned(valueOf<std::int32_t>(*this, p, "an integer")) & 0x3F);
    } else if (name == "DataSources") {
        // Only the names are kept here; Loaded links them once every series exists.
        FImpl->SourceNames = valueOf<std::vector<std::string>>(*this, p, "a list of texts");
    } else if (name == "CustomHorizAxis" || name == "CustomVertAxis") {
        const std::int32_t index = valueOf<std::int32_t>(*this, p, "an integer");
        TSeriesChart* chart = ParentChart();
        if (!chart) badProperty(*this, "\"" + name + "\" needs the series' chart");
        // The index must name an existing custom axis: index 2 with 2 custom axes is refused.
        if (index < 0 || index >= chart->CustomAxes().Count())
            badProperty(*this, "\"" + name + "\" names custom axis " + std::to_string(index) + " of " +
                                   std::to_string(chart->CustomAxes().Count()));
        if (name == "CustomHorizAxis")
            SetCustomHorizAxis(chart->CustomAxes().AxisAt(index));
        else
            SetCustomVertAxis(chart->CustomAxes().AxisAt(index));
    } else if (name == "SeriesColor") {
        // int32 to uint32 to TColor keeps the bits, matching the int32 cast used when writing.
        SetSeriesColor(TColor(std::uint32_t(valueOf<std::int32_t>(*this, p, "an integer"))));
    } else if (name == "ValueFormat") {
        SetValueFormat(valueOf<std::string>(*this, p, "a text"));
    } else if (name == "PercentFormat") {
        SetPercentFormat(valueOf<std::string>(*this, p, "a text"));
    } else if (name == "Data") {
        cb::rtl::TMemoryStream data;
        data.WriteBuffer(valueOf<TStoredBinary>(*this, p, "a binary block").Bytes);
        // Rewound, so ReadData counts the whole block as available.
        data.SetPosition(0);
        ReadData(data);
    } else {
        // False for unknown names, so the caller can handle the property some other way.
        return false;
    }
    return true;
}

void TChartSeries::Loaded() {
    if (FImpl->SourceNames) {
        // The names are moved out and the member is reset, so a second Loaded does not link again.
        const std::vector<std::string> names = std::move(*FImpl->SourceNames);
        FImpl->SourceNames.reset();
        // Found and checked first: a stored cycle would refill without end.
        std::vector<TChartSeries*> sources;
        // Without a chart, sources stays empty, and the series ends unlinked from every source.
        if (TSeriesChart* chart = ParentChart())
            for (const std::string& name : names)
                for (TChartSeries* s : chart->SeriesList().Items()) {
                    // Only the first series with that name is taken; the break skips later ones.
                    if (s->Name() != name) continue;
                    try {
                        // A source that would feed this series back into itself throws here, and
                        // that becomes a read error naming the source.
                        ValidateSourceSeries(s);
                    } catch (const std::exception&) {
                        badProperty(*this, "would feed itself through data source \"" + name + "\"");
                    }
                    // A name listed twice gives one link only.
                    if (std::find(sources.begin(), sources.end(), s) == sources.end()) sources.push_back(s);
                    break;
                }
        // The old links are dropped before the new ones are made.
        UnlinkFromSources();
        for (TChartSeries* s : cb::rtl::LiveItems(sources)) LinkSourceComponent(s);
    }
    // The data refresh is requested on every Loaded, with or without stored sources.
    RequestDataRefresh();
}

}  // namespace cb::chart
