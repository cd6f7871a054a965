/*
 * Builds the member-selection window for one dimension: a fixed-size dialog with a heading, two
 * pictures that tick or untick every node, a check-box tree of the members, and OK and Cancel.
 * Each opening, through exec or a plain show, rebuilds the tree from the members' Selected flags;
 * a dimension that is not the measures has its first member as the tree's root. OK refuses or asks
 * when nothing is ticked, then writes every node's tick back into its member and accepts. done
 * clears FTreeBuilt so the next opening starts afresh. The dimension's OnGone empties the tree and
 * rejects a visible window, because the nodes hold raw member pointers.
 */
#include "app/ui/dialogs/SelectMembersForDisplay.h"

#include "app/core/cube/CubeModel.h"
#include "app/ui/widgets/ClickLabel.h"
#include "app/ui/widgets/OwnerPlacement.h"
#include "extras/KitTreeView.h"
#include "platform/rtl/ScopeGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace cb::app {

using cb::extras::TKitTreeNode;

namespace {

// The window's fixed client size in pixels, given to setFixedSize; the layouts must fit inside it.
constexpr int kClientWidth = 338;
constexpr int kClientHeight = 256;

// A check box picture: ticked (select all) or empty (unselect all), with a
// second box behind it that says "all".
QPixmap BoxesPicture(bool ticked) {
    // 18x18 picture: a light back box at (5.5, 0.5) and a white front box at (1.5, 5.5), both 11
    // wide. The half-pixel offsets put the 1-pixel antialiased lines on pixel centres, and the
    // tick from (4, 11) to (10.5, 8) lies inside the front box.
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.drawRect(QRectF(5.5, 0.5, 11, 11));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 5.5, 11, 11));
    if (ticked) {
        p.setPen(QPen(QColor(0x10, 0x70, 0x10), 2));
        const QPointF tick[] = {{4, 11}, {6.5, 13.5}, {10.5, 8}};
        p.drawPolyline(tick, 3);
    }
    return pm;
}

// Runs f on every node of the tree, depth first.
template <class F>
void ForEachNode(cb::extras::TKitTreeView* tree, F f) {
    // The iterator visits every item in pre-order, collapsed children included; the cast takes
    // each item to be a TKitTreeNode.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) f(static_cast<TKitTreeNode*>(*it));
}

}  // namespace

