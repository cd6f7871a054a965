/*
 * Builds a fixed-size settings dialog with a General tab (start maximised) and a Grid View tab
 * (theme combo box over a preview grid), plus a bottom bar with Done and Cancel. The constructor
 * places every widget by absolute geometry and loads the settings while FLoading is set, so the
 * initial selection is not counted as a user change. Picking a theme writes it into the
 * configuration at once, and RenderPreview then draws the open cube or a sample grid in it. Done
 * stores the values and saves them, while every other way of closing goes through done(), which
 * puts back the theme that was current when the dialog was loaded.
 */
#include "app/ui/dialogs/SettingsDialog.h"

#include "app/core/base/AppInfo.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/settings/Config.h"
#include "app/core/theme/GridTheme.h"
#include "app/ui/dialogs/Features.h"
#include "app/ui/widgets/OwnerPlacement.h"
#include "app/ui/widgets/WidgetColor.h"
#include "grid/ExtStringGrid.h"
#include "platform/desktop/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace cb::app {

namespace {

// Height of the bottom button bar. The client panel takes the rest, 317 - 41 = 276 pixels.
constexpr int kBottomHeight = 41;

// Sets a cell's text, then its colours, font and alignment. If EnsureCellProperties returns null,
// the cell keeps only the text.
void StyleCell(cb::grid::TExtStringGrid& grid, int col, int row, const std::string& text, TColor brush,
               const std::string& font, TColor fontColor, int size, bool bold,
               cb::grid::TAlignment alignment = cb::grid::taLeftJustify) {
    grid.SetCellText(col, row, text);
    cb::grid::TCellProperties* p = grid.EnsureCellProperties(col, row);
    if (!p) return;
    p->SetBrushColor(brush);
    p->SetFontName(font);
    p->FontColor = fontColor;
    p->FontSize = size;
    // Bold maps to the single bold flag, and any other value clears every style flag.
    p->FontStyle = bold ? cb::gfx::TFontStyles(cb::gfx::fsBold) : 0u;
    p->Alignment = alignment;
}

}  // namespace

// A null theme falls back to a static default-constructed one, so the sample always has a style to
// draw with.
void RenderThemeSample(cb::grid::TExtStringGrid& grid, const TGridDisplayTheme* chosen) {
    static const TGridDisplayTheme kDefaults;
    const TGridDisplayTheme& t = chosen ? *chosen : kDefaults;
    grid.ClearAllCells();
    grid.SetColCount(5);
    grid.SetRowCount(5);
    auto dimension = [&](int col, int row, const std::string& text) {
        StyleCell(grid, col, row, text, t.DimensionColor, t.DimensionFontName, t.DimensionFontColor,
                  t.DimensionFontSize, t.DimensionFontBold);
    };
    auto member = [&](int col, int row, const std::string& text, int depth) {
        const TDepthStyle& d = t.ForDepth(depth);
        StyleCell(grid, col, row, text, d.Color, d.FontName, d.FontColor, d.FontSize, d.FontBold);
    };
    auto data = [&](int col, int row, const std::string& text) {
        StyleCell(grid, col, row, text, t.DataColor, t.DataFontName, t.DataFontColor, t.DataFontSize, t.DataFontBold,
                  cb::grid::taRightJustify);
    };
    // Row 0 holds the column dimension with two years at depth 0 and their quarters at depth 1.
    // Row 1 holds the row dimension and the measure headers. Column 0 of rows 2 to 4 nests Europe,
    // France and Paris at depths 0, 1 and 2.
    dimension(0, 0, "Time");
    member(1, 0, "2024", 0);
    member(2, 0, "Q1", 1);
    member(3, 0, "Q2", 1);
    member(4, 0, "2025", 0);
    dimension(0, 1, "Customer");
    for (int c = 1; c < 5; ++c) dimension(c, 1, "Revenue");
    member(0, 2, "Europe", 0);
    member(0, 3, "France", 1);
    member(0, 4, "Paris", 2);
    const char* values[3][4] = {{"12,480.00", "5,920.00", "6,560.00", "13,905.50"},
                                {"4,310.25", "2,005.00", "2,305.25", "4,870.00"},
                                {"1,902.75", "880.50", "1,022.25", "2,118.00"}};
    // values[r][c] goes to cell (c + 1, r + 2), below the headers and right of the row labels. For
    // example, values[0][0] "12,480.00" lands at column 1, row 2.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) data(c + 1, r + 2, values[r][c]);
    // The label column is 90 pixels wide and the four data columns are 78 each.
    for (int c = 0; c < 5; ++c) grid.SetColWidths(c, c == 0 ? 90 : 78);
}

