/*
 * The export dialog has three pages. The Picture page lists the registered formats with each one's
 * options form and a size. The Native page holds the chart's own file, in binary or text. The Data
 * page holds series values as text, XML, HTML or Excel. Copy, Save and Send run inside Guarded,
 * which turns an exception into OnError or a warning box. The form listens to Panel; when the
 * panel goes, Panel is cleared and every format forgets it. Calls to the descendant's virtuals go
 * through Descendant, and each is followed by a Gone check. TPlotExportForm answers those virtuals
 * for axis panels and falls back to the base for any other panel.
 */
#include "chartexport/dialog/PlotExportForm.h"

#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "chartexport/dialog/MailHandOver.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/native/SeriesData.h"
#include "platform/desktop/KitEmail.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/desktop/SaveDialog.h"
#include "platform/os/Files.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QGridLayout>
#include <QShowEvent>
#include <QVariant>

#include <cmath>
#include <filesystem>

namespace cb::chartexport {

namespace {

const char kNativeExtension[] = "dza";
const char kEmailName[] = "DezAvoze";
// The order is relied on. Positions 1 to 4 are the text entries, 5 is XML, 6 is HTML and 7 is
// Excel. DataFilterPosition and SaveAs's filterIndex - 4 both map onto it.
const char kDataFilter[] =
    "Space delimited text files|*.txt|Tab delimited text files|*.txt|Comma delimited text files|*.csv|Custom "
    "delimited text files|*.txt|XML files|*.xml|HTML files|*.htm|Microsoft Excel files|*.xls";

// Text and pattern pairs of a "|" filter.
std::vector<std::pair<QString, QString>> FilterEntries(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    std::vector<std::pair<QString, QString>> entries;
    // A trailing text with no pattern after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) entries.emplace_back(parts[i], parts[i + 1]);
    return entries;
}

QString QtEntry(const std::pair<QString, QString>& e) {
    return e.first.contains(QLatin1Char('(')) ? e.first : e.first + QStringLiteral(" (") + e.second + QLatin1Char(')');
}

// The extension of a filter pattern: the text after its first ".".
std::string PatternExtension(const QString& pattern) {
    // "*.txt" gives "txt"; "*.wmf;*.emf" gives "wmf", since only the first pattern counts. A
    // pattern with no dot gives an empty string.
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    return dot < 0 ? std::string() : pattern.mid(dot + 1).section(QLatin1Char(';'), 0, 0).toStdString();
}

std::string ExtensionOf(const std::string& fileName) {
    // Only the file name part is searched, so a dot in a folder name is ignored. "a.tar.gz" gives
    // "gz", and "dir.x/file" gives an empty string.
    const std::string name = std::filesystem::path(fileName).filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// A menu text without its hot-key marks.
std::string WithoutHotKey(std::string text) {
    // Every "&" is removed: "S&end..." becomes "Send...".
    std::erase(text, '&');
    return text;
}

// A busy cursor for the life of the object.
struct TBusy {
    // The cursor is restored by the destructor, so an exception thrown during the work still puts
    // it back.
    TBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusy() { QApplication::restoreOverrideCursor(); }
};

// The Data and Native pages ask a descendant (its virtuals): each is a call
// out, which may free the form (it waits, gone, for the calls to be over).
template <class F>
decltype(auto) Descendant(const F& virtualCall) {
    const cb::rtl::TCallDepth call;
    return virtualCall();
}

QSpinBox* SizeSpin(QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    // A 0 passes through to the format, and the format's CheckSize then replaces it with the
    // panel's own side.
    spin->setRange(0, 3000);
    return spin;
}

}  // namespace

// Pages are built in tab order: Picture, Native, Data. Close is the default button and the others
// are not auto-default, so Enter closes the dialog instead of copying.
TPlotExportFormBase::TPlotExportFormBase(QWidget* parent) : QDialog(parent), TFreeableWidget(this) {
    setWindowTitle(tr("Export Dialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* column = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    column->addWidget(PageControl1);
    BuildPicturePage();
    BuildNativePage();
    BuildDataPage();

    auto* buttons = new QHBoxLayout;
    BCopy = new QPushButton(tr("&Copy"), this);
    BSave = new QPushButton(tr("&Save..."), this);
    BSend = new QPushButton(tr("S&end..."), this);
    BClose = new QPushButton(tr("Close"), this);
    BClose->setDefault(true);
    for (QPushButton* b : {BCopy, BSave, BSend}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(BClose);
    column->addLayout(buttons);
    // Each action runs inside Guarded, so an exception becomes a message instead of leaving the
    // slot.
    connect(BCopy, &QPushButton::clicked, this, [this] { Guarded([this] { Copy(); }); });
    connect(BSave, &QPushButton::clicked, this, [this] { Guarded([this] { Save(); }); });
    connect(BSend, &QPushButton::clicked, this, [this] { Guarded([this] { Send(); }); });
    connect(BClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { EnableButtons(); });
    PageControl1->setCurrentWidget(TabPicture);
    resize(500, 320);
}

TPlotExportFormBase::~TPlotExportFormBase() {
    // Leaving the panel's listeners first means a panel that outlives the form no longer calls
    // into it.
    Listen(nullptr);
    // The formats own their options forms, which may sit on TabOptions.
    FFormats.clear();
}

bool TPlotExportFormBase::event(QEvent* event) {
    return TakeEvent(event, [&] { return QDialog::event(event); });
}

void TPlotExportFormBase::Listen(cb::chart::TCustomPlotPanel* panel) {
    // Calling it with the same panel again changes nothing. The old panel is left before the new
    // one is joined, so at most one panel holds the form.
    if (panel == FListened) return;
    if (FListened) FListened->RemoveListener(this);
    FListened = panel;
    if (panel) panel->Listeners().Add(this);
}

void TPlotExportFormBase::HandleEvent(cb::chart::TPlotEvent& event) {
    if (dynamic_cast<cb::chart::TPlotPanelGoing*>(&event)) {
        // Panel is cleared only when it is the panel being listened to, since a caller may have
        // set another one in the meantime.
        if (Panel == FListened) Panel = nullptr;
        Listen(nullptr);
        for (const auto& f : FFormats) f->Panel.Forget();
        const QSignalBlocker quiet(CBSeries);
        // The items hold pointers to the going panel's series; they are dropped here, with signals
        // blocked.
        CBSeries->clear();
        EnableButtons();
        return;
    }
    auto* e = dynamic_cast<cb::chart::TPlotSeriesEvent*>(&event);
    if (!e || e->Code != cb::chart::seRemove) return;
    const int at = CBSeries->findData(QVariant::fromValue(static_cast<void*>(e->Series)));
    // Items are found by the series pointer. findData answers -1 when the series is absent, and
    // index 0 is the "(all)" item, so only a real series item is removed.
    if (at > 0) CBSeries->removeItem(at);
}

void TPlotExportFormBase::BuildPicturePage() {
    TabPicture = new QWidget;
    auto* row = new QHBoxLayout(TabPicture);
    auto* group = new QGroupBox(tr("&Format"), TabPicture);
    auto* groupColumn = new QVBoxLayout(group);
    LBFormat = new QListWidget(group);
    groupColumn->addWidget(LBFormat);
    row->addWidget(group, 2);
    PageOptions = new QTabWidget(TabPicture);
    TabOptions = new QWidget;
    // The layout is made with TabOptions as its parent; FormatChosen reaches it through
    // TabOptions->layout().
    new QVBoxLayout(TabOptions);
    TabSize = new QWidget;
    auto* size = new QFormLayout(TabSize);
    EWidth = SizeSpin(TabSize);
    EHeight = SizeSpin(TabSize);
    auto* widthLabel = new QLabel(tr("&Width:"), TabSize);
    widthLabel->setBuddy(EWidth);
    auto* heightLabel = new QLabel(tr("&Height:"), TabSize);
    heightLabel->setBuddy(EHeight);
    size->addRow(widthLabel, EWidth);
    size->addRow(heightLabel, EHeight);
    CBAspect = new QCheckBox(tr("&Keep aspect ratio"), TabSize);
    CBAspect->setChecked(true);
    size->addRow(CBAspect);
    PageOptions->addTab(TabOptions, tr("Options"));
    PageOptions->addTab(TabSize, tr("Size"));
    row->addWidget(PageOptions, 3);
    PageControl1->addTab(TabPicture, tr("Picture"));
    connect(LBFormat, &QListWidget::currentRowChanged, this, [this] {
        FormatChosen();
        EnableButtons();
    });
    // true means the width was edited, so the height follows; false means the height was edited.
    connect(EWidth, &QSpinBox::valueChanged, this, [this] { SizeEdited(true); });
    connect(EHeight, &QSpinBox::valueChanged, this, [this] { SizeEdited(false); });
}

void TPlotExportFormBase::BuildNativePage() {
    TabNative = new QWidget;
    auto* form = new QFormLayout(TabNative);
    CBNativeData = new QCheckBox(tr("&Include Series data"), TabNative);
    CBNativeData->setChecked(true);
    form->addRow(CBNativeData);
    CBFileSize = new QCheckBox(tr("&File size:"), TabNative);
    LabelSize = new QLabel(QStringLiteral("?"), TabNative);
    form->addRow(CBFileSize, LabelSize);
    CBNativeFormat = new QComboBox(TabNative);
    CBNativeFormat->addItems({tr("Binary"), tr("Text")});
    auto* formatLabel = new QLabel(tr("&Format:"), TabNative);
    formatLabel->setBuddy(CBNativeFormat);
    form->addRow(formatLabel, CBNativeFormat);
    PageControl1->addTab(TabNative, tr("Native"));
    // NativeStream can throw, so each recount of the file size runs inside Guarded.
    connect(CBFileSize, &QCheckBox::toggled, this, [this] { Guarded([this] { ShowFileSize(); }); });
    connect(CBNativeData, &QCheckBox::toggled, this, [this] { Guarded([this] { ShowFileSize(); }); });
    connect(CBNativeFormat, &QComboBox::currentIndexChanged, this, [this] {
        Guarded([this] { ShowFileSize(); });
        EnableButtons();
    });
}

void TPlotExportFormBase::BuildDataPage() {
    TabData = new QWidget;
    auto* grid = new QGridLayout(TabData);
    CBSeries = new QComboBox(TabData);
    auto* seriesLabel = new QLabel(tr("Se&ries:"), TabData);
    seriesLabel->setBuddy(CBSeries);
    grid->addWidget(seriesLabel, 0, 0);
    grid->addWidget(CBSeries, 0, 1, 1, 2);

    auto* formatBox = new QGroupBox(tr("&Format:"), TabData);
    auto* formatColumn = new QVBoxLayout(formatBox);
    // Button ids 0 to 3 are Text, XML, HTML and Excel. Delimiter handling, EnableButtons (3 cannot
    // be copied) and CreateDataExporter all depend on these ids.
    RGText = new QButtonGroup(this);
    int id = 0;
    for (const QString& text : {tr("Text"), tr("XML"), tr("HTML Table"), tr("Excel")}) {
        auto* b = new QRadioButton(text, formatBox);
        RGText->addButton(b, id++);
        formatColumn->addWidget(b);
    }
    RGText->button(0)->setChecked(true);
    grid->addWidget(formatBox, 1, 0, 3, 1);

    CBDelim = new QComboBox(TabData);
    // Indexes 0 to 4 are read by Delimiter and DataFilterPosition; index 4 is Custom.
    CBDelim->addItems({tr("Space"), tr("Tab"), tr("Comma"), tr("Colon"), tr("Custom")});
    ECustom = new QLineEdit(TabData);
    ECustom->setMaxLength(1);
    ECustom->setEnabled(false);
    auto* delimLabel = new QLabel(tr("&Delimiter:"), TabData);
    delimLabel->setBuddy(CBDelim);
    auto* delimRow = new QHBoxLayout;
    delimRow->addWidget(CBDelim);
    delimRow->addWidget(ECustom);
    grid->addWidget(delimLabel, 1, 1);
    grid->addLayout(delimRow, 1, 2);

    auto* include = new QGroupBox(tr("&Include:"), TabData);
    auto* includeColumn = new QVBoxLayout(include);
    CBLabels = new QCheckBox(tr("Point &Labels"), include);
    CBLabels->setChecked(true);
    CBIndex = new QCheckBox(tr("Point &Index"), include);
    CBHeader = new QCheckBox(tr("&Header"), include);
    CBHeader->setChecked(true);
    CBColors = new QCheckBox(tr("Point &Colors"), include);
    for (QCheckBox* c : {CBLabels, CBIndex, CBHeader, CBColors}) includeColumn->addWidget(c);
    grid->addWidget(include, 2, 1, 1, 2);

    EQuotes = new QLineEdit(TabData);
    EQuotes->setMaxLength(1);
    auto* quotesLabel = new QLabel(tr("Text &Quotes:"), TabData);
    quotesLabel->setBuddy(EQuotes);
    grid->addWidget(quotesLabel, 3, 1);
    grid->addWidget(EQuotes, 3, 2);
    PageControl1->addTab(TabData, tr("Data"));

    // Only Text uses a delimiter, and the custom field is editable only while Text and Custom are
    // both chosen.
    connect(RGText, &QButtonGroup::idClicked, this, [this](int choice) {
        CBDelim->setEnabled(choice == 0);
        ECustom->setEnabled(choice == 0 && CBDelim->currentIndex() == 4);
        EnableButtons();
    });
    connect(CBDelim, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The custom field is enabled only while the combo itself is enabled, that is, while Text
        // is chosen.
        ECustom->setEnabled(i == 4 && CBDelim->isEnabled());
        if (i == 4) ECustom->setFocus();
    });
}

void TPlotExportFormBase::FillFormats(cb::chart::TCustomPlotPanel* panel, std::string& filter,
                                      std::vector<std::unique_ptr<TPlotExportFormat>>* list) {
    // A non-empty starting filter counts as one entry already taken. With an empty filter and
    // three formats, AssignFilterIndex hands out 1, 2 and 3; with a non-empty one the first format
    // gets 2. With a null list only the filter is built.
    int counter = filter.empty() ? 0 : 1;
    for (TPlotExportFormatClass cls : ExportFormatList()) {
        std::unique_ptr<TPlotExportFormat> format = cls();
        format->Panel = panel;
        format->AssignFilterIndex(counter);
        if (!filter.empty()) filter += '|';
        filter += format->FileFilter();
        if (list) list->push_back(std::move(format));
    }
}

void TPlotExportFormBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimized, and does
    // not reset the pages; only an explicit show does.
    if (event->spontaneous()) return;
    RGText->button(0)->setChecked(true);
    CBDelim->setEnabled(true);
    Listen(Panel);
    if (Panel) {
        // FChangingSize keeps the spin changes below from being read as user edits that would
        // rescale the other side.
        FChangingSize = true;
        EWidth->setValue(Panel->width());
        EHeight->setValue(Panel->height());
        // For an 800 x 400 panel this gives 2.0. A height of 0 gives 0, which turns the aspect
        // lock off in SizeEdited.
        FAspect = Panel->height() > 0 ? double(Panel->width()) / Panel->height() : 0;
        Descendant([&] { PrepareDataPage(); });
        if (Gone()) return;
        LBFormat->clear();
        // The old options form is hidden and forgotten before FFormats.clear deletes it together
        // with its format.
        if (FShownOptions) FShownOptions->hide();
        FShownOptions = nullptr;
        FFormats.clear();
        FPictureFilter.clear();
        // The formats are made fresh on each show, so they see the current registrations and
        // Panel.
        FillFormats(Panel, FPictureFilter, &FFormats);
        for (const auto& f : FFormats) LBFormat->addItem(QString::fromStdString(WithoutHotKey(f->Description())));
        CBDelim->setCurrentIndex(1);
        // Selecting row 0 runs FormatChosen through currentRowChanged, which puts that format's
        // options in place.
        LBFormat->setCurrentRow(0);
        FChangingSize = false;
    }
    EnableButtons();
    cb::chart::ApplyTranslationHook(this);
}

// Answers null when no row is chosen or the row is past the list.
TPlotExportFormat* TPlotExportFormBase::ChosenFormat() const {
    const int row = LBFormat->currentRow();
    return row >= 0 && row < int(FFormats.size()) ? FFormats[size_t(row)].get() : nullptr;
}

void TPlotExportFormBase::FormatChosen() {
    if (FShownOptions) {
        // The previous form is only detached and hidden, not deleted, because its format owns it.
        TabOptions->layout()->removeWidget(FShownOptions);
        FShownOptions->hide();
        FShownOptions = nullptr;
    }
    TPlotExportFormat* format = ChosenFormat();
    QWidget* form = format ? format->Options(true) : nullptr;
    const int options = PageOptions->indexOf(TabOptions);
    // A form without any child widgets counts as having no options: the Options tab is hidden and
    // the Size tab is shown instead.
    if (form && !form->findChildren<QWidget*>().isEmpty()) {
        PageOptions->setTabVisible(options, true);
        form->setParent(TabOptions);
        TabOptions->layout()->addWidget(form);
        form->show();
        FShownOptions = form;
        PageOptions->setCurrentWidget(TabOptions);
        cb::chart::ApplyTranslationHook(form);
    } else {
        PageOptions->setTabVisible(options, false);
        PageOptions->setCurrentWidget(TabSize);
    }
}

void TPlotExportFormBase::EnableButtons() {
    QWidget* page = PageControl1->currentWidget();
    // HasSeries is asked only on the Data page, and then only when there is a Panel.
    const bool series = page == TabData && Panel && Descendant([&] { return HasSeries(); });
    if (Gone()) return;
    // Copy works on the Picture page, on the Data page with series, and on the Native page only
    // when Text (index 1) is chosen. So Native with Binary has Save enabled but Copy disabled.
    bool copy = Panel && (page == TabPicture || series || (page == TabNative && CBNativeFormat->currentIndex() == 1));
    const bool save = Panel && (copy || page == TabNative);
    // The Excel choice (id 3) cannot be copied.
    if (page == TabData && RGText->checkedId() == 3) copy = false;
    BCopy->setEnabled(copy);
    BSave->setEnabled(save);
    // Send also needs the mail program to be found by QStandardPaths::findExecutable.
    BSend->setEnabled(save && !QStandardPaths::findExecutable(QString::fromStdString(MailProgram)).isEmpty());
}

void TPlotExportFormBase::SizeEdited(bool widthEdited) {
    // Editing the other spin re-enters this method through valueChanged, which FChangingSize turns
    // away.
    if (!isVisible() || FChangingSize || !CBAspect->isChecked() || FAspect == 0) return;
    FChangingSize = true;
    // With FAspect 2.0, typing width 500 gives height 250, and typing height 300 gives width 600.
    // std::lround rounds halves away from zero.
    if (widthEdited)
        EHeight->setValue(int(std::lround(EWidth->value() / FAspect)));
    else
        EWidth->setValue(int(std::lround(EHeight->value() * FAspect)));
    FChangingSize = false;
}

void TPlotExportFormBase::ShowFileSize() {
    if (!CBFileSize->isChecked()) {
        LabelSize->setText(QStringLiteral("?"));
        return;
    }
    // The whole native stream is built just to count its bytes.
    const std::size_t bytes = Descendant([&] { return NativeStream(); }).size();
    if (Gone()) return;
    LabelSize->setText(
        QString::fromStdString(cb::chart::FormatPlotText(cb::chart::TPlotText::txtBytes, {std::to_string(bytes)})));
}

// A custom delimiter is the first character typed, whole: "¦" and "§" are
// two different characters, not the same first byte of their UTF-8.
std::string TPlotExportFormBase::Delimiter() const {
    switch (CBDelim->currentIndex()) {
    case 0:
        return " ";
    case 1:
        return "\t";
    case 2:
        return ",";
    case 3:
        return ";";
    default: {
        const QString typed = ECustom->text();
        // An empty custom field falls back to a space. toStdString yields UTF-8, so one character
        // can give several bytes.
        if (typed.isEmpty()) return " ";
        const int length = typed.front().isHighSurrogate() && typed.size() > 1 ? 2 : 1;
        return typed.left(length).toStdString();
    }
    }
}

// Colon and Custom both write "Custom delimited text": a custom delimiter
// stays text, it does not become the XML entry after it.
int TPlotExportFormBase::DataFilterPosition() const {
    const int choice = RGText->checkedId();
    // XML, HTML and Excel (ids 1 to 3) give 5, 6 and 7. Text gives 1 for Space, 2 for Tab, 3 for
    // Comma, and 4 for both index 3 and index 4.
    if (choice > 0) return choice + 4;
    return std::min(CBDelim->currentIndex(), 3) + 1;
}

std::string TPlotExportFormBase::DataExtension() const {
    const auto entries = FilterEntries(kDataFilter);
    // Comma gives "csv", HTML gives "htm", and Custom gives "txt".
    return PatternExtension(entries[size_t(DataFilterPosition() - 1)].second);
}

void TPlotExportFormBase::Guarded(const std::function<void()>& action) {
    // Only std::exception is caught. The message goes to OnError when it is set, otherwise into a
    // warning box under the form's title.
    try {
        action();
    } catch (const std::exception& e) {
        if (OnError)
            cb::rtl::CallOut(OnError, std::string(e.what()));
        else
            cb::os::PlainMessageBox(this, QMessageBox::Warning, windowTitle(), QString::fromUtf8(e.what()));
    }
}

std::string TPlotExportFormBase::AskFileName(const std::string& filter, int& filterIndex,
                                             const std::string& defaultExtension) {
    // filterIndex is 1-based both in and out. An out-of-range value preselects nothing, and a
    // cancel leaves filterIndex unchanged.
    const auto entries = FilterEntries(filter);
    QStringList names;
    for (const auto& e : entries) names << QtEntry(e);
    // This form (and the dialog with it) may go while the dialog is up:
    // then nothing was chosen.
    cb::os::TModalDialog<QFileDialog> dialog(this, windowTitle(), QString::fromStdString(cb::os::LastSaveFolder()));
    dialog->setNameFilters(names);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The default suffix is added when the typed name has none.
    dialog->setDefaultSuffix(QString::fromStdString(defaultExtension));
    if (filterIndex >= 1 && filterIndex <= names.size()) dialog->selectNameFilter(names[filterIndex - 1]);
    if (!dialog.Exec(this) || dialog->selectedFiles().isEmpty()) return {};
    // A filter that cannot be found gives indexOf -1, which makes 0 here.
    filterIndex = int(names.indexOf(dialog->selectedNameFilter())) + 1;
    const std::string file = dialog->selectedFiles().front().toStdString();
    cb::os::RememberSaveFolder(file);
    return file;
}

void TPlotExportFormBase::Copy() {
    QWidget* page = PageControl1->currentWidget();
    if (page == TabPicture) {
        TPlotExportFormat* format = ChosenFormat();
        if (!format) return;
        // Spin values of 0 are filled from the panel by CheckSize inside CopyToClipboard.
        format->Width = EWidth->value();
        format->Height = EHeight->value();
        format->CopyToClipboard();
    } else if (page == TabData) {
        TBusy busy;
        // The exporter is null for the base form or for a panel that is not an axis panel, and
        // then nothing is copied.
        if (auto exporter = Descendant([&] { return CreateDataExporter(); }); exporter && !Gone())
            exporter->CopyTextToClipboard();
    } else if (page == TabNative) {
        const std::string stream = Descendant([&] { return NativeStream(); });
        if (!Gone()) QGuiApplication::clipboard()->setText(QString::fromStdString(stream));
    }
}

// The format whose extension the name has (an entry of a format with two,
// such as the metafile's, chooses between them), else fallback.
void TPlotExportFormBase::SavePicture(const std::string& fileName, TPlotExportFormat* fallback) {
    // Upper-casing both sides makes the match ignore case, so "chart.png" matches a "*.PNG" entry.
    const std::string extension = cb::rtl::UpperCase(ExtensionOf(fileName));
    TPlotExportFormat* format = nullptr;
    const auto entries = FilterEntries(FPictureFilter);
    // A format asked about its entry may refresh its options, which can
    // close the form.
    const QPointer<TPlotExportFormBase> self(this);
    // Entry i of FPictureFilter is filter position i + 1, so a match on the third entry asks which
    // format owns index 3. A name with no extension goes straight to the fallback.
    for (size_t i = 0; self && !Gone() && i < entries.size() && !format && !extension.empty(); ++i)
        if (cb::rtl::UpperCase(PatternExtension(entries[i].second)) == extension)
            for (std::size_t k = 0; self && !Gone() && k < FFormats.size(); ++k)
                if (FFormats[k]->OwnsFilterIndex(int(i) + 1)) {
                    format = FFormats[k].get();
                    break;
                }
    if (!self || Gone()) return;
    if (!format) format = fallback;
    if (!format) return;
    format->Width = EWidth->value();
    format->Height = EHeight->value();
    TBusy busy;
    format->SaveToFile(fileName);
}

void TPlotExportFormBase::SaveAs(const std::string& fileName, int filterIndex) {
    // The chart went while the save dialog was up.
    if (!Panel) throw EExportError(kChartGoneText);
    QWidget* page = PageControl1->currentWidget();
    if (page == TabPicture) {
        TPlotExportFormat* fallback = ChosenFormat();
        const QPointer<TPlotExportFormBase> self(this);
        // A format that owns the chosen filter overrides the chosen list row; when several claim
        // it, the last one wins.
        for (std::size_t k = 0; self && !Gone() && filterIndex > 0 && k < FFormats.size(); ++k)
            if (FFormats[k]->OwnsFilterIndex(filterIndex)) fallback = FFormats[k].get();
        if (!self || Gone()) return;
        SavePicture(fileName, fallback);
    } else if (page == TabNative) {
        std::filesystem::path file(fileName);
        // The native extension is forced, so "out.txt" is saved as "out.dza".
        file.replace_extension(std::string(".") + kNativeExtension);
        TBusy busy;
        // The checkbox is read before the call out, while the form is known to still be there.
        const bool includeData = CBNativeData->isChecked();
        Descendant([&] { SaveNative(file.string(), includeData); });
    } else if (page == TabData) {
        if (filterIndex > 0) {
            // A filter after the text ones chooses XML, HTML or Excel.
            RGText->button(filterIndex > 4 ? filterIndex - 4 : 0)->setChecked(true);
            CBDelim->setEnabled(RGText->checkedId() == 0);
        }
        TBusy busy;
        if (auto exporter = Descendant([&] { return CreateDataExporter(); }); exporter && !Gone())
            exporter->SaveTextToFile(fileName);
    }
}

void TPlotExportFormBase::Save() {
    QWidget* page = PageControl1->currentWidget();
    // The index goes in as the filter to preselect and comes back as the one chosen. The Native
    // page passes 0, so nothing is preselected.
    int index = 0;
    std::string file;
    if (page == TabPicture) {
        TPlotExportFormat* format = ChosenFormat();
        if (!format) return;
        index = format->FilterIndex();
        file = AskFileName(FPictureFilter, index, format->FileExtension());
    } else if (page == TabNative) {
        file = AskFileName(cb::chart::PlotText(cb::chart::TPlotText::txtChartFileFilter), index, kNativeExtension);
    } else {
        index = DataFilterPosition();
        file = AskFileName(kDataFilter, index, DataExtension());
    }
    // An empty name means the dialog was cancelled, and nothing is saved.
    if (!file.empty()) SaveAs(file, index);
}

void TPlotExportFormBase::Send() {
    QWidget* page = PageControl1->currentWidget();
    std::string extension;
    if (page == TabPicture) {
        if (!ChosenFormat()) return;
        extension = ChosenFormat()->FileExtension();
    } else if (page == TabNative) {
        extension = kNativeExtension;
    } else {
        extension = DataExtension();
    }
    // No folder is made when the Picture page has no chosen format, since that case returns above.
    const std::string folder = NewMailHandOverFolder();
    const std::string file = folder + kEmailName + "." + extension;
    try {
        // The Data page passes its current filter position so that the chosen format and delimiter
        // are kept. The Picture page passes 0, so the file's extension or the chosen format
        // decides.
        SaveAs(file, page == TabData ? DataFilterPosition() : 0);
        if (Gone()) {
            // The form went while the file was written: nothing is sent.
            cb::os::RemoveDirectoryTree(folder);
            return;
        }
        cb::os::TKitEmail mail;
        mail.MailProgram = MailProgram;
        mail.Subject = kEmailName;
        mail.Attachments = {file};
        mail.SendMail(true);
    } catch (const cb::os::EKitMapiError& e) {
        // The mail program did not take the file: nobody reads it.
        cb::os::RemoveDirectoryTree(folder);
        throw EExportError(
            cb::chart::FormatPlotText(cb::chart::TPlotText::txtMapiError, {std::to_string(e.ErrorCode)}) + ". " +
            e.what());
    } catch (const std::exception& e) {
        // On any failure the attachment folder is removed before the error is raised again as an
        // EExportError.
        cb::os::RemoveDirectoryTree(folder);
        throw EExportError(std::string("Can not email ") + kEmailName + ". " + e.what());
    }
    // Kept: the mail program reads the attachment when it likes. A later
    // hand-over removes the folder once it is old.
}

std::unique_ptr<cb::chart::TPlotExportData> TPlotExportFormBase::CreateDataExporter() {
    // The base form has no data exporter; its Data page is hidden by PrepareDataPage.
    return nullptr;
}

// The panel's own settings; the text form when "Text" is chosen, so that
// what Copy puts on the clipboard is text.
void TPlotExportFormBase::SaveNative(const std::string& fileName, bool) {
    // The base form has no series, so the include-data flag is ignored.
    if (!Panel) throw EExportError("There is no chart to export");
    SavePanelToFile(*Panel, fileName, CBNativeFormat->currentIndex() == 1);
}

bool TPlotExportFormBase::HasSeries() {
    return false;
}

std::string TPlotExportFormBase::NativeStream() {
    // Without a panel the stream is empty, so the file size shows 0 bytes.
    if (!Panel) return {};
    cb::rtl::TStringStream stream;
    SavePanelToStream(*Panel, stream, CBNativeFormat->currentIndex() == 1);
    return stream.DataString();
}

// A panel without series has no data to export, and its native file no
// points to include.
void TPlotExportFormBase::PrepareDataPage() {
    // The Data tab and the include-data checkbox are hidden, since HasSeries here is always false.
    const int at = PageControl1->indexOf(TabData);
    if (at >= 0) PageControl1->setTabVisible(at, false);
    CBNativeData->hide();
}

cb::chart::TCustomAxisPanel* TPlotExportForm::Chart() const {
    // Null for any panel that is not an axis panel, and then each override falls back to the base
    // form.
    return dynamic_cast<cb::chart::TCustomAxisPanel*>(Panel.data());
}

std::unique_ptr<cb::chart::TPlotExportData> TPlotExportForm::CreateDataExporter() {
    cb::chart::TCustomAxisPanel* chart = Chart();
    if (!chart) return nullptr;
    // A null series is the "(all)" item.
    auto* series = static_cast<cb::chart::TChartSeries*>(CBSeries->currentData().value<void*>());
    std::unique_ptr<TSeriesData> data;
    switch (RGText->checkedId()) {
    case 0: {
        auto text = std::make_unique<TSeriesDataText>(chart, series);
        // Only the Text exporter takes a delimiter and a quote character.
        text->Delimiter = Delimiter();
        text->QuoteText = EQuotes->text().toStdString();
        data = std::move(text);
        break;
    }
    case 1:
        data = std::make_unique<TSeriesDataXML>(chart, series);
        break;
    case 2:
        data = std::make_unique<TSeriesDataHTML>(chart, series);
        break;
    // Excel (id 3) and any unexpected id both make the XLS exporter.
    default:
        data = std::make_unique<TSeriesDataXLS>(chart, series);
        break;
    }
    data->IncludeLabels = CBLabels->isChecked();
    data->IncludeIndex = CBIndex->isChecked();
    data->IncludeHeader = CBHeader->isChecked();
    data->IncludeColors = CBColors->isChecked();
    return data;
}

void TPlotExportForm::SaveNative(const std::string& fileName, bool includeData) {
    cb::chart::TCustomAxisPanel* chart = Chart();
    if (!chart) return TPlotExportFormBase::SaveNative(fileName, includeData);
    // Data is included as the checkbox said when Save was pressed, and text is written when index
    // 1 is chosen.
    SaveChartToFile(*chart, fileName, includeData, CBNativeFormat->currentIndex() == 1);
}

bool TPlotExportForm::HasSeries() {
    cb::chart::TCustomAxisPanel* chart = Chart();
    return chart && chart->NumberOfSeries() > 0;
}

std::string TPlotExportForm::NativeStream() {
    cb::chart::TCustomAxisPanel* chart = Chart();
    if (!chart) return TPlotExportFormBase::NativeStream();
    cb::rtl::TStringStream stream;
    SaveChartToStream(*chart, stream, CBNativeData->isChecked(), CBNativeFormat->currentIndex() == 1);
    return stream.DataString();
}

void TPlotExportForm::PrepareDataPage() {
    cb::chart::TCustomAxisPanel* chart = Chart();
    if (!chart) return TPlotExportFormBase::PrepareDataPage();
    CBSeries->clear();
    // Item data holds the series pointer, which HandleEvent looks up when a series is removed;
    // "(all)" holds null at index 0.
    CBSeries->addItem(tr("(all)"), QVariant::fromValue<void*>(nullptr));
    for (int i = 0; i < chart->NumberOfSeries(); ++i)
        CBSeries->addItem(QString::fromStdString(cb::chart::GetSeriesDisplayTitle(*chart->SeriesAt(i))),
                          QVariant::fromValue<void*>(chart->SeriesAt(i)));
    CBSeries->setCurrentIndex(0);
}

}  // namespace cb::chartexport
