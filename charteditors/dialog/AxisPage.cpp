/*
 * Edits one chart axis at a time through a tabbed page, plus a small dialog that reads one axis
 * limit as a number or as a date and time. The constructor builds every tab first and only then
 * connects the widgets, so each handler finds its controls already made. FormShow starts listening
 * to the chart, fills the axis list and loads the controls through PageChange, LoadScales and
 * LoadLabels. Loading runs under a TFilling guard so the controls' own signals do not write back.
 * Each handler writes straight to the axis that Axis() returns. FChangingAuto is a one-shot
 * request for LoadScales to reload the automatic checkboxes and offsets.
 */
#include "charteditors/dialog/AxisPage.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/CustomChart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/common/ModalDialog.h"
#include "charteditors/dialog/PageKit.h"
#include "charteditors/format/AxisIncrementDialog.h"
#include "charteditors/format/FormatEditor.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace cb::charteditors {

using namespace cb::chart;

namespace {

// The order matches the built-in axes in EntryOfAxis and AxisOfEntry, so list row i names entry i
// for the first six rows.
const TPlotText kAxisNames[6] = {TPlotText::txtLeftAxis,   TPlotText::txtRightAxis,      TPlotText::txtTopAxis,
                                 TPlotText::txtBottomAxis, TPlotText::txtDepthRightAxis, TPlotText::txtDepthTopAxis};

// Shows the date part of a day count for the limit dialog's date field; TimeText shows the time of
// day in the same way.
std::string DateText(double v) {
    return cb::rtl::FormatDateTime("yyyy-mm-dd", v);
}
std::string TimeText(double v) {
    return cb::rtl::FormatDateTime("hh:nn:ss", v);
}

// A date "yyyy-mm-dd" and a time "hh:mm[:ss]" (with the time separator of
// the regional settings, as TimeText writes it, or ':') read back into a
// day count.
bool ReadDate(const QString& text, double& days) {
    // Needs exactly three dash-separated integers. TryEncodeDate then rejects impossible dates,
    // such as a month of 13.
    const QStringList p = text.trimmed().split('-');
    if (p.size() != 3) return false;
    bool a = false, b = false, c = false;
    const int y = p[0].toInt(&a), m = p[1].toInt(&b), d = p[2].toInt(&c);
    return a && b && c && cb::rtl::TryEncodeDate(y, m, d, days);
}
bool ReadTime(const QString& text, double& fraction) {
    QString t = text.trimmed();
    // A time written with a regional separator, for example "12.30" where the separator is '.',
    // becomes "12:30" before splitting.
    t.replace(QLatin1Char(cb::rtl::FormatSettings().TimeSeparator), QLatin1Char(':'));
    const QStringList p = t.split(':');
    if (p.size() < 2 || p.size() > 3) return false;
    // c starts true so that a time without seconds passes. For example, "6:30" encodes to 6.5 / 24
    // ≈ 0.2708 of a day.
    bool a = false, b = false, c = true;
    const int h = p[0].toInt(&a), m = p[1].toInt(&b), s = p.size() == 3 ? p[2].toInt(&c) : 0;
    return a && b && c && cb::rtl::TryEncodeTime(h, m, s, 0, fraction);
}

}  // namespace

// --- limit dialog ---

