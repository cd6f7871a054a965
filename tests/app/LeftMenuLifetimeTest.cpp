// The left menu freed while one of its gestures runs: by its own message, or
// by a handler of the refresh the gesture starts (the main window drops the
// panes of a cube it closes). The gesture ends there and the view keeps what
// the gesture did.
#include "MDXTestSupport.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/query/MDXDisplayManager.h"
#include "app/ui/main/MainLeftMenu.h"
#include "app/ui/main/MainMenuContainer.h"
#include "extras/KitCheckListBox.h"
#include "extras/KitItemsPanel.h"
#include "grid/ExtStringGrid.h"
#include "olap/adomd/Adomd.h"
#include "olap/engine/CubeBuilder.h"
#include "olap/engine/CubeFile.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <variant>

using namespace cb::app;

TEST(LeftMenuLifetime, AMenuFreedDuringItsGestureEndsIt) {
    enum TFreedBy {
        fbMessage,
        fbRefresh
    };
    struct Case {
        const char* name;
        TFreedBy freedBy;
        std::function<void(TfrmMainLeftMenu&, TDisplayManager&, cb::grid::TExtStringGrid&)> gesture;
        // What the view holds afterwards.
        std::function<bool(TDisplayManager&)> done;
    };
    const auto itemCentre = [](TfrmMainLeftMenu& menu, int index) {
        const auto r = menu.ipDimensions->GetItemRect(index);
        return QPoint(40, (r.Top + r.Bottom) / 2);
    };
    const auto mdxHolds = [](const char* text) {
        return [text](TDisplayManager& dm) { return dm.GetMDX().find(text) != std::string::npos; };
    };
    TDimensionObject header;  // as the grid view makes it for a drag
    header.Kind = dokGridHeader;
    header.UniqueName = "[Measures].[Revenue]";
    const Case cases[] = {
        {"unticking the last measure", fbMessage,
         [](TfrmMainLeftMenu& menu, TDisplayManager&, cb::grid::TExtStringGrid&) {
             menu.cblMeasures->SetChecked(0, false);
         },
         [](TDisplayManager& dm) { return dm.CountPlainMeasures() == 1; }},
        {"a measure header dropped from the grid", fbMessage,
         [&](TfrmMainLeftMenu& menu, TDisplayManager& dm, cb::grid::TExtStringGrid& grid) {
             dm.SetDragSource(&header);
             EXPECT_FALSE(menu.DimensionsDragOver(&grid));
         },
         [](TDisplayManager& dm) { return dm.GetDragSource() == nullptr; }},
        {"ticking a second measure", fbRefresh,
         [](TfrmMainLeftMenu& menu, TDisplayManager&, cb::grid::TExtStringGrid&) {
             menu.cblMeasures->SetChecked(1, true);
         },
         [](TDisplayManager& dm) { return dm.CountPlainMeasures() == 2; }},
        {"a double click on a dimension", fbRefresh,
         [&](TfrmMainLeftMenu& menu, TDisplayManager&, cb::grid::TExtStringGrid&) {
             const QPoint p = itemCentre(menu, 0);
             menu.DimensionsMouseDown(Qt::LeftButton, p.x(), p.y());
             menu.DimensionsDblClick(p.x(), p.y());
         },
         mdxHolds("[Customer]")},
        {"the pop-up's To Columns", fbRefresh,
         [&](TfrmMainLeftMenu& menu, TDisplayManager&, cb::grid::TExtStringGrid&) {
             menu.SetPopupPosition(menu.ipDimensions->mapToGlobal(itemCentre(menu, 0)));
             menu.pmiToColumns->trigger();
         },
         mdxHolds("[Customer]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cbtest::TTestContext app;
        const auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
        TDisplayManager dm(app.Context(), std::make_unique<TMDXDisplayManager>(app.Context()));
        cb::grid::TExtStringGrid grid;
        grid.setObjectName("gridDisplay");
        dm.OpenCube(connection.get(), &grid, nullptr);
        TfrmMainMenuContainer container(nullptr, &dm, app.Context());
        container.ShowLeftMenu(connection->GetCurrentCubeDef());
        TfrmMainLeftMenu* menu = container.LeftMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_GE(menu->cblMeasures->Items().Count(), 2);
        container.resize(215, 500);
        container.show();
        QApplication::processEvents();

        int freed = 0;
        const auto free = [&] {
            if (!container.HasLeftMenu()) return;
            container.FreeLeftMenu();
            ++freed;
        };
        if (c.freedBy == fbMessage) app.UI.OnMessage = [&](const std::string&) { free(); };
        const cb::rtl::TConnection hook =
            c.freedBy == fbRefresh ? dm.OnAfterRefresh.Connect([&] { free(); }) : cb::rtl::TConnection();
        c.gesture(*menu, dm, grid);
        app.UI.OnMessage = nullptr;
        EXPECT_EQ(freed, 1);
        EXPECT_FALSE(container.HasLeftMenu());
        EXPECT_TRUE(c.done(dm)) << dm.GetMDX();
        // The view goes on without the menu.
        dm.AddToAxisWithUnion("[Time].Levels(0).members", 1, true);
        EXPECT_NE(dm.GetMDX().find("[Time]"), std::string::npos);
    }
}

// A new menu whose first tick (made while its lists are built) refreshes the
// view, and a handler of that refresh frees the menu (the cube was closed
// meanwhile): the building ends there and the container holds no menu.
TEST(LeftMenuLifetime, AMenuFreedByTheRefreshOfItsFirstTickEndsItsBuilding) {
    cbtest::TTestContext app;
    const auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
    TDisplayManager dm(app.Context(), std::make_unique<TMDXDisplayManager>(app.Context()));
    cb::grid::TExtStringGrid grid;
    grid.setObjectName("gridDisplay");
    dm.OpenCube(connection.get(), &grid, nullptr);
    TfrmMainMenuContainer container(nullptr, &dm, app.Context());
    container.ShowLeftMenu(connection->GetCurrentCubeDef());
    TfrmMainLeftMenu* menu = container.LeftMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->cblMeasures->Items().Count(), 2);
    // The view shows the second measure only, so the next menu's first tick
    // changes it.
    const std::string first = menu->MeasureItem(0)->UniqueName;
    const std::string second = menu->MeasureItem(1)->UniqueName;
    ASSERT_TRUE(dm.AddToAxis(second, 4, true));
    ASSERT_TRUE(dm.RemoveMeasure(first, true));
    ASSERT_EQ(dm.CountPlainMeasures(), 1);

    int freed = 0;
    const cb::rtl::TConnection hook = dm.OnAfterRefresh.Connect([&] {
        if (!container.HasLeftMenu()) return;
        container.FreeLeftMenu();
        ++freed;
    });
    container.ShowLeftMenu(connection->GetCurrentCubeDef());
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(container.HasLeftMenu());
    EXPECT_EQ(dm.CountPlainMeasures(), 2);  // the tick was made
    // The view goes on without the menu.
    dm.AddToAxisWithUnion("[Time].Levels(0).members", 1, true);
    EXPECT_NE(dm.GetMDX().find("[Time]"), std::string::npos);
}

// A cube whose only dimension is Measures: the dimension list stays empty,
// the measure list holds every measure, the first ticked; every entry
// carries the dimension it belongs to.
TEST(LeftMenu, ACubeOfMeasuresOnlyListsNoDimension) {
    cbtest::TTestContext app;
    cb::olap::CubeBuilder b("Only measures");
    b.AddMeasure("Revenue", cb::olap::Aggregation::Sum, "#,##0");
    b.AddMeasure("Cost", cb::olap::Aggregation::Sum, "#,##0");
    const double values[] = {1, 2};
    b.AddFact(nullptr, values);
    const std::string file = app.Dir().file("measures only.cub");
    cb::olap::WriteCubeFile(*b.Finish(), file);
    const auto connection = cbtest::OpenLocalCube(file, app.Context());
    ASSERT_NE(connection->GetCurrentCubeDef(), nullptr);
    TfrmMainLeftMenu menu(nullptr, nullptr, app.Context());
    menu.SetCubeDef(connection->GetCurrentCubeDef());
    EXPECT_EQ(menu.ipDimensions->Items().Count(), 0);
    ASSERT_EQ(menu.cblMeasures->Items().Count(), 2);
    EXPECT_EQ(menu.cblMeasures->Items()[0], "    Revenue");
    EXPECT_EQ(menu.cblMeasures->Items()[1], "    Cost");
    EXPECT_TRUE(menu.cblMeasures->GetChecked(0));
    EXPECT_FALSE(menu.cblMeasures->GetChecked(1));
    for (int i = 0; i < 2; ++i) {
        const auto* dimension = std::get_if<std::shared_ptr<cb::olap::Dimension>>(&menu.MeasureItem(i)->AdoObject);
        ASSERT_TRUE(dimension && *dimension) << i;
        EXPECT_EQ((*dimension)->UniqueName(), "[Measures]");
        EXPECT_EQ(menu.MeasureItem(i)->Kind, dokMember);
    }
}
