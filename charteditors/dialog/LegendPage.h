#pragma once
// The Legend page of the chart editor, also opened on its own on the extra
// legend tool's legend: style, position, symbols and the legend's title,
// with the shape editor of the legend and of its title on tabs of their own.
#include "charteditors/common/EditorForm.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace cb::chart {
class TChartLegend;
}

namespace cb::charteditors {

class TFormPlotShape;

class TButtonPen;

class TFormPlotLegend : public TEditorForm {
public:
    explicit TFormPlotLegend(QWidget* owner = nullptr);
    cb::chart::TChartLegend* Legend() const;
    // Binds a legend whose owner answers for it (a tool's legend: the tool).
    void BindLegend(const TEditedObject& legend);

    QTabWidget *PageControl1, *PageControl2;                                   // part
    QCheckBox *CBShow, *CBInverted, *CBFontColor, *CBResizeChart, *CBCustPos;  // part
    QComboBox *CBLegendStyle, *CBLegStyle, *CBCheckBoxes;                      // part
    TButtonPen* BDivLines;                                                     // part
    QSpinBox *UDVertSpacing, *UDTopPos, *UDMargin, *UDLeft, *UDTop;            // part
    QButtonGroup* RGPosition;                                                  // part
    QSpinBox* UDColWi;                                                         // part
    QComboBox *CBColWUnits, *CBSymbolPos;                                      // part
    QCheckBox *CBContinuous, *CBVisible, *CBSymPen, *CBSquared;                // part
    TButtonPen* BSymPen;                                                       // part
    QPlainTextEdit* MemoText;                                                  // part
    QComboBox* CBTextAlign;                                                    // part
    QCheckBox* CBTitleVisible;                                                 // part

protected:
    void FormShow() override;

private:
    void LoadMargin();
    void EnableCustomPosition();
    // They serve the shape pages they gave PageControl1 (the legend's box)
    // and PageControl2 (its title's).
    TFormPlotShape *FShape = nullptr, *FTitleShape = nullptr;  // part
};

}  // namespace cb::charteditors
