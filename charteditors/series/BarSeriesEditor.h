#pragma once
// The editor of bar series (vertical and horizontal): style, pens, colour,
// bevel, 3D sides, width, offset and depth percentages, side margins and
// mark position; and its "Stack" page (multiple bars, origin, stack group).
#include "charteditors/common/EditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace cb::chart {
class TCustomBarSeries;
}

namespace cb::charteditors {

class TButtonPen;
class TColorButton;

class TBarSeriesEditor : public TEditorForm {
public:
    explicit TBarSeriesEditor(QWidget* owner = nullptr);

    QTabWidget* PageControl1;        // part: "Format" and "Size"
    QComboBox* CBBarStyle;           // part
    TButtonPen* BBarPen;             // part
    QCheckBox* CBColorEach;          // part
    TColorButton* BBarColor;         // part
    TButtonPen* BTickLines;          // part
    QSpinBox* EBevel;                // part
    QLabel* LBevel;                  // part
    QCheckBox* CBDarkBar;            // part
    QSpinBox* SEBarwidth;            // part
    QSpinBox* SEBarOffset;           // part
    QSpinBox* Edit1;                 // part
    QCheckBox* CBBarSideMargins;     // part
    QCheckBox* CBMarksAutoPosition;  // part

    QPushButton* BBarBrush;  // part
    QPushButton* BGradient;  // part

protected:
    void FormShow() override;

private:
    cb::chart::TCustomBarSeries* Series() const;
    void UpdateStyleControls();
    bool FCreating = true;
    bool FPagesAdded = false;
};

class TStackBarSeriesEditor : public TEditorForm {
public:
    explicit TStackBarSeriesEditor(QWidget* owner = nullptr);

    QRadioButton* RGMultiBar[6];  // part
    QCheckBox* CBYOrigin;         // part
    QLineEdit* EYOrigin;          // part
    QSpinBox* EGroup;             // part
    QLabel* LGroup;               // part

protected:
    void FormShow() override;

private:
    cb::chart::TCustomBarSeries* Series() const;
    void UpdateGroup();
    bool FCreating = true;
};

}  // namespace cb::charteditors