TAxisMaxMin::TAxisMaxMin(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Axis Maximum and Minimum");
    auto* grid = new QGridLayout(this);
    // EMaximum holds the date and EMinimum the time, whatever their names say. In number mode
    // EMaximum alone holds the value.
    Label1 = new QLabel("&Date:", this);
    EMaximum = new QLineEdit(this);
    EMaximum->setObjectName("EMaximum");
    EMaximum->setToolTip("Enter Date");
    Label2 = new QLabel("&Time:", this);
    EMinimum = new QLineEdit(this);
    EMinimum->setObjectName("EMinimum");
    EMinimum->setToolTip("Enter Time");
    Label1->setBuddy(EMaximum);
    Label2->setBuddy(EMinimum);
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("Cancel", this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EMaximum, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(EMinimum, 1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // OK goes through OkClicked, which accepts only valid input. Cancel closes the dialog without
    // touching Value.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAxisMaxMin::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (IsDateTime) {
        // A value below one day has no date part, so only the time field shows. For example, 0.25
        // shows just "06:00:00".
        const bool withDate = Value >= 1;
        Label1->setVisible(withDate);
        EMaximum->setVisible(withDate);
        if (withDate) EMaximum->setText(QString::fromStdString(DateText(Value)));
        EMinimum->setText(QString::fromStdString(TimeText(Value)));
    } else {
        // Number mode turns the first row into a single "Value:" field and hides the time row.
        EMaximum->setToolTip(QString());
        EMinimum->setToolTip(QString());
        Label1->setText("Value:");
        EMaximum->setText(DecimalText(Value, 15));
        Label2->hide();
        EMinimum->hide();
    }
}

void TAxisMaxMin::OkClicked() {
    double v = 0;
    QString bad;
    if (IsDateTime) {
        double date = 0, time = 0;
        // A hidden date field leaves date at 0, so the result is the time fraction alone. A bad
        // date is reported before the time is even read.
        if (!EMaximum->isHidden() && !ReadDate(EMaximum->text(), date))
            bad = EMaximum->text();
        else if (!ReadTime(EMinimum->text(), time))
            bad = EMinimum->text();
        v = date + time;
    } else {
        if (!ParseDecimal(EMaximum->text(), v)) bad = EMaximum->text();
    }
    // bad stays a null QString only when every field was read. An empty but invalid field is still
    // not null, so it is reported.
    if (!bad.isNull()) {
        ShowIncorrectValue("\"" + bad.toStdString() + "\" is not a valid " + (IsDateTime ? "date or time" : "number"),
                           this);
        return;
    }
    Value = v;
    accept();
}

// --- axis page ---

TFormPlotAxis::TFormPlotAxis(QWidget* owner) : TEditorForm(owner) {
    setObjectName("FormPlotAxis");
    // The axis list and the chart-wide checkboxes sit on the left, and the per-axis tabs fill the
    // rest.
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    LBAxes = new QListWidget(this);
    LBAxes->setObjectName("LBAxes");
    LBAxes->setFixedWidth(96);
    auto* addDel = new QHBoxLayout();
    BAdd = new QPushButton("+", this);
    BDelete = new QPushButton("-", this);
    BAdd->setObjectName("BAdd");
    BDelete->setObjectName("BDelete");
    addDel->addWidget(BAdd);
    addDel->addWidget(BDelete);
    CBShow = new QCheckBox("Visible", this);
    CBShow->setObjectName("CBShow");
    CBAxisBeh = new QCheckBox("&Behind", this);
    CBAxisBeh->setObjectName("CBAxisBeh");
    left->addWidget(LBAxes, 1);
    left->addLayout(addDel);
    left->addWidget(CBShow);
    left->addWidget(CBAxisBeh);
    row->addLayout(left);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    row->addWidget(PageControl, 1);

    MakeScalesTab();
    MakeTitleTab();
    MakeLabelsTab();
    MakeTicksTab();
    MakeMinorTab();
    MakePositionTab();

    // A negative row arrives when the list is cleared. Rows changed while the page is loading are
    // ignored, so refilling does not rebind the page.
    connect(LBAxes, &QListWidget::currentRowChanged, this, [this](int row) {
        if (Filling() || row < 0) return;
        if (TChartAxis* a = AxisOfEntry(row)) SetAxis(a);
    });
    connect(BAdd, &QPushButton::clicked, this, [this] { AddAxis(); });
    connect(BDelete, &QPushButton::clicked, this, [this] { DeleteAxis(); });
    // These two checkboxes act on the whole chart, not on the selected axis.
    OnCheck(CBShow, this, [this](bool on) { Chart()->SetAxisVisible(on); });
    OnCheck(CBAxisBeh, this, [this](bool on) { Chart()->SetAxisBehind(on); });
    ConnectScales();
    ConnectTitle();
    ConnectLabels();
    ConnectTicks();
    ConnectPosition();
}

void TFormPlotAxis::MakeScalesTab() {
    // Two columns, the scale's kind beside its ends, so the tab fits the
    // editor's default size.
    auto* scales = NewTab(PageControl, "Scales");
    auto* columns = new QHBoxLayout(scales);
    auto* kind = new QWidget(scales);
    auto* ends = new QWidget(scales);
    columns->addWidget(kind, 1);
    columns->addWidget(ends, 1);
    TEditorGrid g(kind);
    g.Layout()->setContentsMargins(0, 0, 0, 0);
    CBAutomatic = g.Check("CBAutomatic", "&Automatic");
    CBVisible = g.Check("CBVisible", "&Visible");
    CBLogarithmic = g.Check("CBLogarithmic", "Logarith&mic");
    ELogBase = g.Edit("ELogBase", "Log base:");
    ELogBase->setText("10");
    LogE = g.Check("LogE", "e");
    CBInverted = g.Check("CBInverted", "&Inverted");
    LAxisIncre = new QLabel(this);
    BIncre = new QPushButton("&Change...", this);
    BIncre->setObjectName("BIncre");
    g.Place(LAxisIncre, "Increment:");
    g.Place(BIncre, nullptr);
    // A stretch row under the last control keeps the column packed at the top.
    g.Layout()->setRowStretch(g.Layout()->rowCount(), 1);
    TEditorGrid e(ends);
    e.Layout()->setContentsMargins(0, 0, 0, 0);
    CBAutoMin = e.Check("CBAutoMin", "Aut&o");
    LAxisMin = new QLabel(this);
    LAxisMin->setObjectName("LAxisMin");
    e.Place(LAxisMin, "Minimum:");
    BAxisMin = new QPushButton("Cha&nge...", this);
    BAxisMin->setObjectName("BAxisMin");
    e.Place(BAxisMin, nullptr);
    UDMinOff = e.Spin("UDMinOff", "Offset:", kAxisOffsetRange.Low, kAxisOffsetRange.High);
    CBAutoMax = e.Check("CBAutoMax", "A&uto");
    LAxisMax = new QLabel(this);
    LAxisMax->setObjectName("LAxisMax");
    e.Place(LAxisMax, "Maximum:");
    BAxisMax = new QPushButton("C&hange...", this);
    BAxisMax->setObjectName("BAxisMax");
    e.Place(BAxisMax, nullptr);
    UDMaxOff = e.Spin("UDMaxOff", "Offset:", kAxisOffsetRange.Low, kAxisOffsetRange.High);
    e.Layout()->setRowStretch(e.Layout()->rowCount(), 1);
}

void TFormPlotAxis::MakeTitleTab() {
    auto* tab = NewTab(PageControl, "Title");
    auto* inner = new QTabWidget(tab);
    inner->setObjectName("TitlePages");
    TitlePages = inner;
    auto* l = new QVBoxLayout(tab);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(inner);
    TEditorGrid g(NewTab(inner, "Style"));
    ETitle = g.Edit("ETitle", "T&itle:");
    UDTitleAngle = g.Spin("UDTitleAngle", "&Angle:", kAngleRange.Low, kAngleRange.High, 90);
    UDTitleSize = g.Spin("UDTitleSize", "Si&ze:", kAxisSizeRange.Low, kAxisSizeRange.High);
    CBTitleVisible = g.Check("CBTitleVisible", "&Visible");
    // The Text tabs stay empty here; BindFonts later embeds a font editor into each of them.
    TitleText = NewTab(inner, "Text");
}

void TFormPlotAxis::MakeLabelsTab() {
    auto* tab = NewTab(PageControl, "Labels");
    auto* inner = new QTabWidget(tab);
    inner->setObjectName("LabelsPages");
    LabelsPages = inner;
    auto* l = new QVBoxLayout(tab);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(inner);
    TEditorGrid g(NewTab(inner, "Style"));
    CBLabels = g.Check("CBLabels", "V&isible");
    CBMultiline = g.Check("CBMultiline", "Multi-lin&e");
    CBOnAxis = g.Check("CBOnAxis", "Label On A&xis");
    CBRoundFirst = g.Check("CBRoundFirst", "Ro&und First");
    UDLabelsSize = g.Spin("UDLabelsSize", "Si&ze:", kAxisSizeRange.Low, kAxisSizeRange.High);
    UDLabelsAngle = g.Spin("UDLabelsAngle", "An&gle:", kAngleRange.Low, kAngleRange.High, 90);
    UDSepar = g.Spin("UDSepar", "Min. Se&paration %:", kLabelsSeparationRange.Low, kLabelsSeparationRange.High, 10);
    CBLabelStyle = g.Combo("CBLabelStyle", "&Style:", {"Auto", "None", "Value", "Mark", "Text"});
    CBAlternate = g.Check("CBAlternate", "&Alternate");
    TEditorGrid f(NewTab(inner, "Format"));
    CBFormat = f.Combo("CBFormat", PlotText(TPlotText::txtValuesFormatLabel).c_str(), {});
    CBFormat->setEditable(true);
    // LastLabel is the caption made by the combo call above. LoadLabels retitles it for value or
    // date-time formats.
    LabelAxisFormat = f.LastLabel();
    Button1 = new QPushButton("...", this);
    Button1->setObjectName("Button1");
    f.Place(Button1, nullptr);
    CBExpo = f.Check("CBExpo", "&Exponential");
    CBLabelAlign = f.Check("CBLabelAlign", "&Default Alignment");
    LabelsText = NewTab(inner, "Text");
}

void TFormPlotAxis::MakeTicksTab() {
    TEditorGrid g(NewTab(PageControl, "Ticks"));
    BAxisPen = g.PenButton("BAxisPen", "&Axis...");
    BTickPen = g.PenButton("BTickPen", "T&icks...");
    UDAxisTickLength = g.Spin("UDAxisTickLength", "Len:", kTickLengthRange.Low, kTickLengthRange.High);
    BTickInner = g.PenButton("BTickInner", "I&nner...");
    UDInnerTicksLength = g.Spin("UDInnerTicksLength", "Len:", kTickLengthRange.Low, kTickLengthRange.High);
    CBTickOnLabels = g.Check("CBTickOnLabels", "At Labels Onl&y");
    BAxisGrid = g.PenButton("BAxisGrid", "&Grid...");
    CBGridCentered = g.Check("CBGridCentered", "C&entered");
    UDGridZ = g.Spin("UDGridZ", "&Z:", 0, 100);
}

void TFormPlotAxis::MakeMinorTab() {
    TEditorGrid g(NewTab(PageControl, "Minor"));
    BTickMinor = g.PenButton("BTickMinor", "&Ticks...");
    UDAxisMinorTickLen = g.Spin("UDAxisMinorTickLen", "Length:", kTickLengthRange.Low, kTickLengthRange.High);
    BMinorGrid = g.PenButton("BMinorGrid", "&Grid...");
    UDMinorCount = g.Spin("UDMinorCount", "&Count:", kMinorTickCountRange.Low, kMinorTickCountRange.High);
}

void TFormPlotAxis::MakePositionTab() {
    TEditorGrid g(NewTab(PageControl, "Position"));
    UDPos = g.Spin("UDPos", "&Position %:", -1000, 1000);
    UDStart = g.Spin("UDStart", "St&art %:", 0, 100);
    UDEnd = g.Spin("UDEnd", "&End %:", 0, 100);
    UDZ = g.Spin("UDZ", "&Z %:", 0, 100);
    CBPosUnits = g.Combo("CBPosUnits", "&Units:", {"Percent", "Pixels"});
    CBOtherSide = g.Check("CBOtherSide", "&Other side");
    CBHorizAxis = g.Check("CBHorizAxis", "&Horizontal");
}

void TFormPlotAxis::ConnectScales() {
    // The lambda calls Axis() at each use, so every handler acts on whichever axis is bound at
    // that moment.
    auto axis = [this] { return Axis(); };
    connect(CBAutomatic, &QCheckBox::toggled, this, [this, axis](bool on) {
        // FChangingAuto is set just before LoadScales. Its setChecked calls then run inside
        // TFilling, so these handlers do not feed back into the axis.
        if (Filling() || FChangingAuto) return;
        axis()->SetAutomatic(on);
        if (on) {
            // Turning automatic on recomputes the range at once. Turning it off also clears both
            // automatic ends, so the range stays where it is.
            axis()->RefreshRange();
        } else {
            axis()->SetAutomaticMaximum(false);
            axis()->SetAutomaticMinimum(false);
        }
        FChangingAuto = true;
        LoadScales();
    });
    // The same handler serves both end checkboxes. maximum selects which automatic end it sets;
    // the range is then recomputed and the scales reloaded.
    auto autoLimit = [this, axis](QCheckBox* box, bool maximum) {
        connect(box, &QCheckBox::toggled, this, [this, axis, maximum](bool on) {
            if (Filling() || FChangingAuto) return;
            if (maximum)
                axis()->SetAutomaticMaximum(on);
            else
                axis()->SetAutomaticMinimum(on);
            axis()->RefreshRange();
            FChangingAuto = true;
            LoadScales();
        });
    };
    autoLimit(CBAutoMin, false);
    autoLimit(CBAutoMax, true);
    OnCheck(CBVisible, this, [axis](bool on) { axis()->SetVisible(on); });
    OnCheck(CBInverted, this, [axis](bool on) { axis()->SetInverted(on); });
    connect(CBLogarithmic, &QCheckBox::toggled, this, [this, axis](bool on) {
        if (Filling()) return;
        std::string refused;
        // The axis may refuse logarithmic mode by throwing. In that case the box and the axis go
        // back to linear.
        try {
            axis()->SetLogarithmic(on);
        } catch (const AxisException& e) {
            refused = e.Message();
        }
        if (!refused.empty()) {
            SetCheck(CBLogarithmic, false);
            axis()->SetLogarithmic(false);
        }
        // The base edit is usable only for an enabled, checked logarithmic box. The e box is
        // usable only while the base is not already e.
        ELogBase->setEnabled(CBLogarithmic->isChecked() && CBLogarithmic->isEnabled());
        LogE->setEnabled(ELogBase->isEnabled() && !LogE->isChecked());
        // The error shows only after the controls are settled.
        if (!refused.empty()) ShowEngineError(refused);
    });
    connect(ELogBase, &QLineEdit::textEdited, this, [this] { LogBaseTyped(); });
    connect(LogE, &QCheckBox::clicked, this, [this] {
        // Writes e with 17 significant digits, applies it through LogBaseTyped, then disables the
        // box so it cannot be clicked again while the base is e.
        ELogBase->setText(DecimalText(std::exp(1.0), 17));
        LogBaseTyped();
        LogE->setEnabled(false);
    });
    OnSpin(UDMinOff, this, [axis](int v) { axis()->SetMinimumOffset(v); });
    OnSpin(UDMaxOff, this, [axis](int v) { axis()->SetMaximumOffset(v); });
    connect(BAxisMin, &QPushButton::clicked, this, [this] { EditLimit(false); });
    connect(BAxisMax, &QPushButton::clicked, this, [this] { EditLimit(true); });
    connect(BIncre, &QPushButton::clicked, this, [this] { EditIncrement(); });
}

void TFormPlotAxis::ConnectTitle() {
    auto axis = [this] { return Axis(); };
    connect(ETitle, &QLineEdit::textEdited, this, [this, axis](const QString& t) {
        if (!Filling()) axis()->Title().SetCaption(t.toStdString());
    });
    OnSpin(UDTitleAngle, this, [axis](int v) { axis()->Title().SetAngle(v); });
    OnSpin(UDTitleSize, this, [axis](int v) { axis()->SetTitleSize(v); });
    OnCheck(CBTitleVisible, this, [axis](bool on) { axis()->Title().SetVisible(on); });
}

void TFormPlotAxis::ConnectLabels() {
    auto axis = [this] { return Axis(); };
    OnCheck(CBLabels, this, [axis](bool on) { axis()->SetLabels(on); });
    OnCheck(CBMultiline, this, [axis](bool on) { axis()->SetLabelsMultiLine(on); });
    OnCheck(CBOnAxis, this, [axis](bool on) { axis()->SetLabelsOnAxis(on); });
    OnCheck(CBRoundFirst, this, [axis](bool on) { axis()->SetRoundFirstLabel(on); });
    OnCheck(CBAlternate, this, [axis](bool on) { axis()->SetLabelsAlternate(on); });
    OnCheck(CBExpo, this, [axis](bool on) { axis()->SetLabelsExponent(on); });
    OnCheck(CBLabelAlign, this, [axis](bool on) { axis()->SetLabelsAlign(on ? alDefault : alOpposite); });
    OnSpin(UDLabelsSize, this, [axis](int v) { axis()->SetLabelsSize(v); });
    OnSpin(UDLabelsAngle, this, [axis](int v) { axis()->SetLabelsAngle(v); });
    OnSpin(UDSepar, this, [axis](int v) { axis()->SetLabelsSeparation(v); });
    OnIndex(CBLabelStyle, this, [axis](int i) { axis()->SetLabelStyle(TAxisLabelStyle(i)); });
    connect(CBFormat, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!Filling()) FormatChosen(t);
    });
    // Opens the format editor on the current format and writes the edited format back to the axis.
    // It re-checks Axis() after the dialog, because the axis can be deleted while the dialog is
    // open.
    connect(Button1, &QPushButton::clicked, this, [this, axis] {
        const bool dateTime = axis()->ShowsDateTime();
        TModalDialog<TFormatEditor> editor(this);
        editor->IsDate = dateTime;
        // The dialog reads and builds number pictures with "," and "."; the
        // combo shows them in the user's separators.
        const std::string shown = CBFormat->currentText().toStdString();
        // Number pictures go to the dialog with "," and "." and come back through
        // ShownValueFormat. Date-time pictures pass through unchanged.
        editor->Format = dateTime ? shown : StoredValueFormat(CBFormat->currentText());
        if (!editor.Exec(this) || !Axis()) return;
        CBFormat->setCurrentText(dateTime ? QString::fromStdString(editor->Format) : ShownValueFormat(editor->Format));
        FormatChosen(CBFormat->currentText());
    });
}

