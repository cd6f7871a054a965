#pragma once
// The Panel page of the chart editor: the chart panel's colour, back image,
// borders and bevels, gradient and shadow.
#include "charteditors/common/EditorForm.h"

#include <functional>
#include <string>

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
class TColorButton;

class TFormPlotPanel : public TEditorForm {
public:
    explicit TFormPlotPanel(QWidget* owner = nullptr);
    cb::chart::TCustomChart* Chart() const;

    QTabWidget* PageControl1;                                     // part
    TColorButton* BPanelColor;                                    // part
    QCheckBox *CBColorDef, *CBImageInside, *CBTransp;             // part
    QButtonGroup* RGBitmap;                                       // part
    QPushButton* BBrowseImage;                                    // part
    QSpinBox *UDLeft, *UDTop, *UDPanelBor, *UDPanelWi, *UDRound;  // part
    QComboBox *CBInner, *CBOuter;                                 // part
    TButtonPen* BBorder;                                          // part
    QWidget *GradientTab, *ShadowTab;                             // part

protected:
    void FormShow() override;

private:
    void ImageControls();
    void DefaultColorCheck();
    void BrowseClicked();
    TEditorForm *FGradient = nullptr, *FShadow = nullptr;  // part
    bool FChanging = false;
};

}  // namespace cb::charteditors
