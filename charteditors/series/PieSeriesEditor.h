#pragma once
// The editor of pie series (options, grouping of small slices into one
// "other" slice with its own legend, colours) and its "Circled" page (circled, 3D, rotation,
// radii, background colour) shared by circled series.
#include "charteditors/common/EditorForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace cb::chart {
class TCircledSeries;
class TPieSeries;
}  // namespace cb::chart

namespace cb::charteditors {

class TButtonPen;
class TColorButton;

class TPieSeriesEditor : public TEditorForm {
public:
    explicit TPieSeriesEditor(QWidget* owner = nullptr);

    QTabWidget* PageControl1;        // part: "Options", "Group Slices", "Colors"
    QCheckBox* CBDark3d;             // part
    QSpinBox* SEExpBig;              // part
    QCheckBox* CBPatterns;           // part
    TButtonPen* BPen;                // part
    QSpinBox* Edit1;                 // part
    QCheckBox* CBMarksAutoPosition;  // part
    QSpinBox* Edit2;                 // part
    QComboBox* CBMultiple;           // part
    QComboBox* CBOther;              // part
    QLineEdit* EOtherValue;          // part
    QLineEdit* EOtherLabel;          // part
    QCheckBox* CBColorEach;          // part
    TColorButton* BColor;            // part

    QPushButton* BShadow;  // part
    QPushButton* Button1;  // part
    QPushButton* Button2;  // part: the other slice's legend

    // Opens the legend editor modally on a legend (owner, legend); set by
    // the chart editor dialog's registration, none before.
    static std::function<void(QWidget*, const TEditedObject&)>& LegendEditor();

protected:
    void FormShow() override;

private:
    void EditOtherLegend();
    cb::chart::TPieSeries* Series() const;
    bool Writing() const;
    void UpdateOther();
    bool FPagesAdded = false;
};

class TCircledSeriesEditor : public TEditorForm {
public:
    explicit TCircledSeriesEditor(QWidget* owner = nullptr);

    QCheckBox* CBCircled;  // part
    QCheckBox* CB3D;       // part
    QSpinBox* Edit1;       // part
    QSpinBox* Edit2;       // part
    QCheckBox* CBAutoXR;   // part
    QSpinBox* Edit3;       // part
    QCheckBox* CBAutoYR;   // part
    TColorButton* BBack;   // part
    QCheckBox* CBTransp;   // part

    QPushButton* BGradient;  // part

protected:
    void FormShow() override;

private:
    cb::chart::TCircledSeries* Series() const;
    bool Writing() const;
    bool FCreating = true;
};

}  // namespace cb::charteditors
