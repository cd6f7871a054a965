// The member selection window: the tree of a dimension's members, ticks
// written back on OK, the checks before accepting, and a tree that is built
// once per opening so that the user's ticks survive a question.
#include "MDXTestSupport.h"
#include "SmallWindowsSupport.h"
#include "app/core/cube/CubeModel.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/widgets/ClickLabel.h"
#include "extras/KitTreeView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace cb::app;
using cb::extras::TKitTreeNode;

namespace {

// Appends one member built from the arguments; the dimension takes it over through the moved
// unique_ptr, so callers reach it afterwards only through the dimension, as GetMember or
// FindMember.
void Add(TDimension& d, const std::string& caption, int depth, bool selected, const std::string& name) {
    auto m = std::make_unique<TDimensionMember>();
    m->Caption = caption;
    m->Depth = depth;
    m->Selected = selected;
    m->UniqueName = name;
    d.AddMember(std::move(m));
}

// A product dimension as the display manager builds it: the level entry
// first, then the members in hierarchy order.
std::unique_ptr<TDimension> Products() {
    auto d = std::make_unique<TDimension>();
    d->Name = "Product";
    d->UniqueName = "[Product]";
    // The level entry is not listed under its own caption: the first test expects the root to be
    // captioned with the dimension's name and NodeMember of that root to be this member 0.
    Add(*d, "(All)", 0, false, "[Product].[(All)]");
    Add(*d, "All", 0, true, "[Product].[All]");
    Add(*d, "Food", 1, true, "[Product].[All].[Food]");
    Add(*d, "Bread", 2, false, "[Product].[All].[Food].[Bread]");
    Add(*d, "Milk", 2, true, "[Product].[All].[Food].[Milk]");
    Add(*d, "Drink", 1, false, "[Product].[All].[Drink]");
    Add(*d, "Tea", 2, false, "[Product].[All].[Drink].[Tea]");
    return d;
}

// Unlike Products there is no level entry: all three measures sit at depth 0. The second test
// expects them to hang under a root captioned "Measures" that maps to no member.
std::unique_ptr<TDimension> Measures() {
    auto d = std::make_unique<TDimension>();
    d->Name = "Measures";
    d->UniqueName = "[Measures]";
    d->IsMeasures = true;
    d->DimensionType = 2;
    Add(*d, "Revenue", 0, true, "[Measures].[Revenue]");
    Add(*d, "Cost", 0, false, "[Measures].[Cost]");
    Add(*d, "Units", 0, true, "[Measures].[Units]");
    return d;
}

// The window's tree as "caption/parent caption" per node, depth first.
std::vector<std::string> Shape(const cb::extras::TKitTreeView& tree) {
    // Lists each node as "caption/parent caption", with "-" for a node without a parent. This lets
    // one EXPECT_EQ check both the order of the nodes and where each one hangs.
    std::vector<std::string> shape;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const TKitTreeNode* n = tree.Node(i);
        shape.push_back(n->Text() + "/" + (n->Parent() ? n->Parent()->Text() : std::string("-")));
    }
    return shape;
}

// Returns the first node whose caption matches. The fixtures' captions are distinct, so the first
// match is the only one. A miss is recorded as a non-fatal failure and yields nullptr.
TKitTreeNode* NodeOf(const cb::extras::TKitTreeView& tree, const std::string& caption) {
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (tree.Node(i)->Text() == caption) return tree.Node(i);
    ADD_FAILURE() << "no node " << caption;
    return nullptr;
}

// Runs f once the window is showing modally, then leaves it to f to close it.
void WhenShown(TfrmSelectMembersForDisplay& w, std::function<void()> f) {
    // The timer is a child of the window, so it is destroyed with the window. It polls every 10 ms
    // because exec() blocks the caller. f runs once, at the first tick where the window is the
    // active modal widget, and then the timer stops.
    auto* timer = new QTimer(&w);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &w, f] {
        if (QApplication::activeModalWidget() != &w) return;
        timer->stop();
        f();
    });
    timer->start();
}

// Each test gets a fresh context whose recorded UI holds the answer given to questions (UI.Answer)
// and collects the questions and informations the window shows.
class SelectMembersTest : public ::testing::Test {
protected:
    cbtest::TTestContext app;
};

