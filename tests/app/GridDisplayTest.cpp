// The grid view over the sample cube: drops from the left menu (and only
// those), header drags, double clicks, the pop-up menu, highlighting, the
// summary window and the member selection, driven with the mouse.
#include "app/ui/views/GridDisplay.h"
#include "MDXTestSupport.h"
#include "SmallWindowsSupport.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/query/MDXDisplayManager.h"
#include "app/core/settings/Config.h"
#include "app/core/theme/GridViewImages.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/views/CurrentViewTextDisplay.h"
#include "app/ui/widgets/ClickLabel.h"
#include "app/ui/widgets/HelpTopics.h"
#include "chart/component/Chart.h"
#include "extras/HelpHook.h"
#include "extras/HelpWindow.h"
#include "extras/KitItemsPanel.h"
#include "extras/KitTreeView.h"
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace cb::app;

namespace {

using cbtest::OnNextModal;

// Fixture for every test below. SetUp opens the sample cube into a fresh grid view through a
// display manager. It also fills a left-menu panel with a dimension item and a level item, and
// prepares the matching drag-source objects that tests hand to the manager before a drop.
class GridDisplayTest : public ::testing::Test {
protected:
    // The steps depend on one another in this order: the config is placed on the context, then the
    // cube is opened, the manager built, the view made over the manager, and finally the cube
    // opened into the view's grid.
    void SetUp() override {
        // The program's grid themes, so that the pictures look as in the program.
        std::filesystem::copy_file(std::string(CB_BIN_DIR) + "/themes.ini", app.Dir().file("themes.ini"));
        config = std::make_unique<TCubeBrowserConfig>(app.Dir().file("app.ini"), app.Dir().path().string());
        app.Config = config.get();
        connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
        dm = std::make_unique<TDisplayManager>(app.Context(), std::make_unique<TMDXDisplayManager>(app.Context()));
        // The view keeps a raw pointer to the manager, so the manager must outlive the view; the
        // member order below guarantees that.
        view = std::make_unique<TfrmGridDisplay>(nullptr, dm.get(), app.Context());
        view->ApplyTheme(&theme);
        view->resize(700, 400);
        // This call fills the grid the tests click on; after it, GetCellKey gives keys such as "d"
        // for data cells and unique names for captions.
        dm->OpenCube(connection.get(), view->gridDisplay, nullptr);
        // The left menu's dimension list, as a drag comes from it.
        menuList.setObjectName("ipDimensions");
        cb::rtl::TStringList items;
        items.Add("Product");
        // The second, indented item is dragged with CreateDragData(1), together with the category
        // level as the drag source.
        items.Add("    Category");
        menuList.SetItems(items);
        // Tests set these objects as the manager's drag source. A drop from the panel is taken
        // only while one of them is set.
        product.Kind = dokDimension;
        product.UniqueName = "[Product]";
        category.Kind = dokLevel;
        category.UniqueName = "[Product].[Category]";
        view->show();
        // Mouse positions come from CellRect, so the window must be exposed and laid out first. An
        // ASSERT failure in SetUp skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // product and category are destroyed before dm, because members are destroyed in reverse
    // order. Clearing the drag source stops the manager from holding a pointer to them once they
    // are gone.
    void TearDown() override { dm->SetDragSource(nullptr); }

    cb::grid::TExtStringGrid& Grid() { return *view->gridDisplay; }
    const TMDXBuilder& Builder() { return dm->GetBuilder(); }
    std::string Key(int col, int row) { return dm->GetCellKey(col, row); }
    // Midpoint with integer division. For example, Left 10, Right 21, Top 0 and Bottom 20 give
    // (15, 10).
    QPoint Centre(int col, int row) {
        const auto r = Grid().CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // The first cell whose key satisfies the test.
    template <class F>
    std::pair<int, int> FindCell(F test) {
        for (int r = 0; r < Grid().RowCount(); ++r)
            for (int c = 0; c < Grid().ColCount(); ++c)
                if (test(Key(c, r))) return {c, r};
        ADD_FAILURE() << "no such cell";
        return {-1, -1};
    }
    std::pair<int, int> Cell(const std::string& key) {
        return FindCell([&](const std::string& k) { return k == key; });
    }
    // Returns whether the target accepted the drop.
    static bool Drop(QWidget* target, const QMimeData* data, QPoint at) { return cbtest::SendDrop(target, data, at); }
    // Row-major snapshot of every cell's text, used to compare the grid before and after refused
    // drops.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int r = 0; r < Grid().RowCount(); ++r)
            for (int c = 0; c < Grid().ColCount(); ++c) texts.push_back(Grid().Cells(c, r));
        return texts;
    }
    // Pending events are processed first so the grab shows the latest paint. create_directories
    // does nothing when the folder already exists.
    void Shot(const std::string& name) {
        QApplication::processEvents();
        const auto dir = std::filesystem::path(CB_BIN_DIR).parent_path() / "screenshots";
        std::filesystem::create_directories(dir);
        view->grab().save(QString::fromStdString((dir / ("grid-view-" + name + ".png")).string()));
    }

    // Members are destroyed bottom-up: product and category, then menuList, then the view, then
    // the manager, then the connection and the config. Each object is therefore destroyed before
    // anything it points to.
    cbtest::TTestContext app;
    TTheme theme;
    std::unique_ptr<TCubeBrowserConfig> config;
    std::unique_ptr<TMSOLAPConnection> connection;
    std::unique_ptr<TDisplayManager> dm;
    std::unique_ptr<TfrmGridDisplay> view;
    cb::extras::TKitItemsPanel menuList;
    TDimensionObject product, category;
};

// Substring match, so "[Product]" also matches any entry that contains it, such as one built from
// a Product level's members.
bool Holds(const TTextList& list, const std::string& text) {
    for (const auto& e : list)
        if (e.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(GridDisplayTest, TakesDimensionsOfTheLeftMenuAboveTheGridForColumnsBelowForRows) {
    // The drag data for the "Product" item. The caller owns the returned object.
    std::unique_ptr<QMimeData> data(menuList.CreateDragData(0));
    // Without the left menu's drag source nothing is taken.
    EXPECT_FALSE(Drop(view->gridDisplay, data.get(), QPoint(30, 60)));
    EXPECT_FALSE(Holds(Builder().Rows, "[Product]"));

    // A drop in the grid's top strip (above the grid's top within the view)
    // goes to the columns; lower down, to the rows.
    ASSERT_EQ(view->gridDisplay->y(), 26);
    EXPECT_EQ(Grid().GridImages, &GridViewImages());
    std::string queries;
    // Every MDX query the manager issues is appended with a newline, so the checks below search
    // all the queries the drops produced.
    dm->OnQuery = [&](const std::string& mdx) { queries += mdx + "\n"; };
    dm->SetDragSource(&product);
    EXPECT_TRUE(Drop(view->gridDisplay, data.get(), QPoint(30, 10)));
    // A dimension dropped as columns is queried through its first level's members.
    EXPECT_NE(queries.find("[Product].Levels(0).members"), std::string::npos) << queries;
    EXPECT_TRUE(Holds(Builder().Columns, "[Product]"));
    dm->SetDragSource(&category);
    std::unique_ptr<QMimeData> level(menuList.CreateDragData(1));
    // The level item, dropped lower down with the category as drag source, is sent to the rows.
    EXPECT_TRUE(Drop(view->gridDisplay, level.get(), QPoint(30, 60)));
    EXPECT_NE(queries.find("AddCalculatedMembers([Product].[Category].members)"), std::string::npos) << queries;
    EXPECT_TRUE(Holds(Builder().Rows, "[Product]"));
    // Product left the columns when it went to the rows, so the dimension sits on one axis only.
    EXPECT_FALSE(Holds(Builder().Columns, "[Product]"));
    Shot("dropped-to-rows");

    // The view's header strip is above the grid too.
    dm->SetDragSource(&product);
    // Coordinates are in the view here. y 12 lies above the grid's top at 26, inside the header
    // panel, so the drop goes to the columns.
    EXPECT_TRUE(Drop(view.get(), data.get(), QPoint(400, 12)));
    EXPECT_TRUE(Holds(Builder().Columns, "[Product]"));
}

TEST_F(GridDisplayTest, RefusesFileTextAndForeignDropsAndKeepsItsCells) {
    const auto before = Texts();
    // A copy of the row list, compared after every refused drop.
    const auto rows = Builder().Rows;
    dm->SetDragSource(&product);
    QMimeData text;
    // Tab- and newline-separated text, shaped like grid data.
    text.setText("x\ty\nz");
    QMimeData files;
    // Only the URL is offered; no file has to exist.
    files.setUrls({QUrl::fromLocalFile("/tmp/some.csv")});
    // An item of another panel, and the grid's own header drag.
    cb::extras::TKitItemsPanel other;
    other.setObjectName("ipOther");
    cb::rtl::TStringList items;
    items.Add("Product");
    other.SetItems(items);
    std::unique_ptr<QMimeData> foreign(other.CreateDragData(0));
    QMimeData header;
    // The grid's own header-drag format is refused as a drop, even with a valid drag source set.
    header.setData(kGridHeaderMimeType, "[Customer]");
    // Each payload is tried both on a grid cell and on the view's header strip, and every one must
    // be refused.
    for (const QMimeData* data : std::vector<const QMimeData*>{&text, &files, foreign.get(), &header}) {
        EXPECT_FALSE(Drop(view->gridDisplay, data, Centre(1, 2)));
        EXPECT_FALSE(Drop(view.get(), data, QPoint(400, 12)));
    }
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(Builder().Rows, rows);
}

TEST_F(GridDisplayTest, HeaderDragItemIsFreedHoweverThePressEnds) {
    const auto [col, row] = Cell("[Customer].[All]");
    // A press prepares a drag of the header; a release without a move frees it.
    QTest::mousePress(view->gridDisplay, Qt::LeftButton, {}, Centre(col, row));
    ASSERT_NE(view->HeaderDragItem(), nullptr);
    EXPECT_EQ(view->HeaderDragItem()->Kind, dokGridHeader);
    EXPECT_EQ(view->HeaderDragItem()->UniqueName, "[Customer].[All]");
    EXPECT_EQ(dm->GetDragSource(), view->HeaderDragItem());
    // Releasing without moving frees the item and clears the manager's pointer together, so the
    // manager never keeps a freed item.
    QTest::mouseRelease(view->gridDisplay, Qt::LeftButton, {}, Centre(col, row));
    EXPECT_EQ(view->HeaderDragItem(), nullptr);
    EXPECT_EQ(dm->GetDragSource(), nullptr);

    // A drag that starts and ends (here refused at once) frees it too.
    QTest::mousePress(view->gridDisplay, Qt::LeftButton, {}, Centre(col, row));
    ASSERT_NE(view->HeaderDragItem(), nullptr);
    // The move of 40 by 30 pixels starts the drag. Once the drag ends, the item is already freed
    // before the release below.
    QTest::mouseMove(view->gridDisplay, Centre(col, row) + QPoint(40, 30));
    EXPECT_EQ(view->HeaderDragItem(), nullptr);
    EXPECT_EQ(dm->GetDragSource(), nullptr);
    QTest::mouseRelease(view->gridDisplay, Qt::LeftButton, {}, Centre(col, row) + QPoint(40, 30));

    // A data cell starts nothing.
    const auto [dc, dr] = Cell("d");
    QTest::mousePress(view->gridDisplay, Qt::LeftButton, {}, Centre(dc, dr));
    EXPECT_EQ(view->HeaderDragItem(), nullptr);
    EXPECT_EQ(dm->GetDragSource(), nullptr);
    QTest::mouseRelease(view->gridDisplay, Qt::LeftButton, {}, Centre(dc, dr));
}

TEST_F(GridDisplayTest, DoubleClicksDrillCollapseOrOpenTheMemberSelection) {
    // Row count taken before any gesture, used as the baseline for the drill and collapse.
    const int rows = Grid().RowCount();
    // The top-left cell and a data cell do nothing.
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(0, 0));
    const auto [dc, dr] = Cell("d");
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(dc, dr));
    EXPECT_EQ(Grid().RowCount(), rows);
    // Neither double click recorded an undo step.
    EXPECT_FALSE(dm->CanUndo());

    // A member caption drills into the member, and back.
    const auto [mc, mr] = Cell("[Customer].[All]");
    // The drill adds rows. The press half of the double click leaves no drag item behind.
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(mc, mr));
    EXPECT_GT(Grid().RowCount(), rows);
    EXPECT_EQ(view->HeaderDragItem(), nullptr);
    Shot("drilled");
    // The same coordinates are reused, so the caption must still be at that cell after the drill
    // for the second double click to collapse it.
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(mc, mr));
    EXPECT_EQ(Grid().RowCount(), rows);

