// Every handler of the extras, reached the way a user of the program
// reaches it. A shown window holds a plain panel that owns one of each kit
// control (an items panel, a list box, a check list box, a page control, a
// tree view linked to it, a splitter beside its pane, a GIF animator), a
// field a window hook watches, and beside them a timer, a help hook and a
// plain form watched by a placement with two linked components. Each
// gesture below (clicks, double clicks, keys, the wheel, hovering, a drop,
// paints, the timers, a change of the parent's colour, setters as a caller
// uses them, the form shown and closed, a help request) is driven once with
// every handler recording that it ran; then, for each handler the gesture
// reached, the gesture is driven again with that handler freeing, at its
// first call, in turn: the object whose handler it is (the sender), its
// owner (for a control the plain panel, by deleteLater as Qt's rule has it
// for a plain widget; the form for the placement; the store for a linked
// component; the watched field for the hook), a sibling it is walked with
// (an item, a page, a node, the pane, the frames, the other link or hook)
// and what it was handed (a node, a page). Plain toolkit widgets (the panel,
// the form, a page, the pane, the field) go by deleteLater, as Qt's rule
// has it inside their events. The gesture runs to its end, what was freed
// goes once the calls are over, and the window goes on working. Under the
// sanitizers a read of what went shows as a use after free.
// CB_LIFETIME_CASES runs the cases whose name holds its text;
// CB_LIFETIME_TRACE names each case on the error output as it starts.
#include "extras/HelpHook.h"
#include "extras/KitCheckListBox.h"
#include "extras/KitGIFAnimator.h"
#include "extras/KitItemsPanel.h"
#include "extras/KitListBox.h"
#include "extras/KitPageControl.h"
#include "extras/KitPlacement.h"
#include "extras/KitSplitter.h"
#include "extras/KitTimer.h"
#include "extras/KitTreeView.h"
#include "extras/KitWindowHook.h"
#include "gif/GIFImage.h"
#include "gif/KitGIFImage.h"
#include "tests/common/DeferredDeletes.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace cb::extras;

namespace {

// The objects whose handlers the table drives.
enum TWho {
    wItems,
    wList,
    wCheck,
    wPages,
    wTree,
    wSplitter,
    wAnimator,
    wTimer,
    wPlacement,
    wLink,
    wHook,
    wHelp
};

// One call of a handler: its name, whose it is and what it was handed.
struct TFired {
    std::string name;
    TWho who;
    TKitTreeNode* node = nullptr;
    QWidget* page = nullptr;
};
using TRecord = std::function<void(const TFired&)>;

template <class T>
void Take(const T& arg, TFired& f) {
    if constexpr (std::is_convertible_v<T, TKitTreeNode*>)
        f.node = arg;
    else if constexpr (std::is_same_v<T, QWidget*>)
        f.page = arg;
}

// The value a handler leaves when it has nothing to say: "yes" to a
// question, else the type's own default.
template <class R>
R Default() {
    if constexpr (std::is_same_v<R, bool>)
        return true;
    else
        return R{};
}

// Sets handler to record its call (with what it was handed) and leave every
// value it is handed as it was; `then` runs after the record. The handler
// works on copies of what it holds: the record may free the object whose
// handler it is, and the handler with it.
template <class R, class... A>
void Arm(std::function<R(A...)>& handler, std::string name, TWho who, TRecord record, std::function<void()> then = {}) {
    handler = [name = std::move(name), who, record = std::move(record), then = std::move(then)](A... args) -> R {
        TFired f{name, who};
        (Take(args, f), ...);
        const TRecord recordNow = record;
        const std::function<void()> thenNow = then;
        recordNow(f);
        if (thenNow) thenNow();
        if constexpr (!std::is_void_v<R>) return Default<R>();
    };
}

// Every handler the table drives (a test below keeps the list whole
// against the headers).
#define CB_EXTRAS_HANDLERS(X)                                                                                          \
    X(TKitItemsPanel, OnItemClick)                                                                                     \
    X(TKitItemsPanel, OnMouseDown)                                                                                     \
    X(TKitItemsPanel, OnMouseMove)                                                                                     \
    X(TKitItemsPanel, OnMouseUp)                                                                                       \
    X(TKitItemsPanel, OnDblClick)                                                                                      \
    X(TKitItemsPanel, OnDragOver)                                                                                      \
    X(TKitItemsPanel, OnDragDrop)                                                                                      \
    X(TKitCustomListBox, OnClick)                                                                                      \
    X(TKitCustomListBox, OnDblClick)                                                                                   \
    X(TKitCustomListBox, OnDrawItem)                                                                                   \
    X(TKitCustomListBox, OnMeasureItem)                                                                                \
    X(TKitCustomListBox, OnGetItemWidth)                                                                               \
    X(TKitCustomListBox, OnEndDrag)                                                                                    \
    X(TKitCheckListBox, OnStateChange)                                                                                 \
    X(TKitCheckListBox, OnClickCheck)                                                                                  \
    X(TKitPageControl, OnChanging)                                                                                     \
    X(TKitPageControl, OnChange)                                                                                       \
    X(TKitPageControl, OnMouseEnter)                                                                                   \
    X(TKitPageControl, OnMouseLeave)                                                                                   \
    X(TKitPageControl, OnParentColorChange)                                                                            \
    X(TKitPageControl, OnDrawTab)                                                                                      \
    X(TKitTreeView, OnSelectionChange)                                                                                 \
    X(TKitTreeView, OnChange)                                                                                          \
    X(TKitTreeView, OnEditCancelled)                                                                                   \
    X(TKitTreeView, OnHorizontalScroll)                                                                                \
    X(TKitTreeView, OnVerticalScroll)                                                                                  \
    X(TKitTreeView, OnMouseEnter)                                                                                      \
    X(TKitTreeView, OnMouseLeave)                                                                                      \
    X(TKitTreeView, OnParentColorChange)                                                                               \
    X(TKitTreeView, OnCtl3DChanged)                                                                                    \
    X(TKitTreeView, OnPageChanged)                                                                                     \
    X(TKitTreeView, OnCustomDrawItem)                                                                                  \
    X(TKitSplitter, OnMaximize)                                                                                        \
    X(TKitSplitter, OnMinimize)                                                                                        \
    X(TKitSplitter, OnRestore)                                                                                         \
    X(TKitSplitter, OnClose)                                                                                           \
    X(TKitSplitter, OnMoved)                                                                                           \
    X(TKitGIFAnimator, OnChange)                                                                                       \
    X(TKitGIFAnimator, OnFrameChanged)                                                                                 \
    X(TKitGIFAnimator, OnStart)                                                                                        \
    X(TKitGIFAnimator, OnStop)                                                                                         \
    X(TKitGIFAnimator, OnFrameError)                                                                                   \
    X(TKitTimer, OnTimer)                                                                                              \
    X(TKitTimer, OnException)                                                                                          \
    X(TKitIniLink, OnSave)                                                                                             \
    X(TKitIniLink, OnLoad)                                                                                             \
    X(TKitFormPlacement, OnSavePlacement)                                                                              \
    X(TKitFormPlacement, OnRestorePlacement)                                                                           \
    X(TKitWindowHook, BeforeMessage)                                                                                   \
    X(TKitWindowHook, AfterMessage)                                                                                    \
    X(THookHelpSystem, ContextProc)                                                                                    \
    X(THookHelpSystem, PopupContextProc)

std::vector<std::string> HandlerNames() {
    std::vector<std::string> names;
#define CB_NAME(cls, name) names.push_back(#cls "::" #name);
    CB_EXTRAS_HANDLERS(CB_NAME)
#undef CB_NAME
    return names;
}

// Three frames of 6 x 6 in three colours.
void FillAnimation(cb::gif::TKitGIFImage& image) {
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255)}) {
        QImage frame(6, 6, QImage::Format_RGB32);
        frame.fill(colour);
        image.AppendFrame(frame);
    }
    image.SetActiveFrame(0);
}

