// The settings dialog (the theme preview follows the chosen theme, Cancel
// puts the old theme back, Done saves) and the about box, driven as a person
// would, with screenshots.
#include "app/core/query/DisplayManager.h"
#include "app/core/query/MDXDisplayManager.h"
#include "app/core/theme/WindowTheme.h"
#include "app/ui/dialogs/AboutBox.h"
#include "app/ui/dialogs/Features.h"
#include "app/ui/dialogs/SettingsDialog.h"
#include "grid/ExtStringGrid.h"
#include "grid/markup/MarkupLabel.h"
#include "platform/gfx/Color.h"
#include "tests/app/SmallWindowsSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

using namespace cb::app;
using cb::grid::TExtStringGrid;

namespace {

// How many cells of the grid are painted in colours of each theme.
std::pair<int, int> CellsByTheme(const TExtStringGrid& grid) {
    // Sets of the colours of the first and second theme of the test environment. Cells without a
    // cell object are skipped. A brush colour found in both sets would count in both.
    const auto warm = cbtest::ThemeColours(1), cool = cbtest::ThemeColours(2);
    int inWarm = 0, inCool = 0;
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r)
            if (const auto* p = grid.GetCellObject(c, r)) {
                inWarm += warm.count(p->BrushColor()) ? 1 : 0;
                inCool += cool.count(p->BrushColor()) ? 1 : 0;
            }
    return {inWarm, inCool};
}

// Runs fn on the modal dialog once it is up.
template <class TForm>
void WhenModal(std::function<void(TForm&)> fn) {
    // A zero-delay timer fires only once the event loop turns, which happens inside the modal
    // exec() the caller starts next. WhenModal therefore has to be called before the call that
    // opens the dialog. ASSERT_NE leaves only this lambda.
    QTimer::singleShot(0, [fn] {
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        fn(*form);
    });
}

}  // namespace