    // A dimension's name opens the member selection of that dimension.
    std::string shown;
    // The handler runs when the next window of this type opens modally. It must close the window,
    // here with Cancel, for the double click to return.
    OnNextModal<TfrmSelectMembersForDisplay>([&](TfrmSelectMembersForDisplay* w) {
        shown = w->DimensionKey();
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    });
    const auto [nc, nr] = Cell("[Measures]");
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(nc, nr));
    EXPECT_EQ(shown, "[Measures]");
    // The double click moved the current column to the name's cell. Cancel left the single measure
    // in place.
    EXPECT_EQ(Grid().Col(), nc);
    EXPECT_EQ(Builder().Measures.size(), 1u);
}

// The cube closes (as the main window closes it) while the member selection
// is up: the window is answered, OK or Cancel, and the closed view stays
// closed and unchanged.
TEST_F(GridDisplayTest, MemberSelectionWhileItsCubeCloses) {
    // Two passes, the first answering OK and the second Cancel. The first pass leaves the cube
    // closed, so the second reopens it.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        if (!dm->IsCubeOpen()) dm->OpenCube(connection.get(), view->gridDisplay, nullptr);
        const auto [pc, pr] = Cell("[Customer]");
        const bool couldUndo = dm->CanUndo();
        bool shown = false;
        OnNextModal<TfrmSelectMembersForDisplay>([&](TfrmSelectMembersForDisplay* w) {
            shown = true;
            // The cube is closed while the window is up. processEvents lets the close's posted
            // events run before the button is pressed.
            dm->CloseCube();
            QCoreApplication::processEvents();
            // Ticking every member would change the axes if the cube were open. The unchanged undo
            // state shows nothing was applied.
            w->SetAllChecked(true);
            QTest::mouseClick(ok ? w->btnOK : w->btnCancel, Qt::LeftButton);
        });
        QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(pc, pr));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(dm->IsCubeOpen());
        EXPECT_EQ(dm->CanUndo(), couldUndo);
        // The closed view must still paint.
        view->repaint();
    }
}