// The window, its controls and the objects beside them (above).
struct TWorld {
    cbtest::TempDir Dir;
    QWidget Top;
    QWidget* Panel = new QWidget(&Top);
    QLineEdit* Other = new QLineEdit(&Top);
    TKitItemsPanel* Items = new TKitItemsPanel(Panel);
    TKitCustomListBox* List = new TKitCustomListBox(Panel);
    TKitCheckListBox* Check = new TKitCheckListBox(Panel);
    TKitPageControl* Pages = new TKitPageControl(Panel);
    TKitTreeView* Tree = new TKitTreeView(Panel);
    QWidget* Pane = new QWidget(Panel);
    TKitSplitter* Splitter = new TKitSplitter(Panel);
    TKitGIFAnimator* Animator = new TKitGIFAnimator(Panel);
    QLineEdit* Hooked = new QLineEdit(Panel);
    QPointer<QWidget> P{Panel}, PaneRef{Pane}, HookedRef{Hooked};
    QPointer<TKitItemsPanel> ItemsRef{Items};
    QPointer<TKitCustomListBox> ListRef{List};
    QPointer<TKitCheckListBox> CheckRef{Check};
    QPointer<TKitPageControl> PagesRef{Pages};
    QPointer<TKitTreeView> TreeRef{Tree};
    QPointer<TKitSplitter> SplitterRef{Splitter};
    QPointer<TKitGIFAnimator> AnimatorRef{Animator};
    QPointer<TKitWindowHook> Hook = new TKitWindowHook(&Top);
    QPointer<TKitWindowHook> Hook2 = new TKitWindowHook(&Top);  // a second hook on the field, never armed
    std::unique_ptr<TKitTimer> Timer = std::make_unique<TKitTimer>();
    std::unique_ptr<THookHelpSystem> Help;
    QPointer<QWidget> Form = new QWidget;
    QPointer<TKitFormPlacement> Placement = new TKitFormPlacement(Form);
    std::unique_ptr<TKitIniLink> Link = std::make_unique<TKitIniLink>();
    std::unique_ptr<TKitIniLink> Link2 = std::make_unique<TKitIniLink>();
    // The armed timer's handler throws after its record (for OnException).
    bool TimerThrows = false;

