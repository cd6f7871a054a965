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

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

#include <functional>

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