void TFormPlotAxis::ConnectTicks() {
    auto axis = [this] { return Axis(); };
    OnSpin(UDAxisTickLength, this, [axis](int v) { axis()->SetTickLength(v); });
    OnSpin(UDInnerTicksLength, this, [axis](int v) { axis()->SetTickInnerLength(v); });
    OnCheck(CBTickOnLabels, this, [axis](bool on) { axis()->SetTickOnLabelsOnly(on); });
    OnCheck(CBGridCentered, this, [axis](bool on) { axis()->SetGridCentered(on); });
    OnSpin(UDGridZ, this, [axis](int v) { axis()->SetGridZPosition(v); });
    OnSpin(UDAxisMinorTickLen, this, [axis](int v) { axis()->SetMinorTickLength(v); });
    OnSpin(UDMinorCount, this, [axis](int v) { axis()->SetMinorTickCount(v); });
}

void TFormPlotAxis::ConnectPosition() {
    auto axis = [this] { return Axis(); };
    OnSpin(UDPos, this, [axis](int v) { axis()->SetPositionPercent(v); });
    // The start must stay below the end. For example, with the end at 80, typing 85 resets the
    // spin to the axis's current start and leaves the axis unchanged.
    OnSpin(UDStart, this, [this, axis](int v) {
        if (v >= axis()->EndPosition())
            SetSpin(UDStart, int(std::lround(axis()->StartPosition())));
        else
            axis()->SetStartPosition(v);
    });
    OnSpin(UDEnd, this, [this, axis](int v) {
        // The end must stay above the start. Otherwise the spin goes back to the axis's end.
        if (v > axis()->StartPosition())
            axis()->SetEndPosition(v);
        else
            SetSpin(UDEnd, int(std::lround(axis()->EndPosition())));
    });
    OnSpin(UDZ, this, [axis](int v) { axis()->SetZPosition(v); });
    OnIndex(CBPosUnits, this, [axis](int i) { axis()->SetPositionUnits(TAxisPositionUnits(i)); });
    OnCheck(CBOtherSide, this, [axis](bool on) { axis()->SetOtherSide(on); });
    OnCheck(CBHorizAxis, this, [this, axis](bool on) {
        axis()->SetHorizontal(on);
        // Listeners of OnHorizontalChanged hear of the change, with the axis, after it is applied.
        cb::rtl::CallOut(OnHorizontalChanged, axis());
    });
}

