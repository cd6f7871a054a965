#pragma once
// Shared by the chart editor dialog tests: the dialog opened on the program's
// chart (the chart view after a real query on the sample cube, with the
// program's start-up registrations), clicks as a person makes them, and
// pixel counts of what the chart draws.
#include "EditorTestSupport.h"

#include "app/ui/main/Startup.h"
#include "chart/tools/ChartTools.h"
#include "chart/tools/PlotCustomTool.h"
#include "charteditors/common/EditorForm.h"
#include "charteditors/dialog/ChartEditForm.h"
#include "tests/app/ChartViewTestSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cbtest::dialog {

inline void Click(QAbstractButton* b) {
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}
inline void Type(QAbstractSpinBox* s, const QString& text) {
    s->setFocus();
    QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s, text);
}
inline void ClickTab(QTabWidget* tabs, QWidget* page) {
    const int i = tabs->indexOf(page);
    ASSERT_GE(i, 0);
    ASSERT_TRUE(tabs->isTabVisible(i));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    ASSERT_EQ(tabs->currentWidget(), page);
}

// The chart as drawn, and how many pixels of a region pass a test.
inline QImage Render(cb::chart::TCustomChart* chart) {
    chart->Invalidate();
    return chart->grab().toImage();
}
inline int CountPixels(const QImage& image, const QRect& region, const std::function<bool(QColor)>& test) {
    int n = 0;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}
inline bool Saturated(QColor c) {
    return c.hsvSaturation() > 110 && c.value() > 60;
}
inline bool Dark(QColor c) {
    return c.lightness() < 90;
}

// A picture of the dialog once its pending layouts ran.
inline void Shot(QWidget* w, const std::string& name) {
    QCoreApplication::processEvents();
    cbtest::Screenshot(w, name);
}

// Pixels of a list row's icon place (2, 1 to 18, 17 of the row) that differ
// from the list's background.
inline int IconPixels(QListWidget* list, int row, int left = 2) {
    const QImage image = list->viewport()->grab().toImage();
    const QRect r = list->visualItemRect(list->item(row));
    const QRgb base = list->palette().base().color().rgb();
    const QRgb highlight = list->palette().highlight().color().rgb();
    int painted = 0;
    for (int y = r.top() + 1; y < r.top() + 17 && y < image.height(); ++y)
        for (int x = r.left() + left; x < r.left() + left + 16 && x < image.width(); ++x)
            if (image.pixel(x, y) != base && image.pixel(x, y) != highlight) ++painted;
    return painted;
}

// The editor's own settings a test starts without: its place and size, its
// tree and gallery modes.
inline void ForgetEditorPlacement() {
    for (const char* k : {"Left", "Top", "Width", "Height", "TreeMode", "GalleryMode"})
        cb::charteditors::RemoveEditorSetting(k);
}

// The program's start-up registrations, once per process.
inline void RegisterProgramTypesOnce() {
    static const bool kRegistered = (cb::app::RegisterProgramTypes(), true);
    (void)kRegistered;
}

// The program's own tools (the chart view's annotation, which the view
// keeps pointing at) set aside while a test fills the chart's tools with its
// own; the test's tools go and the program's come back at the end.
class TProgramToolsAside {
public:
    explicit TProgramToolsAside(cb::chart::TCustomChart* chart) : FChart(chart), FTools(chart->Tools().Items()) {
        for (cb::chart::TPlotCustomTool* t : FTools) FChart->Tools().Remove(t);
    }
    ~TProgramToolsAside() {
        FChart->Tools().Clear();
        for (cb::chart::TPlotCustomTool* t : FTools) FChart->Tools().Add(t);
    }
    TProgramToolsAside(const TProgramToolsAside&) = delete;
    TProgramToolsAside& operator=(const TProgramToolsAside&) = delete;

private:
    cb::chart::TCustomChart* FChart;
    std::vector<cb::chart::TPlotCustomTool*> FTools;
};

class ChartEditor : public cbtest::ChartViewFixture {
protected:
    void SetUp() override {
        ForgetEditorPlacement();
        RegisterProgramTypesOnce();
        OpenChartView();
        chart = view->chartGraph();
        ASSERT_NE(chart, nullptr);
        ASSERT_GT(chart->NumberOfSeries(), 0);
    }
    void TearDown() override { ForgetEditorPlacement(); }
    std::unique_ptr<cb::charteditors::TChartEditForm>
    Open(const std::function<void(cb::charteditors::TChartEditForm&)>& configure = {}) {
        auto form = std::make_unique<cb::charteditors::TChartEditForm>();
        form->RememberPosition = false;
        form->RememberSize = false;
        form->SetChart(chart);
        if (configure) configure(*form);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    template <class T>
    T* SubPage(cb::charteditors::TChartEditForm& form, QWidget* tab, int page) {
        ClickTab(form.MainPage, form.TabChart);
        ClickTab(form.SubPage, tab);
        // Laid out as the user sees it before anything is clicked on it.
        QCoreApplication::processEvents();
        auto* editor = dynamic_cast<T*>(form.PageEditor(page));
        EXPECT_NE(editor, nullptr) << "page " << page;
        return editor;
    }
    cb::chart::TChart* chart = nullptr;
};

}  // namespace cbtest::dialog