TfrmSettings::TfrmSettings(const TAppContext& context, TDisplayManager* displayManager, QWidget* owner)
    : TContentForm(nullptr), FContext(context), FDisplayManager(displayManager), FOwner(owner) {
    // Single border without border icons, on top of the program.
    setWindowFlags(kDialogFlags | Qt::WindowStaysOnTopHint);
    // setParent with only a parent would reset the window flags and make this an embedded child.
    // Passing windowFlags() keeps it a top-level dialog owned by owner.
    if (owner) setParent(owner, windowFlags());
    setFixedSize(kClientWidth, kClientHeight);

    panClient = new QWidget(this);
    panClient->setAutoFillBackground(true);
    panClient->setGeometry(0, 0, kClientWidth, kClientHeight - kBottomHeight);
    pcSettings = new QTabWidget(panClient);
    // The tab widget is inset 6 pixels inside the 276-pixel client panel.
    pcSettings->setGeometry(6, 6, kClientWidth - 12, kClientHeight - kBottomHeight - 6);

    tsGeneral = new QWidget;
    chkStartMaximized = new QCheckBox(QStringLiteral("Start Maximized "), tsGeneral);
    chkStartMaximized->setGeometry(16, 16, 200, 22);
    pcSettings->addTab(tsGeneral, QStringLiteral("General"));

    tsGridDisplay = new QWidget;
    lblCurrentTheme = new QLabel(QStringLiteral("Current Theme"), tsGridDisplay);
    lblCurrentTheme->setGeometry(10, 12, 90, 21);
    cboActiveTheme = new QComboBox(tsGridDisplay);
    cboActiveTheme->setGeometry(104, 10, 200, 24);
    panGridDisplay = new QWidget(tsGridDisplay);
    // The preview panel is 425 by 190 pixels, below the theme combo box.
    panGridDisplay->setGeometry(8, 42, kClientWidth - 30, kClientHeight - kBottomHeight - 86);
    auto* previewLayout = new QVBoxLayout(panGridDisplay);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    gridCurrentTheme = new cb::grid::TExtStringGrid(panGridDisplay);
    gridCurrentTheme->SetColCount(5);
    gridCurrentTheme->SetRowCount(5);
    gridCurrentTheme->SetFixedCols(0);
    gridCurrentTheme->SetFixedRows(0);
    gridCurrentTheme->SetDefaultRowHeight(21);
    gridCurrentTheme->SetGridLineColor(cb::gfx::clSilver);
    gridCurrentTheme->FixedFont().SetName("Tahoma");
    gridCurrentTheme->SetDefaultDrawing(false);
    // A preview of the colours: no selected cell drawn over them.
    gridCurrentTheme->SetShowSelection(false);
    previewLayout->addWidget(gridCurrentTheme);
    pcSettings->addTab(tsGridDisplay, QStringLiteral("Grid View"));

    panBottom = new QWidget(this);
    panBottom->setAutoFillBackground(true);
    panBottom->setGeometry(0, kClientHeight - kBottomHeight, kClientWidth, kBottomHeight);
    btnDone = new QPushButton(QStringLiteral("Done"), panBottom);
    // Done sits at x = 279 and Cancel at x = 367. Both are 80 wide, which leaves an 8-pixel gap
    // between them and an 8-pixel right margin.
    btnDone->setGeometry(kClientWidth - 176, 8, 80, 25);
    // Enter triggers Done. Cancel never takes over the default button, even when it has focus.
    btnDone->setDefault(true);
    btnDone->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), panBottom);
    btnCancel->setGeometry(kClientWidth - 88, 8, 80, 25);
    btnCancel->setAutoDefault(false);

    connect(btnDone, &QPushButton::clicked, this, [this] { btnDoneClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // LoadSettings calls cboActiveThemeChange itself, and this flag stops that call from setting
    // FThemeChanged.
    FLoading = true;
    setWindowTitle(QString::fromUtf8(kProductName) + QStringLiteral(" ") + QStringLiteral("Settings"));
    LoadSettings();
    pcSettings->setCurrentWidget(tsGeneral);
    FLoading = false;
    // The signal is connected only after loading. Otherwise, the items added and the index set
    // during loading would run the handler again.
    connect(cboActiveTheme, &QComboBox::currentIndexChanged, this, [this] { cboActiveThemeChange(); });
}

// Item data holds a raw pointer to a theme owned by the configuration's theme list. An index of -1
// means no entry is selected.
TGridDisplayTheme* TfrmSettings::SelectedTheme() const {
    const int index = cboActiveTheme->currentIndex();
    if (index < 0) return nullptr;
    return static_cast<TGridDisplayTheme*>(cboActiveTheme->itemData(index).value<void*>());
}

void TfrmSettings::LoadSettings() {
    TCubeBrowserConfig* config = FContext.Config;
    // Without a configuration, the check box and the combo box stay empty.
    if (!config) return;
    chkStartMaximized->setChecked(config->StartMaxed);
    FOriginalTheme = config->GetCurrentTheme();
    TThemeList* themes = config->GetThemeList();
    int selected = -1;
    for (int i = 0; i < themes->GetCount(); ++i) {
        TGridDisplayTheme* theme = themes->GetTheme(i);
        cboActiveTheme->addItem(QString::fromStdString(theme->Name), QVariant::fromValue(static_cast<void*>(theme)));
        // The current theme is matched by name, not by pointer. If no name matches, selected stays
        // -1 and the combo box shows no entry.
        if (FOriginalTheme && theme->Name == FOriginalTheme->Name) selected = i;
    }
    cboActiveTheme->setCurrentIndex(selected);
    // Applies the matched theme and draws the first preview. FLoading is still set here, so this
    // does not count as a change.
    cboActiveThemeChange();
}

// The chosen theme becomes the configuration's current theme immediately, so both preview paths
// draw in it. Keeping it or reverting it is left to Done or done().
void TfrmSettings::cboActiveThemeChange() {
    TGridDisplayTheme* theme = SelectedTheme();
    if (theme && FContext.Config) {
        FContext.Config->SetCurrentTheme(theme);
        if (!FLoading) FThemeChanged = true;
    }
    RenderPreview();
}

void TfrmSettings::RenderPreview() {
    TGridDisplayTheme* theme = FContext.Config ? FContext.Config->GetCurrentTheme() : nullptr;
    // With a cube open, the real view is rendered. If that throws, the error is logged and the
    // sample is drawn instead.
    if (FDisplayManager && FDisplayManager->IsCubeOpen()) {
        try {
            FDisplayManager->RenderToGrid(gridCurrentTheme);
            return;
        } catch (const std::exception& e) {
            FContext.WriteLog(std::string("Unable to preview the grid theme. With error: ") + e.what());
        }
    }
    // Reached when no cube is open or rendering failed. A null theme draws with the defaults.
    RenderThemeSample(*gridCurrentTheme, theme);
}

void TfrmSettings::btnDoneClick() {
    TCubeBrowserConfig* config = FContext.Config;
    if (config) {
        config->StartMaxed = chkStartMaximized->isChecked();
        // No entry selected: the theme that was current stays.
        if (TGridDisplayTheme* theme = SelectedTheme()) config->SetCurrentTheme(theme);
        // If saving fails, the values stay in the configuration for this run and the dialog still
        // closes as accepted.
        if (!config->SaveSettings()) {
            // The dialog may go with its owner while this is said.
            const QPointer<TfrmSettings> alive(this);
            FContext.ShowError("The settings could not be saved; they apply until the program closes.");
            // ShowError can run an event loop during which the dialog may be destroyed. In that
            // case, return without touching it.
            if (!alive) return;
        }
    }
    done(QDialog::Accepted);
}

void TfrmSettings::btnCancelClick() {
    done(QDialog::Rejected);
}

// Every result other than Accepted (Cancel, Escape or closing the window) is normalised to
// Rejected. The theme loaded at start is restored and the change flag cleared, so
// ShowSettingsDialog reports no theme change.
void TfrmSettings::done(int result) {
    if (result != QDialog::Accepted) {
        if (FContext.Config) FContext.Config->SetCurrentTheme(FOriginalTheme);
        FThemeChanged = false;
        result = QDialog::Rejected;
    }
    TContentForm::done(result);
}

void TfrmSettings::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    // A null theme leaves only the base class's styling.
    if (!theme) return;
    SetWidgetColor(panBottom, QPalette::Window, theme->BackgroundColor);
    SetWidgetColor(panClient, QPalette::Window, theme->BackgroundColor);
    // The check box shows its own background, so its text colour reads
    // against the background colour whatever the page under it is.
    chkStartMaximized->setBackgroundRole(QPalette::Window);
    chkStartMaximized->setAutoFillBackground(true);
    SetWidgetColor(chkStartMaximized, QPalette::Window, theme->BackgroundColor);
    SetWidgetColor(chkStartMaximized, QPalette::WindowText, theme->TextColor);
}

void TfrmSettings::showEvent(QShowEvent* event) {
    // Centres the dialog before it is shown, so it appears over its owner.
    CenterOnOwner(this, FOwner);
    TContentForm::showEvent(event);
}

void TfrmSettings::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape without modifiers takes the same path as the Cancel button, so the theme is
        // reverted.
        btnCancel->click();
        return;
    }
    TContentForm::keyPressEvent(event);
}

bool ShowSettingsDialog(const TFeatureContext& context) {
    if (!context.App.Config) {
        context.App.ShowError("The settings are not available.");
        return false;
    }
    cb::os::TModalDialog<TfrmSettings> settings(context.App, context.DisplayManager, context.Owner);
    settings->ApplyTheme(context.Theme);
    // Returns true only if the user pressed Done after choosing a theme during this session.
    return settings.Exec() && settings->ThemeChanged();
}

}  // namespace cb::app