TEST_F(GridDisplayTest, MemberSelectionChangesTheAxesAsOneStep) {
    // Puts the product categories on the columns, so one data column exists per category.
    dm->AddToAxis("[Product].[All].Children", axColumns, true);
    // The undo history is cleared, so the single Undo below can only revert the member selection.
    dm->ClearUndoRedo();
    // The number of positions on axis 0 (the columns) is the baseline for the count after
    // unticking.
    const size_t columns = dm->GetCellset()->Axes().Item(0)->Positions().Count();

    // Products: untick one category.
    std::string unticked;
    OnNextModal<TfrmSelectMembersForDisplay>([&](TfrmSelectMembersForDisplay* w) {
        auto* tree = w->tvDimensionMembers;
        // The root's first child is the "All" node, and its first child is the first category.
        auto* all = tree->GetFirstNode()->Item(0);
        ASSERT_NE(all, nullptr);
        // Every shown member starts ticked.
        EXPECT_TRUE(tree->GetNodeChecked(all->Item(0)));
        tree->SetNodeChecked(all->Item(0), false);
        // The name is recorded before OK, while the tree still exists.
        unticked = TfrmSelectMembersForDisplay::NodeMember(all->Item(0))->UniqueName;
        QTest::mouseClick(w->btnOK, Qt::LeftButton);
    });
    const auto [pc, pr] = Cell("[Product]");
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(pc, pr));
    ASSERT_FALSE(unticked.empty());
    EXPECT_FALSE(Holds(Builder().Columns, unticked));
    // One category unticked gives exactly one column fewer; for example, 4 positions become 3.
    EXPECT_EQ(size_t(dm->GetCellset()->Axes().Item(0)->Positions().Count()), columns - 1);
    Shot("members-selected");
    // One Undo restores every column, so the selection was recorded as a single step.
    dm->Undo();
    EXPECT_EQ(size_t(dm->GetCellset()->Axes().Item(0)->Positions().Count()), columns);

    // Measures: a second one ticked, with the view's events raised.
    int measuresChanged = 0, cubeReset = 0;
    dm->OnMeasuresChanged = [&] { ++measuresChanged; };
    dm->OnCubeReset = [&] { ++cubeReset; };
    OnNextModal<TfrmSelectMembersForDisplay>([](TfrmSelectMembersForDisplay* w) {
        // In the measures tree, the root's second child is a further measure; ticking it makes two
        // measures.
        w->tvDimensionMembers->SetNodeChecked(w->tvDimensionMembers->GetFirstNode()->Item(1), true);
        QTest::mouseClick(w->btnOK, Qt::LeftButton);
    });
    const auto [mc, mr] = Cell("[Measures]");
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(mc, mr));
    EXPECT_EQ(Builder().Measures.size(), 2u);
    // Each event fired exactly once for the whole selection.
    EXPECT_EQ(measuresChanged, 1);
    EXPECT_EQ(cubeReset, 1);
    dm->Undo();
    EXPECT_EQ(Builder().Measures.size(), 1u);
}

