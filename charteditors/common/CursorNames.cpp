/*
 * Maps cursor numbers to identifier strings and back, using the toolkit table plus the chart's own
 * hand cursor. It fills combo boxes with the names, without their "cr" prefix. It also finds a
 * QCursor's number: by shape for toolkit cursors, and for bitmap cursors by matching the plot
 * hand's pixmap.
 */
#include "charteditors/common/CursorNames.h"

#include "chart/core/PlotResources.h"

#include <QComboBox>
#include <QCursor>
#include <QSignalBlocker>

#include <utility>

namespace cb::charteditors {

using namespace cb::chart;

namespace {

struct TCursorIdent {
    int Cursor;
    const char* Ident;
};

// The toolkit's table, in its order.
constexpr TCursorIdent kToolkit[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};

// Kept outside the toolkit table: each lookup checks it first, and CursorIdents lists it last.
constexpr const char* kPlotHandIdent = "crPlotHand";

}  // namespace

std::optional<int> CursorFromIdent(const std::string& ident) {
    if (ident == kPlotHandIdent) return crPlotHand;
    for (const TCursorIdent& c : kToolkit)
        if (ident == c.Ident) return c.Cursor;
    return std::nullopt;
}

std::optional<std::string> CursorToIdent(int cursor) {
    if (cursor == crPlotHand) return std::string(kPlotHandIdent);
    for (const TCursorIdent& c : kToolkit)
        if (cursor == c.Cursor) return std::string(c.Ident);
    return std::nullopt;
}

// Takes a name without the prefix: "Cross" looks up "crCross"; an unknown name gives
// defaultCursor.
int CursorFromName(int defaultCursor, const std::string& name) {
    return CursorFromIdent("cr" + name).value_or(defaultCursor);
}

std::string StripCursorPrefix(const std::string& ident) {
    // A prefix test: "crArrow" gives "Arrow", while "Arrow" is returned unchanged.
    return ident.rfind("cr", 0) == 0 ? ident.substr(2) : ident;
}

const std::vector<std::string>& CursorIdents() {
    // Built once, on the first call.
    static const std::vector<std::string> kIdents = [] {
        std::vector<std::string> all;
        for (const TCursorIdent& c : kToolkit) all.emplace_back(c.Ident);
        all.emplace_back(kPlotHandIdent);
        return all;
    }();
    return kIdents;
}

void FillCursorCombo(QComboBox* combo, std::optional<int> cursor) {
    // Blocks the combo's signals, so clearing and selecting do not reach its handlers; updates
    // stay off while items are added.
    const QSignalBlocker quiet(combo);
    combo->setUpdatesEnabled(false);
    combo->clear();
    for (const std::string& ident : CursorIdents()) combo->addItem(QString::fromStdString(StripCursorPrefix(ident)));
    // A combo marked sorted (the series tab's) lists them by name.
    if (combo->property("sorted").toBool()) combo->model()->sort(0);
    const std::optional<std::string> ident = cursor ? CursorToIdent(*cursor) : std::nullopt;
    // Found by text after any sorting, so it works in either order. No cursor, or one without an
    // identifier, leaves nothing selected.
    combo->setCurrentIndex(ident ? combo->findText(QString::fromStdString(StripCursorPrefix(*ident))) : -1);
    combo->setUpdatesEnabled(true);
}

std::optional<int> CursorNumberOf(const QCursor& cursor) {
    // Bitmap cursors are told apart only by pixmap: the plot hand matches, any other bitmap has no
    // number.
    if (cursor.shape() == Qt::BitmapCursor) {
        const QCursor hand = ScreenCursor(crPlotHand);
        if (hand.shape() == Qt::BitmapCursor && hand.pixmap().cacheKey() == cursor.pixmap().cacheKey())
            return crPlotHand;
        return std::nullopt;
    }
    // The first entry in table order whose screen cursor has the same shape wins.
    for (const TCursorIdent& c : kToolkit)
        if (ScreenCursor(c.Cursor).shape() == cursor.shape()) return c.Cursor;
    return std::nullopt;
}

}  // namespace cb::charteditors
