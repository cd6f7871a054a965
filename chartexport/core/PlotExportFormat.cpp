/*
 * Keeps the process-wide list of format classes, each one a function that makes a new format
 * object. It also gives formats their shared save and copy steps. SaveToFile and CopyToClipboard
 * both check the panel and fill in a zero size before handing over to the format's own writer.
 * SaveChartWithDialog makes a format for a single save, asks for a name and writes through
 * SaveToFile.
 */
#include "chartexport/core/PlotExportFormat.h"

#include "chart/core/PlotTexts.h"
#include "chart/panel/CustomPlotPanel.h"
#include "platform/desktop/SaveDialog.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace cb::chartexport {

namespace {
// Null until the first registration; until then ExportFormatList answers a static empty list.
std::unique_ptr<TPlotExportFormats>& List() {
    static std::unique_ptr<TPlotExportFormats> list;
    return list;
}

// "Text (*.a)|*.a|Other|*.b" as a Qt name filter list.
QString QtFilter(const std::string& filter) {
    // Odd trailing text without a pattern is dropped. Example: "Text|*.a|Other (*.b)|*.b" gives
    // "Text (*.a);;Other (*.b)".
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        if (!text.contains(QLatin1Char('('))) text += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        out << text;
    }
    return out.join(QStringLiteral(";;"));
}
}  // namespace

TExportPanel& TExportPanel::operator=(cb::chart::TCustomPlotPanel* panel) {
    FPanel = panel;
    // Assigning null also clears FSet, so Gone stays false for a panel that was never set or was
    // unset on purpose.
    FSet = panel != nullptr;
    return *this;
}

cb::chart::TCustomPlotPanel* TExportPanel::Get() const {
    return FPanel.data();
}

void TExportPanel::Forget() {
    // FSet is kept, so Gone now answers true.
    FPanel = nullptr;
}

TPlotExportFormat::TPlotExportFormat() = default;
TPlotExportFormat::~TPlotExportFormat() = default;

QWidget* TPlotExportFormat::Options(bool) {
    return nullptr;
}

QWidget* TPlotExportFormat::KeepOptions(std::unique_ptr<QWidget> form) {
    // Any form kept before is deleted here.
    FOptions = std::move(form);
    return FOptions.get();
}

void TPlotExportFormat::CheckPanel() const {
    // Gone is asked first, because a panel that went also reads null and would otherwise be
    // reported as never set.
    if (Panel.Gone()) throw EExportError(kChartGoneText);
    if (!Panel) throw EExportError(cb::chart::PlotText(cb::chart::TPlotText::txtPanelNotSet));
}

void TPlotExportFormat::CheckSize() {
    if (!Panel) return;
    const cb::chart::TRect r = Panel->PanelRect();
    // Only 0 is filled in. Width 0 with a panel 640 wide gives 640; a negative width stays as it
    // is.
    if (Width == 0) Width = r.Width();
    if (Height == 0) Height = r.Height();
}

void TPlotExportFormat::CheckPictureSize() const {
    if (Width <= 0 || Height <= 0 || Width > kMaxPictureSide || Height > kMaxPictureSide)
        throw EExportError("Invalid picture size " + std::to_string(Width) + " x " + std::to_string(Height));
}

void TPlotExportFormat::SaveToFile(const std::string& fileName) {
    CheckPanel();
    CheckSize();
    // The stream is opened only after both checks, so a missing panel throws before any file is
    // opened. An exception from SaveToStream skips Commit.
    cb::rtl::TAtomicFileStream file(fileName);  // discarded unless committed
    SaveToStream(file);
    file.Commit();
}

void TPlotExportFormat::CopyToClipboard() {
    CheckPanel();
    CheckSize();
    DoCopyToClipboard();
}

const TPlotExportFormats& ExportFormatList() {
    static const TPlotExportFormats kEmpty;
    return List() ? *List() : kEmpty;
}

void RegisterExportFormat(TPlotExportFormatClass cls) {
    if (!List()) List() = std::make_unique<TPlotExportFormats>();
    // The same class can be listed twice; UnregisterExportFormat removes one entry per call.
    List()->push_back(cls);
}

void UnregisterExportFormat(TPlotExportFormatClass cls) {
    if (!List()) return;
    auto it = std::find(List()->begin(), List()->end(), cls);
    if (it != List()->end()) List()->erase(it);
}

std::string SaveChartWithDialog(TPlotExportFormatClass cls, cb::chart::TCustomPlotPanel* chart) {
    std::unique_ptr<TPlotExportFormat> format = cls();
    format->Panel = chart;
    // A name that ends in another format's extension is refused, so no
    // file gets data of a format its name does not say.
    std::vector<std::string> extensions{format->FileExtension()};
    if (cb::rtl::SameText(extensions.front(), "jpg")) extensions.push_back("jpeg");
    // The chart may go while the dialog is up (and the dialog with it).
    const std::string file = cb::os::AskSaveFileName(
        chart, {"Export Current Graph", QtFilter(format->FileFilter()).toStdString(), extensions});
    // If the chart went while the dialog was up, CheckPanel inside SaveToFile throws the
    // chart-gone error.
    if (!file.empty()) format->SaveToFile(file);
    return file;
}

std::string SaveChartAsFormat(TPlotExportFormatClass cls, cb::chart::TCustomPlotPanel* chart) {
    return SaveChartWithDialog(cls, chart);
}

}  // namespace cb::chartexport