TEST(SettingsDialog, PreviewFollowsTheThemeAndCancelPutsTheOldOneBack) {
    cbtest::TSmallWindowsEnv env;
    ASSERT_EQ(env.Config->GetCurrentTheme()->Name, "Warm");
    TfrmSettings form(env.Context(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Tavo Browser Settings");
    EXPECT_EQ(form.pcSettings->currentWidget(), form.tsGeneral);
    EXPECT_EQ(form.size(), QSize(455, 317));
    EXPECT_FALSE(form.chkStartMaximized->isChecked());
    ASSERT_EQ(form.cboActiveTheme->count(), 2);
    EXPECT_EQ(form.cboActiveTheme->currentText(), "Warm");
    // Filling the controls from the configuration must not mark the theme as changed.
    EXPECT_FALSE(form.ThemeChanged());  // loading is no change

    // Without a cube the preview is a sample in the current theme.
    const TExtStringGrid& preview = *form.gridCurrentTheme;
    EXPECT_EQ(preview.ColCount(), 5);
    EXPECT_EQ(preview.RowCount(), 5);
    EXPECT_EQ(preview.DefaultRowHeight(), 21);
    // 5 by 5 cells give 25, every one painted in the current (first) theme.
    EXPECT_EQ(CellsByTheme(preview), std::make_pair(25, 0));

    form.show();
    form.pcSettings->setCurrentWidget(form.tsGridDisplay);
    cbtest::SaveScreenshot(form, "settings_grid_warm.png");
    // Choosing the second entry recolours the preview and switches the configuration's current
    // theme right away, before Done.
    form.cboActiveTheme->setCurrentIndex(1);
    EXPECT_EQ(CellsByTheme(preview), std::make_pair(0, 25));
    EXPECT_EQ(env.Config->GetCurrentTheme()->Name, "Cool");
    EXPECT_TRUE(form.ThemeChanged());
    cbtest::SaveScreenshot(form, "settings_grid_cool.png");

    QTest::keyClick(&form, Qt::Key_Escape);  // Cancel
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(env.Config->GetCurrentTheme()->Name, "Warm");
    EXPECT_FALSE(form.ThemeChanged());
    // The test's marker for a key absent from app.ini: Cancel wrote nothing.
    EXPECT_EQ(env.ReadSetting("CurrentTheme"), "<missing>");  // nothing saved
}

// Done tells a failed save; the dialog may go with its owner while that is
// said, and Done ends there.
TEST(SettingsDialog, ADialogFreedWhileTheFailedSaveIsToldEndsDone) {
    cbtest::TSmallWindowsEnv env;
    // A directory in the place of app.ini makes the save fail.
    std::filesystem::create_directory(env.Ini());  // app.ini cannot be written
    auto owner = std::make_unique<QWidget>();
    owner->resize(760, 550);
    owner->show();
    TFeatureContext context{owner.get(), nullptr, nullptr, env.Context()};
    // The error message destroys the owner while it is being shown. The dialog goes with it, and
    // ShowSettingsDialog must still return false.
    env.UI.OnMessage = [&](const std::string&) { owner.reset(); };
    WhenModal<TfrmSettings>([](TfrmSettings& form) { form.btnDone->click(); });
    EXPECT_FALSE(ShowSettingsDialog(context));
    env.UI.OnMessage = nullptr;
    EXPECT_FALSE(owner);
    ASSERT_EQ(env.UI.Errors.size(), 1u);
    EXPECT_EQ(env.UI.Errors[0], "The settings could not be saved; they apply until the program closes.");
}

TEST(SettingsDialog, DoneSavesTheThemeAndStartMaximized) {
    cbtest::TSmallWindowsEnv env;
    QWidget owner;
    owner.resize(760, 550);
    owner.show();
    TFeatureContext context{&owner, nullptr, nullptr, env.Context()};
    WhenModal<TfrmSettings>([](TfrmSettings& form) {
        cbtest::SaveScreenshot(form, "settings_general.png");
        // Toggles Start maximized from its initial unchecked state.
        QTest::mouseClick(form.chkStartMaximized, Qt::LeftButton);
        form.pcSettings->setCurrentWidget(form.tsGridDisplay);
        form.cboActiveTheme->setCurrentIndex(1);
        QTest::mouseClick(form.btnDone, Qt::LeftButton);
    });
    // True when Done saved a changed theme.
    EXPECT_TRUE(ShowSettingsDialog(context));
    EXPECT_TRUE(env.Config->StartMaxed);
    EXPECT_EQ(env.Config->GetCurrentTheme()->Name, "Cool");
    EXPECT_EQ(env.ReadSetting("CurrentTheme"), "Cool");
    EXPECT_EQ(env.ReadSetting("StartMaxed"), "1");

    // OK without a change of theme: nothing to refresh. Closing by the
    // window is Cancel.
    WhenModal<TfrmSettings>([](TfrmSettings& form) { QTest::mouseClick(form.btnDone, Qt::LeftButton); });
    // Done with the theme unchanged returns false.
    EXPECT_FALSE(ShowSettingsDialog(context));
    WhenModal<TfrmSettings>([](TfrmSettings& form) {
        // The theme is moved back to the first entry, but closing by the window cancels, so Cool
        // stays current.
        form.cboActiveTheme->setCurrentIndex(0);
        form.close();
    });
    EXPECT_FALSE(ShowSettingsDialog(context));
    EXPECT_EQ(env.Config->GetCurrentTheme()->Name, "Cool");
}

TEST(SettingsDialog, WithoutThemesNothingIsSelectedAndDoneKeepsWorking) {
    // Without themes.ini the configuration has no themes and no current theme.
    cbtest::TempDir dir;  // no themes.ini
    TCubeBrowserConfig config(dir.file("app.ini"), dir.path().string());
    ASSERT_EQ(config.GetCurrentTheme(), nullptr);
    cbtest::TRecordingUI ui;
    TfrmSettings form(TAppContext{nullptr, &config, &ui}, nullptr);
    EXPECT_EQ(form.cboActiveTheme->count(), 0);
    EXPECT_EQ(form.SelectedTheme(), nullptr);
    // The preview still shows its sample, in the grid's own colours.
    EXPECT_EQ(form.gridCurrentTheme->Cells(0, 0), "Time");  // the sample in built-in colours
    form.chkStartMaximized->setChecked(true);
    // Called directly instead of through a click, so no event loop is needed. Without a theme Done
    // must still accept, save Start maximized and show no error.
    form.btnDoneClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(config.GetCurrentTheme(), nullptr);
    EXPECT_TRUE(ui.Errors.empty());
    EXPECT_EQ(cb::rtl::TMemIniFile(dir.file("app.ini")).ReadString("AppSettings", "StartMaxed", ""), "1");
}

TEST(SettingsDialog, PreviewOfTheOpenViewLeavesTheMainGridAlone) {
    cbtest::TSmallWindowsEnv env;
    TAppContext context = env.Context();
    TDisplayManager dm(context, std::make_unique<TMDXDisplayManager>(context));
    // Opens the sample cube so the main grid shows a real view painted in the current theme.
    auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), context);
    TExtStringGrid mainGrid;
    dm.OpenCube(connection.get(), &mainGrid, nullptr);
    ASSERT_TRUE(dm.IsCubeOpen());
    const auto before = CellsByTheme(mainGrid);
    ASSERT_GT(before.first, 0);
    ASSERT_EQ(before.second, 0);
    // Two cells are kept as text to check that the preview shows the same view.
    const std::string mainText = mainGrid.Cells(0, 0) + "|" + mainGrid.Cells(1, 2);

    // Given the display manager, the preview copies the open view instead of the sample.
    TfrmSettings form(context, &dm);
    EXPECT_GT(CellsByTheme(*form.gridCurrentTheme).first, 0);
    form.cboActiveTheme->setCurrentIndex(1);
    const auto preview = CellsByTheme(*form.gridCurrentTheme);
    EXPECT_EQ(preview.first, 0);
    // The same cells, repainted in the second theme: as many cool cells as the main grid has warm
    // ones.
    EXPECT_EQ(preview.second, before.first);  // the same view, in the other theme
    EXPECT_EQ(form.gridCurrentTheme->Cells(0, 0) + "|" + form.gridCurrentTheme->Cells(1, 2), mainText);
    EXPECT_EQ(CellsByTheme(mainGrid), before);
    // The display manager must still draw into the main grid after the preview was built.
    EXPECT_EQ(dm.GetGrid(), &mainGrid);
    form.show();
    form.pcSettings->setCurrentWidget(form.tsGridDisplay);
    cbtest::SaveScreenshot(form, "settings_grid_view.png");
    // Rejecting puts the theme chosen before the dialog back.
    form.reject();
    EXPECT_EQ(env.Config->GetCurrentTheme()->Name, "Warm");
}

