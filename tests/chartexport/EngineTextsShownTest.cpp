// The chart engine's texts where the chart export shows them, each
// replaced by a marker: the formats' captions and file filters, in the
// export dialog too, the data exports' headers and the messages.
#include "ChartExportTestSupport.h"

#include "chart/component/AxisPanel.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/bar/BarSeries.h"
#include "chartexport/core/PlotExportFormat.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/native/SeriesData.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/MailRecorder.h"
#include "tests/common/TestSupport.h"

using namespace cb::chart;
using namespace cb::chartexport;

namespace {

// Puts back every text it replaced when the test ends.
struct ReplacedTexts {
    std::vector<std::pair<TPlotText, std::string>> kept;
    void Replace(TPlotText id, const std::string& value) {
        kept.emplace_back(id, PlotText(id));
        SetPlotText(id, value);
    }
    ~ReplacedTexts() {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) SetPlotText(it->first, it->second);
    }
};

// A text no literal of the engine holds, naming the text it stands for.
std::string Marker(TPlotText id) {
    return "@" + std::to_string(int(id)) + "@";
}

struct Formats {
    Formats() { RegisterChartExportFormats(); }
    ~Formats() { UnregisterChartExportFormats(); }
};

using T = TPlotText;
const T kCaptions[] = {T::txtAsBitmap, T::txtAsMetafile, T::txtAsJPEG, T::txtAsGIF,
                       T::txtAsPNG,    T::txtAsVML,      T::txtAsPDF};
const T kFilters[] = {T::txtBitmapFilter, T::txtMetafileFilter, T::txtJPEGFilter, T::txtGIFFilter,
                      T::txtPNGFilter,    T::txtVMLFilter,      T::txtPDFFilter};

TEST(EngineTextsShown, FormatCaptionsAndFiltersAreTheTexts) {
    const Formats formats;
    ReplacedTexts r;
    for (const T id : kCaptions) r.Replace(id, "&" + Marker(id));
    // A filter is text and pattern pairs.
    for (const T id : kFilters) r.Replace(id, Marker(id) + "|*.x" + std::to_string(int(id)));
    std::set<std::string> captions, filters;
    for (const TPlotExportFormatClass cls : ExportFormatList()) {
        const auto format = cls();
        captions.insert(format->Description());
        filters.insert(format->FileFilter());
    }
    std::set<std::string> wantedCaptions, wantedFilters;
    for (const T id : kCaptions) wantedCaptions.insert("&" + Marker(id));
    for (const T id : kFilters) wantedFilters.insert(Marker(id) + "|*.x" + std::to_string(int(id)));
    EXPECT_EQ(captions, wantedCaptions);
    EXPECT_EQ(filters, wantedFilters);

    // The dialog lists the captions and offers the filters when saving.
    TAxisPanel chart;
    chart.resize(200, 120);
    chart.CreateSeries<TBarSeries>()->AddValue(1);
    TPlotExportForm form;
    form.Panel = &chart;
    form.show();
    std::set<std::string> listed;
    for (int i = 0; i < form.LBFormat->count(); ++i) listed.insert("&" + form.LBFormat->item(i)->text().toStdString());
    EXPECT_EQ(listed, wantedCaptions);
    form.LBFormat->setCurrentRow(0);
    QStringList offered;
    cetest::AnswerSaveDialog([&](QFileDialog& d) {
        offered = d.nameFilters();
        QMetaObject::invokeMethod(&d, "reject");
    });
    QTest::mouseClick(form.BSave, Qt::LeftButton);
    for (const T id : kFilters)
        EXPECT_TRUE(offered.contains(QString::fromStdString(Marker(id) + " (*.x" + std::to_string(int(id)) + ")")))
            << Marker(id) << " in " << offered.join(", ").toStdString();
}

}  // namespace
