/*
 * Edits one of the chart's four titles at a time: the combo picks Title, SubTitle, SubFoot or Foot
 * and rebinds the page to that title as a part owned by the chart. Chart() finds the chart as the
 * owner of the edited object, and every control writes through Title(). The shape editor's pages,
 * merged into the tab control, are bound in LoadTitle to the same title viewed as a shape.
 */
#include "charteditors/dialog/TitlePage.h"

#include "chart/component/CustomChart.h"
#include "charteditors/dialog/PageKit.h"
#include "charteditors/style/ShapeEditor.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

namespace {
QString Joined(const std::vector<std::string>& lines) {
    QStringList l;
    for (const std::string& s : lines) l << QString::fromStdString(s);
    return l.join('\n');
}
// Empty text gives no lines rather than one empty line. Example: "a\nb" gives {"a", "b"}, while ""
// gives {}.
std::vector<std::string> Lines(const QString& text) {
    std::vector<std::string> out;
    if (text.isEmpty()) return out;
    for (const QString& l : text.split('\n')) out.push_back(l.toStdString());
    return out;
}
// Indexed by the alignment combo entry; LoadTitle maps back and shows any other alignment as
// Center.
const TAlignment kAlignOfIndex[3] = {taLeftJustify, taCenter, taRightJustify};
}  // namespace

TFormPlotTitle::TFormPlotTitle(QWidget* owner) : TEditorForm(owner) {
    setObjectName("FormPlotTitle");
    auto* l = new QVBoxLayout(this);
    CBTitles = new QComboBox(this);
    CBTitles->setObjectName("CBTitles");
    CBTitles->addItems({"Title", "SubTitle", "SubFoot", "Foot"});
    l->addWidget(CBTitles);
    PageControlTitle = new QTabWidget(this);
    l->addWidget(PageControlTitle, 1);
    {
        TEditorGrid g(NewTab(PageControlTitle, "Style"));
        MText = new QPlainTextEdit(this);
        MText->setObjectName("MText");
        g.Place(MText, "&Text:");
        CBVisible = g.Check("CBVisible", "&Visible");
        CBAdjust = g.Check("CBAdjust", "&Adjust Frame");
        CBAlign = g.Combo("CBAlign", "Alig&nment:", {"Left", "Center", "Right"});
    }
    {
        TEditorGrid g(NewTab(PageControlTitle, "Position"));
        CBCustPos = g.Check("CBCustPos", "&Custom:");
        UDLeft = g.Spin("UDLeft", "L&eft:", -1000, 1000, 5);
        UDTop = g.Spin("UDTop", "T&op:", -1000, 1000, 5);
    }
    // The framed box of the title on the shape editor's own pages.
    FShape = MergeShapeEditorPages(PageControlTitle, TEditedObject());

    auto title = [this] { return Title(); };
    connect(CBTitles, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Filling() || !Chart()) return;
        TCustomChart* c = Chart();
        TChartTitle* const titles[4] = {&c->Title(), &c->SubTitle(), &c->SubFoot(), &c->Foot()};
        // The clamp keeps the array index in range, including -1 when the combo has no current
        // entry.
        SelectTitle(titles[std::clamp(i, 0, 3)]);
    });
    connect(MText, &QPlainTextEdit::textChanged, this, [this, title] {
        // FAssigning is set while LoadTitle fills the text, so loading does not write back. Equal
        // lines are not written again.
        if (Filling() || FAssigning || !title()) return;
        const std::vector<std::string> lines = Lines(MText->toPlainText());
        if (lines != title()->Text()) title()->SetText(lines);
    });
    OnCheck(CBVisible, this, [title](bool on) { title()->SetVisible(on); });
    OnCheck(CBAdjust, this, [title](bool on) { title()->SetAdjustFrame(on); });
    OnIndex(CBAlign, this, [title](int i) { title()->SetAlignment(kAlignOfIndex[std::min(i, 2)]); });
    OnCheck(CBCustPos, this, [this, title](bool on) {
        title()->SetCustomPosition(on);
        UDLeft->setEnabled(on);
        UDTop->setEnabled(on);
    });
    // Left and Top are written only while custom position is on, and only on a real change.
    OnSpin(UDLeft, this, [title](int v) {
        if (title()->CustomPosition() && title()->Left() != v) title()->SetLeft(v);
    });
    OnSpin(UDTop, this, [title](int v) {
        if (title()->CustomPosition() && title()->Top() != v) title()->SetTop(v);
    });
}

TChartTitle* TFormPlotTitle::Title() const {
    return Edited().As<TChartTitle>();
}

TCustomChart* TFormPlotTitle::Chart() const {
    return dynamic_cast<TCustomChart*>(Edited().Get().OwnerObject());
}

// Follows the combo's entry order. Foot and any other title give 3, and no chart gives 0.
int TFormPlotTitle::EntryOfTitle(const TChartTitle* title) const {
    TCustomChart* c = Chart();
    if (!c) return 0;
    if (title == &c->Title()) return 0;
    if (title == &c->SubTitle()) return 1;
    if (title == &c->SubFoot()) return 2;
    return 3;
}

void TFormPlotTitle::SelectTitle(TChartTitle* title) {
    TCustomChart* c = Chart();
    if (!c || !title) return;
    // The chart is given as owner so Chart() can still find it through the new binding.
    BindObject(TEditedObject::Part(title, static_cast<QObject*>(c)));
    // While the page is hidden, the controls are loaded at once for the new title.
    if (!isVisible()) LoadControls();
}

void TFormPlotTitle::FormShow() {
    if (!Title()) return;
    // Puts the combo on the entry of the title already bound before the controls are loaded.
    CBTitles->setCurrentIndex(EntryOfTitle(Title()));
    LoadTitle();
}

void TFormPlotTitle::LoadTitle() {
    TChartTitle* t = Title();
    CBAlign->setCurrentIndex(t->Alignment() == taLeftJustify ? 0 : t->Alignment() == taRightJustify ? 2 : 1);
    CBVisible->setChecked(t->Visible());
    CBAdjust->setChecked(t->AdjustFrame());
    CBCustPos->setChecked(t->CustomPosition());
    UDLeft->setValue(t->Left());
    UDTop->setValue(t->Top());
    UDLeft->setEnabled(t->CustomPosition());
    UDTop->setEnabled(t->CustomPosition());
    FAssigning = true;
    MText->setPlainText(Joined(t->Text()));
    FAssigning = false;
    // The shape pages get the same title, seen as its shape base, with the chart as owner.
    const TEditedObject shape = TEditedObject::Part(static_cast<TPlotCustomShape*>(t), Edited().Get().OwnerObject());
    FShape->Bind(shape);
}

}  // namespace cb::charteditors
