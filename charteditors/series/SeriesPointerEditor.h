#pragma once
// The pointer editor: the editor of point series and the pointer page of
// line, area, Gantt and bubble series. It edits a TSeriesPointer bound as a
// part, or the pointer of a bound series (then "Color Each" shows too).
#include "charteditors/common/EditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace cb::chart {
class TChartSeries;
class TMarksCallout;
class TSeriesPointer;
class TCustomSeries;
}  // namespace cb::chart

namespace cb::charteditors {

class TButtonPen;

class TSeriesPointerEditor : public TEditorForm {
public:
    explicit TSeriesPointerEditor(QWidget* owner = nullptr);
    // Hides the width and height labels and boxes.
    void HideSizeControls();

    QCheckBox* CBDrawPoint;        // part
    QCheckBox* CB3dPoint;          // part
    QCheckBox* CBPoDark;           // part
    QCheckBox* CBInflate;          // part
    QLabel* Label1;                // part
    QSpinBox* SEPointHorizSize;    // part
    QLabel* Label2;                // part
    QSpinBox* SEPointVertSize;     // part
    QComboBox* CBStyle;            // part
    QCheckBox* CBDefBrushColor;    // part
    TButtonPen* BPoinPenCol;       // part
    QCheckBox* CBColorEach;        // part
    QPushButton* BPointFillColor;  // part
    QPushButton* BGradient;        // part

protected:
    void FormShow() override;

    cb::chart::TSeriesPointer* Pointer() const;
    cb::chart::TCustomSeries* Series() const;

private:
    void VisibleChanged(bool on);
    void Update3D();
    void UpdateDefaultColor();
    // Each row of the style list shows its shape in the pointer's colours.
    void PaintStyleList();
};

// The pointer dialog on a marks callout, modal near the component, without
// "Inflate Margins" and "Color Each"; its changes are live (no OK or Cancel).
void EditCalloutPointer(QWidget* component, cb::chart::TMarksCallout& callout, cb::chart::TChartSeries* series);

}  // namespace cb::charteditors
