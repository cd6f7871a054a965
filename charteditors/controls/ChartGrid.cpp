/*
 * A table view of a chart's series, or of one series, that reads and writes their points. Column 0
 * numbers the points. Optional colour and label columns follow, then one column for each value
 * list of each shown series; the X list appears only when XColumn allows. RecalcDimensions
 * rebuilds the column list and row count, and the model computes every cell from them on each
 * read. Typed text goes through SetCellText, which parses numbers and dates with the format
 * settings and appends null points as needed. The grid listens to the chart's series events and
 * lays itself out again. While the grid is writing it skips this, and while a cell editor is open
 * it defers the work through FLayoutOwed. In 3D mode, for a series with its own Z values, distinct
 * X values become columns and distinct Z values become rows. User-dragged sizes are reapplied
 * after each layout.
 */
#include "charteditors/controls/ChartGrid.h"

#include "chart/component/ChartLegend.h"
#include "chart/core/PlotTexts.h"
#include "chart/panel/PlotButtons.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/SeriesContent.h"
#include "chart/tools/CustomAxisPanel.h"

#include "platform/gfx/Color.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/Strings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace cb::charteditors {

using cb::chart::TChartSeries;
using cb::chart::TChartValueList;
using cb::chart::TCustomAxisPanel;

namespace {

// Rows are this high, but the titles' row.
constexpr int kRowHeight = 16;
// Row 0 is taller, since the delegate draws a 12-pixel legend symbol at 4, 4 in it.
constexpr int kTitleRowHeight = 20;

// 1899-12-30, day 0 of the date-time values.
const QDate kDayZero(1899, 12, 30);

// The reading picture for a date or time picture of the format settings
// made of day, month, year, hour, minute and second fields and separators
// ("dd/mm/yyyy", "hh:nn:ss"); empty for any other.
QString ReadingPicture(const std::string& picture) {
    // The picture letters are translated to Qt's: 'm' becomes 'M' (month) and 'n' becomes 'm'
    // (minute). '/' and ':' become the format settings' separators. For example, "dd/mm/yyyy" with
    // a '.' date separator gives "dd.MM.yyyy".
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    QString out;
    for (const char c : picture) {
        switch (c) {
        case 'd':
        case 'y':
        case 'h':
        case 's':
            out += QChar(c);
            break;
        case 'm':
            out += QChar('M');
            break;
        case 'n':
            out += QChar('m');
            break;
        case '/':
            out += QChar(fs.DateSeparator);
            break;
        case ':':
            out += QChar(fs.TimeSeparator);
            break;
        case ' ':
        case '-':
        case '.':
            out += QChar(c);
            break;
        default:
            // Any other character, such as 'a' or 'z', makes the whole picture unusable, and
            // callers then skip it.
            return {};
        }
    }
    return out;
}

// A number typed by the user as the cells show it (the user's decimal
// separator, the whole part grouped in threes by the thousands separator),
// or as the program writes numbers ("1234.5", "1e3"); false for anything
// else.
bool ReadNumber(const QString& text, double& value) {
    // Example with ',' for thousands and '.' for decimals: "-1,234.5" is rebuilt as "-1234.5"
    // before parsing.
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    const std::string typed = text.trimmed().toStdString();
    std::string plain;
    std::size_t i = 0;
    // One leading sign is copied as it is.
    if (i < typed.size() && (typed[i] == '-' || typed[i] == '+')) plain += typed[i++];
    // The whole part: its groups after the first hold three digits each.
    int digits = 0;
    bool grouped = false, wellGrouped = true;
    for (; i < typed.size() && typed[i] != fs.DecimalSeparator; ++i) {
        const char c = typed[i];
        if (c == fs.ThousandSeparator) {
            // A separator is accepted only after at least one digit. The first group may hold 1 to
            // 3 digits and every later group exactly 3. So ",123" and "1234,567" fail.
            wellGrouped = wellGrouped && digits >= 1 && (grouped ? digits == 3 : digits <= 3);
            grouped = true;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            plain += c;
            ++digits;
        } else {
            break;  // an exponent, or no number
        }
    }
    // The last group must also hold 3 digits. "12,34" fails here and falls through to parsing the
    // raw text.
    if (grouped) wellGrouped = wellGrouped && digits == 3;
    if (wellGrouped) {
        if (i < typed.size() && typed[i] == fs.DecimalSeparator) {
            plain += '.';
            ++i;
        }
        plain += typed.substr(i);
        if (cb::rtl::TryStrToFloat(plain, value)) return true;
    }
    // Reached when grouping is malformed or the rebuilt text does not parse; the untouched text
    // gets one more try.
    return cb::rtl::TryStrToFloat(typed, value);
}

// A date-time typed by the user: a number of days, a date and time as the
// cells show them, in the locale's or ISO form, or a time; false for
// anything else.
bool ReadDateTime(const QString& text, double& value) {
    // A plain number is taken as a count of days, including its fraction.
    if (ReadNumber(text, value)) return true;
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    const QString shownDate = ReadingPicture(fs.ShortDateFormat);
    QStringList dateTimes, dates{shownDate}, times;
    for (const std::string& t : {fs.LongTimeFormat, fs.ShortTimeFormat}) {
        const QString time = ReadingPicture(t);
        // Date-time and time pairs are built only when both pictures translate. An empty date
        // picture still goes into the date list and is skipped there.
        if (shownDate.isEmpty() || time.isEmpty()) continue;
        dateTimes << shownDate + ' ' + time;
        times << time;
    }
    const QLocale locale;
    for (const QString& format :
         dateTimes + QStringList{locale.dateTimeFormat(QLocale::ShortFormat), QString("yyyy-MM-dd hh:mm:ss"),
                                 QString("yyyy-MM-dd hh:mm"), QString("yyyy-MM-ddThh:mm:ss")}) {
        if (format.isEmpty()) continue;
        const QDateTime dt = QDateTime::fromString(text, format);
        if (dt.isValid()) {
            // Whole days since 1899-12-30 plus the fraction of the day. For example, "2000-01-01
            // 12:00:00" gives 36526.5.
            value = kDayZero.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    // The formats are tried in order: the cells' own picture, then the locale's short form, then
    // ISO.
    for (const QString& format : dates + QStringList{locale.dateFormat(QLocale::ShortFormat), QString("yyyy-MM-dd")}) {
        if (format.isEmpty()) continue;
        const QDate d = QDate::fromString(text, format);
        if (d.isValid()) {
            value = kDayZero.daysTo(d);
            return true;
        }
    }
    for (const QString& format :
         times + QStringList{QString("hh:mm:ss"), QString("h:mm:ss"), QString("hh:mm"), QString("h:mm")}) {
        const QTime t = QTime::fromString(text, format);
        if (t.isValid()) {
            // A time alone is a fraction of a day with no date part; for example, "06:00" gives
            // 0.25.
            value = t.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    return false;
}

}  // namespace

// Cells computed from the series on every read.
class TChartGridModel : public QAbstractTableModel {
public:
    // The model holds no data of its own. Every answer is read from the grid's FRows, FColumns and
    // series, so a layout only needs Reset or Refresh.
    explicit TChartGridModel(TChartGrid* grid) : QAbstractTableModel(grid), FGrid(grid) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FGrid->FRows; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(FGrid->FColumns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int col = index.column(), row = index.row();
        // Fixed cells are column 0 and the header rows. They are aligned left, painted in the
        // button colour, and never selectable or editable.
        const bool fixed = col == 0 || row < FGrid->HeaderRows();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(FGrid->CellText(col, row));
        case Qt::TextAlignmentRole:
            if (fixed || col == FGrid->LabelsColumn()) return int(Qt::AlignLeft | Qt::AlignVCenter);
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            if (fixed) return FGrid->palette().button();
            // A colour cell takes its point's colour as background; a point coloured clNone shows
            // the default background.
            if (col == FGrid->ColorsColumn()) {
                const auto [s, r] = FGrid->CellPoint(col, row);
                if (s && r >= 0 && s->PointColor(r) != cb::gfx::clNone)
                    return QBrush(cb::gfx::ToQColor(cb::gfx::ColorToRGB(s->PointColor(r))));
            }
            return {};
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (index.column() == 0 || index.row() < FGrid->HeaderRows()) return Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The colour column is never edited as text; its colours are set through EditCellColor.
        if (FGrid->AllowEditing && index.column() != FGrid->ColorsColumn()) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return false;
        // Reports success even when SetCellText rejects the text, so the editor closes either way.
        FGrid->SetCellText(index.column(), index.row(), value.toString().toStdString());
        return true;
    }
    // A full reset is needed because the column and row counts change with each layout.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    // Tells views that every cell changed while keeping the current cell and selection, for edits
    // that leave the row count as it was.
    void Refresh() {
        if (rowCount({}) > 0 && columnCount({}) > 0)
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
    }

private:
    TChartGrid* FGrid;  // owner
};

// Row 0 over a series' first column: its legend symbol (12 x 12 at 4, 4)
// and its title (at 18, 4); every other cell as the model says.
class TChartGridDelegate : public QStyledItemDelegate {
public:
    explicit TChartGridDelegate(TChartGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    // Only row 0 over a series' first column is drawn here; every other cell uses the standard
    // delegate.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int col = index.column();
        if (index.row() != 0 || col <= 0 || col >= FGrid->ColCount() || !FGrid->FColumns[col].FirstOfSeries) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        TChartSeries* s = FGrid->FColumns[col].Series;
        const QRect r = option.rect;
        painter->save();
        painter->setClipRect(r);
        painter->fillRect(r, FGrid->palette().button());
        {
            cb::gfx::TCanvas canvas(painter);
            cb::chart::DrawSeriesLegendSymbol(*s, canvas, {r.left() + 4, r.top() + 4, r.left() + 16, r.top() + 16},
                                              FGrid->ListenedChart());
        }
        // The clip is set again once the canvas is gone, so the title stays inside the cell
        // whatever the symbol drawing left behind.
        painter->setClipRect(r);
        painter->setFont(FGrid->font());
        painter->setPen(FGrid->palette().text().color());
        painter->setBrush(Qt::NoBrush);
        painter->drawText(r.adjusted(18, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          QString::fromStdString(cb::chart::GetSeriesDisplayTitle(*s)));
        painter->restore();
    }

private:
    TChartGrid* FGrid;  // owner
};

// The minimum section size of 1 lets the hand-sizing in mouseMoveEvent go down to one pixel. Mouse
// tracking lets the split cursor show over grid lines with no button held. When the chart, the
// series or the listened chart goes, the grid is rebuilt without it.
TChartGrid::TChartGrid(QWidget* parent) : QTableView(parent), TFreeableWidget(this), FModel(new TChartGridModel(this)) {
    setModel(FModel);
    setItemDelegate(new TChartGridDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setMinimumSectionSize(1);
    viewport()->setMouseTracking(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    FChart.OnGone = [this] { Recalc(); };
    FSeries.OnGone = [this] { Recalc(); };
    FListened.OnGone = [this] { Recalc(); };
    RecalcDimensions();
}

bool TChartGrid::event(QEvent* e) {
    return TakeEvent(e, [&] { return QTableView::event(e); });
}

bool TChartGrid::viewportEvent(QEvent* e) {
    const cb::desktop::TWidgetBusy busy(*this);
    return QTableView::viewportEvent(e);
}

// FDestroying stops any further layout or event handling. The hooks and OnGone callbacks are
// cleared before unlistening, so nothing calls back into the grid while it is torn down.
TChartGrid::~TChartGrid() {
    FDestroying = true;
    UpdateHook = nullptr;
    SelectCellHook = nullptr;
    FChart.OnGone = FSeries.OnGone = FListened.OnGone = nullptr;
    Listen(nullptr);
}

TCustomAxisPanel* TChartGrid::Chart() const {
    return FChart.As<TCustomAxisPanel>();
}

TChartSeries* TChartGrid::Series() const {
    return FSeries.As<TChartSeries>();
}

TCustomAxisPanel* TChartGrid::ListenedChart() const {
    return FListened.As<TCustomAxisPanel>();
}

// The grid is removed from the old chart's listeners before registering with the new one, so it is
// never registered with two charts at once.
void TChartGrid::Listen(TCustomAxisPanel* chart) {
    if (TCustomAxisPanel* old = ListenedChart()) old->RemoveListener(this);
    FListened.Clear();
    if (chart) {
        FListened.Set(TEditedObject::Part(chart, chart));
        chart->Listeners().Add(this);
    }
}

// Switching charts drops user-dragged sizes and any single series. Recalc runs even for the same
// chart, which also moves the current cell to the first data cell.
void TChartGrid::SetChart(TCustomAxisPanel* chart) {
    if (chart != Chart()) {
        FSizedColumns.clear();
        FSizedRows.clear();
        FSeries.Clear();
        FChart.Clear();
        if (chart) FChart.Set(TEditedObject::Part(chart, chart));
        Listen(chart);
    }
    Recalc();
}

// The grid listens to the series' own chart, so events about that series still arrive.
void TChartGrid::SetSeries(TChartSeries* series) {
    if (series != Series()) {
        FSizedColumns.clear();
        FSizedRows.clear();
        FChart.Clear();
        FSeries.Clear();
        if (series) FSeries.Set(TEditedObject::Element(series));
        Listen(series ? ChartOf(*series) : nullptr);
    }
    Recalc();
}

void TChartGrid::SetShowColors(bool on) {
    if (on == FShowColors) return;
    FShowColors = on;
    RecalcDimensions();
}

void TChartGrid::SetShowLabels(bool on) {
    if (on == FShowLabels) return;
    FShowLabels = on;
    RecalcDimensions();
}

void TChartGrid::SetShowXValues(TChartGridShow show) {
    FShowXValues = show;
    RecalcDimensions();
}

void TChartGrid::SetGrid3DMode(bool on) {
    FGrid3DMode = on;
    Recalc();
}

bool TChartGrid::SeriesHasZValues(TChartSeries& series) {
    return ZValues(series) != nullptr;
}

// The third value list counts as Z only when the series says it has its own Z values.
TChartValueList* TChartGrid::ZValues(TChartSeries& series) {
    return series.HasOwnZValues() && series.ValueLists().Count() > 2 ? series.ValueLists()[2] : nullptr;
}

// With one series shown, only that series can form the matrix. Otherwise the first shown series
// with Z values is used.
TChartSeries* TChartGrid::FindMatrixSeries() const {
    if (TChartSeries* s = Series()) return SeriesHasZValues(*s) ? s : nullptr;
    for (TChartSeries* s : ShownSeries())
        if (SeriesHasZValues(*s)) return s;
    return nullptr;
}

// Example: points at (X, Z) of (1,10), (2,10) and (1,20) give X {1,2} and Z {10,20}. That makes
// three columns, including the numbers column, and 2+2 rows. The cell at X 2, Z 20 finds no point
// and stays empty. The label and colour columns are switched off for this view.
bool TChartGrid::LayMatrixOut() {
    FMatrix = FGrid3DMode ? FindMatrixSeries() : nullptr;
    FMatrixX.clear();
    FMatrixZ.clear();
    FMatrixPoints.clear();
    if (!FMatrix) return false;
    TChartSeries* s = FMatrix;
    TChartValueList* z = ZValues(*s);
    const int n = s->PointCount();
    for (int i = 0; i < n; ++i) {
        const double x = s->XValues().Value(i), zi = z->Value(i);
        FMatrixX.push_back(x);
        FMatrixZ.push_back(zi);
        FMatrixPoints.emplace(std::pair{x, zi}, i);  // the first point at (X, Z) wins
    }
    for (auto* values : {&FMatrixX, &FMatrixZ}) {
        std::sort(values->begin(), values->end());
        values->erase(std::unique(values->begin(), values->end()), values->end());
    }
    FShowLabels = false;
    FShowColors = false;
    for (size_t k = 0; k < FMatrixX.size(); ++k) FColumns.push_back({s, &s->MandatoryList(), k == 0});
    FRows = 2 + int(FMatrixZ.size());
    return true;
}

int TChartGrid::RowCount() const {
    return FRows;
}

int TChartGrid::ColCount() const {
    return int(FColumns.size());
}

// During an seRemove event, FLeaving keeps the departing series out of every list this grid
// builds.
std::vector<TChartSeries*> TChartGrid::ShownSeries() const {
    if (TChartSeries* s = Series()) return {s};
    std::vector<TChartSeries*> out;
    if (TCustomAxisPanel* c = Chart())
        for (int i = 0; i < c->NumberOfSeries(); ++i)
            if (c->SeriesAt(i) != FLeaving) out.push_back(c->SeriesAt(i));
    return out;
}

bool TChartGrid::SeriesExists(const TChartSeries* s) const {
    const auto shown = ShownSeries();
    return std::find(shown.begin(), shown.end(), s) != shown.end();
}

// The colour column is always column 1 when present, and the label column follows it, at 2 or else
// 1.
int TChartGrid::ColorsColumn() const {
    return FShowColors && ColCount() > 1 ? 1 : -1;
}

int TChartGrid::LabelsColumn() const {
    return FShowLabels && ColCount() > 1 ? (ColorsColumn() == 1 ? 2 : 1) : -1;
}

bool TChartGrid::XColumn(TChartSeries& s) const {
    // The position list gets a column only when it carries data of its own.
    return FShowXValues == cgsAuto ? cb::chart::SeriesNeedsXValues(s) : FShowXValues == cgsYes;
}

TChartSeries* TChartGrid::ColumnSeries(int col) const {
    return col >= 0 && col < ColCount() ? FColumns[col].Series : nullptr;
}

TChartValueList* TChartGrid::ColumnList(int col) const {
    return col >= 0 && col < ColCount() ? FColumns[col].List : nullptr;
}

// Rows are the header rows plus the longest series' point count, and at least one data row. With
// no points there is still a line to type into. The current cell is clamped into the new bounds;
// for example, row 10 becomes row 5 when the grid shrinks to six rows.
void TChartGrid::RecalcDimensions() {
    if (FDestroying) return;
    FLayoutOwed = false;
    const QModelIndex keep = currentIndex();
    FColumns.assign(1, TColumn{});
    if (!LayMatrixOut()) {
        const bool attached = Chart() || Series();
        if (FShowColors && attached) FColumns.push_back({});
        if (FShowLabels && attached) FColumns.push_back({});
        int points = 0;
        for (TChartSeries* s : ShownSeries()) {
            const bool x = XColumn(*s);
            bool first = true;
            for (int i = 0; i < s->ValueLists().Count(); ++i) {
                TChartValueList* list = s->ValueLists()[i];
                if (list == &s->OtherList() && !x) continue;
                FColumns.push_back({s, list, first});
                first = false;
            }
            points = std::max(points, s->PointCount());
        }
        FRows = HeaderRows() + std::max(1, points);
    }
    FModel->Reset();
    setColumnWidth(0, 30);
    if (FShowColors && ColCount() >= 2) setColumnWidth(1, 40);
    // Wide enough for what a column shows (the delegate's measure, over at
    // most the header's precision of rows), within bounds.
    for (int c = FShowColors ? 2 : 1; c < ColCount(); ++c) setColumnWidth(c, std::clamp(sizeHintForColumn(c), 64, 200));
    setRowHeight(0, kTitleRowHeight);
    // User-dragged sizes are reapplied after the default widths, for columns and rows that still
    // exist.
    ApplySizes();
    int row = keep.isValid() ? std::clamp(keep.row(), HeaderRows(), std::max(HeaderRows(), FRows - 1)) : HeaderRows();
    int col = keep.isValid() ? std::clamp(keep.column(), 1, std::max(1, ColCount() - 1)) : 1;
    if (ColCount() >= 2 && FRows > HeaderRows()) setCurrentIndex(FModel->index(row, std::min(col, ColCount() - 1)));
    RunUpdateHook();
}

// Unlike RecalcDimensions, this also moves the current cell to the first data cell.
void TChartGrid::Recalc() {
    RecalcDimensions();
    if (ColCount() >= 2 && FRows > HeaderRows()) setCurrentIndex(FModel->index(HeaderRows(), 1));
    viewport()->update();
}

void TChartGrid::RunUpdateHook() {
    if (!Gone()) cb::rtl::CallOut(UpdateHook);
}

// Column 0 shows 0-based point numbers, or the Z values in the matrix view, with "#" on the names
// row. On the names row, header cells show list names or the matrix's X values. The other header
// row shows each series' title over its first column.
std::string TChartGrid::CellText(int col, int row) const {
    const int headers = HeaderRows();
    const int names = FShowFields ? 1 : 0;
    if (col == 0) {
        if (FMatrix && row >= headers && row - headers < int(FMatrixZ.size()))
            return cb::rtl::FloatToStr(FMatrixZ[row - headers]);
        if (row >= headers) return std::to_string(row - headers);
        return row == names ? "#" : "";
    }
    if (row < headers) {
        if (row == names) {
            if (FMatrix) return col - 1 < int(FMatrixX.size()) ? cb::rtl::FloatToStr(FMatrixX[col - 1]) : "";
            if (col == LabelsColumn()) return cb::chart::PlotText(cb::chart::TPlotText::txtText);
            if (col == ColorsColumn()) return cb::chart::PlotText(cb::chart::TPlotText::txtStyleColors);
            if (const TChartValueList* list = ColumnList(col)) return list->Name();
        } else if (col < ColCount() && FColumns[col].FirstOfSeries) {
            return cb::chart::GetSeriesDisplayTitle(*FColumns[col].Series);
        }
        return "";
    }
    if (col == LabelsColumn()) {
        const int r = row - headers;
        // The label column shows the label of the first shown series that has one for this point.
        for (TChartSeries* s : ShownSeries())
            if (s->Labels().Count() > r) return s->PointLabel(r);
        return "";
    }
    TChartValueList* list = ColumnList(col);
    const auto [s, r] = CellPoint(col, row);
    if (!s || !list || r < 0 || s->IsEmptyPoint(r)) return "";
    const double v = list->Value(r);
    // Date-time values of 1 or more show as a date and time; a value under 1, such as 0.25, shows
    // as a time only.
    if (list->DateTime()) return v >= 1 ? cb::rtl::DateTimeToStr(v) : cb::rtl::TimeToStr(v);
    return cb::rtl::FormatFloat(s->ValueFormat(), v);
}

void TChartGrid::Changed(TChartSeries* series) {
    series->NotifyDataChanged();
    series->InvalidateChart();
}

// Returns the series and point index behind a cell, with -1 when the row has no point. The colour
// column maps to the series of the first value column.
std::pair<TChartSeries*, int> TChartGrid::CellPoint(int col, int row) const {
    const int r = row - HeaderRows();
    if (r < 0 || row >= FRows || col <= 0 || col >= ColCount()) return {nullptr, -1};
    if (FMatrix) {
        if (r >= int(FMatrixZ.size())) return {nullptr, -1};
        const auto at = FMatrixPoints.find({FMatrixX[col - 1], FMatrixZ[r]});
        return {FMatrix, at == FMatrixPoints.end() ? -1 : at->second};
    }
    TChartSeries* s = col == ColorsColumn() ? ColorColumnSeries() : ColumnSeries(col);
    return {s, s && r < s->PointCount() ? r : -1};
}

// Header rows, the numbers column and the colour column take no text. In the matrix view, only a
// cell that already has a point does.
void TChartGrid::SetCellText(int col, int row, const std::string& text) {
    if (row < HeaderRows()) return;
    int r = row - HeaderRows();
    if (col <= 0 || col >= ColCount() || col == ColorsColumn()) return;
    if (FMatrix) {
        // Only a point that stands at the cell's X and Z takes the value.
        r = CellPoint(col, row).second;
        if (r < 0) return;
    }
    const auto shown = ShownSeries();
    if (shown.empty()) return;
    // The rows shown, and the line just below them where a new point is
    // typed; a row past that has no cell.
    int shownPoints = 0;
    for (TChartSeries* s : shown) shownPoints = std::max(shownPoints, s->PointCount());
    // With a longest series of 3 points, rows 0..3 are accepted; row 3 appends null points until
    // the series has 4, and row 4 is refused.
    if (r > shownPoints) return;
    const int rowsBefore = FRows;
    // FWriting makes HandleEvent skip the layout that this method's own changes would trigger.
    FWriting = true;
    if (col == LabelsColumn()) {
        for (TChartSeries* s : cb::rtl::LiveItems(shown)) {
            s->SetManualData(true);
            while (s->PointCount() <= r) s->AddNullValue();
            s->Labels().SetLabelText(r, text);
            Changed(s);
        }
    } else if (TChartSeries* s = ColumnSeries(col); s && ColumnList(col)) {
        TChartValueList* list = ColumnList(col);
        const QString typed = QString::fromStdString(text).trimmed();
        double value = 0;
        const bool blank = typed.isEmpty();
        const bool ok = !blank && (list->DateTime() ? ReadDateTime(typed, value) : ReadNumber(typed, value));
        // Blank text marks the point empty by giving it the clNone colour. A value typed into an
        // empty point resets its colour to clDefault. Text that parses neither way changes
        // nothing, but OnSetEditText is still called.
        if (blank || ok) {
            s->SetManualData(true);
            while (s->PointCount() <= r) s->AddNullValue();
            if (ok) {
                const bool wasNull = s->IsEmptyPoint(r);
                list->SetValue(r, value);
                list->SetModified(true);
                if (wasNull) s->SetPointColor(r, cb::gfx::clDefault);
            } else {
                s->SetPointColor(r, cb::gfx::clNone);
            }
            Changed(s);
        }
    }
    FWriting = false;
    // Points appended for the row: lay the rows out again once the editor
    // has closed.
    int points = 0;
    for (TChartSeries* s : shown) points = std::max(points, s->PointCount());
    // When points were appended, the new layout waits for the next event-loop turn, after the cell
    // editor that called setData has closed.
    if (HeaderRows() + std::max(1, points) != rowsBefore)
        QTimer::singleShot(0, this, [this] { RecalcDimensions(); });
    else
        FModel->Refresh();
    if (!Gone()) cb::rtl::CallOut(OnSetEditText, col, row, text);
}

// The first column carrying a series, since a label column may stand between the colour column and
// the values.
TChartSeries* TChartGrid::ColorColumnSeries() const {
    // The labels column may stand between: the first value column's series.
    for (int c = 1; c < ColCount(); ++c)
        if (FColumns[c].Series) return FColumns[c].Series;
    return nullptr;
}

TChartSeries* TChartGrid::ColorSeries() const {
    const int col = Col();
    return col == ColorsColumn() ? ColorColumnSeries() : ColumnSeries(col);
}

// Appends a null point to the current column's series and moves to the new last row. Not available
// in the matrix view.
void TChartGrid::AppendRow() {
    TChartSeries* s = ColorSeries();
    if (!AllowEditing || !s || FMatrix) return;
    s->SetManualData(true);
    s->AddNullValue();
    Changed(s);
    RecalcDimensions();
    setCurrentIndex(FModel->index(FRows - 1, std::max(1, Col())));
}

// The matrix view's rows are Z values, not points: it inserts and deletes
// no rows.
void TChartGrid::InsertRow() {
    const auto shown = ShownSeries();
    if (!AllowEditing || shown.empty() || FMatrix) return;
    for (TChartSeries* s : cb::rtl::LiveItems(shown)) {
        s->SetManualData(true);
        // Adds a null point at the end of every shown series, so all of them gain the new row.
        s->AddNullPoint(s->PointCount(), 0);
        Changed(s);
    }
    RecalcDimensions();
    setCurrentIndex(FModel->index(FRows - 1, std::max(1, Col())));
}

void TChartGrid::DeleteRow() {
    const int r = Row() - HeaderRows();
    if (!AllowEditing || r < 0 || FMatrix) return;
    for (TChartSeries* s : cb::rtl::LiveItems(ShownSeries())) {
        if (r >= s->PointCount()) continue;
        s->SetManualData(true);
        const bool x = XColumn(*s);
        s->DeletePoint(r);
        // When the X list has no column, its values are refilled with point indexes, so the
        // positions close up. For example, deleting point 1 of 3 leaves X values 0 and 1.
        if (!x) s->OtherList().FillWithIndexes();
        Changed(s);
    }
    RecalcDimensions();
}

bool TChartGrid::Editing() const {
    return state() == QAbstractItemView::EditingState;
}

bool TChartGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A call made while already editing, or for a cell that is not editable, goes to the base
    // class unchanged.
    if (Editing() || !index.isValid() || !(FModel->flags(index) & Qt::ItemIsEditable))
        return QTableView::edit(index, trigger, event);
    TChartSeries* s = ColumnSeries(index.column());
    // Points a source or function computes are not typed over.
    if (s && (s->DataSource() || s->Function())) return false;
    bool allow = true;
    // OnEditingCell may set allow to false to keep the cell closed.
    if (!Gone()) cb::rtl::CallOut(OnEditingCell, index.column(), index.row(), allow);
    if (!allow || Gone()) return false;
    const bool opened = QTableView::edit(index, trigger, event);
    // The update hook runs on the next loop turn, once the view is in its editing state.
    if (opened) QTimer::singleShot(0, this, [this] { RunUpdateHook(); });
    return opened;
}

void TChartGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // What changed while the editor was open is laid out now.
    if (FLayoutOwed && !Editing())
        RecalcDimensions();
    else
        RunUpdateHook();
}

void TChartGrid::EditCell() {
    if (!AllowEditing || Editing()) return;
    edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr);
    RunUpdateHook();
}

void TChartGrid::EndEdit(bool cancel) {
    if (!Editing()) return;
    // The open line editor is looked for as the cell's index widget, or else as the focus widget.
    // The text is committed unless cancelling.
    if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(currentIndex()) ? indexWidget(currentIndex())
                                                                            : QApplication::focusWidget())) {
        if (!cancel) commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    RunUpdateHook();
}

// The colour of the current cell's point: on the colour column the point of
// the series it shows, on a value column that column's point.
void TChartGrid::EditCellColor() {
    const auto [s, r] = CellPoint(Col(), Row());
    if (!AllowEditing || !s || r < 0) return;
    cb::gfx::TColor color = s->PointColor(r);
    if (cb::chart::EditColorWithDialog(this, color)) SetCellColor(color);
}

// Setting a colour also marks the series as holding manual data, and redraws its chart and the
// cells.
void TChartGrid::SetCellColor(cb::gfx::TColor color) {
    const auto [s, r] = CellPoint(Col(), Row());
    if (!s || r < 0) return;
    s->SetPointColor(r, color);
    s->SetManualData(true);
    s->InvalidateChart();
    FModel->Refresh();
    if (!Gone()) cb::rtl::CallOut(OnChangeColor);
}

bool TChartGrid::HasPoints() const {
    for (TChartSeries* s : ShownSeries())
        if (s->PointCount() > 0) return true;
    return false;
}

void TChartGrid::HandleEvent(cb::chart::TPlotEvent& event) {
    auto* e = dynamic_cast<cb::chart::TPlotSeriesEvent*>(&event);
    if (FDestroying || !e) return;
    switch (e->Code) {
    case cb::chart::seChangeTitle:
    case cb::chart::seChangeColor:
    case cb::chart::seChangeActive:
        viewport()->update();
        break;
    case cb::chart::seRemove: {
        // The chart tells before the series leaves its list: lay out without
        // it, so that no column keeps it.
        if (Editing()) EndEdit(true);
        // FLeaving is set only for the length of this layout.
        FLeaving = e->Series;
        RecalcDimensions();
        FLeaving = nullptr;
        break;
    }
    default:
        // The grid's own writes lay it out once they are done, and the
        // open cell editor stays until it closes.
        if (FWriting) break;
        if (Editing())
            FLayoutOwed = true;
        else
            RecalcDimensions();
    }
}

void TChartGrid::keyPressEvent(QKeyEvent* e) {
    // Keys with Ctrl, and every key while a cell editor is open, get the table view's own
    // handling.
    if (e->modifiers() & Qt::ControlModifier || Editing()) {
        QTableView::keyPressEvent(e);
        return;
    }
    const bool colors = Col() == ColorsColumn();
    const bool lastRow = Row() == FRows - 1;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (colors) return EditCellColor();
        break;
    case Qt::Key_F2:
        return colors ? EditCellColor() : EditCell();
    case Qt::Key_Escape:
        return EndEdit(true);
    case Qt::Key_Up:
        if (lastRow && AllowEditing && !FMatrix) {
            // A row just appended and left empty goes again.
            const int r = Row() - HeaderRows();
            TChartSeries* s = ColorSeries();
            // Only a row with no value and no label is dropped. Up from a row that holds data
            // moves the cursor as usual.
            if (s && r >= 0 && r < s->PointCount() && s->IsEmptyPoint(r) && s->PointLabel(r).empty()) {
                s->DeletePoint(r);
                Changed(s);
                RecalcDimensions();
                return;
            }
        }
        break;
    case Qt::Key_Down:
        if (lastRow) return AppendRow();
        break;
    case Qt::Key_Insert:
        return InsertRow();
    case Qt::Key_Delete:
        if (AllowEditing && !colors) {
            EditCell();
            // The Delete key is sent on to the editor just opened.
            if (QWidget* editor = QApplication::focusWidget(); editor && editor != this)
                QApplication::sendEvent(editor, e);
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(e);
}

void TChartGrid::mousePressEvent(QMouseEvent* e) {
    bool handled = false;
    // OnMouseDown may set handled to take the press for itself.
    if (!Gone()) cb::rtl::CallOut(OnMouseDown, e, handled);
    if (handled || Gone()) return;
    if (e->button() == Qt::LeftButton) {
        // A left press on a grid line of a header row or of column 0 starts a resize. The press is
        // taken and no cell changes.
        FSizing = SizingAt(e->position().toPoint());
        if (FSizing.Index >= 0) return;
    }
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && at.column() == 0) {
        // The point numbers are not cells to select.
        setFocus(Qt::MouseFocusReason);
    } else if (at.isValid() && at.row() < HeaderRows()) {
        // A header cell selects its column's data rows.
        setCurrentIndex(FModel->index(HeaderRows(), at.column()));
        // Clicking a header cell selects that column from the first data row to the last.
        selectionModel()->select(
            QItemSelection(FModel->index(HeaderRows(), at.column()), FModel->index(FRows - 1, at.column())),
            QItemSelectionModel::ClearAndSelect);
    } else {
        QTableView::mousePressEvent(e);
    }
    RunUpdateHook();
}

void TChartGrid::ApplySizes() {
    for (const auto& [col, width] : FSizedColumns)
        if (col < ColCount()) setColumnWidth(col, width);
    for (const auto& [row, height] : FSizedRows)
        if (row < FRows) setRowHeight(row, height);
}

TChartGrid::TSizing TChartGrid::SizingAt(const QPoint& p) const {
    // Within this many pixels of a line, the line is taken.
    constexpr int kGrip = 3;
    // The section whose closing line lies at pos: the one under it (the
    // last one past the end) or the one before; -1 for none.
    const auto lineAt = [](int pos, int under, int count, const auto& start, const auto& size) {
        // Past the last section, rowAt and columnAt give -1, so the last section's closing line is
        // checked.
        if (under < 0) under = count - 1;
        for (int i : {under, under - 1})
            if (i >= 0 && i < count && std::abs(pos - (start(i) + size(i))) <= kGrip) return i;
        return -1;
    };
    TSizing s;
    const int row = rowAt(p.y()), col = columnAt(p.x());
    // Column lines are taken only in the header rows and row lines only in column 0. Column lines
    // are checked first.
    if (row >= 0 && row < HeaderRows()) {
        s.Along = Qt::Horizontal;
        s.Index = lineAt(
            p.x(), col, ColCount(), [this](int i) { return columnViewportPosition(i); },
            [this](int i) { return columnWidth(i); });
        s.From = p.x();
    }
    if (s.Index < 0 && col == 0) {
        s.Along = Qt::Vertical;
        s.Index = lineAt(
            p.y(), row, FRows, [this](int i) { return rowViewportPosition(i); },
            [this](int i) { return rowHeight(i); });
        s.From = p.y();
    }
    if (s.Index >= 0) s.StartSize = s.Along == Qt::Horizontal ? columnWidth(s.Index) : rowHeight(s.Index);
    return s;
}

void TChartGrid::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (FSizing.Index >= 0) {
        // New size is the start size plus the drag distance, at least 1. For example, 64 dragged
        // from 164 to 190 gives 90. It is stored so that later layouts keep it.
        const int size =
            std::max(1, FSizing.StartSize + (FSizing.Along == Qt::Horizontal ? p.x() : p.y()) - FSizing.From);
        if (FSizing.Along == Qt::Horizontal) {
            setColumnWidth(FSizing.Index, size);
            FSizedColumns[FSizing.Index] = size;
        } else {
            setRowHeight(FSizing.Index, size);
            FSizedRows[FSizing.Index] = size;
        }
        return;
    }
    if (e->buttons() == Qt::NoButton) {
        const TSizing s = SizingAt(p);
        if (s.Index < 0)
            viewport()->unsetCursor();
        else
            viewport()->setCursor(s.Along == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    }
    QTableView::mouseMoveEvent(e);
}

void TChartGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (FSizing.Index >= 0 && e->button() == Qt::LeftButton) {
        FSizing = {};
        RunUpdateHook();  // a size changed
        return;
    }
    QTableView::mouseReleaseEvent(e);
}

void TChartGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && at.column() == ColorsColumn() && AllowEditing) {
        setCurrentIndex(at);
        EditCellColor();
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

QModelIndex TChartGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    if (!to.isValid() || ColCount() < 2 || FRows <= HeaderRows()) return to;
    // Keyboard moves stay out of column 0 and the header rows whenever there is a data cell to
    // land on.
    return FModel->index(std::max(to.row(), HeaderRows()), std::max(to.column(), 1));
}

void TChartGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // SelectCellHook receives the new cell's column and row; RunUpdateHook follows on every
    // change.
    if (current.isValid() && !Gone()) cb::rtl::CallOut(SelectCellHook, current.column(), current.row());
    RunUpdateHook();
}

}  // namespace cb::charteditors
