/*
 * Builds the legend page as Style, Position, Symbols and Title tabs, with an Options tab inside
 * Title. It also merges the shape editor's pages once into the outer tab control for the legend's
 * box and into the title's tab control for the title. The controls write through the page kit
 * handlers into whichever TChartLegend is bound at that moment. FormShow reads the values back,
 * links the pen buttons and binds both shape editors to parts of the legend. Each part is owned by
 * the bound object's owner element when it has one, else by its owner object.
 */
#include "charteditors/dialog/LegendPage.h"

#include "chart/component/ChartLegend.h"
#include "chart/core/PropertyRanges.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/dialog/PageKit.h"
#include "charteditors/style/ShapeEditor.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

TFormPlotLegend::TFormPlotLegend(QWidget* owner) : TEditorForm(owner) {
    setObjectName("FormPlotLegend");
    setWindowTitle("Legend");
    auto* l = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    l->addWidget(PageControl1);
    {
        TEditorGrid g(NewTab(PageControl1, "Style"));
        CBShow = g.Check("CBShow", "&Visible");
        CBInverted = g.Check("CBInverted", "&Inverted");
        CBLegendStyle =
            g.Combo("CBLegendStyle", "Legend &Style:", {"Automatic", "Series Names", "Series Values", "Last Values"});
        CBLegStyle = g.Combo("CBLegStyle", "Text St&yle:",
                             {"Plain", "Left Value", "Right Value", "Left Percent", "Right Percent", "X Value", "Value",
                              "Percent", "X and Value", "X and Percent"});
        BDivLines = g.PenButton("BDivLines", "&Dividing Lines...");
        UDVertSpacing =
            g.Spin("UDVertSpacing", "V&ert. Spacing:", kLegendVertSpacingRange.Low, kLegendVertSpacingRange.High);
        CBFontColor = g.Check("CBFontColor", "&Font Series Color");
        // This combo has no label. Index 0 means no check boxes, 1 means check boxes and 2 means
        // radio buttons, as the handler and FormShow map them.
        CBCheckBoxes = g.Combo("CBCheckBoxes", "", {"No check boxes", "Check boxes", "Radio buttons"});
    }
    {
        QWidget* tab = NewTab(PageControl1, "Position");
        TEditorGrid g(tab);
        CBResizeChart = g.Check("CBResizeChart", "Resi&ze Chart");
        UDTopPos = g.Spin("UDTopPos", "&Position Offset %:", kLegendTopPosRange.Low, kLegendTopPosRange.High);
        UDMargin = g.Spin("UDMargin", "&Margin:", kLegendMarginRange.Low, kLegendMarginRange.High);
        auto* box = new QGroupBox("Position", tab);
        auto* bl = new QHBoxLayout(box);
        RGPosition = new QButtonGroup(box);
        const char* const sides[4] = {"&Left", "&Right", "&Top", "&Bottom"};
        for (int i = 0; i < 4; ++i) {
            auto* r = new QRadioButton(sides[i], box);
            r->setObjectName(QString("RGPosition%1").arg(i));
            RGPosition->addButton(r, i);
            bl->addWidget(r);
        }
        g.Place(box, nullptr);
        CBCustPos = g.Check("CBCustPos", "&Custom:");
        // Left and top take -100..1000 and are written only while the legend has a custom
        // position.
        UDLeft = g.Spin("UDLeft", "L&eft:", -100, 1000, 5);
        UDTop = g.Spin("UDTop", "T&op:", -100, 1000, 5);
    }
    {
        TEditorGrid g(NewTab(PageControl1, "Symbols"));
        UDColWi = g.Spin("UDColWi", "&Width:", kLegendSymbolWidthRange.Low, kLegendSymbolWidthRange.High, 5);
        CBColWUnits = g.Combo("CBColWUnits", "Width &Units:", {"Percent", "Pixels"});
        CBSymbolPos = g.Combo("CBSymbolPos", "&Position:", {"Left", "Right"});
        CBContinuous = g.Check("CBContinuous", "&Continuous");
        CBVisible = g.Check("CBVisible", "&Visible");
        CBSymPen = g.Check("CBSymPen", "&Default border");
        BSymPen = g.PenButton("BSymPen", "&Border...");
        CBSquared = g.Check("CBSquared", "&Squared");
    }
    {
        QWidget* tab = NewTab(PageControl1, "Title");
        auto* tl = new QVBoxLayout(tab);
        PageControl2 = new QTabWidget(tab);
        tl->addWidget(PageControl2);
        TEditorGrid g(NewTab(PageControl2, "Options"));
        MemoText = new QPlainTextEdit(this);
        MemoText->setObjectName("MemoText");
        g.Place(MemoText, "&Text:");
        CBTextAlign = g.Combo("CBTextAlign", "Text &alignment:", {"Left", "Center", "Right"});
        CBTitleVisible = g.Check("CBTitleVisible", "&Visible");
    }
    // The legend's box and its title's on the shape editor's own pages.
    FShape = MergeShapeEditorPages(PageControl1, TEditedObject());
    // Both shape editors start on an empty object and are rebound in FormShow to the legend and
    // its title.
    FTitleShape = MergeShapeEditorPages(PageControl2, TEditedObject());

    // The legend is looked up per event, so the handlers act on the legend bound at that time.
    auto legend = [this] { return Legend(); };
    OnCheck(CBShow, this, [legend](bool on) { legend()->SetVisible(on); });
    OnCheck(CBInverted, this, [legend](bool on) { legend()->SetInverted(on); });
    OnIndex(CBLegendStyle, this, [legend](int i) { legend()->SetLegendStyle(TLegendStyle(i)); });
    OnIndex(CBLegStyle, this, [legend](int i) { legend()->SetTextStyle(TLegendTextStyle(i)); });
    OnSpin(UDVertSpacing, this, [legend](int v) { legend()->SetVertSpacing(v); });
    OnCheck(CBFontColor, this, [legend](bool on) { legend()->SetFontSeriesColor(on); });
    OnIndex(CBCheckBoxes, this, [legend](int i) {
        // Index 0 clears check boxes and sets the style to radio, as any index other than 1 does;
        // FormShow shows check boxes off as 0 whatever the style.
        legend()->SetCheckBoxes(i > 0);
        legend()->SetCheckBoxesStyle(i == 1 ? cbsCheck : cbsRadio);
    });
    OnCheck(CBResizeChart, this, [legend](bool on) { legend()->SetResizeChart(on); });
    OnSpin(UDTopPos, this, [legend](int v) { legend()->SetTopPos(v); });
    OnSpin(UDMargin, this, [legend](int v) {
        // One margin box serves both: a vertical legend uses its horizontal margin, any other its
        // vertical margin.
        if (legend()->IsVertical())
            legend()->SetHorizMargin(v);
        else
            legend()->SetVertMargin(v);
    });
    // After the side changes, the margin box is reloaded quietly, because the new side may switch
    // which margin the box shows.
    connect(RGPosition, &QButtonGroup::idClicked, this, [this, legend](int i) {
        if (Filling()) return;
        legend()->SetAlignment(TLegendAlignment(i));
        TFilling filling(*this);
        LoadMargin();
    });
    // Turning on a custom position also turns off chart resizing. EnableCustomPosition then
    // reloads left, top and resize and sets which position controls are enabled.
    OnCheck(CBCustPos, this, [this, legend](bool on) {
        legend()->SetCustomPosition(on);
        if (on) legend()->SetResizeChart(false);
        EnableCustomPosition();
    });
    OnSpin(UDLeft, this, [legend](int v) {
        if (legend()->CustomPosition()) legend()->SetLeft(v);
    });
    OnSpin(UDTop, this, [legend](int v) {
        if (legend()->CustomPosition()) legend()->SetTop(v);
    });
    OnSpin(UDColWi, this, [legend](int v) { legend()->Symbol().SetWidth(v); });
    OnIndex(CBColWUnits, this, [legend](int i) { legend()->Symbol().SetWidthUnits(TLegendSymbolSize(i)); });
    OnIndex(CBSymbolPos, this, [legend](int i) { legend()->Symbol().SetPosition(TLegendSymbolPosition(i)); });
    OnCheck(CBContinuous, this, [legend](bool on) { legend()->Symbol().SetContinuous(on); });
    OnCheck(CBVisible, this, [legend](bool on) { legend()->Symbol().SetVisible(on); });
    OnCheck(CBSymPen, this, [this, legend](bool on) {
        legend()->Symbol().SetDefaultPen(on);
        BSymPen->setEnabled(!on);
    });
    OnCheck(CBSquared, this, [this, legend](bool on) {
        legend()->Symbol().SetSquared(on);
        UDColWi->setEnabled(!on);
    });
    // Lines are split on newlines; an empty memo gives no lines rather than one empty line. The
    // title is set only when the lines differ from its text, so the same text is not written
    // again.
    connect(MemoText, &QPlainTextEdit::textChanged, this, [this, legend] {
        if (Filling() || !legend()) return;
        std::vector<std::string> lines;
        const QString text = MemoText->toPlainText();
        if (!text.isEmpty())
            for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
        if (lines != legend()->Title().Text()) legend()->Title().SetText(lines);
    });
    OnIndex(CBTextAlign, this, [legend](int i) {
        // Indexes 0, 1 and 2 map to left, centre and right; FormShow maps back, with any other
        // alignment shown as right.
        legend()->Title().SetTextAlignment(i == 0 ? taLeftJustify : i == 1 ? taCenter : taRightJustify);
    });
    OnCheck(CBTitleVisible, this, [legend](bool on) { legend()->Title().SetVisible(on); });
}