TEST_F(GridDisplayTest, LargeDimensionAsksBeforeTheMemberSelection) {
    // Customer has every city of the sample: more than 2500 members.
    ASSERT_GT(dm->BuildDimension("[Customer]")->GetMemberCount(), kLargeDimensionMembers);
    ASSERT_LE(dm->BuildDimension("[Product]")->GetMemberCount(), kLargeDimensionMembers);
    // The question is answered no, so no selection window opens and no modal widget remains.
    app.UI.Answer = false;
    const auto [cc, cr] = Cell("[Customer]");
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(cc, cr));
    ASSERT_EQ(app.UI.Questions.size(), 1u);
    // rfind(text, 0) == 0 means the question starts with this text.
    EXPECT_EQ(app.UI.Questions[0].rfind("Due to the number of members within this dimension", 0), 0u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A yes answer opens the window. The question is asked again, making two in all.
    app.UI.Answer = true;
    bool opened = false;
    OnNextModal<TfrmSelectMembersForDisplay>([&](TfrmSelectMembersForDisplay* w) {
        opened = true;
        w->close();
    });
    QTest::mouseDClick(view->gridDisplay, Qt::LeftButton, {}, Centre(cc, cr));
    EXPECT_TRUE(opened);
    EXPECT_EQ(app.UI.Questions.size(), 2u);
}

