/*
 * Docks one left menu at a time for the open cube and owns it. ShowLeftMenu replaces any current
 * menu with a new one built for the cube definition, then themes and docks it unless building it
 * freed it. FState is 1 while a menu is held and 0 after FreeLeftMenu, which ClearContent calls
 * before showing the empty container.
 */
#include "app/ui/main/MainMenuContainer.h"

#include "app/core/query/DisplayManager.h"
#include "app/ui/main/MainLeftMenu.h"

#include <QPointer>

namespace cb::app {

TfrmMainMenuContainer::TfrmMainMenuContainer(QWidget* parent, TDisplayManager* displayManager, TAppContext context)
    : TContentForm(parent), FDisplayManager(displayManager), FContext(context) {
    setObjectName("frmMainMenuContainer");
}

TfrmMainMenuContainer::~TfrmMainMenuContainer() {
    // The menu is a child widget of this container, and its owner deletes it before the
    // container's own widgets are torn down.
    FLeftMenu.reset();
}

void TfrmMainMenuContainer::ShowLeftMenu(std::shared_ptr<cb::olap::CubeDef> cubeDef) {
    if (!cubeDef) return;
    // The old menu is deleted first, so its hooks on the display manager are gone before the new
    // menu connects its own.
    FLeftMenu.reset();
    FLeftMenu = std::make_unique<TfrmMainLeftMenu>(this, FDisplayManager, FContext);
    // Set before SetCubeDef, so a FreeLeftMenu that the first query's handlers call finds the menu
    // and deletes it; alive then reads null.
    FState = 1;
    // The first measure's tick runs a query whose handlers may free the menu.
    const QPointer<TfrmMainLeftMenu> alive(FLeftMenu.get());
    FLeftMenu->SetCubeDef(std::move(cubeDef));
    if (!alive) return;
    FLeftMenu->ApplyTheme(Theme());
    FLeftMenu->ShowDocked();
    FState = 1;
}

void TfrmMainMenuContainer::FreeLeftMenu() {
    // Does nothing while no menu is held.
    if (FState != 1) return;
    FLeftMenu.reset();
    FState = 0;
}

void TfrmMainMenuContainer::ClearContent() {
    FreeLeftMenu();
    show();
}

}  // namespace cb::app
