#pragma once
// The editor of line series (and other series of the line family that
// name it): colour, line pen, colour each point or line, stacking,
// clickable line, stairs, and for line series proper the 3D darkening,
// 3D height and outline.
#include "charteditors/common/EditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace cb::chart {
class TCustomSeries;
}

namespace cb::charteditors {

class TButtonPen;
class TColorButton;

class TCustomSeriesEditor : public TEditorForm {
public:
    explicit TCustomSeriesEditor(QWidget* owner = nullptr);

    TColorButton* BLineColor;  // part
    TButtonPen* BLineBorder;   // part
    QCheckBox* CBColorEach;    // part
    QComboBox* CBStack;        // part
    QCheckBox* CBClick;        // part
    QCheckBox* CheckBox1;      // part
    QCheckBox* CBStairs;       // part
    QCheckBox* CBInvStairs;    // part
    QCheckBox* CBDark3D;       // part
    QSpinBox* EHeight;         // part
    QLabel* LHeight;           // part
    TButtonPen* BOutline;      // part
    QPushButton* BBrush;       // part
    QPushButton* Button1;      // part

protected:
    void FormShow() override;

private:
    cb::chart::TCustomSeries* Series() const;
    bool FPagesAdded = false;
};

}  // namespace cb::charteditors