TEST_F(GridDisplayTest, PopupMenuRemovesDimensionsButNotMeasures) {
    // A right press and release make the clicked cell current (checked just below). The lambda
    // then runs pmGridPopup and reports whether Remove From Display is visible.
    auto popupOn = [&](int col, int row) {
        QTest::mousePress(view->gridDisplay, Qt::RightButton, {}, Centre(col, row));
        QTest::mouseRelease(view->gridDisplay, Qt::RightButton, {}, Centre(col, row));
        view->pmGridPopup();
        return view->pmiRemoveFromDisplay->isVisible();
    };
    const auto [dc, dr] = Cell("d");
    // Hidden on a data cell.
    EXPECT_FALSE(popupOn(dc, dr));
    EXPECT_EQ(std::make_pair(Grid().Col(), Grid().Row()), std::make_pair(dc, dr));
    const auto [mc, mr] = Cell("[Measures].[Revenue]");
    // Shown on a measure caption. Triggering it only shows an information message and keeps the
    // single measure.
    EXPECT_TRUE(popupOn(mc, mr));
    view->pmiRemoveFromDisplay->trigger();
    ASSERT_EQ(app.UI.Informations.size(), 1u);
    // The message starts with this text, including its two carriage returns.
    EXPECT_EQ(app.UI.Informations[0].rfind("You cannot remove a Measure with this method. \r\r", 0), 0u);
    EXPECT_EQ(Builder().Measures.size(), 1u);

    // Hidden while a row is highlighted.
    const auto [cc, cr] = Cell("[Customer]");
    EXPECT_TRUE(popupOn(cc, cr));
    // Turns row highlighting on for the current row.
    view->pmiRowSelect->trigger();
    EXPECT_TRUE(view->RowHighlighting());
    EXPECT_TRUE(Grid().IsRowSelected(cr));
    // While a row is highlighted the remove command stays hidden, even on a dimension caption.
    EXPECT_FALSE(popupOn(cc, cr));
    // A click ends it.
    QTest::mouseClick(view->gridDisplay, Qt::LeftButton, {}, Centre(cc, cr));
    EXPECT_FALSE(view->RowHighlighting());
    EXPECT_FALSE(view->pmiRowSelect->isChecked());
    EXPECT_FALSE(Grid().IsRowSelected(cr));

    // A column highlighted ends row highlighting and hides the command too.
    view->pmiRowSelect->trigger();
    view->pmiSelectEntireColumn->trigger();
    EXPECT_FALSE(view->RowHighlighting());
    EXPECT_FALSE(view->pmiRowSelect->isChecked());
    EXPECT_TRUE(view->pmiSelectEntireColumn->isChecked());
    // The column's last row is selected, so the selection covers the whole column.
    EXPECT_TRUE(Grid().IsCellSelected(cc, Grid().RowCount() - 1));
    Shot("column-highlighted");
    view->pmGridPopup();
    EXPECT_FALSE(view->pmiRemoveFromDisplay->isVisible());
    // A click also unchecks column highlighting.
    QTest::mouseClick(view->gridDisplay, Qt::LeftButton, {}, Centre(cc, cr));
    EXPECT_FALSE(view->pmiSelectEntireColumn->isChecked());

    // Removing a dimension takes it off the view.
    EXPECT_TRUE(popupOn(cc, cr));
    // On a dimension caption the command takes Customer off the rows, and the removal can be
    // undone.
    view->pmiRemoveFromDisplay->trigger();
    EXPECT_FALSE(Holds(Builder().Rows, "[Customer]"));
    EXPECT_TRUE(dm->CanUndo());
}