TFormPlotAxis::~TFormPlotAxis() {
    // Passing no chart stops the listening that FormShow started.
    ListenToChart(FListened, nullptr, this);
}

void TFormPlotAxis::showEvent(QShowEvent* event) {
    // Each showing opens on the first tabs: Scales, labels Style, title Style.
    if (!event->spontaneous())
        for (QTabWidget* tabs : {PageControl, LabelsPages, TitlePages}) tabs->setCurrentIndex(0);
    TEditorForm::showEvent(event);
}

void TFormPlotAxis::HandleEvent(TPlotEvent& event) {
    // Only an axis about to leave its chart matters here. If it is the edited axis, the page moves
    // to the left axis.
    auto* going = dynamic_cast<TChartAxisGoing*>(&event);
    TCustomAxisPanel* c = Chart();
    if (!going || !c) return;
    if (going->Axis == Axis()) {
        SetAxis(&c->LeftAxis());  // loads the list and the controls again
        return;
    }
    // Another axis is leaving, so the list is refilled and the current axis is selected again.
    // TFilling keeps the row change from rebinding the page.
    FillAxes();
    TFilling filling(*this);
    LBAxes->setCurrentRow(EntryOfAxis(Axis()));
}

// The axis while it is still one of its chart's: a custom axis deleted
// meanwhile is not read.
TChartAxis* TFormPlotAxis::Axis() const {
    // EntryOfAxis is -1 for an axis its chart no longer lists, so a bound custom axis that was
    // deleted yields nullptr.
    TChartAxis* a = Edited().As<TChartAxis>();
    return a && EntryOfAxis(a) >= 0 ? a : nullptr;
}

