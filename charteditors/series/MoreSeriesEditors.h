#pragma once
// Series editors of the area, fast line, Gantt, arrow, bubble and shape
// series.
#include "charteditors/series/SeriesPointerEditor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cb::chart {
class TAreaSeries;
class TArrowSeries;
class TBubbleSeries;
class TChartShape;
class TFastLineSeries;
class TGanttSeries;
}  // namespace cb::chart

namespace cb::charteditors {

class TButtonPen;
class TColorButton;
class TPenDialog;
class TPlotFontEditor;

class TAreaSeriesEditor : public TEditorForm {
public:
    explicit TAreaSeriesEditor(QWidget* owner = nullptr);
    QRadioButton* RGMultiArea[3];  // part
    QCheckBox* CBColorEach;        // part
    TColorButton* BAreaColor;      // part
    QCheckBox* CBStairs;           // part
    QCheckBox* CBInvStairs;        // part
    QCheckBox* CBUseOrigin;        // part
    QSpinBox* EOrigin;             // part
    TButtonPen* BAreaLinesPen;     // part
    TButtonPen* BAreaLinePen;      // part
    QPushButton* BPattern;         // part
    QPushButton* Button1;          // part
    QSpinBox* ETransp;             // part

protected:
    void FormShow() override;

private:
    cb::chart::TAreaSeries* Series() const;
    bool FPagesAdded = false;
};

// The pen dialog on the series' line pen (its OK and Cancel hidden) with
// four boxes of the fast line series below it.
class TFastLineSeriesEditor : public TEditorForm {
public:
    explicit TFastLineSeriesEditor(QWidget* owner = nullptr);
    TPenDialog* PenPart;     // part
    QCheckBox* CBDrawAll;    // part
    QCheckBox* CBStairs;     // part
    QCheckBox* CBInvStairs;  // part
    QCheckBox* CBNulls;      // part

protected:
    void FormShow() override;

private:
    cb::chart::TFastLineSeries* Series() const;
};

class TGanttSeriesEditor : public TEditorForm {
public:
    explicit TGanttSeriesEditor(QWidget* owner = nullptr);
    QSpinBox* SEPointVertSize;  // part
    QSpinBox* Edit1;            // part
    TButtonPen* BConnLines;     // part
    TColorButton* BColor;       // part
    QCheckBox* CBColorEach;     // part

    // Turns colouring each point off (for a host's colour button).
    void BColorClick();

protected:
    void FormShow() override;

private:
    cb::chart::TGanttSeries* Series() const;
    bool FPagesAdded = false;
};

class TArrowSeriesEditor : public TEditorForm {
public:
    explicit TArrowSeriesEditor(QWidget* owner = nullptr);
    QSpinBox* SEArrowWidth;     // part
    QSpinBox* SEArrowHeight;    // part
    TButtonPen* BPen;           // part
    TColorButton* BArrowColor;  // part
    QCheckBox* CBColorEach;     // part

    QPushButton* BBrush;  // part

protected:
    void FormShow() override;

private:
    cb::chart::TArrowSeries* Series() const;
};

// The pointer editor with the bubbles' transparency.
class TBubbleSeriesEditor : public TSeriesPointerEditor {
public:
    explicit TBubbleSeriesEditor(QWidget* owner = nullptr);
    QSpinBox* Edit1;  // part

protected:
    void FormShow() override;

private:
    cb::chart::TBubbleSeries* Bubble() const;
};

class TChartShapeEditor : public TEditorForm {
public:
    explicit TChartShapeEditor(QWidget* owner = nullptr);
    QComboBox* CBStyle;           // part
    TColorButton* BShapeColor;    // part
    TButtonPen* BShapePen;        // part
    QCheckBox* CBTrans;           // part
    QCheckBox* CBRound;           // part
    QPlainTextEdit* MemoText;     // part
    QComboBox* RGAlign;           // part
    QComboBox* RGVertAlign;       // part
    QLineEdit* SEX0;              // part
    QLineEdit* SEY0;              // part
    QLineEdit* SEX1;              // part
    QLineEdit* SEY1;              // part
    QComboBox* CBUnits;           // part
    QPushButton* BShapeBrush;     // part
    QPushButton* Button1;         // part
    TPlotFontEditor* FontEditor;  // part

protected:
    void FormShow() override;

private:
    cb::chart::TChartShape* Shape() const;
    void UpdateRound();
    bool FCreating = true;
};

}  // namespace cb::charteditors