TEST_F(GridDisplayTest, SummaryWindowShowsTheCurrentViewText) {
    std::string text;
    // The handler copies the memo's text, saves a picture and closes the window with Escape.
    OnNextModal<TfrmCurrentViewTextDisplay>([&](TfrmCurrentViewTextDisplay* w) {
        EXPECT_EQ(w->windowTitle(), "Grid View Summary");
        text = w->memCurrentDisplay->toPlainText().toStdString();
        cbtest::SaveScreenshot(*w, "grid-view-summary.png");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The menu command opens the summary modally, and the handler above answers it.
    view->pmiDescribecurrentdisplay->trigger();
    // One line per carriage return of the view's text.
    EXPECT_EQ(text.rfind("For Measures you are currently viewing: \n -   [Measures].[Revenue]\n\n", 0), 0u) << text;
    // The rows section names the first row entry on a line of its own.
    EXPECT_NE(text.find("\nIn Rows you are currently viewing:\n" + Builder().Rows.at(0) + "\n"), std::string::npos)
        << text;
}

// What the view and its summary window show before any gesture: the
// header strip's labels and hints, the pop-up menu's commands in their
// order, and the summary window's texts, size and read-only memo.
TEST_F(GridDisplayTest, LabelsMenuAndSummaryWindowAsShown) {
    // The header panel is 26 pixels high, the same as the grid's y checked in the first test.
    EXPECT_EQ(view->panDataDisplay->height(), 26);
    EXPECT_EQ(view->imgHeader->pos(), QPoint(5, 5));
    EXPECT_EQ(view->imgHeader->cursor().shape(), Qt::PointingHandCursor);
    // Each label with its expected text and tooltip.
    struct {
        QLabel* Label;
        const char *Text, *Hint;
    } const labels[] = {{view->lblCubeName, "Cube Name", "Current cube name"},
                        {view->lblLastProcessed, "Last Processed:", "Last time the cube was processed"}};
    for (const auto& l : labels) {
        EXPECT_EQ(l.Label->text().toStdString(), l.Text);
        EXPECT_EQ(l.Label->toolTip().toStdString(), l.Hint);
        // Both labels sit 8 pixels from the top.
        EXPECT_EQ(l.Label->y(), 8);
    }
    // Positions before any cube name is set. SetCubeName moves lblLastProcessed, as the last test
    // shows.
    EXPECT_EQ(view->lblCubeName->x(), 168);
    EXPECT_EQ(view->lblLastProcessed->x(), 248);
    std::vector<std::string> items;
    // Actions are listed in menu order. Texts keep their "&" mnemonic marker.
    for (const QAction* a : view->pmGrid->actions()) items.push_back(a->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Remove From Display", "Highlight Entire Row", "Highlight Entire Column",
                                               "&Describe current display"}));

    OnNextModal<TfrmCurrentViewTextDisplay>([&](TfrmCurrentViewTextDisplay* w) {
        // The summary window's fixed size, caption, read-only memo without wrapping, and Close
        // button.
        EXPECT_EQ(w->size(), QSize(566, 352));
        EXPECT_EQ(w->lblCaption->text(), "Text summary of the current Grid View:");
        EXPECT_TRUE(w->memCurrentDisplay->isReadOnly());
        EXPECT_EQ(w->memCurrentDisplay->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(w->btnClose->text(), "&Close");
        QTest::mouseClick(w->btnClose, Qt::LeftButton);
    });
    view->pmiDescribecurrentdisplay->trigger();
    // After Close no modal window remains.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Shown again, the view hands its current cell to the chart, and builds the
// chart again unless the chart shows every cell; a chart switched off is not
// built.
TEST_F(GridDisplayTest, ShownAgainItChartsItsCurrentCell) {
    // Several data columns, so the current cell can sit in the second one.
    dm->AddToAxis("[Product].[All].Children", axColumns, true);
    cb::chart::TChart chart;
    dm->SetChart(&chart);
    const auto [dc, dr] = Cell("d");
    const struct {
        TChartDataMode Mode;
        bool Enabled;
        int Builds;
    } cases[] = {
        {cdmSelectedColumn, true, 1}, {cdmSelectedRow, true, 1}, {cdmAllCells, true, 0}, {cdmSelectedColumn, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Mode) + (c.Enabled ? " on" : " off"));
        // Hidden while the state is set, so that show() below is a showing again.
        view->hide();
        // One column right of the first data cell and in its row, which is chart column 1, row 0.
        Grid().FocusCell(dc + 1, dr, true);
        // Both are reset to 0, so only the showing can set the column to 1.
        dm->SelectChartColumn(0);
        dm->SelectChartRow(0);
        dm->SetChartDataMode(c.Mode);
        dm->SetChartEnabled(c.Enabled);
        int builds = 0;
        // Each rebuild of the chart is counted through OnAxesChanged.
        dm->OnAxesChanged = [&] { ++builds; };
        view->show();
        // The cell is handed over in every case, even with the chart off or charting all cells.
        EXPECT_EQ(dm->GetChartColumn(), 1);
        EXPECT_EQ(dm->GetChartRow(), 0);
        EXPECT_EQ(builds, c.Builds);
        // The handler captures the local counter by reference, so it is cleared before the counter
        // goes out of scope.
        dm->OnAxesChanged = nullptr;
    }
    // The chart is detached before the local chart is destroyed.
    dm->SetChart(nullptr);
}

TEST_F(GridDisplayTest, CubeNameMovesTheLastProcessedLabelAndTheHeaderOpensHelp) {
    view->SetCubeName("Some cube");
    view->SetLastProcessed("2024-12-31");
    // The last-processed label follows the cube name's right edge with a 7-pixel gap.
    EXPECT_EQ(view->lblLastProcessed->x(), view->lblCubeName->x() + view->lblCubeName->width() + 7);
    // The label adds the "Last Processed: " prefix; LastProcessed returns the bare value.
    EXPECT_EQ(view->lblLastProcessed->text(), "Last Processed: 2024-12-31");
    EXPECT_EQ(view->LastProcessed(), "2024-12-31");

    // Help state and help file are set up before the click, so the header can open the help
    // window.
    cb::extras::HHSetupState({"cubebrowser"});
    SetApplicationHelpFile(std::string(CB_BIN_DIR) + "/help/Tavo.chm");
    QTest::mouseClick(view->imgHeader, Qt::LeftButton);
    ASSERT_NE(cb::extras::HHHelpWindow(), nullptr);
    // Clicking the header opens the grid view's help topic.
    EXPECT_EQ(cb::extras::HHHelpWindow()->CurrentTopic(), "/grid view.htm");
    // Help windows are closed and the state cleaned up, so later tests start without them.
    cb::extras::HHCloseAll();
    cb::extras::HHCleanupState();
}

}  // namespace