TCustomAxisPanel* TFormPlotAxis::Chart() const {
    // The chart is the owner object of the edited part, as SetAxis binds it.
    return dynamic_cast<TCustomAxisPanel*>(Edited().Get().OwnerObject());
}

void TFormPlotAxis::SetAxis(TChartAxis* axis) {
    if (!axis) return;
    // The axis is bound as a part owned by its parent chart.
    BindObject(TEditedObject::Part(axis, static_cast<QObject*>(axis->ParentChart())));
    // While the page is hidden, the controls are loaded here at once.
    if (!isVisible()) LoadControls();
}

// The six built-in axes map to rows 0–5 by identity. Any other axis takes its index in the chart's
// Axes(); the result is -1 with no chart or no axis.
int TFormPlotAxis::EntryOfAxis(const TChartAxis* axis) const {
    TCustomAxisPanel* c = Chart();
    if (!c || !axis) return -1;
    const TChartAxis* builtIn[6] = {&c->LeftAxis(),   &c->RightAxis(), &c->TopAxis(),
                                    &c->BottomAxis(), &c->DepthAxis(), &c->DepthTopAxis()};
    for (int i = 0; i < 6; ++i)
        if (builtIn[i] == axis) return i;
    return c->Axes().IndexOf(axis);
}

TChartAxis* TFormPlotAxis::AxisOfEntry(int entry) const {
    TCustomAxisPanel* c = Chart();
    if (!c || entry < 0) return nullptr;
    TChartAxis* builtIn[6] = {&c->LeftAxis(),   &c->RightAxis(), &c->TopAxis(),
                              &c->BottomAxis(), &c->DepthAxis(), &c->DepthTopAxis()};
    if (entry < 6) return builtIn[entry];
    // An entry past the end of Axes() gives nullptr, as does a negative entry or a missing chart.
    return entry < c->Axes().Count() ? c->Axes().AxisAt(entry) : nullptr;
}

