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

#include "tests/chart/ReplacedTexts.h"
#include "tests/common/MailRecorder.h"
#include "tests/common/TestSupport.h"

using namespace cb::chart;
using namespace cb::chartexport;

using namespace charttest;

namespace {

// The export formats are registered for the life of the object and unregistered when it is
// destroyed, so ExportFormatList and the dialog list them only within the test.
struct Formats {
    Formats() { RegisterChartExportFormats(); }
    ~Formats() { UnregisterChartExportFormats(); }
};

using T = TPlotText;
// Seven captions and seven filters, one pair per format the list is expected to hold.
const T kCaptions[] = {T::txtAsBitmap, T::txtAsMetafile, T::txtAsJPEG, T::txtAsGIF,
                       T::txtAsPNG,    T::txtAsVML,      T::txtAsPDF};
const T kFilters[] = {T::txtBitmapFilter, T::txtMetafileFilter, T::txtJPEGFilter, T::txtGIFFilter,
                      T::txtPNGFilter,    T::txtVMLFilter,      T::txtPDFFilter};

TEST(EngineTextsShown, FormatCaptionsAndFiltersAreTheTexts) {
    const Formats formats;
    ReplacedTexts r;
    // Each caption carries an "&" accelerator. The dialog's list entries are compared with an "&"
    // put back in front, which means the list shows them without it.
    for (const T id : kCaptions) r.Replace(id, "&" + Marker(id));
    // A filter is text and pattern pairs.
    for (const T id : kFilters) r.Replace(id, Marker(id) + "|*.x" + std::to_string(int(id)));
    std::set<std::string> captions, filters;
    // Each registered class is instantiated and asked for its caption and filter; sets make the
    // comparison ignore order and duplicates.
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
    // A format must be chosen before Save is clicked; the answer is armed first so the dialog is
    // rejected once it comes up.
    form.LBFormat->setCurrentRow(0);
    QStringList offered;
    cetest::AnswerSaveDialog([&](QFileDialog& d) {
        offered = d.nameFilters();
        QMetaObject::invokeMethod(&d, "reject");
    });
    QTest::mouseClick(form.BSave, Qt::LeftButton);
    // The save dialog shows each "text|pattern" pair as "text (pattern)".
    for (const T id : kFilters)
        EXPECT_TRUE(offered.contains(QString::fromStdString(Marker(id) + " (*.x" + std::to_string(int(id)) + ")")))
            << Marker(id) << " in " << offered.join(", ").toStdString();
}

TEST(EngineTextsShown, TheNativePageShowsItsTexts) {
    const Formats formats;
    ReplacedTexts r;
    // The angle brackets in the replaced filter text must reach the save dialog unchanged.
    r.Replace(T::txtChartFileFilter, "Stored charts <filter> (*.dza)|*.dza");
    // With "%d octets" the size label must end in " octets" and no longer contain "%d", so the
    // count was put into the text.
    r.Replace(T::txtBytes, "%d octets");
    r.Replace(T::txtMapiError, "No mail <%d>");
    TAxisPanel chart;
    chart.resize(200, 120);
    chart.CreateSeries<TBarSeries>()->AddValue(1);
    TPlotExportForm form;
    std::vector<std::string> errors;
    form.OnError = [&](const std::string& e) { errors.push_back(e); };
    form.Panel = &chart;
    form.show();
    form.PageControl1->setCurrentWidget(form.TabNative);
    form.CBFileSize->setChecked(true);
    EXPECT_TRUE(form.LabelSize->text().endsWith(" octets")) << form.LabelSize->text().toStdString();
    EXPECT_FALSE(form.LabelSize->text().contains("%d"));
    QStringList offered;
    cetest::AnswerSaveDialog([&](QFileDialog& d) {
        offered = d.nameFilters();
        QMetaObject::invokeMethod(&d, "reject");
    });
    QTest::mouseClick(form.BSave, Qt::LeftButton);
    EXPECT_EQ(offered, QStringList{"Stored charts <filter> (*.dza)"});
    // A mail program that refuses: the engine's text with its code.
    cbtest::TMailRecorder refusing(3);
    QTest::mouseClick(form.BSend, Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("No mail <", 0), 0u) << errors[0];
}

TEST(EngineTextsShown, MessagesAndDataHeadersAreTheTexts) {
    const Formats formats;
    ReplacedTexts r;
    for (const T id : {T::txtPanelNotSet, T::txtIndex, T::txtText, T::txtValueX, T::txtValueBar})
        r.Replace(id, Marker(id));
    // A format without a panel.
    const auto format = ExportFormatList().front()();
    try {
        // Saving without a panel must throw, with the replaced panel-not-set text as its whole
        // message.
        format->SaveToFile(testing::TempDir() + "no-panel.bmp");
        ADD_FAILURE() << "saved without a panel";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), Marker(T::txtPanelNotSet));
    }
    // The data of a series, with its index and labels: every header cell is
    // an engine text (the series made after the replacement names its lists).
    TAxisPanel chart;
    auto* bar = chart.CreateSeries<TBarSeries>();
    bar->AddValue(5, std::string("five"));
    // The data text is built for the chart with no single series given. The series must be created
    // after the replacement for its lists to carry the marker names.
    TSeriesDataText text(&chart, nullptr);
    text.Delimiter = ";";
    text.IncludeHeader = true;
    text.IncludeIndex = true;
    const std::string data = text.BuildText();
    // The header is the text up to the first '\r', and it must begin with the index and label
    // headers in that order.
    const std::string header = data.substr(0, data.find('\r'));
    EXPECT_EQ(header.rfind(Marker(T::txtIndex) + ";" + Marker(T::txtText) + ";", 0), 0u) << header;
    TSeriesDataHTML html(&chart, nullptr);
    html.IncludeHeader = true;
    html.IncludeIndex = true;
    const std::string page = html.BuildText();
    for (const T id : {T::txtIndex, T::txtText})
        EXPECT_NE(page.find("<td>" + Marker(id) + "</td>"), std::string::npos) << page;
}

}  // namespace