// The grid view's gestures that call the display manager more than once (a
// drill, then finding the member again; the member selection's steps) end
// at the first call whose handler freed the manager, whichever call that
// is, and the view goes on showing its grid.
TEST_F(GridDisplayTest, AGestureEndsWhereAHandlerFreedTheManager) {
    struct Gesture {
        const char* name;
        const char* cell;
        std::function<void(TfrmSelectMembersForDisplay*)> answer;  // none: no window opens
    };
    // A drill, a dimension's member selection, and a measure selection. Only the last two open the
    // selection window.
    const Gesture gestures[] = {
        {"drill", "[Customer].[All]", nullptr},
        {"members of a dimension", "[Product]",
         [](TfrmSelectMembersForDisplay* w) {
             auto* all = w->tvDimensionMembers->GetFirstNode()->Item(0);
             w->tvDimensionMembers->SetNodeChecked(all->Item(0), false);
             QTest::mouseClick(w->btnOK, Qt::LeftButton);
         }},
        {"measures", "[Measures]",
         [](TfrmSelectMembersForDisplay* w) {
             w->tvDimensionMembers->SetNodeChecked(w->tvDimensionMembers->GetFirstNode()->Item(1), true);
             QTest::mouseClick(w->btnOK, Qt::LeftButton);
         }},
    };
    // In each run the manager is freed at the target-th event fired. The inner loop stops at the
    // first run in which the manager survives, meaning fewer events fired than the target, so
    // every position has been tried. For example, a gesture firing 3 events runs with targets 1,
    // 2, 3 and 4.
    for (const Gesture& g : gestures) {
        for (int target = 1;; ++target) {
            SCOPED_TRACE(std::string(g.name) + ", freed at event " + std::to_string(target));
            // A fresh manager and view for each run, because a run may free the manager. manager
            // is declared before grid, so the view is destroyed first.
            auto manager =
                std::make_unique<TDisplayManager>(app.Context(), std::make_unique<TMDXDisplayManager>(app.Context()));
            TfrmGridDisplay grid(nullptr, manager.get(), app.Context());
            grid.resize(700, 400);
            manager->OpenCube(connection.get(), grid.gridDisplay, nullptr);
            // Adds columns and gives the member selection product categories to untick.
            manager->AddToAxis("[Product].[All].Children", axColumns, true);
            grid.show();
            // Same search as FindCell, but over this run's view and manager.
            const auto cell = [&] {
                for (int r = 0; r < grid.gridDisplay->RowCount(); ++r)
                    for (int c = 0; c < grid.gridDisplay->ColCount(); ++c)
                        if (manager->GetCellKey(c, r) == g.cell) return std::make_pair(c, r);
                return std::make_pair(-1, -1);
            }();
            ASSERT_GE(cell.first, 0);
            int fired = 0;
            bool armed = true;
            // One counter shared by all six events, so it counts every firing in the order they
            // occur. The manager is freed from inside its own event handler.
            const std::function<void()> count = [&] {
                if (armed && ++fired == target) manager.reset();
            };
            for (auto* event : {&manager->OnBeforeRefresh, &manager->OnAfterRefresh, &manager->OnStateChanged,
                                &manager->OnAxesChanged, &manager->OnMeasuresChanged, &manager->OnCubeReset})
                *event = count;
            // The answer is registered only for gestures that open the window.
            if (g.answer) OnNextModal<TfrmSelectMembersForDisplay>(g.answer);
            const auto r = grid.gridDisplay->CellRect(cell.first, cell.second);
            QTest::mouseDClick(grid.gridDisplay, Qt::LeftButton, {},
                               QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
            // Disarmed, so nothing that happens after the gesture counts or frees anything.
            armed = false;
            // Objects queued for deferred deletion are deleted now, before the view paints and
            // takes a click.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            grid.repaint();
            // The view must still paint and take a click after its manager is gone.
            QTest::mouseClick(grid.gridDisplay, Qt::LeftButton, {}, QPoint(5, 5));
            if (manager) break;  // the gesture ran whole: every event was tried
        }
    }
}

// A handler of the display manager may free the grid view itself (the
// cube closes and its pane goes with it) while one of the view's gestures
// runs: the gesture ends there, neither the view nor its grid is touched
// again, and the manager goes on.
TEST_F(GridDisplayTest, AGestureEndsWhereAHandlerFreedTheView) {
    // The gestures of the view that a freeing handler can interrupt.
    enum TKind {
        DoubleClick,
        RemoveByMenu,
        DropFromTheMenu
    };
    struct Gesture {
        const char* name;
        const char* cell;
        TKind kind;
        std::function<void(TfrmSelectMembersForDisplay*)> answer;  // none: no window opens
    };
    const Gesture gestures[] = {
        {"drill", "[Customer].[All]", DoubleClick, nullptr},
        {"members of a dimension", "[Product]", DoubleClick,
         [](TfrmSelectMembersForDisplay* w) {
             auto* all = w->tvDimensionMembers->GetFirstNode()->Item(0);
             w->tvDimensionMembers->SetNodeChecked(all->Item(0), false);
             QTest::mouseClick(w->btnOK, Qt::LeftButton);
         }},
        {"measures", "[Measures]", DoubleClick,
         [](TfrmSelectMembersForDisplay* w) {
             w->tvDimensionMembers->SetNodeChecked(w->tvDimensionMembers->GetFirstNode()->Item(1), true);
             QTest::mouseClick(w->btnOK, Qt::LeftButton);
         }},
        {"Remove From Display", "[Product]", RemoveByMenu, nullptr},
        {"a dimension dropped", "[Product]", DropFromTheMenu, nullptr},
    };
    // Drag data of the level item, reused by the drop gesture in every run.
    std::unique_ptr<QMimeData> dragged(menuList.CreateDragData(1));
    for (const Gesture& g : gestures) {
        for (int target = 1;; ++target) {
            SCOPED_TRACE(std::string(g.name) + ", freed at event " + std::to_string(target));
            // Opens the manager with no grid before the new view is made, so it is not pointed at
            // the previous run's grid.
            dm->OpenCube(connection.get(), nullptr, nullptr);
            // Held in a unique_ptr, so the handler can free the view in the middle of a gesture.
            auto grid = std::make_unique<TfrmGridDisplay>(nullptr, dm.get(), app.Context());
            grid->resize(700, 400);
            dm->OpenCube(connection.get(), grid->gridDisplay, nullptr);
            dm->AddToAxis("[Product].[All].Children", axColumns, true);
            grid->show();
            // A QPointer becomes null when the grid widget is deleted, so the test can tell
            // whether the grid went with its view.
            const QPointer<cb::grid::TExtStringGrid> cells(grid->gridDisplay);
            const auto cell = [&] {
                for (int r = 0; r < cells->RowCount(); ++r)
                    for (int c = 0; c < cells->ColCount(); ++c)
                        if (dm->GetCellKey(c, r) == g.cell) return std::make_pair(c, r);
                return std::make_pair(-1, -1);
            }();
            ASSERT_GE(cell.first, 0);
            int fired = 0;
            bool armed = true;
            // At the target-th event the cube closes and the view is freed at once.
            const std::function<void()> count = [&] {
                if (armed && ++fired == target) {
                    // As the main window closes the cube: the pane goes at once.
                    dm->CloseCube();
                    grid.reset();
                }
            };
            // All six events use the same counter.
            for (auto* event : {&dm->OnBeforeRefresh, &dm->OnAfterRefresh, &dm->OnStateChanged, &dm->OnAxesChanged,
                                &dm->OnMeasuresChanged, &dm->OnCubeReset})
                *event = count;
            if (g.answer) OnNextModal<TfrmSelectMembersForDisplay>(g.answer);
            const auto r = cells->CellRect(cell.first, cell.second);
            const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            if (g.kind == RemoveByMenu) {
                QTest::mousePress(cells, Qt::RightButton, {}, at);
                QTest::mouseRelease(cells, Qt::RightButton, {}, at);
                // The menu is prepared for the right-clicked caption, then its remove command is
                // triggered.
                grid->pmGridPopup();
                grid->pmiRemoveFromDisplay->trigger();
            } else if (g.kind == DropFromTheMenu) {
                // The category level as drag source, dropped lower down, so the drop goes to the
                // rows.
                dm->SetDragSource(&category);
                EXPECT_TRUE(Drop(cells, dragged.get(), QPoint(30, 60)));
            } else {
                QTest::mouseDClick(cells, Qt::LeftButton, {}, at);
            }
            armed = false;
            // Deferred deletions are run now, so the QPointer reflects whether the grid is gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The handlers capture this run's locals by reference. They are cleared before those
            // locals go, so the reopening below cannot call them.
            for (auto* event : {&dm->OnBeforeRefresh, &dm->OnAfterRefresh, &dm->OnStateChanged, &dm->OnAxesChanged,
                                &dm->OnMeasuresChanged, &dm->OnCubeReset})
                *event = nullptr;
            // The view survived, so the gesture ran whole. Its grid must still exist and respond.
            if (grid) {
                EXPECT_TRUE(cells);
                grid->repaint();
                QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(5, 5));
                break;  // the gesture ran whole: every event was tried
            }
            // A freed view takes its grid with it.
            EXPECT_FALSE(cells);
        }
    }
    // The manager shows the next view as before.
    dm->OpenCube(connection.get(), view->gridDisplay, nullptr);
    EXPECT_TRUE(dm->IsCubeOpen());
    EXPECT_GT(Grid().RowCount(), 1);
}