TfrmSelectMembersForDisplay::TfrmSelectMembersForDisplay(TAppContext context, QWidget* owner)
    : TContentForm(nullptr), FContext(context), FOwner(owner) {
    // The tree's nodes point into the dimension.
    FDimension.OnGone = [this] {
        // The nodes keep raw member pointers, so they are cleared before those pointers dangle.
        // Resetting FTreeBuilt makes a later showing rebuild the tree.
        tvDimensionMembers->ClearNodes();
        FTreeBuilt = false;
        if (isVisible()) reject();
    };
    setObjectName("frmSelectMembersForDisplay");
    setWindowTitle("Select Members For Display");
    // Single border, no border icons.
    setWindowFlags(kDialogFlags);
    // Passing windowFlags() keeps the kDialogFlags set just above; setParent with only a parent
    // would reset the window flags.
    if (owner) setParent(owner, windowFlags());
    setFixedSize(kClientWidth, kClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    panTop = new QWidget(this);
    panTop->setAutoFillBackground(true);
    auto* top = new QVBoxLayout(panTop);
    top->setContentsMargins(4, 6, 4, 6);
    top->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    lblMembers = new QLabel("  Members", panTop);
    QFont bold = lblMembers->font();
    bold.setBold(true);
    lblMembers->setFont(bold);
    heading->addWidget(lblMembers);
    heading->addStretch(1);
    // The lambda uses heading by reference, so it is called only while the constructor runs. Each
    // picture's click captures its own ticked value.
    auto allPicture = [&](bool ticked, const char* hint) {
        auto* picture = new TClickLabel(panTop);
        picture->setPixmap(BoxesPicture(ticked));
        picture->setToolTip(hint);
        picture->setCursor(Qt::PointingHandCursor);
        picture->OnClick = [this, ticked] { SetAllChecked(ticked); };  // part: a child of this dialog
        heading->addWidget(picture);
        return picture;
    };
    imgSelectAll = allPicture(true, "Select all members");
    imgUnselectAll = allPicture(false, "Unselect all members");
    top->addLayout(heading);
    lblInstructions = new QLabel("Select the members you wish to have displayed on the grid.", panTop);
    lblInstructions->setWordWrap(true);
    top->addWidget(lblInstructions);
    layout->addWidget(panTop);

    tvDimensionMembers = new cb::extras::TKitTreeView(this);
    tvDimensionMembers->setObjectName("tvDimensionMembers");
    tvDimensionMembers->setFrameShape(QFrame::NoFrame);
    tvDimensionMembers->setIndentation(15);
    tvDimensionMembers->SetReadOnly(true);
    tvDimensionMembers->SetCheckboxes(true);
    // A delay of -1 turns off the automatic expanding of nodes while dragging over them.
    tvDimensionMembers->setAutoExpandDelay(-1);
    layout->addWidget(tvDimensionMembers, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 0);
    buttons->addStretch(1);
    btnOK = new QPushButton("&OK", this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton("&Cancel", this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TfrmSelectMembersForDisplay::~TfrmSelectMembersForDisplay() = default;

void TfrmSelectMembersForDisplay::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    if (!theme) return;
    // The dialog, the top panel and the tree all get the theme's background for both Window and
    // Base. A null theme leaves them as the base class set them.
    for (QWidget* w : {static_cast<QWidget*>(this), panTop, static_cast<QWidget*>(tvDimensionMembers)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, gfx::ToQColor(theme->BackgroundColor));
        p.setColor(QPalette::Base, gfx::ToQColor(theme->BackgroundColor));
        w->setPalette(p);
    }
}

// Returns true, after showing the message, for a null dimension or one with no members; callers
// then close with Rejected.
bool TfrmSelectMembersForDisplay::RefuseEmptyDimension() {
    if (FDimension && FDimension->GetMemberCount() > 0) return false;
    FContext.ShowInformation("Invalid dimension name passed. This form will close.");
    return true;
}

int TfrmSelectMembersForDisplay::exec() {
    // A refused dimension never shows the window, and the result is set so result() agrees with
    // the returned value.
    if (RefuseEmptyDimension()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // The tree is built before exec shows the window, so showEvent finds FTreeBuilt set and does
    // not build it a second time.
    BuildTree();
    CenterOnOwner(this, FOwner);
    return TContentForm::exec();
}

void TfrmSelectMembersForDisplay::showEvent(QShowEvent* event) {
    TContentForm::showEvent(event);
    // Shown without exec: the tree is built here, once per showing.
    if (FTreeBuilt) return;
    if (RefuseEmptyDimension()) {
        // The close is queued for the event loop, so the window finishes the show event it is in
        // before it goes.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
        return;
    }
    BuildTree();
}

void TfrmSelectMembersForDisplay::done(int result) {
    // The next opening builds the tree afresh from the members' flags.
    FTreeBuilt = false;
    // Any result other than Accepted is passed on as Rejected.
    TContentForm::done(result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmSelectMembersForDisplay::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape cancels; Escape with a modifier, and every other key, reaches the base
    // class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done(QDialog::Rejected);
        return;
    }
    TContentForm::keyPressEvent(event);
}

void TfrmSelectMembersForDisplay::BuildTree() {
    FContext.SetBusy(true);
    // The guard clears the busy state and repaints the tree on every exit, the early return below
    // included.
    const auto idle = cb::rtl::OnScopeExit([this] {
        FContext.SetBusy(false);
        tvDimensionMembers->update();
    });
    tvDimensionMembers->ClearNodes();
    // Set even when the dimension proves empty, so showEvent does not try again during this
    // showing.
    FTreeBuilt = true;
    if (!FDimension || FDimension->GetMemberCount() == 0) return;
    const bool measures = FDimension->IsMeasures;
    // The measures' root stands for no member: every measure has a node of
    // its own under it, so the first one is not written back twice.
    TKitTreeNode* root =
        tvDimensionMembers->AddRootNode(FDimension->Name, measures ? nullptr : FDimension->GetMember(0));
    // The root starts ticked whatever member 0's Selected flag says.
    tvDimensionMembers->SetNodeChecked(root, true);
    // The latest node at each depth: a member hangs under the one above its depth.
    std::vector<TKitTreeNode*> latest{root};
    for (int i = measures ? 0 : 1; i < FDimension->GetMemberCount(); ++i) {
        TDimensionMember* member = FDimension->GetMember(i);
        // A member deeper than any node so far hangs under the deepest one,
        // and stands one below it: the list grows by one entry at most,
        // whatever depth a member claims.
        const size_t depth = static_cast<size_t>(std::clamp<int>(member->Depth, 0, static_cast<int>(latest.size())));
        TKitTreeNode* parent = depth == 0 ? root : latest[depth - 1];
        TKitTreeNode* node = tvDimensionMembers->AddChildNode(parent, member->Caption, member);
        tvDimensionMembers->SetNodeChecked(node, member->Selected);
        // Measures never change latest, so it stays {root}; the clamp gives depth 0 or 1, and both
        // hang the measure directly under the root.
        if (!measures) {
            if (depth == latest.size())
                latest.push_back(node);
            else
                latest[depth] = node;
        }
    }
    tvDimensionMembers->FullCollapse();
    tvDimensionMembers->SetSelected(root);
}

TDimensionMember* TfrmSelectMembersForDisplay::NodeMember(const TKitTreeNode* node) {
    return node ? static_cast<TDimensionMember*>(node->Data()) : nullptr;
}

int TfrmSelectMembersForDisplay::CountCheckedMembers() const {
    int count = 0;
    // The first node is the root; it is left out so the count covers members only.
    const TKitTreeNode* root = tvDimensionMembers->GetFirstNode();
    ForEachNode(tvDimensionMembers, [&](const TKitTreeNode* node) {
        if (node != root && tvDimensionMembers->GetNodeChecked(node)) ++count;
    });
    return count;
}

bool TfrmSelectMembersForDisplay::CanAccept() {
    if (CountCheckedMembers() > 0) return true;
    // The measures dimension, known by its flag or its name, may not be left with nothing; this
    // refuses without asking. Other dimensions ask, and the answer decides.
    if (FDimension && (FDimension->IsMeasures || FDimension->Name == "Measures")) {
        FContext.ShowInformation("You cannot remove all measures from the display");
        return false;
    }
    return FContext.ConfirmYesNo(
        "You currently have no members selected for display for the current dimension. Do you wish to continue?");
}

void TfrmSelectMembersForDisplay::WriteBack() {
    ForEachNode(tvDimensionMembers, [this](const TKitTreeNode* node) {
        // Nodes without a member, such as the measures' root, are skipped.
        if (TDimensionMember* member = NodeMember(node)) member->Selected = tvDimensionMembers->GetNodeChecked(node);
    });
}

void TfrmSelectMembersForDisplay::SetAllChecked(bool checked) {
    ForEachNode(tvDimensionMembers, [&](TKitTreeNode* node) { tvDimensionMembers->SetNodeChecked(node, checked); });
}

void TfrmSelectMembersForDisplay::SetDimension(TDimension* dimension) {
    FDimension = dimension;
}

void TfrmSelectMembersForDisplay::btnOKClick() {
    // The window or its dimension may go while a question is up.
    const QPointer<TfrmSelectMembersForDisplay> alive(this);
    if (!CanAccept() || !alive || !FDimension) return;
    // The write-back runs only after both checks, so it never writes into members of a dimension
    // that went while the question was open.
    WriteBack();
    done(QDialog::Accepted);
}

}  // namespace cb::app