    TWorld() {
        Top.resize(700, 420);
        Panel->setGeometry(0, 0, 700, 380);
        Other->setGeometry(10, 390, 200, 24);
        Items->setGeometry(10, 10, 100, 60);
        Items->SetItemHeight(20);
        Items->SetHotTrack(true);
        Items->setObjectName("items");
        cb::rtl::TStringList captions;
        for (const char* s : {"one", "two", "three"}) captions.Add(s);
        Items->SetItems(captions);
        Items->setAcceptDrops(true);
        List->setGeometry(120, 10, 120, 100);
        List->SetStyle(lbOwnerDrawVariable);
        List->SetAutoScroll(true);
        for (int i = 0; i < 12; ++i) List->Items().Add("item " + std::to_string(i));
        Check->setGeometry(250, 10, 120, 100);
        for (int i = 0; i < 5; ++i) Check->Items().Add("check " + std::to_string(i));
        Pages->setGeometry(380, 10, 250, 130);
        for (const char* caption : {"A", "B", "C"}) Pages->addTab(new QWidget, caption);
        Pages->SetOwnerDraw(true);
        Tree->setGeometry(10, 150, 150, 120);
        Tree->SetCheckboxes(true);
        for (const char* caption : {"A", "B", "C"}) {
            TKitTreeNode* node = Tree->AddRootNode(caption);
            for (int i = 0; i < 4; ++i)
                Tree->AddChildNode(node, std::string(caption) + std::to_string(i) + std::string(30, '-'));
            node->setExpanded(true);
        }
        Tree->SetPageControl(Pages);
        Tree->SetSelected(Tree->GetFirstNode());
        Pane->setGeometry(170, 150, 80, 120);
        Splitter->setGeometry(250, 150, 10, 120);
        Splitter->SetAlign(kaLeft);
        Splitter->SetMinSize(20);
        Animator->move(300, 150);
        FillAnimation(Animator->Image());
        Hooked->setGeometry(400, 150, 120, 24);
        for (TKitWindowHook* hook : {Hook.data(), Hook2.data()}) hook->SetControl(Hooked);
        Timer->SetEnabled(false);
        Timer->SetInterval(5);
        Form->resize(120, 90);
        Placement->SetIniFileName(Dir.file("forms.ini"));
        Placement->SetIniSection("Form");
        Link->SetStore(Placement);
        Link2->SetStore(Placement);
        Top.show();
        if (!QTest::qWaitForWindowExposed(&Top)) ADD_FAILURE() << "the window shows";
        Top.activateWindow();
        if (!QTest::qWaitForWindowActive(&Top)) ADD_FAILURE() << "the window is active";
        // Every world starts with the pointer in the same place, away from
        // the controls.
        QTest::mouseMove(Window(), QPoint(690, 410));
        QCoreApplication::processEvents();
    }
    ~TWorld() {
        Help.reset();
        Link.reset();
        Link2.reset();
        Timer.reset();
        delete Form.data();
        delete P.data();
        cbtest::RunDeferredDeletes();
    }