void TFormPlotAxis::FillAxes() {
    // Clearing and refilling run under TFilling, so the list's row signals do not rebind the page.
    // Custom axes are named by appending their index, starting at 0.
    TFilling filling(*this);
    LBAxes->clear();
    TCustomAxisPanel* c = Chart();
    if (!c) return;
    for (TPlotText t : kAxisNames) LBAxes->addItem(QString::fromStdString(PlotText(t)));
    for (int i = 0; i < c->CustomAxes().Count(); ++i)
        LBAxes->addItem(QString::fromStdString(PlotText(TPlotText::txtCustom)) + QString::number(i));
}

void TFormPlotAxis::FormShow() {
    // Without a live axis nothing is loaded. The page then stays empty and does not listen to the
    // chart.
    TChartAxis* a = Axis();
    if (!a) return;
    ListenToChart(FListened, Chart(), this);
    FillAxes();
    LBAxes->setCurrentRow(EntryOfAxis(a));
    CBShow->setChecked(Chart()->AxisVisible());
    CBAxisBeh->setChecked(Chart()->AxisBehind());
    // Asks the first LoadScales to load the automatic checkboxes and offsets.
    FChangingAuto = true;
    PageChange();
}

void TFormPlotAxis::PageChange() {
    TFilling filling(*this);
    TChartAxis* a = Axis();
    if (!a) return;
    // The pens and fonts go with the axis (a custom one may be deleted).
    BAxisPen->LinkPen(TEditedObject::Part(&a->AxisPen(), a));
    BTickPen->LinkPen(TEditedObject::Part(&a->Ticks(), a));
    BTickInner->LinkPen(TEditedObject::Part(&a->TicksInner(), a));
    BAxisGrid->LinkPen(TEditedObject::Part(&a->Grid(), a));
    BTickMinor->LinkPen(TEditedObject::Part(&a->MinorTicks(), a));
    BMinorGrid->LinkPen(TEditedObject::Part(&a->MinorGrid(), a));
    LoadScales();
    LoadLabels();
    ETitle->setText(QString::fromStdString(a->Title().Caption()));
    UDTitleAngle->setValue(a->Title().Angle());
    UDTitleSize->setValue(a->TitleSize());
    CBTitleVisible->setChecked(a->Title().Visible());
    UDAxisTickLength->setValue(a->TickLength());
    UDInnerTicksLength->setValue(a->TickInnerLength());
    CBTickOnLabels->setChecked(a->TickOnLabelsOnly());
    CBGridCentered->setChecked(a->GridCentered());
    UDGridZ->setValue(int(std::lround(a->GridZPosition())));
    UDAxisMinorTickLen->setValue(a->MinorTickLength());
    UDMinorCount->setValue(a->MinorTickCount());
    UDPos->setValue(int(std::lround(a->PositionPercent())));
    UDStart->setValue(int(std::lround(a->StartPosition())));
    UDEnd->setValue(int(std::lround(a->EndPosition())));
    UDZ->setValue(int(std::lround(a->ZPosition())));
    CBPosUnits->setCurrentIndex(int(a->PositionUnits()));
    // Rows 0–5 are the built-in axes. Only custom axes may change side or direction, or be
    // deleted.
    const bool custom = LBAxes->currentRow() > 5;
    CBOtherSide->setChecked(a->OtherSide());
    CBHorizAxis->setChecked(a->Horizontal());
    CBOtherSide->setEnabled(custom);
    CBHorizAxis->setEnabled(custom);
    BDelete->setEnabled(custom);
    CBVisible->setChecked(a->Visible());
    CBLabelAlign->setChecked(a->LabelsAlign() == alDefault);
    // The alignment option applies only to vertical axes that are not depth axes.
    CBLabelAlign->setEnabled(!a->Horizontal() && !a->IsDepthAxis());
    BindFonts();
}