TChartLegend* TFormPlotLegend::Legend() const {
    return Edited().As<TChartLegend>();
}

void TFormPlotLegend::BindLegend(const TEditedObject& legend) {
    BindObject(legend);
}

// Reads the same margin the UDMargin handler writes, and needs a bound legend.
void TFormPlotLegend::LoadMargin() {
    TChartLegend* l = Legend();
    UDMargin->setValue(l->IsVertical() ? l->HorizMargin() : l->VertMargin());
}

// Runs under TFilling, so the reloaded values do not write back, and it needs a bound legend.
// Resize, margin and offset are enabled only without a custom position, and left and top only with
// one.
void TFormPlotLegend::EnableCustomPosition() {
    TFilling filling(*this);
    TChartLegend* l = Legend();
    const bool custom = l->CustomPosition();
    UDLeft->setEnabled(custom);
    UDTop->setEnabled(custom);
    UDLeft->setValue(l->Left());
    UDTop->setValue(l->Top());
    CBResizeChart->setChecked(l->ResizeChart());
    for (QWidget* w :
         {static_cast<QWidget*>(CBResizeChart), static_cast<QWidget*>(UDMargin), static_cast<QWidget*>(UDTopPos)})
        w->setEnabled(!custom);
}

void TFormPlotLegend::FormShow() {
    TChartLegend* l = Legend();
    if (!l) return;
    TLegendSymbol& s = l->Symbol();
    UDColWi->setValue(s.Width());
    CBColWUnits->setCurrentIndex(int(s.WidthUnits()));
    CBSymbolPos->setCurrentIndex(int(s.Position()));
    CBContinuous->setChecked(s.Continuous());
    CBSquared->setChecked(s.Squared());
    CBVisible->setChecked(s.Visible());
    CBSymPen->setChecked(s.DefaultPen());
    // Parts handed to the pen buttons and shape editors take the owner element when the bound
    // object has one, else the owner object.
    QObject* owner = Edited().Get().OwnerObject();
    TCustomChartElement* ownerElement = Edited().Get().OwnerElement();
    auto part = [&](auto* p) {
        return ownerElement ? TEditedObject::Part(p, ownerElement) : TEditedObject::Part(p, owner);
    };
    BSymPen->LinkPen(part(&s.Pen()));
    // A checked default border leaves the border pen button disabled, as the CBSymPen handler
    // does.
    BSymPen->setEnabled(!s.DefaultPen());
    UDTopPos->setValue(l->TopPos());
    CBCustPos->setChecked(l->CustomPosition());
    CBFontColor->setChecked(l->FontSeriesColor());
    CBResizeChart->setChecked(l->ResizeChart());
    CBLegendStyle->setCurrentIndex(int(l->LegendStyle()));
    CBLegStyle->setCurrentIndex(int(l->TextStyle()));
    CBShow->setChecked(l->Visible());
    CBInverted->setChecked(l->Inverted());
    // Check boxes off shows 0 whatever the style; with them on, radio shows 2 and any other style
    // shows 1.
    CBCheckBoxes->setCurrentIndex(!l->CheckBoxes() ? 0 : l->CheckBoxesStyle() == cbsRadio ? 2 : 1);
    if (QAbstractButton* b = RGPosition->button(int(l->Alignment()))) b->setChecked(true);
    UDVertSpacing->setValue(l->VertSpacing());
    BDivLines->LinkPen(part(static_cast<TChartPen*>(&l->DividingLines())));
    LoadMargin();
    // Also sets left, top and resize again, and the enabled state of the position controls.
    EnableCustomPosition();
    // A squared symbol disables the width box, as the CBSquared handler does.
    UDColWi->setEnabled(!s.Squared());
    QStringList lines;
    for (const std::string& t : l->Title().Text()) lines << QString::fromStdString(t);
    MemoText->setPlainText(lines.join('\n'));
    const TAlignment a = l->Title().TextAlignment();
    CBTextAlign->setCurrentIndex(a == taLeftJustify ? 0 : a == taCenter ? 1 : 2);
    CBTitleVisible->setChecked(l->Title().Visible());
    // The legend itself and its title are bound as shapes, so the merged shape pages edit them.
    const TEditedObject shape = part(static_cast<TPlotCustomShape*>(l));
    const TEditedObject titleShape = part(static_cast<TPlotCustomShape*>(&l->Title()));
    FShape->Bind(shape);
    FTitleShape->Bind(titleShape);
}

}  // namespace cb::charteditors