    QWindow* Window() { return Top.windowHandle(); }
    // A point of a control, in the window's coordinates (taken before the
    // gesture: the control may go during it).
    QPoint At(const QWidget* w, QPoint p) const { return w->mapTo(&Top, p); }
    QPoint ItemCell(int index) const {
        const cb::gfx::TRect r = Items->GetItemRect(index);
        return At(Items, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
    QPoint ListItem(const TKitCustomListBox* box, int index, int x = 40) const {
        const cb::gfx::TRect r = box->ItemRect(index);
        return At(box->viewport(), QPoint(r.Left + x, (r.Top + r.Bottom) / 2));
    }
    QPoint Tab(int index) const { return At(Pages->tabBar(), Pages->tabBar()->tabRect(index).center()); }
    QPoint Node(TKitTreeNode* node, int x = -1) const {
        const QRect r = Tree->visualItemRect(node);
        return At(Tree->viewport(), QPoint(x < 0 ? r.center().x() : r.left() + x, r.center().y()));
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(Window(), button, {}, at); }
    void Keys(QWidget* to, std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys) {
        const QPointer<QWidget> target(to);
        to->setFocus();
        for (const auto& [key, mods] : keys) {
            if (!target || cb::desktop::IsGone(target)) return;
            QTest::keyClick(Window(), key, mods);
        }
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Window(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Window(), (from + to) / 2);
        QTest::mouseMove(Window(), to);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, to);
    }
    // Wheel notches delivered to a control as Qt delivers them.
    void Wheel(QWidget* to, QPoint at, std::initializer_list<int> deltas, bool sideways = false) {
        const QPointer<QWidget> target(to);
        for (const int delta : deltas) {
            if (!target || cb::desktop::IsGone(target)) return;
            QWheelEvent e(at, target->mapToGlobal(at), QPoint(), sideways ? QPoint(delta, 0) : QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &e);
        }
    }
};

// Arms every handler of the world.
void ArmEvery(TWorld& w, const TRecord& record) {
    Arm(w.Items->OnItemClick, "TKitItemsPanel::OnItemClick", wItems, record);
    Arm(w.Items->OnMouseDown, "TKitItemsPanel::OnMouseDown", wItems, record);
    Arm(w.Items->OnMouseMove, "TKitItemsPanel::OnMouseMove", wItems, record);
    Arm(w.Items->OnMouseUp, "TKitItemsPanel::OnMouseUp", wItems, record);
    Arm(w.Items->OnDblClick, "TKitItemsPanel::OnDblClick", wItems, record);
    Arm(w.Items->OnDragOver, "TKitItemsPanel::OnDragOver", wItems, record);
    Arm(w.Items->OnDragDrop, "TKitItemsPanel::OnDragDrop", wItems, record);
    for (TKitCustomListBox* box : {w.List, static_cast<TKitCustomListBox*>(w.Check)}) {
        const TWho who = box == w.List ? wList : wCheck;
        Arm(box->OnClick, "TKitCustomListBox::OnClick", who, record);
        Arm(box->OnDblClick, "TKitCustomListBox::OnDblClick", who, record);
        Arm(box->OnDrawItem, "TKitCustomListBox::OnDrawItem", who, record);
        Arm(box->OnMeasureItem, "TKitCustomListBox::OnMeasureItem", who, record);
        Arm(box->OnGetItemWidth, "TKitCustomListBox::OnGetItemWidth", who, record);
        Arm(box->OnEndDrag, "TKitCustomListBox::OnEndDrag", who, record);
    }
    Arm(w.Check->OnStateChange, "TKitCheckListBox::OnStateChange", wCheck, record);
    Arm(w.Check->OnClickCheck, "TKitCheckListBox::OnClickCheck", wCheck, record);
    Arm(w.Pages->OnChanging, "TKitPageControl::OnChanging", wPages, record);
    Arm(w.Pages->OnChange, "TKitPageControl::OnChange", wPages, record);
    Arm(w.Pages->OnMouseEnter, "TKitPageControl::OnMouseEnter", wPages, record);
    Arm(w.Pages->OnMouseLeave, "TKitPageControl::OnMouseLeave", wPages, record);
    Arm(w.Pages->OnParentColorChange, "TKitPageControl::OnParentColorChange", wPages, record);
    Arm(w.Pages->OnDrawTab, "TKitPageControl::OnDrawTab", wPages, record);
    Arm(w.Tree->OnSelectionChange, "TKitTreeView::OnSelectionChange", wTree, record);
    Arm(w.Tree->OnChange, "TKitTreeView::OnChange", wTree, record);
    Arm(w.Tree->OnEditCancelled, "TKitTreeView::OnEditCancelled", wTree, record);
    Arm(w.Tree->OnHorizontalScroll, "TKitTreeView::OnHorizontalScroll", wTree, record);
    Arm(w.Tree->OnVerticalScroll, "TKitTreeView::OnVerticalScroll", wTree, record);
    Arm(w.Tree->OnMouseEnter, "TKitTreeView::OnMouseEnter", wTree, record);
    Arm(w.Tree->OnMouseLeave, "TKitTreeView::OnMouseLeave", wTree, record);
    Arm(w.Tree->OnParentColorChange, "TKitTreeView::OnParentColorChange", wTree, record);
    Arm(w.Tree->OnCtl3DChanged, "TKitTreeView::OnCtl3DChanged", wTree, record);
    Arm(w.Tree->OnPageChanged, "TKitTreeView::OnPageChanged", wTree, record);
    Arm(w.Tree->OnCustomDrawItem, "TKitTreeView::OnCustomDrawItem", wTree, record);
    Arm(w.Splitter->OnMaximize, "TKitSplitter::OnMaximize", wSplitter, record);
    Arm(w.Splitter->OnMinimize, "TKitSplitter::OnMinimize", wSplitter, record);
    Arm(w.Splitter->OnRestore, "TKitSplitter::OnRestore", wSplitter, record);
    Arm(w.Splitter->OnClose, "TKitSplitter::OnClose", wSplitter, record);
    Arm(w.Splitter->OnMoved, "TKitSplitter::OnMoved", wSplitter, record);
    Arm(w.Animator->OnChange, "TKitGIFAnimator::OnChange", wAnimator, record);
    Arm(w.Animator->OnFrameChanged, "TKitGIFAnimator::OnFrameChanged", wAnimator, record);
    Arm(w.Animator->OnStart, "TKitGIFAnimator::OnStart", wAnimator, record);
    Arm(w.Animator->OnStop, "TKitGIFAnimator::OnStop", wAnimator, record);
    Arm(w.Animator->OnFrameError, "TKitGIFAnimator::OnFrameError", wAnimator, record);
    std::function<void()> onTimer;
    Arm(onTimer, "TKitTimer::OnTimer", wTimer, record, [&w] {
        if (w.TimerThrows) throw std::runtime_error("the timer's event fails");
    });
    w.Timer->SetOnTimer(onTimer);
    Arm(w.Timer->OnException, "TKitTimer::OnException", wTimer, record);
    Arm(w.Link->OnSave, "TKitIniLink::OnSave", wLink, record);
    Arm(w.Link->OnLoad, "TKitIniLink::OnLoad", wLink, record);
    Arm(w.Placement->OnSavePlacement, "TKitFormPlacement::OnSavePlacement", wPlacement, record);
    Arm(w.Placement->OnRestorePlacement, "TKitFormPlacement::OnRestorePlacement", wPlacement, record);
    TKitWindowHook::TMessageEvent before, after;
    Arm(before, "TKitWindowHook::BeforeMessage", wHook, record);
    Arm(after, "TKitWindowHook::AfterMessage", wHook, record);
    w.Hook->SetBeforeMessage(before);
    w.Hook->SetAfterMessage(after);
    w.Help = std::make_unique<THookHelpSystem>("help.chm", "", hhkApi);
    Arm(w.Help->ContextProc, "THookHelpSystem::ContextProc", wHelp, record);
    Arm(w.Help->PopupContextProc, "THookHelpSystem::PopupContextProc", wHelp, record);
    // As a caller does after assigning the drawing and measuring handlers
    // to a list that has items.
    for (TKitCustomListBox* box : {w.List, static_cast<TKitCustomListBox*>(w.Check)}) {
        box->RemeasureItems();
        box->RecomputeExtent();
    }
}

struct TGesture {
    const char* name;
    std::function<void(TWorld&)> drive;
};

using K = Qt::KeyboardModifiers;
const K kNone = Qt::NoModifier;
const K kCtrl = Qt::ControlModifier;

// A drop of another items panel's item on the items panel, delivered as Qt
// delivers a drag's events.
void DropOnItems(TWorld& w) {
    TKitItemsPanel source;
    source.setObjectName("source");
    source.Items().Add("dragged");
    const std::unique_ptr<QMimeData> data(source.CreateDragData(0));
    const QPointer<TKitItemsPanel> target(w.Items);
    const QPoint at(20, 30);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!target) return;
    QDragMoveEvent move(at + QPoint(0, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!target) return;
    QDropEvent drop(at + QPoint(0, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

const std::vector<TGesture>& Gestures() {
    static const std::vector<TGesture> gestures = {
        {"paint", [](TWorld& w) { w.Top.repaint(); }},
        {"click an item of the panel", [](TWorld& w) { w.Click(w.ItemCell(1)); }},
        {"double click the panel",
         [](TWorld& w) { QTest::mouseDClick(w.Window(), Qt::LeftButton, {}, w.ItemCell(0)); }},
        {"hover over the panel",
         [](TWorld& w) {
             const QPoint a = w.ItemCell(0), b = w.ItemCell(2);
             QTest::mouseMove(w.Window(), a);
             QTest::mouseMove(w.Window(), b);
             QTest::mouseMove(w.Window(), QPoint(690, 410));
         }},
        {"drop on the panel", [](TWorld& w) { DropOnItems(w); }},
        {"click a list item", [](TWorld& w) { w.Click(w.ListItem(w.List, 2)); }},
        {"double click a list item",
         [](TWorld& w) { QTest::mouseDClick(w.Window(), Qt::LeftButton, {}, w.ListItem(w.List, 3)); }},
        {"keys in the list",
         [](TWorld& w) {
             w.Keys(w.List, {{Qt::Key_Down, kNone}, {Qt::Key_End, kNone}, {Qt::Key_Home, kNone}});
         }},
        {"wheel over the list",
         [](TWorld& w) {
             w.Wheel(w.List->viewport(), QPoint(30, 30), {-120, -120, 120});
         }},
        {"add items to the lists",
         [](TWorld& w) {
             w.List->Items().Add("added");
             if (w.CheckRef && !cb::desktop::IsGone(w.CheckRef)) w.Check->Items().Add("added");
         }},
        {"click a check box", [](TWorld& w) { w.Click(w.ListItem(w.Check, 1, 6)); }},
        {"space in the check list",
         [](TWorld& w) {
             w.Keys(w.Check, {{Qt::Key_Down, kNone}, {Qt::Key_Space, kNone}});
         }},
        {"click a tab", [](TWorld& w) { w.Click(w.Tab(2)); }},
        {"arrow keys on the tabs",
         [](TWorld& w) {
             w.Keys(w.Pages->tabBar(), {{Qt::Key_Right, kNone}});
         }},
        {"Ctrl+Tab",
         [](TWorld& w) {
             w.Keys(w.Pages, {{Qt::Key_Tab, kCtrl}});
         }},
        {"wheel over the tabs", [](TWorld& w) { w.Wheel(w.Pages->tabBar(), QPoint(10, 8), {-120}); }},
        {"hover over the page control and the tree",
         [](TWorld& w) {
             const QPoint pages = w.At(w.Pages, QPoint(100, 80)), tree = w.Node(w.Tree->GetFirstNode());
             QTest::mouseMove(w.Window(), pages);
             QTest::mouseMove(w.Window(), tree);
             QTest::mouseMove(w.Window(), QPoint(690, 410));
         }},
        {"the parent's colour changes",
         [](TWorld& w) {
             QPalette palette = w.Panel->palette();
             palette.setColor(QPalette::Window, Qt::darkCyan);
             w.Panel->setPalette(palette);
         }},
        {"click a node", [](TWorld& w) { w.Click(w.Node(w.Tree->Node(6))); }},
        {"click a node's check box", [](TWorld& w) { w.Click(w.Node(w.Tree->Node(1), 8)); }},
        {"keys in the tree",
         [](TWorld& w) {
             w.Keys(w.Tree, {{Qt::Key_Down, kNone}, {Qt::Key_Down, kNone}, {Qt::Key_Up, kNone}});
         }},
        {"F2 and escape in the tree",
         [](TWorld& w) {
             w.Keys(w.Tree, {{Qt::Key_F2, kNone}, {Qt::Key_Escape, kNone}});
         }},
        {"wheel over the tree",
         [](TWorld& w) {
             w.Wheel(w.Tree->viewport(), QPoint(30, 30), {-120, -120});
         }},
        {"wheel sideways over the tree",
         [](TWorld& w) {
             w.Wheel(w.Tree->viewport(), QPoint(30, 30), {-120, -120}, true);
         }},
        {"select nodes with Ctrl held",
         [](TWorld& w) {
             w.Tree->SetMultiSelect(true);
             const QPoint a = w.Node(w.Tree->Node(2)), b = w.Node(w.Tree->Node(3));
             QTest::mouseClick(w.Window(), Qt::LeftButton, Qt::ControlModifier, a);
             QTest::mouseClick(w.Window(), Qt::LeftButton, Qt::ControlModifier, b);
         }},
        {"the tree's frame from code", [](TWorld& w) { w.Tree->SetCtl3D(false); }},
        {"select a node from code", [](TWorld& w) { w.Tree->SetSelected(w.Tree->Node(5)); }},
        {"click the splitter's button twice",
         [](TWorld& w) {
             const QPoint at = w.At(w.Splitter, w.Splitter->ButtonRect().center());
             w.Click(at);
             if (w.SplitterRef && !cb::desktop::IsGone(w.SplitterRef))
                 w.Click(w.At(w.Splitter, w.Splitter->ButtonRect().center()));
         }},
        {"drag the splitter",
         [](TWorld& w) {
             const QPoint at = w.At(w.Splitter, QPoint(5, 10));
             w.Drag(at, at + QPoint(25, 0));
         }},
        {"the splitter's caption buttons",
         [](TWorld& w) {
             w.Splitter->SetButtonStyle(bsWindows);
             const QRect r = w.Splitter->ButtonRect();
             for (int y = r.top() + 2; y < r.bottom(); y += 8) {
                 if (!w.SplitterRef || cb::desktop::IsGone(w.SplitterRef)) return;
                 w.Click(w.At(w.Splitter, QPoint(r.center().x(), y)));
             }
         }},
        {"fold and unfold the pane from code",
         [](TWorld& w) {
             const QPointer<TKitSplitter> s(w.Splitter);
             s->SetMaximized(true);
             if (s) s->SetMinimized(true);
             if (s) s->SetMinimized(false);
         }},
        {"play the animation",
         [](TWorld& w) {
             w.Animator->Timer().SetInterval(20);
             w.Animator->SetKitAnimate(true);
             QTest::qWait(150);
             if (w.AnimatorRef && !cb::desktop::IsGone(w.AnimatorRef)) w.Animator->SetKitAnimate(false);
         }},
        {"step a frame from code", [](TWorld& w) { w.Animator->SetFrameIndex(2); }},
        {"load another picture into the animator",
         [](TWorld& w) {
             cb::gif::TKitGIFImage other;
             FillAnimation(other);
             other.AppendFrame(QImage(6, 6, QImage::Format_RGB32));
             w.Animator->SetImage(other);
         }},
        {"a frame too large to show",
         [](TWorld& w) {
             const std::uint64_t limit = cb::gif::GIFPixelLimit();
             cb::gif::SetGIFPixelLimit(10);
             w.Animator->repaint();
             cb::gif::SetGIFPixelLimit(limit);
         }},
        {"the timer ticks",
         [](TWorld& w) {
             w.Timer->SetEnabled(true);
             QTest::qWait(60);
             if (w.Timer) w.Timer->SetEnabled(false);
         }},
        {"the timer's event fails",
         [](TWorld& w) {
             w.TimerThrows = true;
             w.Timer->SetEnabled(true);
             // A timer freed by its own failing event has no OnException to
             // hear it: the failure passes on to the application's handler.
             try {
                 QTest::qWait(40);
             } catch (const std::runtime_error&) {}
             if (w.Timer) w.Timer->SetEnabled(false);
         }},
        {"show and close the form",
         [](TWorld& w) {
             w.Form->show();
             (void)QTest::qWaitForWindowExposed(w.Form);
             if (w.Form) w.Form->close();
         }},
        {"keys in the hooked field",
         [](TWorld& w) {
             w.Keys(w.Hooked, {{Qt::Key_A, kNone}, {Qt::Key_B, kNone}});
         }},
        {"a help request",
         [](TWorld&) {
             (void)ApplicationHelpCommand(HELP_CONTEXT, 12);
             (void)ApplicationHelpCommand(HELP_CONTEXTPOPUP, 13);
         }},
    };
    return gestures;
}

bool Chosen(const std::string& name) {
    const QString only = qEnvironmentVariable("CB_LIFETIME_CASES");
    return only.isEmpty() || QString::fromStdString(name).contains(only);
}

// Drives a gesture, then lets the loop run as the program's would.
void Drive(TWorld& w, const TGesture& gesture) {
    gesture.drive(w);
    QCoreApplication::processEvents();
}

// What a gesture reaches: each handler, with the kinds of object it was
// called for and whether some call was handed a node or a page.
struct TReachedBy {
    std::set<TWho> who;
    bool handed = false;
};
using TReached = std::map<std::string, TReachedBy>;

std::map<std::string, TReached> Reached() {
    std::map<std::string, TReached> reached;
    for (const TGesture& gesture : Gestures()) {
        TReached& names = reached[gesture.name];
        bool driving = false;  // what the arming and the world's end reach is no gesture's
        TWorld w;
        ArmEvery(w, [&names, &driving](const TFired& f) {
            if (!driving) return;
            names[f.name].who.insert(f.who);
            names[f.name].handed |= f.node || f.page;
        });
        driving = true;
        Drive(w, gesture);
        driving = false;
    }
    return reached;
}

enum TVictim {
    vSender,
    vOwner,
    vSibling,
    vHanded
};
const char* const kVictimNames[] = {" frees the sender", " frees the owner", " frees a sibling",
                                    " frees what it was handed"};
const char* const kWhoNames[] = {" (items panel)", " (list box)", " (check list box)", " (page control)",
                                 " (tree)",        " (splitter)", " (animator)",       " (timer)",
                                 " (placement)",   " (link)",     " (window hook)",    " (help hook)"};

// What a case freed, to look for once the calls are over.
struct TGone {
    std::vector<QPointer<QObject>> objects;
    std::vector<cb::rtl::TObjectRef<TKitTreeNode>> nodes;
    // Kit widgets and the placement freed by their own delete: taken away
    // at once (hidden, read as gone; the placement's links hold no store).
    std::vector<QPointer<QWidget>> taken;
    bool placementFreed = false;
    bool some = false;
};

void FreePlacement(TWorld& w, TGone& gone) {
    gone.objects.push_back(w.Placement.data());
    gone.placementFreed = true;
    delete w.Placement.data();
}

QWidget* SenderWidget(TWorld& w, TWho who) {
    switch (who) {
    case wItems:
        return w.Items;
    case wList:
        return w.List;
    case wCheck:
        return w.Check;
    case wPages:
        return w.Pages;
    case wTree:
        return w.Tree;
    case wSplitter:
        return w.Splitter;
    case wAnimator:
        return w.Animator;
    default:
        return nullptr;
    }
}

// Frees the victim of a call; false when the call has none of that kind.
bool Free(TWorld& w, const TFired& f, TVictim victim, TGone& gone) {
    QWidget* control = SenderWidget(w, f.who);
    switch (victim) {
    case vSender:
        if (control) {
            gone.objects.push_back(control);
            gone.taken.push_back(control);
            delete control;
            return true;
        }
        switch (f.who) {
        case wTimer:
            w.Timer.reset();
            return true;
        case wPlacement:
            FreePlacement(w, gone);
            return true;
        case wLink:
            w.Link.reset();
            return true;
        case wHook:
            gone.objects.push_back(w.Hook.data());
            delete w.Hook.data();
            return true;
        case wHelp:
            w.Help.reset();
            return true;
        default:
            return false;
        }
    case vOwner:
        if (control) {
            // The panel is a plain toolkit widget: Qt's rule frees it from
            // inside events by deleteLater, and its controls go with it.
            gone.objects.push_back(w.P.data());
            gone.objects.push_back(control);
            w.P->deleteLater();
            return true;
        }
        switch (f.who) {
        case wPlacement:
            // The form is a plain toolkit window: deleteLater, as above.
            gone.objects.push_back(w.Form.data());
            w.Form->deleteLater();
            return true;
        case wLink:
            // The store the link belongs to.
            FreePlacement(w, gone);
            return true;
        case wHook:
            // The field the hook watches, a plain toolkit widget.
            gone.objects.push_back(w.HookedRef.data());
            w.HookedRef->deleteLater();
            return true;
        default:
            return false;
        }
    case vSibling:
        switch (f.who) {
        case wItems:
            if (w.Items->Items().Count() == 0) return false;
            w.Items->Items().Delete(0);
            return true;
        case wList:
        case wCheck: {
            auto* box = static_cast<TKitCustomListBox*>(control);
            if (box->Items().Count() == 0) return false;
            box->Items().Delete(0);
            return true;
        }
        case wPages: {
            QWidget* page = w.Pages->currentWidget() ? w.Pages->currentWidget() : w.Pages->widget(0);
            if (!page) return false;
            // A page is a plain toolkit widget: deleteLater, as above.
            gone.objects.push_back(page);
            page->deleteLater();
            return true;
        }
        case wTree: {
            TKitTreeNode* node = w.Tree->Selected() ? w.Tree->Selected() : w.Tree->GetFirstNode();
            if (!node) return false;
            gone.nodes.push_back(node);
            delete node;
            return true;
        }
        case wSplitter:
            if (!w.PaneRef) return false;
            gone.objects.push_back(w.PaneRef.data());
            w.PaneRef->deleteLater();
            return true;
        case wAnimator:
            w.Animator->Image().ResetImage();
            return true;
        case wPlacement:
        case wLink:
            if (!w.Link2) return false;
            w.Link2.reset();
            return true;
        case wHook:
            gone.objects.push_back(w.Hook2.data());
            delete w.Hook2.data();
            return true;
        default:
            return false;
        }
    case vHanded:
        if (f.node) {
            gone.nodes.push_back(f.node);
            delete f.node;
            return true;
        }
        if (f.page) {
            gone.objects.push_back(f.page);
            f.page->deleteLater();
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace

// The list above names every handler the extras' classes declare: each
// handler member (an event type or a std::function named On..., or a
// procedure named ...Proc) and each handler a setter takes (SetOn...,
// Set...Message), under the class that declares it.
TEST(ExtrasHandlerPathsGenerated, TheListHoldsEveryHandler) {
    static const QRegularExpression member(
        R"(^\s*(?:std::function<[^;{}]*?>|T\w*Event)\s+((?:On\w+|\w+Proc)(?:\s*,\s*On\w+)*)\s*;)",
        QRegularExpression::MultilineOption);
    static const QRegularExpression setter(R"(^\s*void\s+Set((?:On\w+|\w+Message))\(\s*(?:std::function<|T\w*Event\b))",
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression head(R"(^\s*class\s+(\w+)\s*(?::[^{;]*)?\{)", QRegularExpression::MultilineOption);
    std::multiset<std::string> declared;
    const QDir folder(QStringLiteral(CB_SOURCE_DIR "/extras"));
    for (const QString& header : folder.entryList({"*.h"}, QDir::Files)) {
        QFile file(folder.filePath(header));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << header.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const auto classAt = [&text](qsizetype offset) {
            QString name;
            for (auto it = head.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                if (m.capturedStart() > offset) break;
                name = m.captured(1);
            }
            return name.toStdString();
        };
        for (const QRegularExpression* pattern : {&member, &setter})
            for (auto it = pattern->globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                for (const QString& name : m.captured(1).split(','))
                    declared.insert(classAt(m.capturedStart()) + "::" + name.trimmed().toStdString());
            }
    }
    const std::vector<std::string> names = HandlerNames();
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()), declared);
}

TEST(ExtrasHandlerPathsGenerated, EveryHandlerAGestureReachesMayFreeWhatItWorksOn) {
    HHWarningBox() = [](const std::string&) {};
    const auto reached = Reached();
    std::set<std::string> any;
    int cases = 0;
    for (const TGesture& gesture : Gestures()) {
        const TReached& names = reached.at(gesture.name);
        EXPECT_FALSE(names.empty()) << gesture.name << " reaches a handler";
        for (const auto& [handler, by] : names) {
            any.insert(handler);
            for (const TWho who : by.who)
                for (const TVictim victim : {vSender, vOwner, vSibling, vHanded}) {
                    if (victim == vHanded && !by.handed) continue;
                    const std::string name =
                        std::string(gesture.name) + ": " + handler + kWhoNames[who] + kVictimNames[victim];
                    if (!Chosen(name)) continue;
                    SCOPED_TRACE(name);
                    if (qEnvironmentVariableIsSet("CB_LIFETIME_TRACE"))
                        std::fprintf(stderr, "case: %s\n", name.c_str());
                    int freed = 0;
                    bool none = false;
                    bool driving = false;  // the arming and the world's end free nothing
                    TGone gone;
                    TWorld w;
                    ArmEvery(w, [&](const TFired& f) {
                        if (!driving || f.name != handler || f.who != who || freed || none) return;
                        if (victim == vHanded && !f.node && !f.page) return;
                        // Counted first: what the freeing sends (a leave, a
                        // hide) may call the handler again.
                        ++freed;
                        if (!Free(w, f, victim, gone)) {
                            freed = 0;
                            none = true;
                        }
                    });
                    driving = true;
                    Drive(w, gesture);
                    // A paint or a tick the gesture asked for comes when the
                    // toolkit's loop gets to it.
                    if (!freed && !none) (void)QTest::qWaitFor([&] { return freed > 0 || none; }, 300);
                    driving = false;
                    if (none) continue;  // no such victim for this object
                    ++cases;
                    EXPECT_EQ(freed, 1) << "the handler ran";
                    for (const QPointer<QWidget>& widget : gone.taken)
                        if (widget) EXPECT_TRUE(cb::desktop::IsGone(widget) && widget->isHidden()) << "taken away";
                    if (gone.placementFreed)
                        for (const auto* link : {w.Link.get(), w.Link2.get()})
                            if (link) EXPECT_EQ(link->Store(), nullptr) << "the placement's links have no store";
                    cbtest::RunDeferredDeletes();
                    for (const QPointer<QObject>& object : gone.objects) EXPECT_TRUE(object.isNull()) << "it went";
                    for (const auto& node : gone.nodes) EXPECT_FALSE(node.Get()) << "the node went";
                    // What is left paints, and the window goes on: its
                    // other widget takes the keys.
                    w.Top.repaint();
                    if (w.Form) w.Form->repaint();
                    QCoreApplication::processEvents();
                    w.Other->setFocus();
                    w.Other->clear();
                    QTest::keyClicks(w.Other, "ok");
                    EXPECT_EQ(w.Other->text(), QStringLiteral("ok"));
                }
        }
    }
    HHWarningBox() = nullptr;
    ApplicationHelpEvent() = nullptr;
    std::string list;
    for (const std::string& name : HandlerNames())
        if (!any.count(name)) list += " " + name;
    std::printf("%d cases; handlers no gesture here reaches:%s\n", cases, list.c_str());
}