TEST(AboutBox, ShowsTheVersionAndClosesOnAnyClick) {
    cbtest::TSmallWindowsEnv env;
    TFeatureContext context{nullptr, nullptr, nullptr, env.Context()};
    // Each case names a part of the box to click. A click on any of them must close it.
    struct Case {
        const char* name;
        std::function<QWidget*(TfrmAbout&)> target;
    } cases[] = {
        {"picture", [](TfrmAbout& f) { return f.imgBackground; }},
        {"version", [](TfrmAbout& f) { return f.lblVersion; }},
        {"site line", [](TfrmAbout& f) { return f.lblLinktoWebsite; }},
        {"Close", [](TfrmAbout& f) { return f.lblClose; }},
    };
    for (const Case& c : cases) {
        bool seen = false;
        // ShowAboutBox returns only after the box is closed. seen proves that the lambda ran and
        // the click was the thing that closed it.
        WhenModal<TfrmAbout>([&](TfrmAbout& form) {
            seen = true;
            EXPECT_EQ(form.size(), QSize(441, 250));
            EXPECT_EQ(form.lblVersion->text(), "Version:  2.1");
            EXPECT_NE(form.lblLinktoWebsite->HTMLText().find("not set"), std::string::npos);
            if (std::string(c.name) == "picture") cbtest::SaveScreenshot(form, "about_no_site.png");
            QWidget* w = c.target(form);
            // Clicked 3 pixels from the right edge at mid-height, so the click lands inside the
            // widget but away from its text start.
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 3, w->height() / 2));
        });
        ShowAboutBox(context);  // returns once closed
        EXPECT_TRUE(seen) << c.name;
    }
    // With a site set, the line links to it.
    env.Config->WebSite = "https://cubes.example.org/";
    TfrmAbout about(env.Config->WebSite);
    EXPECT_NE(about.lblLinktoWebsite->HTMLText().find("<a href=\"https://cubes.example.org/\">"), std::string::npos);
    about.show();
    cbtest::SaveScreenshot(about, "about.png");
}

