#pragma once
// The General page of the chart editor: margins, mouse zoom and scroll, the
// chart's cursor and the print preview; and the print preview with a page
// navigator that it opens.
#include "charteditors/common/EditorForm.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace cb::chart {
class TCustomChart;
}

namespace cb::charteditors {

class TButtonPen;

// The chart's print preview, with a page navigator; the chart repaints
// afterwards, also when the preview failed.
void ShowChartPrintPreview(QWidget* owner, cb::chart::TCustomChart* chart);

class TFormPlotGeneral : public TEditorForm {
public:
    explicit TFormPlotGeneral(QWidget* owner = nullptr);
    cb::chart::TCustomChart* Chart() const;

    QPushButton* BPrint;                                        // part
    QSpinBox *UDTopMa, *UDLeftMa, *UDBotMa, *UDRightMa;         // part
    QComboBox* CBMarUnits;                                      // part
    QTabWidget* PageControl1;                                   // part
    QCheckBox *CBAllowZoom, *CBAnimatedZoom, *CBUpLeft;         // part
    QSpinBox *UDAniZoomSteps, *UDMinPix;                        // part
    TButtonPen* BZoomPen;                                       // part
    QPushButton* BZoomColor;                                    // part
    QComboBox *CBDir, *CBZoomMouse, *CBScrollMouse, *CBCursor;  // part
    QButtonGroup* RGPanning;                                    // part

protected:
    void FormShow() override;

private:
    void MarginRanges();
    void MarginTyped(QSpinBox* box, int side, int opposite);
    void EnableZoom(bool on);
};

}  // namespace cb::charteditors