void TFormPlotAxis::BindFonts() {
    TChartAxis* a = Axis();
    // The font editors are created once, on first load, and are only rebound to the new axis's
    // fonts after that.
    const TEditedObject labels = TEditedObject::Part(&a->LabelsFont(), a);
    const TEditedObject title = TEditedObject::Part(&a->Title().Font(), a);
    if (FLabelsFont)
        FLabelsFont->BindObject(labels);
    else
        FLabelsFont = EmbedEditorByName("TPlotFontEditor", LabelsText, labels);
    if (FTitleFont)
        FTitleFont->BindObject(title);
    else
        FTitleFont = EmbedEditorByName("TPlotFontEditor", TitleText, title);
}

void TFormPlotAxis::LoadScales() {
    TFilling filling(*this);
    TChartAxis* a = Axis();
    const bool dt = a->ShowsDateTime();
    // The increment label is built from the date-time kind, exactness, format and step of the
    // axis.
    LAxisIncre->setText(
        QString::fromStdString(IncrementText(dt, a->ExactDateTime(), a->AxisValuesFormat(), a->Increment())));
    auto limit = [&](double v) {
        // A date-time limit of at least one day shows date and time; below that it shows the time
        // alone. A number limit uses the axis's format, or "#,##0.###" when that is empty, so
        // 1234.5678 shows as 1,234.568 in the regional separators.
        if (dt) return QString::fromStdString(v >= 1 ? cb::rtl::DateTimeToStr(v) : TimeText(v));
        return QString::fromStdString(
            cb::rtl::FormatFloat(a->AxisValuesFormat().empty() ? "#,##0.###" : a->AxisValuesFormat(), v));
    };
    LAxisMin->setText(limit(a->Minimum()));
    LAxisMax->setText(limit(a->Maximum()));
    // The automatic checkboxes and offsets are reloaded only on request, and the request is then
    // cleared.
    if (FChangingAuto) {
        CBAutomatic->setChecked(a->Automatic());
        CBAutoMax->setChecked(a->AutomaticMaximum());
        CBAutoMin->setChecked(a->AutomaticMinimum());
        UDMaxOff->setValue(a->MaximumOffset());
        UDMinOff->setValue(a->MinimumOffset());
        FChangingAuto = false;
    }
    CBLogarithmic->setChecked(a->Logarithmic());
    CBLogarithmic->setEnabled(!a->IsDepthAxis());
    // Here the box is checked only for an exact e. LogBaseTyped also accepts a near match.
    LogE->setChecked(a->LogarithmicBase() == std::exp(1.0));
    ELogBase->setText(DecimalText(a->LogarithmicBase(), 17));
    ELogBase->setEnabled(CBLogarithmic->isChecked() && CBLogarithmic->isEnabled());
    LogE->setEnabled(ELogBase->isEnabled());
    CBInverted->setChecked(a->Inverted());
    CBVisible->setChecked(a->Visible());
}

void TFormPlotAxis::LoadLabels() {
    TFilling filling(*this);
    TChartAxis* a = Axis();
    CBLabels->setChecked(a->Labels());
    CBLabelStyle->setCurrentIndex(int(a->LabelStyle()));
    CBOnAxis->setChecked(a->LabelsOnAxis());
    CBRoundFirst->setChecked(a->RoundFirstLabel());
    UDLabelsAngle->setValue(a->LabelsAngle());
    UDSepar->setValue(a->LabelsSeparation());
    UDLabelsSize->setValue(a->LabelsSize());
    CBMultiline->setChecked(a->LabelsMultiLine());
    CBExpo->setChecked(a->LabelsExponent());
    CBAlternate->setChecked(a->LabelsAlternate());
    // Number axes get the value-format list, starting from the default text when the axis has no
    // format.
    if (!a->ShowsDateTime()) {
        LabelAxisFormat->setText(QString::fromStdString(PlotText(TPlotText::txtValuesFormatLabel)));
        FillValueFormatCombo(CBFormat, a->AxisValuesFormat().empty() ? PlotText(TPlotText::txtValuesFormat)
                                                                     : a->AxisValuesFormat());
    } else {
        // In the picture syntax the axis formats its labels with.
        QStringList items;
        const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
        // A range of more than one day offers date pictures; a shorter range offers time pictures.
        if (a->Maximum() - a->Minimum() > 1)
            items = {QString::fromStdString(fs.ShortDateFormat),
                     QString::fromStdString(fs.LongDateFormat),
                     "yyyy-mm-dd",
                     "mm-dd-yyyy",
                     "dd-mm-yyyy",
                     "ddd",
                     "dddd",
                     "mmm",
                     "mmmm"};
        else
            items = {QString::fromStdString(fs.ShortTimeFormat), QString::fromStdString(fs.LongTimeFormat), "hh:nn",
                     "hh:nn:ss", "hh:nn:ss.zzz"};
        // Drops entries that the regional formats may share with the fixed pictures.
        items.removeDuplicates();
        LabelAxisFormat->setText(QString::fromStdString(PlotText(TPlotText::txtDateTimeFormat)));
        const QString current = QString::fromStdString(
            a->DateTimeFormat().empty() ? DateTimeFormatForStep(a->Maximum() - a->Minimum()) : a->DateTimeFormat());
        if (!items.contains(current)) items << current;
        CBFormat->clear();
        CBFormat->addItems(items);
        CBFormat->setCurrentText(current);
    }
}

