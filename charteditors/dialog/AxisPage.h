#pragma once
// The Axis page of the chart editor: the chart's axes (six built-in and the
// custom ones) in a list, custom axes added and deleted, and the selected
// axis edited on the Scales, Title, Labels, Ticks, Minor and Position tabs.
// TAxisMaxMin is the small dialog in which an axis minimum or maximum is
// typed, as a number or as a date and time.
#include "chart/panel/PlotEvents.h"
#include "charteditors/common/EditorForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace cb::chart {
class TChartAxis;
class TCustomAxisPanel;
}  // namespace cb::chart

namespace cb::charteditors {

class TButtonPen;

class TAxisMaxMin : public QDialog {
public:
    explicit TAxisMaxMin(QWidget* owner = nullptr);
    bool IsDateTime = false;
    double Value = 0;
    QLabel *Label1, *Label2;         // part
    QLineEdit *EMaximum, *EMinimum;  // part
    QPushButton *BitBtn1, *BitBtn2;  // part

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OkClicked();
};

class TFormPlotAxis : public TEditorForm, public cb::chart::TPlotEventListener {
public:
    explicit TFormPlotAxis(QWidget* owner = nullptr);
    ~TFormPlotAxis() override;

    cb::chart::TChartAxis* Axis() const;
    cb::chart::TCustomAxisPanel* Chart() const;
    // Points the page at another axis of the same chart (the tree mode).
    void SetAxis(cb::chart::TChartAxis* axis);
    // Reloads the controls of the selected axis.
    void PageChange();
    // The list entry of the axis: 0..5 the built-in axes, else its index in
    // the chart's axis list.
    int EntryOfAxis(const cb::chart::TChartAxis* axis) const;
    cb::chart::TChartAxis* AxisOfEntry(int entry) const;
    void FillAxes();
    // The limit dialog for the maximum (True) or minimum.
    void EditLimit(bool maximum);

    std::function<void(cb::chart::TChartAxis*)> OnHorizontalChanged;
    // A custom axis deleted elsewhere leaves the list; when it was the
    // edited one, the page moves to the left axis.
    void HandleEvent(cb::chart::TPlotEvent& event) override;

    QListWidget* LBAxes;            // part
    QPushButton *BAdd, *BDelete;    // part
    QCheckBox *CBShow, *CBAxisBeh;  // part
    QTabWidget* PageControl;        // part
    // The inner tabs of the Title and Labels pages.
    QTabWidget *TitlePages, *LabelsPages;  // part
    // Scales
    QCheckBox *CBAutomatic, *CBVisible, *CBLogarithmic, *LogE, *CBInverted, *CBAutoMin, *CBAutoMax;  // part
    QLineEdit* ELogBase;                                                                             // part
    QLabel *LAxisIncre, *LAxisMin, *LAxisMax;                                                        // part
    QPushButton *BIncre, *BAxisMin, *BAxisMax;                                                       // part
    QSpinBox *UDMinOff, *UDMaxOff;                                                                   // part
    // Title
    QLineEdit* ETitle;                     // part
    QSpinBox *UDTitleAngle, *UDTitleSize;  // part
    QCheckBox* CBTitleVisible;             // part
    QWidget* TitleText;                    // part
    // Labels
    QCheckBox *CBLabels, *CBMultiline, *CBOnAxis, *CBRoundFirst, *CBAlternate, *CBExpo, *CBLabelAlign;  // part
    QSpinBox *UDLabelsSize, *UDLabelsAngle, *UDSepar;                                                   // part
    QComboBox *CBLabelStyle, *CBFormat;                                                                 // part
    QLabel* LabelAxisFormat;                                                                            // part
    QPushButton* Button1;                                                                               // part
    QWidget* LabelsText;                                                                                // part
    // Ticks and minor
    TButtonPen *BAxisPen, *BTickPen, *BTickInner, *BAxisGrid, *BTickMinor, *BMinorGrid;             // part
    QSpinBox *UDAxisTickLength, *UDInnerTicksLength, *UDGridZ, *UDAxisMinorTickLen, *UDMinorCount;  // part
    QCheckBox *CBTickOnLabels, *CBGridCentered;                                                     // part
    // Position
    QSpinBox *UDPos, *UDStart, *UDEnd, *UDZ;  // part
    QComboBox* CBPosUnits;                    // part
    QCheckBox *CBOtherSide, *CBHorizAxis;     // part

protected:
    void FormShow() override;
    void showEvent(QShowEvent* event) override;

private:
    // Runs a write the axis may refuse: its text is shown and False
    // answered, the axis left as it was.
    bool WriteAxis(const std::function<void()>& write);
    // The constructor's steps: each tab's controls, then what they change.
    void MakeScalesTab();
    void MakeTitleTab();
    void MakeLabelsTab();
    void MakeTicksTab();
    void MakeMinorTab();
    void MakePositionTab();
    void ConnectScales();
    void ConnectTitle();
    void ConnectLabels();
    void ConnectTicks();
    void ConnectPosition();
    void LoadScales();
    void LoadLabels();
    void FormatChosen(const QString& text);
    void EditIncrement();
    void LogBaseTyped();
    void AddAxis();
    void DeleteAxis();
    void BindFonts();

    TObjectGuard FListened;              // the chart whose axes are listed
    TEditorForm* FLabelsFont = nullptr;  // part
    TEditorForm* FTitleFont = nullptr;   // part
    bool FChangingAuto = false;
};

}  // namespace cb::charteditors