// The cell the user moves to, by click or by key, is the one the chart
// charts: its data column and row, counted from the first data cell.
TEST_F(GridDisplayTest, TheCellMovedToByClickOrKeyIsCharted) {
    dm->AddToAxis("[Product].[All].Children", axColumns, true);
    // The drill adds rows, giving room to move down.
    dm->ToggleDrillDown("[Customer].[All]");
    // FindCell scans row-major, so this is the top-left data cell, which is chart column 0 and row
    // 0.
    const auto [dc, dr] = Cell("d");
    const int firstCol = dc, firstRow = dr;
    // At least three data columns and rows, so moving twice stays inside the data.
    ASSERT_GT(Grid().ColCount(), firstCol + 2);
    ASSERT_GT(Grid().RowCount(), firstRow + 2);
    // The cell one right of and one below the first data cell is charted as column 1, row 1.
    QTest::mouseClick(view->gridDisplay, Qt::LeftButton, {}, Centre(firstCol + 1, firstRow + 1));
    EXPECT_EQ(Grid().Col(), firstCol + 1);
    EXPECT_EQ(dm->GetChartColumn(), 1);
    EXPECT_EQ(dm->GetChartRow(), 1);
    // Moving by key is charted the same way, here one step right and one step down.
    QTest::keyClick(view->gridDisplay, Qt::Key_Right);
    QTest::keyClick(view->gridDisplay, Qt::Key_Down);
    EXPECT_EQ(dm->GetChartColumn(), 2);
    EXPECT_EQ(dm->GetChartRow(), 2);
    // A right click moves there too.
    QTest::mousePress(view->gridDisplay, Qt::RightButton, {}, Centre(firstCol, firstRow));
    QTest::mouseRelease(view->gridDisplay, Qt::RightButton, {}, Centre(firstCol, firstRow));
    EXPECT_EQ(dm->GetChartColumn(), 0);
    EXPECT_EQ(dm->GetChartRow(), 0);
}