void TFormPlotAxis::FormatChosen(const QString& text) {
    TChartAxis* a = Axis();
    // Date-time axes take the picture as typed. Number pictures are stored with "," and ".".
    if (a->ShowsDateTime())
        a->SetDateTimeFormat(text.toStdString());
    else
        a->SetAxisValuesFormat(StoredValueFormat(text));
}

void TFormPlotAxis::LogBaseTyped() {
    if (Filling()) return;
    TChartAxis* a = Axis();
    double base = a->LogarithmicBase();
    double typed = 0;
    // Text that does not parse keeps the current base.
    if (ParseDecimal(ELogBase->text(), typed)) base = typed;
    // Only a positive base other than 1 is applied.
    if (base != 1 && base != 0 && base > 0) a->SetLogarithmicBase(base);
    // The tolerance catches a typed or rounded e that is not bit-identical to exp(1.0).
    SetCheck(LogE, a->LogarithmicBase() == std::exp(1.0) || std::abs(a->LogarithmicBase() - std::exp(1.0)) < 1e-12);
    LogE->setEnabled(!LogE->isChecked());
}

// Asks for one limit and writes it to the axis. The title names the chart's title or name for the
// axis, or none when the chart is not a TCustomChart.
void TFormPlotAxis::EditLimit(bool maximum) {
    TChartAxis* a = Axis();
    if (!a) return;
    auto* chart = dynamic_cast<TCustomChart*>(Chart());
    TModalDialog<TAxisMaxMin> dialog(this);
    dialog->setWindowTitle(QString::fromStdString(PlotText(maximum ? TPlotText::txtMaximum : TPlotText::txtMinimum)) +
                           " " + QString::fromStdString(chart ? chart->AxisTitleOrName(a) : std::string()));
    dialog->IsDateTime = a->ShowsDateTime();
    dialog->Value = maximum ? a->Maximum() : a->Minimum();
    ApplyTranslationHook(dialog.get());
    // The axis may go while the dialog is up (the page then shows another).
    TObjectGuard held;
    held.Set(TEditedObject::Part(a, a));
    if (!dialog.Exec(this) || !held.As<TChartAxis>()) return;
    // A maximum below the minimum (or the reverse) is refused by the axis,
    // which keeps its range.
    if (!WriteAxis([&] {
            if (maximum)
                a->SetMaximum(dialog->Value);
            else
                a->SetMinimum(dialog->Value);
        }))
        return;
    (maximum ? CBAutoMax : CBAutoMin)->setChecked(false);
    LoadScales();
}

void TFormPlotAxis::EditIncrement() {
    TChartAxis* a = Axis();
    if (!a) return;
    auto* chart = dynamic_cast<TCustomChart*>(Chart());
    TModalDialog<TAxisIncrement> dialog(this);
    dialog->setWindowTitle(QString::fromStdString(
        FormatPlotText(TPlotText::txtDesiredIncrement, {chart ? chart->AxisTitleOrName(a) : std::string()})));
    dialog->IsDateTime = a->ShowsDateTime();
    dialog->IsExact = a->ExactDateTime();
    dialog->Increment = a->Increment();
    // The dialog also gets the step list's index for the current increment, for its date-time
    // choices.
    dialog->Step = DateTimeStepIndex(a->Increment());
    ApplyTranslationHook(dialog.get());
    TObjectGuard held;
    held.Set(TEditedObject::Part(a, a));
    if (!dialog.Exec(this) || !held.As<TChartAxis>()) return;
    // Increment and exactness are written together. An AxisException stops the write, shows its
    // message and skips the reload.
    if (!WriteAxis([&] {
            a->SetIncrement(dialog->Increment);
            a->SetExactDateTime(dialog->IsExact);
        }))
        return;
    LoadScales();
}

bool TFormPlotAxis::WriteAxis(const std::function<void()>& write) {
    // Only AxisException is caught and shown. Any other exception passes to the caller.
    try {
        write();
        return true;
    } catch (const AxisException& e) {
        ShowEngineError(e.Message());
        return false;
    }
}

void TFormPlotAxis::AddAxis() {
    TCustomAxisPanel* c = Chart();
    if (!c) return;
    // The new custom axis is bound first, so that the list can select it once it has been
    // refilled.
    TChartAxis* axis = c->CustomAxes().Add();
    SetAxis(axis);
    FillAxes();
    {
        TFilling filling(*this);
        LBAxes->setCurrentRow(EntryOfAxis(axis));
    }
    PageChange();
}

void TFormPlotAxis::DeleteAxis() {
    const int entry = LBAxes->currentRow();
    TCustomAxisPanel* c = Chart();
    // Rows 0–5 are built-in axes and cannot be deleted.
    if (!c || entry <= 5) return;
    TChartAxis* doomed = AxisOfEntry(entry);
    // The page rebinds to the entry above before deleting, so it never points at the doomed axis.
    // For row 6 that entry is the depth top axis.
    TChartAxis* previous = AxisOfEntry(entry - 1);
    SetAxis(previous);  // the page lets go of the axis first
    // Deletes the custom axis that matches the doomed pointer, then refills the list and selects
    // the previous axis under TFilling.
    for (int i = 0; i < c->CustomAxes().Count(); ++i)
        if (c->CustomAxes().AxisAt(i) == doomed) c->CustomAxes().Delete(i);
    FillAxes();
    {
        TFilling filling(*this);
        LBAxes->setCurrentRow(EntryOfAxis(previous));
    }
    PageChange();
}

}  // namespace cb::charteditors
