#pragma once
// The 3D page of the chart editor: the 3D switch, depth, view angles, zoom,
// offsets and perspective on the Options tab, and six view presets drawn as
// small charts on the Views tab.
#include "charteditors/common/EditorForm.h"

#include <vector>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace cb::chart {
class TCustomChart;
}

namespace cb::charteditors {

class TChartGalleryPanel;

class TFormPlot3D : public TEditorForm {
public:
    explicit TFormPlot3D(QWidget* owner = nullptr);
    cb::chart::TCustomChart* Chart() const;
    // Enables the controls that the chart's settings allow; with ResetPage
    // (set at creation) the "Options" page comes to the front again, so the
    // page opens on its options each time its host shows it.
    void UpdateEnabling();
    bool ResetPage = true;
    // Builds the presets (once) and selects the one the chart matches; a
    // chart that matches none keeps its settings and no preset is selected.
    void ShowViews();
    // The index of the preset the chart's 3D settings match, or -1.
    int MatchingPreset() const;

    QTabWidget* PageControl1;                                                        // part
    QCheckBox *CBView3d, *CBOrthogonal, *CBZoomText, *CBClipPoints;                  // part
    QSpinBox *UD3D, *UDOrthoAngle, *UDTextSize;                                      // part
    QSlider *SBZoom, *SBRotation, *SBElevation, *SBHOffset, *SBVOffset, *SBPerspec;  // part
    QLabel *LZoom, *LRotation, *LElevation, *LHOffset, *LVOffset, *LPerspec;         // part
    QWidget *TabOptions, *TabViews;                                                  // part
    TChartGalleryPanel* ChartGalleryPanel1;                                          // part

protected:
    void FormShow() override;

private:
    void LoadOptions();
    void BuildPresets();
    void ApplyPreset();
    bool FLoading = false;
    bool FSelecting = false;
};

}  // namespace cb::charteditors