// The theme's colours as they show: the bottom panel and the check box on
// the background colour, the check box's text in the text colour.
TEST(SettingsDialog, TheThemeColoursTheBottomAndTheCheckBox) {
    cbtest::TSmallWindowsEnv env;
    TTheme theme;
    theme.BackgroundColor = 0x204060;  // dark brown
    theme.TextColor = 0x00FFFF;        // yellow
    TfrmSettings form(env.Context(), nullptr);
    form.ApplyTheme(&theme);
    form.show();
    cbtest::SaveScreenshot(form, "settings_dark_theme.png");
    // One grab of the whole form. colourAt maps each widget's point into the form's coordinates,
    // so children are read as they are drawn on the form.
    const QImage shot = form.grab().toImage();
    const auto colourAt = [&](QWidget* w, QPoint p) {
        return cb::gfx::FromQColor(QColor(shot.pixel(w->mapTo(&form, p))));
    };
    EXPECT_EQ(colourAt(form.panBottom, QPoint(3, 3)), theme.BackgroundColor);
    QCheckBox* box = form.chkStartMaximized;
    // Past the end of the caption, inside the check box.
    EXPECT_EQ(colourAt(box, QPoint(box->width() - 2, 1)), theme.BackgroundColor);
    // Every pixel of the check box is collected. The text colour only has to appear somewhere,
    // since the glyphs' place is not fixed.
    std::set<cb::gfx::TColor> text;
    for (int x = 0; x < box->width(); ++x)
        for (int y = 0; y < box->height(); ++y) text.insert(colourAt(box, QPoint(x, y)));
    EXPECT_TRUE(text.count(theme.TextColor));
}

// The list selects the last theme of the current theme's name; "Done"
// leaves the settings the dialog does not offer as they were.
TEST(SettingsDialog, TheLastThemeOfTheNameIsChosenAndOtherSettingsStay) {
    cbtest::TSmallWindowsEnv env;
    std::string third = cbtest::ThemeSection(1, "Warm");
    // A copy of the first section renamed to Theme3 ("Theme1" is 6 characters), so two themes are
    // named Warm.
    third.replace(third.find("Theme1"), 6, "Theme3");
    cbtest::writeFile(env.Dir.file("themes.ini"), "[Themes]\r\nThemeCount=3\r\n" + cbtest::ThemeSection(1, "Warm") +
                                                      cbtest::ThemeSection(2, "Cool") + third);
    // Two keys the dialog has no control for.
    cbtest::writeFile(env.Ini(), "[AppSettings]\r\nReopenLastCube=1\r\nShowInstructionsOnOpen=1\r\n");
    TCubeBrowserConfig config(env.Ini(), env.Dir.path().string());
    ASSERT_EQ(config.GetCurrentTheme()->Name, "Warm");
    TfrmSettings form(TAppContext{nullptr, &config, &env.UI}, nullptr);
    ASSERT_EQ(form.cboActiveTheme->count(), 3);
    // Index 2 is the second Warm, the last of that name.
    EXPECT_EQ(form.cboActiveTheme->currentIndex(), 2);
    form.btnDoneClick();
    EXPECT_EQ(env.ReadSetting("ReopenLastCube"), "1");
    EXPECT_EQ(env.ReadSetting("ShowInstructionsOnOpen"), "1");
}