TEST_F(SelectMembersTest, BuildsTheTreeByDepthAndWritesTicksBack) {
    auto d = Products();
    // Depth 5 right after Tea at depth 2: the expected shape hangs "Stray" under Tea, the last
    // node built, instead of under a missing parent.
    Add(*d, "Stray", 5, true, "[Product].[Stray]");  // deeper than any parent
    // Taken before the window exists, so that after OK the member's own flag can be checked
    // through this pointer.
    const TDimensionMember* odd = d->GetMember(d->GetMemberCount() - 1);
    TfrmSelectMembersForDisplay w(app.Context());
    w.SetDimension(d.get());
    w.SetDimensionKey("[Product]");
    // Built directly so the tree can be inspected before any exec().
    w.BuildTree();
    auto& tree = *w.tvDimensionMembers;
    EXPECT_EQ(Shape(tree), (std::vector<std::string>{"Product/-", "All/Product", "Food/All", "Bread/Food", "Milk/Food",
                                                     "Drink/All", "Tea/Drink", "Stray/Tea"}));
    // The root is ticked although member 0 ("(All)") is not selected. The count of 4 leaves the
    // root out.
    EXPECT_EQ(TfrmSelectMembersForDisplay::NodeMember(tree.GetFirstNode()), d->GetMember(0));
    EXPECT_TRUE(tree.GetNodeChecked(tree.GetFirstNode()));
    EXPECT_TRUE(tree.GetNodeChecked(NodeOf(tree, "Milk")));
    EXPECT_FALSE(tree.GetNodeChecked(NodeOf(tree, "Bread")));
    EXPECT_EQ(w.CountCheckedMembers(), 4);  // All, Food, Milk, Stray
    EXPECT_FALSE(tree.GetFirstNode()->isExpanded());
    EXPECT_EQ(tree.Selected(), tree.GetFirstNode());

    // OK writes every tick back; the root's goes to the first member.
    WhenShown(w, [&] {
        // These run inside exec(): Bread goes from unticked to ticked and Milk from ticked to
        // unticked before OK is clicked.
        tree.SetNodeChecked(NodeOf(tree, "Bread"), true);
        tree.SetNodeChecked(NodeOf(tree, "Milk"), false);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    // Member 0 started unselected, so true here can only come from the root's tick being written
    // to it.
    EXPECT_TRUE(d->GetMember(0)->Selected);
    EXPECT_TRUE(d->FindMember("[Product].[All].[Food].[Bread]")->Selected);
    EXPECT_FALSE(d->FindMember("[Product].[All].[Food].[Milk]")->Selected);
    // Stray was selected and stayed ticked, so OK keeps it selected.
    EXPECT_TRUE(odd->Selected);
}

TEST_F(SelectMembersTest, MeasuresHangUnderARootThatStandsForNoMeasure) {
    auto d = Measures();
    TfrmSelectMembersForDisplay w(app.Context());
    w.SetDimension(d.get());
    w.BuildTree();
    auto& tree = *w.tvDimensionMembers;
    EXPECT_EQ(Shape(tree),
              (std::vector<std::string>{"Measures/-", "Revenue/Measures", "Cost/Measures", "Units/Measures"}));
    // No level entry, so the root maps to no member at all.
    EXPECT_EQ(TfrmSelectMembersForDisplay::NodeMember(tree.GetFirstNode()), nullptr);
    // The root's tick does not overwrite the first measure's.
    tree.SetNodeChecked(tree.GetFirstNode(), true);
    tree.SetNodeChecked(NodeOf(tree, "Revenue"), false);
    tree.SetNodeChecked(NodeOf(tree, "Cost"), true);
    // Copies the ticks to the members without opening the window. Revenue (member 0) and Cost
    // (member 1) end up as they were ticked, not as the root was.
    w.WriteBack();
    EXPECT_FALSE(d->GetMember(0)->Selected);
    EXPECT_TRUE(d->GetMember(1)->Selected);
}

TEST_F(SelectMembersTest, TicksSurviveTheQuestionAndActivation) {
    auto d = Products();
    TfrmSelectMembersForDisplay w(app.Context());
    w.SetDimension(d.get());
    w.SetDimensionKey("[Product]");
    // The question about an empty selection will be answered no, so the first OK must not close
    // the window.
    app.UI.Answer = false;
    WhenShown(w, [&] {
        // Unticks every node including the root, leaving nothing selected for display.
        w.imgUnselectAll->OnClick();
        auto& tree = *w.tvDimensionMembers;
        EXPECT_FALSE(tree.GetNodeChecked(tree.GetFirstNode()));
        // Refused: the window stays with the user's ticks, also after it
        // was activated again.
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(app.UI.Questions.size(), 1u);
        EXPECT_EQ(app.UI.Questions[0], "You currently have no members selected for display for the current dimension. "
                                       "Do you wish to continue?");
        // Both a direct WindowActivate event and a real activation are sent. The ticks still count
        // 0 afterwards, so activation does not rebuild the tree from the members' unchanged flags.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        w.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(w.CountCheckedMembers(), 0);
        cbtest::SaveScreenshot(w, "member-selection-none-ticked.png");
        // The second OK is answered yes and closes the window as Accepted.
        app.UI.Answer = true;
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    // Every member is unselected, member 0 "(All)" included, since the root was unticked too.
    for (int i = 0; i < d->GetMemberCount(); ++i) EXPECT_FALSE(d->GetMember(i)->Selected) << i;

    // The next opening starts again from the members' flags.
    d->GetMember(2)->Selected = true;
    WhenShown(w, [&] {
        // Only Food is counted after reopening, although the previous opening wrote every member
        // back as unselected: the tree is rebuilt from the flags.
        EXPECT_EQ(w.CountCheckedMembers(), 1);
        w.imgSelectAll->OnClick();
        // Products has 7 members. All but "(All)", whose node is the root and is not counted, come
        // to 6.
        EXPECT_EQ(w.CountCheckedMembers(), d->GetMemberCount() - 1);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    // Member 3 (Bread) was ticked by select all, but Escape rejects the window, so its flag stays
    // false.
    EXPECT_FALSE(d->GetMember(3)->Selected);  // nothing written back
}

TEST_F(SelectMembersTest, AllMeasuresCanNeverBeUnticked) {
    auto d = Measures();
    TfrmSelectMembersForDisplay w(app.Context());
    w.SetDimension(d.get());
    w.BuildTree();
    // Unlike an empty product selection, no question is asked: CanAccept refuses at once with an
    // information.
    w.SetAllChecked(false);
    EXPECT_FALSE(w.CanAccept());
    EXPECT_TRUE(app.UI.Questions.empty());
    ASSERT_EQ(app.UI.Informations.size(), 1u);
    EXPECT_EQ(app.UI.Informations[0], "You cannot remove all measures from the display");
}

TEST_F(SelectMembersTest, DimensionWithoutMembersIsRefused) {
    TDimension empty;
    empty.Name = "Nothing";
    TfrmSelectMembersForDisplay w(app.Context());
    w.SetDimension(&empty);
    // No WhenShown is set up, so the window must end its own exec(). It is expected to tell the
    // user and reject at once.
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    ASSERT_EQ(app.UI.Informations.size(), 1u);
    EXPECT_EQ(app.UI.Informations[0], "Invalid dimension name passed. This form will close.");
    EXPECT_FALSE(w.isVisible());
}

// The window as it opens: its caption, size, texts and hints, and the
// theme's background on the form, the top panel and the tree, as drawn.
TEST_F(SelectMembersTest, OpensWithItsTextsAndTheThemesBackground) {
    auto d = Products();
    TTheme theme;
    // The test compares pixels only against this value, read back through the same colour
    // conversion.
    theme.BackgroundColor = 0x203040;
    TfrmSelectMembersForDisplay w(app.Context());
    w.SetDimension(d.get());
    w.ApplyTheme(&theme);
    w.BuildTree();
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), "Select Members For Display");
    EXPECT_EQ(w.size(), QSize(338, 256));
    EXPECT_EQ(w.lblMembers->text(), "  Members");
    EXPECT_EQ(w.lblInstructions->text(), "Select the members you wish to have displayed on the grid.");
    EXPECT_EQ(w.imgSelectAll->toolTip(), "Select all members");
    EXPECT_EQ(w.imgUnselectAll->toolTip(), "Unselect all members");
    EXPECT_EQ(w.imgSelectAll->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(w.btnOK->isDefault());
    const auto colour = [](QWidget* widget, QPoint at) {
        // Grabs the widget as drawn and converts the pixel to the program's colour type, so it
        // compares directly with the theme's value.
        return cb::gfx::FromQColor(widget->grab().toImage().pixelColor(at));
    };
    // A point 2 pixels inside the bottom-left corner, clear of the child widgets.
    EXPECT_EQ(colour(&w, QPoint(2, w.height() - 2)), 0x203040u);
    EXPECT_EQ(colour(w.panTop, QPoint(w.panTop->width() - 2, w.panTop->height() - 2)), 0x203040u);
    // Below the collapsed tree's one node.
    QWidget* tree = w.tvDimensionMembers->viewport();
    // The tree holds one collapsed root, so its bottom-right corner shows only the viewport's
    // background.
    EXPECT_EQ(colour(tree, QPoint(tree->width() - 4, tree->height() - 4)), 0x203040u);
}

}  // namespace
