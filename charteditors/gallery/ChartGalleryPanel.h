#pragma once
// The series gallery: every registered series type of a gallery page as a
// small live chart, one per cell of a grid, chosen by click, double click
// or keyboard; the focused chart's arrow opens a pop-up of the type's
// sub-styles.
//
// A kit widget (platform/desktop/FreeableWidget.h): a handler may free it,
// or the window around it, while its own code still runs.
#include "chart/series/SeriesTypes.h"
#include "charteditors/common/EditedObject.h"
#include "charteditors/gallery/GalleryChart.h"
#include "platform/desktop/FreeableWidget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::chart {
class TChartSeries;
class TCustomAxisPanel;
}  // namespace cb::chart

namespace cb::charteditors {

class TGalleryChart;

class TChartGalleryPanel : public QWidget, public cb::desktop::TFreeableWidget {
public:
    explicit TChartGalleryPanel(QWidget* parent = nullptr);
    ~TChartGalleryPanel() override;

    bool DisplaySub() const { return FDisplaySub; }
    void SetDisplaySub(bool on) { FDisplaySub = on; }
    bool FocusRotation() const { return FFocusRotation; }
    void SetFocusRotation(bool on) { FFocusRotation = on; }
    int NumRows() const { return FNumRows; }
    void SetNumRows(int rows);
    int NumCols() const { return FNumCols; }
    void SetNumCols(int cols);
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool on);
    // Whether the panel writes a changed Smooth to the editor settings when
    // it goes (on; a panel that sets its own look, such as the 3D page's
    // presets, turns it off).
    bool StoresSmooth() const { return FStoresSmooth; }
    void SetStoresSmooth(bool on) { FStoresSmooth = on; }
    bool View3D() const { return FView3D; }
    void SetView3D(bool on);

    // A chart was chosen (double click or Enter); the focused chart was
    // (re)applied; a sub-style was chosen in the pop-up.
    std::function<void()> OnSelectedChart, OnChangeChart, OnSubSelected;

    // One chart per registered type of the page (plain types, or the
    // function types when FunctionsVisible is set).
    void ShowPage(const std::string& page);
    TGalleryChart* AddChartForType(const cb::chart::TPlotSeriesType& type);
    // One chart per sub-style of the class; each chart's Tag is its index.
    void FillWithSubStyles(const cb::chart::TSeriesClass& seriesClass);
    void ClearCharts();
    virtual void SelectChart(TGalleryChart* chart);
    void RefreshFocusLook();
    // False without a selected chart.
    bool GetSelection(const cb::chart::TSeriesClass*& seriesClass, const cb::chart::TFunctionClass*& functionClass,
                      int& subIndex) const;

    // The charts in cell order (owned by the panel).
    const std::vector<std::unique_ptr<TGalleryChart>>& Charts() const { return FCharts; }
    TGalleryChart* SelectedChart() const { return FSelected.data(); }
    void SetSelectedChart(TGalleryChart* chart) { FSelected = chart; }
    // A series of the caller (not owned, forgotten when it goes) whose
    // class is pre-selected.
    cb::chart::TChartSeries* SelectedSeries() const;
    void SetSelectedSeries(cb::chart::TChartSeries* s);
    bool CheckSeries() const { return FCheckSeries; }
    void SetCheckSeries(bool on) { FCheckSeries = on; }
    bool FunctionsVisible() const { return FFunctionsVisible; }
    void SetFunctionsVisible(bool on) { FFunctionsVisible = on; }
    bool IsSubGallery() const { return FSubGallery; }
    int ColWidth() const { return FColWidth; }
    int RowHeight() const { return FRowHeight; }

    // Arrows move the focus, Enter chooses, Alt+Down opens the sub-styles.
    void HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void OpenSubGallery();
    // The open pop-up's panel, or none (for tests and hosts).
    TChartGalleryPanel* SubPanel() const { return FSubPanel.data(); }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The window holding the panel was maximised or restored.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ComputeCellSize();
    void PlaceChart(TGalleryChart* chart, int index);
    void PlaceCharts();
    bool ChooseSubStyle(TChartGalleryPanel* sub);
    int BorderSize() const;

    bool FDisplaySub = true;
    bool FFocusRotation = true;
    int FNumRows = 3;
    int FNumCols = 4;
    bool FSmooth = false;
    bool FInitialSmooth = false;
    bool FStoresSmooth = true;
    bool FView3D = true;
    std::vector<std::unique_ptr<TGalleryChart>> FCharts;
    QPointer<TGalleryChart> FSelected;
    TObjectGuard FSelectedSeries;
    bool FCheckSeries = false;
    bool FFunctionsVisible = false;
    bool FSubGallery = false;
    int FColWidth = 0;
    int FRowHeight = 0;
    QPointer<TChartGalleryPanel> FSubPanel;  // while its pop-up is up
    QPointer<QObject> FWatchedWindow;
};

// A series of the candidate's class can take the place of the selected one:
// any type may replace another, but shape, Gantt, arrow and bubble series
// take only the place of a series of their own class.
bool IsCompatibleWith(const cb::chart::TChartSeries& candidate, const cb::chart::TChartSeries& selected);
// A new series of the class in the chart, given a new function of the
// function class when there is one.
cb::chart::TChartSeries* CreateSeriesWithFunction(cb::chart::TCustomAxisPanel& chart,
                                                  const cb::chart::TSeriesClass& seriesClass,
                                                  const cb::chart::TFunctionClass* functionClass);
// The registered class of the series' function, or none (no function, or
// one of a class nobody registered).
const cb::chart::TFunctionClass* FunctionClassOf(const cb::chart::TChartSeries& series);

}  // namespace cb::charteditors
