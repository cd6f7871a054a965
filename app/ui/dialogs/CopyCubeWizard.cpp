/*
 * Runs the local-cube copy wizard, a page control of five docked pages under a banner, with Back,
 * Next and Cancel below. The target page collects the cube name, the kind of file (plain or
 * zipped), the file name and an optional zip password, and hands them on through
 * TakeStorageLocation. The summary page shows what will be copied, the building page animates
 * while TCreateLocalCubeUsingGlobalCreate::Execute runs, and either the finished page (which can
 * e-mail the file) or the error page follows. TfrmCopyCubeWizard owns the builder, keeps a stack
 * of visited pages for Back, and uses FBuilding and FDone to decide when Next, Back and closing
 * are allowed. Its own connection must be set before it is run. Messages, questions and server
 * waits all run the event loop, so each step that shows one checks that the form still exists
 * before touching it.
 */
#include "app/ui/dialogs/CopyCubeWizard.h"

#include "app/core/base/Helpers.h"
#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/publish/PublishMail.h"
#include "app/ui/dialogs/Features.h"
#include "app/ui/dialogs/ServerWait.h"
#include "app/ui/widgets/ClickLabel.h"
#include "app/ui/widgets/ToolbarIcons.h"
#include "extras/HelpHook.h"
#include "extras/KitGIFAnimator.h"
#include "extras/KitPageControl.h"
#include "gif/KitGIFImage.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/desktop/HeldInput.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/desktop/SaveDialog.h"
#include "platform/gfx/Color.h"
#include "platform/os/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace cb::app {

namespace {

// The panel's colour; the fields on it keep their own, so an editable field
// and a disabled one look as they are.
void SetPanelColor(QWidget* w, TColor color) {
    // Without auto-fill the widget does not paint its Window colour, and the parent's colour would
    // show through.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, gfx::ToQColor(color));
    w->setPalette(p);
}

// A read-only text shown on the page's colour.
void SetTextAreaColor(QWidget* w, TColor color) {
    SetPanelColor(w, color);
    QPalette p = w->palette();
    // Base is the colour behind the text area's contents; setting it to the page colour makes the
    // read-only summary blend with its page.
    p.setColor(QPalette::Base, gfx::ToQColor(color));
    w->setPalette(p);
}

// The page's client panel, filling it.
QWidget* MakeClientPanel(QWidget* page) {
    // A zero-margin layout makes the panel fill the whole page.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(page);
    panel->setObjectName("panClient");
    outer->addWidget(panel);
    return panel;
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// A topic of the program's help file; an empty topic is its start page.
void OpenHelp(const std::string& topic) {
    // The help file is looked up next to the program, in its help folder.
    cb::extras::HHHelpTopic(cb::os::GetApplicationPath() + "help/Tavo.chm", topic, "", 0);
}

// A flat, hand-cursor text button.
QPushButton* MakeLinkButton(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The help picture: the tool bar's round "?".
QPixmap HelpPicture() {
    // Taken from the normal-look toolbar image list at size 20.
    return TToolbarImageList(TToolbarLook::Normal, 20).Get(tiHelp);
}

// The banner picture: a cube seen from above, its faces shaded.
QPixmap HeaderPicture() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x60), 1.2));
    // Three quadrilaterals share the centre point (24, 24): the top face above it, and the left
    // and right faces below it down to y 45.
    const QPointF top[] = {{24, 4}, {44, 14}, {24, 24}, {4, 14}};
    const QPointF left[] = {{4, 14}, {24, 24}, {24, 45}, {4, 35}};
    const QPointF right[] = {{24, 24}, {44, 14}, {44, 35}, {24, 45}};
    p.setBrush(QColor(0x9F, 0xC5, 0xE8));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(0x2B, 0x57, 0x97));
    p.drawPolygon(left, 4);
    p.setBrush(QColor(0x4F, 0x86, 0xC6));
    p.drawPolygon(right, 4);
    return pixmap;
}

// The help picture, a hand-cursor button that runs open.
TClickLabel* MakeHelpPicture(const char* name, QWidget* parent, std::function<void()> open) {
    auto* picture = new TClickLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(HelpPicture());
    picture->setCursor(Qt::PointingHandCursor);
    // The click action is given by the caller, so the picture and the "Help" text beside it open
    // the same topic.
    picture->OnClick = std::move(open);
    return picture;
}

// Eight frames of a ring of dots, one lit after the other.
void BuildAnimation(cb::gif::TKitGIFImage& gif) {
    // One frame per dot: with eight dots there are eight frames, and frame n has dot n lit.
    constexpr int kSize = 64, kDots = 8;
    for (int frame = 0; frame < kDots; ++frame) {
        QImage picture(kSize, kSize, QImage::Format_RGB32);
        // The frames are opaque RGB32, so the fill colour is what shows around the dots.
        picture.fill(QColor(0xEF, 0xEF, 0xEF));  // the pages' background
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < kDots; ++i) {
            const double angle = 2 * M_PI * i / kDots;
            // age counts how many frames ago a dot was lit. In frame 2, dot 2 has age 0, dot 1 age
            // 1, and dot 3 age (2 - 3 + 8) % 8 = 7.
            const int age = (frame - i + kDots) % kDots;
            // Older dots fade: age 0 has saturation 220 and value 230, age 7 drops to 45 and 174.
            painter.setBrush(QColor::fromHsv(210, 220 - age * 25, 230 - age * 8));
            // The dots sit on a circle of radius 22 around (32, 32) with radius 6, so they stay
            // inside the 64-pixel frame (from 4 to 60).
            painter.drawEllipse(QPointF(kSize / 2 + 22 * std::cos(angle), kSize / 2 + 22 * std::sin(angle)), 6, 6);
        }
        painter.end();
        gif.AppendFrame(picture);
    }
}

}  // namespace

// --- target page -----------------------------------------------------------

TfrmCEWizardFromSaveToLocation::TfrmCEWizardFromSaveToLocation(QWidget* parent, TAppContext context)
    : TContentForm(parent), FContext(context) {
    panClient = MakeClientPanel(this);
    auto* layout = new QVBoxLayout(panClient);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("Cube Name", panClient));
    editCubeName = new QLineEdit(panClient);
    editCubeName->setObjectName("editCubeName");
    nameRow->addWidget(editCubeName, 1);
    layout->addLayout(nameRow);

    auto* group = new QGroupBox("Save To Location", panClient);
    auto* grid = new QGridLayout(group);
    rbLocalCube = new QRadioButton("Local Cube File", group);
    rbLocalCube->setObjectName("rbLocalCube");
    // The file names come from the save dialogs ("..."), not from typing.
    editLocalCubeFilename = new QLineEdit(group);
    editLocalCubeFilename->setObjectName("editLocalCubeFilename");
    // Read-only: the file names come from the save dialogs or from the completion done when the
    // page is left.
    editLocalCubeFilename->setReadOnly(true);
    btnLocalCubeSelectFile = new QPushButton("...", group);
    btnLocalCubeSelectFile->setObjectName("btnLocalCubeSelectFile");
    rbLocalCubZipped = new QRadioButton("Local Cube File Zipped", group);
    rbLocalCubZipped->setObjectName("rbLocalCubZipped");
    editLocalCubeZippedFilename = new QLineEdit(group);
    editLocalCubeZippedFilename->setObjectName("editLocalCubeZippedFilename");
    editLocalCubeZippedFilename->setReadOnly(true);
    btnLocalCubeZippedSelectFile = new QPushButton("...", group);
    btnLocalCubeZippedSelectFile->setObjectName("btnLocalCubeZippedSelectFile");
    // And they look it: in the window's colour, never taking the focus.
    for (QLineEdit* edit : {editLocalCubeFilename, editLocalCubeZippedFilename}) {
        QPalette look = edit->palette();
        // Base is given the Window colour, so the read-only fields do not look editable.
        look.setColor(QPalette::Base, look.color(QPalette::Window));
        edit->setPalette(look);
        edit->setFocusPolicy(Qt::NoFocus);
    }
    chkZipPassword = new QCheckBox("Password protect the file", group);
    chkZipPassword->setObjectName("chkZipPassword");
    editZipPassword = new QLineEdit(group);
    editZipPassword->setObjectName("editZipPassword");
    editZipPassword->setEchoMode(QLineEdit::Password);
    editZipPasswordConfirm = new QLineEdit(group);
    editZipPasswordConfirm->setObjectName("editZipPasswordConfirm");
    editZipPasswordConfirm->setEchoMode(QLineEdit::Password);

    int row = 0;
    // Each radio button spans all three columns; each file row has a label, the edit and its "..."
    // button.
    grid->addWidget(rbLocalCube, row++, 0, 1, 3);
    grid->addWidget(new QLabel("Filename", group), row, 0);
    grid->addWidget(editLocalCubeFilename, row, 1);
    grid->addWidget(btnLocalCubeSelectFile, row++, 2);
    grid->addWidget(rbLocalCubZipped, row++, 0, 1, 3);
    grid->addWidget(new QLabel("Filename", group), row, 0);
    grid->addWidget(editLocalCubeZippedFilename, row, 1);
    grid->addWidget(btnLocalCubeZippedSelectFile, row++, 2);
    grid->addWidget(chkZipPassword, row++, 0, 1, 3);
    grid->addWidget(new QLabel("Zip Password", group), row, 0);
    grid->addWidget(editZipPassword, row++, 1);
    grid->addWidget(new QLabel("Zip Password Confirm", group), row, 0);
    grid->addWidget(editZipPasswordConfirm, row++, 1);
    layout->addWidget(group);
    layout->addStretch();

    // The plain local cube is chosen by default; UpdateControls then enables only its row.
    rbLocalCube->setChecked(true);
    // Only rbLocalCube's toggle is connected; with two radio buttons in one group, every change of
    // choice toggles it.
    connect(rbLocalCube, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(chkZipPassword, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    // The cube file's dialog lists no read-only file and wants an existing
    // folder; the archive's asks nothing more than its name.
    connect(btnLocalCubeSelectFile, &QPushButton::clicked, this, [this] {
        // The two booleans at the end, set only for the cube file, hold the dialog options the
        // comment above describes.
        SelectFile(editLocalCubeFilename,
                   {"Cube File Storage Location", "Local Cube Files (*.cub)", {"cub"}, false, ".", true, true});
    });
    connect(btnLocalCubeZippedSelectFile, &QPushButton::clicked, this, [this] {
        SelectFile(editLocalCubeZippedFilename,
                   {"Cube File Storage Location", "Zip Files (*.zip)", {"zip"}, false, "."});
    });
    // Run once so the first view already matches the default choice.
    UpdateControls();
}

void TfrmCEWizardFromSaveToLocation::UpdateControls() {
    // The zipped choice enables the archive row and the password checkbox; the plain choice
    // enables the cube row.
    const bool zipped = rbLocalCubZipped->isChecked();
    editLocalCubeFilename->setEnabled(!zipped);
    btnLocalCubeSelectFile->setEnabled(!zipped);
    editLocalCubeZippedFilename->setEnabled(zipped);
    btnLocalCubeZippedSelectFile->setEnabled(zipped);
    chkZipPassword->setEnabled(zipped);
    // The password fields are editable only when both the zipped choice and the checkbox are on.
    const bool passwords = zipped && chkZipPassword->isChecked();
    editZipPassword->setEnabled(passwords);
    editZipPasswordConfirm->setEnabled(passwords);
    // Unchecking the box clears both passwords. If the user only switches back to a plain cube,
    // the passwords remain, but CanLeavePage reads them only for a zipped file with the box
    // checked.
    if (!chkZipPassword->isChecked()) {
        editZipPassword->clear();
        editZipPasswordConfirm->clear();
    }
}

void TfrmCEWizardFromSaveToLocation::SelectFile(QLineEdit* edit, const cb::os::TSaveFileRequest& request) {
    // The overwrite question comes when the page is left.
    const std::string chosen = OnSelectFile ? OnSelectFile(request.Filter, request.Extensions.front())
                                            : cb::os::AskSaveFileName(this, request);
    // An empty answer (a cancelled dialog) keeps the name already shown.
    if (!chosen.empty()) edit->setText(QString::fromStdString(chosen));
}

bool TfrmCEWizardFromSaveToLocation::CanLeavePage() {
    using TLocation = TCreateLocalCubeUsingGlobalCreateStorageLocation;
    auto location = std::make_unique<TLocation>();
    const bool zipped = rbLocalCubZipped->isChecked();
    // The location is rebuilt from the controls each time the page is left, so Back and Next again
    // pick up any change.
    location->Kind = zipped ? TLocation::slZippedLocalCube : TLocation::slLocalCube;
    // The chosen name, completed as a save dialog completes one (the folder
    // used last, the format's extension).
    QLineEdit* fileEdit = zipped ? editLocalCubeZippedFilename : editLocalCubeFilename;
    std::string error;
    // A blank field stays empty; otherwise the name is completed, and any problem with it comes
    // back in error.
    location->FileName = IsBlankString(Text(fileEdit))
                             ? std::string()
                             : cb::os::CompleteSaveFileName(Text(fileEdit), {zipped ? "zip" : "cub"}, error);
    // Each message or question may free the page with its wizard: nothing
    // of it is touched after one that did.
    const QPointer<TfrmCEWizardFromSaveToLocation> alive(this);
    if (!error.empty()) {
        FContext.ShowError(error);
        // The focus goes to the "..." button of the chosen kind, because the file field cannot
        // take the focus.
        if (alive) (zipped ? btnLocalCubeZippedSelectFile : btnLocalCubeSelectFile)->setFocus();
        return false;
    }
    // The completed name is written back, so the field shows the path that will be used.
    if (!location->FileName.empty()) fileEdit->setText(QString::fromStdString(location->FileName));
    if (zipped && chkZipPassword->isChecked()) location->ZipPassword = Text(editZipPassword);
    // Stored before the cube name is checked, so later failures on this page still leave the new
    // location in FStorageLocation.
    FStorageLocation = std::move(location);

    const std::string name = Text(editCubeName);
    if (IsBlankString(name)) {
        FContext.ShowError("Please enter a cube name.");
        if (alive) editCubeName->setFocus();
        return false;
    }
    // No message is shown here; focus returns to the name field when IsValidCubeName rejects it.
    if (!IsValidCubeName(name, FContext.UserInterface)) {
        if (alive) editCubeName->setFocus();
        return false;
    }
    FCubeName = name;

    const std::string file = FStorageLocation->FileName;
    const std::string folder = cb::rtl::ExtractFilePath(file);
    // This also catches the empty name from a blank field: ExtractFileName of it is blank. A
    // relative name with no folder passes the folder check.
    if (IsBlankString(cb::rtl::ExtractFileName(file)) || (!folder.empty() && !cb::os::DirectoryExists(folder))) {
        FContext.ShowError("Please select a local cube file store location to store the cube to.");
        return false;
    }
    bool result = true;
    std::error_code ec;
    // A failing existence check sets ec instead of throwing, and the file is then treated as
    // absent.
    if (std::filesystem::exists(file, ec)) {
        if (IsFileLocked(file)) {
            FContext.ShowError(
                "The selected file is readonly. Please close the application which has the file open or select a new "
                "file.");
            result = false;
        } else {
            result = FContext.ConfirmYesNo("The file " + file + " already exists. Do you want to overwrite this file?");
        }
        // Both the error and the question can run the event loop; nothing more is done if the page
        // is gone.
        if (!alive) return false;
    }
    if (zipped && chkZipPassword->isChecked() &&
        cb::rtl::Trim(Text(editZipPassword)) != cb::rtl::Trim(Text(editZipPasswordConfirm))) {
        FContext.ShowError("Your zip passwords do not match.");
        if (!alive) return false;
        editZipPassword->clear();
        editZipPasswordConfirm->clear();
        editZipPassword->setFocus();
        // Both fields are cleared, so the user types the password and its confirmation again.
        return false;
    }
    return result;
}

std::unique_ptr<TCreateLocalCubeUsingGlobalCreateStorageLocation>
TfrmCEWizardFromSaveToLocation::TakeStorageLocation() {
    // Moves the location out; a second call returns null until CanLeavePage stores a new one.
    return std::move(FStorageLocation);
}

void TfrmCEWizardFromSaveToLocation::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    if (theme) SetPanelColor(panClient, theme->BackgroundColor);
}

// --- summary page ----------------------------------------------------------

TfrmCEWizardCubeSummary::TfrmCEWizardCubeSummary(QWidget* parent) : TContentForm(parent) {
    panClient = MakeClientPanel(this);
    auto* layout = new QVBoxLayout(panClient);
    layout->setContentsMargins(24, 12, 24, 12);
    memSummary = new QPlainTextEdit(panClient);
    memSummary->setObjectName("memSummary");
    memSummary->setReadOnly(true);
    memSummary->setFrameShape(QFrame::NoFrame);
    memSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
    memSummary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memSummary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memSummary);
    // The default opens the help file; the wizard replaces this with a forwarder to its own
    // OnShowHelp.
    OnShowHelp = OpenHelp;
    const auto openHelp = [this] {
        // An empty topic opens the help file's start page.
        if (OnShowHelp) OnShowHelp("");
    };
    auto* helpRow = new QHBoxLayout;
    helpRow->setSpacing(4);
    imgHelpButton = MakeHelpPicture("imgHelpButton", panClient, openHelp);
    lblHelpButton = MakeLinkButton("lblHelpButton", "Help", panClient);
    connect(lblHelpButton, &QPushButton::clicked, this, openHelp);
    helpRow->addWidget(imgHelpButton);
    helpRow->addWidget(lblHelpButton);
    helpRow->addStretch();
    layout->addLayout(helpRow);
}

void TfrmCEWizardCubeSummary::SetBuilder(TCreateLocalCubeUsingGlobalCreate* builder) {
    // The summary's CR line breaks shown as lines.
    const std::string text = builder ? builder->GetSummary() : std::string();
    // Each CR becomes a line feed, so "a\rb" shows as two lines; a null builder shows an empty
    // summary.
    memSummary->setPlainText(QString::fromStdString(cb::rtl::StringReplace(text, "\r", "\n", cb::rtl::rfReplaceAll)));
}

void TfrmCEWizardCubeSummary::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    if (!theme) return;
    SetPanelColor(panClient, theme->BackgroundColor);
    SetTextAreaColor(memSummary, theme->BackgroundColor);
}

// --- building page ---------------------------------------------------------

TfrmCEWizardFromConnectionInfoBuildingScreen::TfrmCEWizardFromConnectionInfoBuildingScreen(QWidget* parent)
    : TContentForm(parent) {
    panClient = MakeClientPanel(this);
    auto* layout = new QVBoxLayout(panClient);
    KitGIFAnimator1 = new cb::extras::TKitGIFAnimator(panClient);
    KitGIFAnimator1->setObjectName("KitGIFAnimator1");
    // The frames are built once, here, and handed to the animator; it stretches them to its fixed
    // 96 by 96 size.
    cb::gif::TKitGIFImage animation;
    BuildAnimation(animation);
    KitGIFAnimator1->SetImage(animation);
    KitGIFAnimator1->SetStretch(true);
    // SetAsyncDrawing is turned on here, which BuildCube relies on while Execute blocks the event
    // loop.
    KitGIFAnimator1->SetAsyncDrawing(true);
    KitGIFAnimator1->setFixedSize(96, 96);
    layout->addStretch();
    layout->addWidget(KitGIFAnimator1, 0, Qt::AlignCenter);
    layout->addStretch();
}

void TfrmCEWizardFromConnectionInfoBuildingScreen::StartAnimation() {
    KitGIFAnimator1->SetKitAnimate(true);
}

void TfrmCEWizardFromConnectionInfoBuildingScreen::StopAnimation() {
    KitGIFAnimator1->SetKitAnimate(false);
}

void TfrmCEWizardFromConnectionInfoBuildingScreen::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    if (theme) SetPanelColor(panClient, theme->BackgroundColor);
}

// --- finished page ---------------------------------------------------------

TfrmCEWizardFinishedScreen::TfrmCEWizardFinishedScreen(QWidget* parent, TAppContext context)
    : TContentForm(parent), FContext(context) {
    panClient = MakeClientPanel(this);
    auto* layout = new QVBoxLayout(panClient);
    layout->setContentsMargins(24, 16, 24, 16);
    // The text is set by SetBuilder once the cube has been built.
    lblFinished = cb::os::PlainLabel(new QLabel(panClient));
    lblFinished->setObjectName("lblFinished");
    lblFinished->setWordWrap(true);
    imgEmailTo = new QPushButton("E-mail the file ...", panClient);
    imgEmailTo->setObjectName("imgEmailTo");
    imgEmailTo->setCursor(Qt::PointingHandCursor);
    layout->addWidget(lblFinished);
    layout->addWidget(imgEmailTo, 0, Qt::AlignLeft);
    layout->addStretch();
    connect(imgEmailTo, &QPushButton::clicked, this, [this] { EmailFile(); });
    timEmailWait = new QTimer(this);
    timEmailWait->setObjectName("timEmailWait");
    timEmailWait->setSingleShot(true);
    // After a send, the button stays disabled until this one-shot timer fires, kEmailWaitMs later.
    timEmailWait->setInterval(kEmailWaitMs);
    connect(timEmailWait, &QTimer::timeout, this, [this] { imgEmailTo->setEnabled(true); });
}

void TfrmCEWizardFinishedScreen::SetBuilder(TCreateLocalCubeUsingGlobalCreate* builder) {
    // builder must not be null: its storage location's file name is read right away for the
    // message.
    FBuilder = builder;
    lblFinished->setText(
        QString::fromStdString(builder->GetStorageLocation().FileName + " has been successfully created."));
}

void TfrmCEWizardFinishedScreen::EmailFile() {
    // Nothing happens before SetBuilder or while the wait after an earlier send is still running.
    if (!FBuilder || timEmailWait->isActive()) return;
    imgEmailTo->setEnabled(false);
    // A failure is said through a message, whose handler may free the wizard.
    const QPointer<TfrmCEWizardFinishedScreen> alive(this);
    // Empty strings are passed for the first three arguments of SendFileByEmail; only the built
    // file's name and the context are given.
    SendFileByEmail("", "", "", FBuilder->GetStorageLocation().FileName, FContext);
    // If the wizard went away during the send, the timer is not touched; otherwise the button
    // comes back when it fires.
    if (alive) timEmailWait->start();
}

void TfrmCEWizardFinishedScreen::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    if (theme) SetPanelColor(panClient, theme->BackgroundColor);
}

// --- error page ------------------------------------------------------------

TfrmCEWizardFinishedWithError::TfrmCEWizardFinishedWithError(QWidget* parent) : TContentForm(parent) {
    panClient = MakeClientPanel(this);
    auto* layout = new QVBoxLayout(panClient);
    layout->setContentsMargins(24, 16, 24, 16);
    lblErrorMsg = cb::os::PlainLabel(new QLabel(panClient));
    lblErrorMsg->setObjectName("lblErrorMsg");
    lblErrorMsg->setWordWrap(true);
    layout->addWidget(lblErrorMsg);
    layout->addStretch();
}

void TfrmCEWizardFinishedWithError::SetErrorText(const std::string& text) {
    const QString value = QString::fromStdString(text);
    // The label is changed only when the text really differs.
    if (lblErrorMsg->text() != value) lblErrorMsg->setText(value);
}

void TfrmCEWizardFinishedWithError::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    if (theme) SetPanelColor(panClient, theme->BackgroundColor);
}

// --- the wizard ------------------------------------------------------------

TfrmCopyCubeWizard::TfrmCopyCubeWizard(TAppContext context, QWidget* owner) : TContentForm(nullptr), FContext(context) {
    setObjectName("frmCopyCubeWizard");
    // A dialog of a fixed size with a system menu and a minimise button, and
    // no maximise button; titled with the program's name.
    const Qt::WindowFlags flags = kDialogFlags | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    // The same flags are passed again because setParent without them would reset the window to a
    // plain child.
    if (owner) setParent(owner, flags);
    // The application name is used when it is set; otherwise "Cube Browser".
    setWindowTitle(QApplication::applicationName().isEmpty() ? QString("Cube Browser")
                                                             : QApplication::applicationName());
    setModal(true);
    setFixedSize(675, 423);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panTopBanner = new QWidget(this);
    panTopBanner->setObjectName("panTopBanner");
    // The banner stays white whatever the theme; ApplyTheme does not recolour it.
    SetPanelColor(panTopBanner, 0xFFFFFF);
    auto* bannerRow = new QHBoxLayout(panTopBanner);
    bannerRow->setContentsMargins(12, 8, 8, 8);
    imgHeader = new QLabel(panTopBanner);
    imgHeader->setObjectName("imgHeader");
    imgHeader->setPixmap(HeaderPicture());
    bannerRow->addWidget(imgHeader, 0, Qt::AlignVCenter);
    auto* banner = new QVBoxLayout;
    bannerRow->addLayout(banner, 1);
    OnShowHelp = OpenHelp;
    // Both the "Help" text and its picture in the banner open the "tools.htm" topic.
    const auto openTools = [this] {
        if (OnShowHelp) OnShowHelp("tools.htm");
    };
    lblHelp = MakeLinkButton("lblHelp", "Help", panTopBanner);
    connect(lblHelp, &QPushButton::clicked, this, openTools);
    imgHelp = MakeHelpPicture("imgHelp", panTopBanner, openTools);
    bannerRow->addWidget(lblHelp, 0, Qt::AlignTop);
    bannerRow->addWidget(imgHelp, 0, Qt::AlignTop);
    lblHeaderTop = new QLabel(panTopBanner);
    lblHeaderTop->setObjectName("lblHeaderTop");
    QFont bold = lblHeaderTop->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblHeaderTop->setFont(bold);
    lblHeaderSubDisplay = new QLabel(panTopBanner);
    lblHeaderSubDisplay->setObjectName("lblHeaderSubDisplay");
    lblHeaderSubDisplay->setWordWrap(true);
    banner->addWidget(lblHeaderTop);
    banner->addWidget(lblHeaderSubDisplay);
    layout->addWidget(panTopBanner);
    auto* line = new QFrame(this);
    line->setObjectName("shBottomLine");
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    wcMain = new cb::extras::TKitPageControl(this);
    wcMain->setObjectName("wcMain");
    // Tabs are hidden: only the wizard's own buttons change the page.
    wcMain->SetHideAllTabs(true);
    wcMain->SetClientBorderWidth(0);
    layout->addWidget(wcMain, 1);

    panBottom = new QWidget(this);
    panBottom->setObjectName("panBottom");
    auto* bottom = new QHBoxLayout(panBottom);
    bottom->setContentsMargins(12, 8, 12, 8);
    bottom->addStretch();
    btnBack = new QPushButton("&Back", panBottom);
    btnBack->setObjectName("btnBack");
    btnNext = new QPushButton("&Next", panBottom);
    btnNext->setObjectName("btnNext");
    btnNext->setDefault(true);
    btnCancel = new QPushButton("&Cancel", panBottom);
    btnCancel->setObjectName("btnCancel");
    bottom->addWidget(btnBack);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnCancel);
    layout->addWidget(panBottom);
    connect(btnBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });

    // FTitles and FExplanations are indexed by page number, as are the tabs, so their order must
    // follow the pg constants.
    FTitles = {"Saving the Cube", "Quick Copy Cube", "Now building your local cube", "Finished creating local cube",
               "Error during processing of selected cube"};
    FExplanations = {
        "Provide a name for the cube and then select a location and enter a filename for the new local cube.",
        "Listed below is the structure of your new local cube copy.", "This may take a few moments. Please be patient.",
        "", "There has been an error during the processing of the selected cube."};
    const char* sheets[] = {"tsSaveToLocation", "tsCubeSummary", "tsBuildingScreen", "tsFinished",
                            "tsFinishedWithError"};
    // The switch matches the loop index against the page constants, so each page's tab, title and
    // explanation share its index (0 to 4 in the order above).
    for (int i = 0; i < 5; ++i) {
        auto* sheet = new QWidget(wcMain);
        sheet->setObjectName(sheets[i]);
        wcMain->addTab(sheet, QString::fromStdString(FTitles[static_cast<size_t>(i)]));
        TContentForm* page = nullptr;
        switch (i) {
        case pgTarget:
            page = FTargetPage = new TfrmCEWizardFromSaveToLocation(sheet, context);
            break;
        case pgSummary:
            page = FSummaryPage = new TfrmCEWizardCubeSummary(sheet);
            // The summary's help goes through the wizard's handler, so changing OnShowHelp on the
            // wizard also changes the summary page's help.
            FSummaryPage->OnShowHelp = [this](const std::string& topic) {
                if (OnShowHelp) OnShowHelp(topic);
            };
            break;
        case pgBuilding:
            page = FBuildingPage = new TfrmCEWizardFromConnectionInfoBuildingScreen(sheet);
            break;
        case pgFinished:
            page = FFinishedPage = new TfrmCEWizardFinishedScreen(sheet, context);
            break;
        default:
            page = FErrorPage = new TfrmCEWizardFinishedWithError(sheet);
            break;
        }
        FPages.Add(page);
    }
    // The theme is applied before the pages are docked and shown.
    ApplyTheme(&FTheme);
    for (int i = 0; i < FPages.GetCount(); ++i) FPages.GetForm(i)->ShowDocked();

    // Held as a shared pointer, so BuildCube can keep the builder alive through a run even if the
    // wizard is destroyed.
    FBuilder = std::make_unique<TCreateLocalCubeUsingGlobalCreate>(context);
    // The stack starts with the target page, so Back always has a page to return to.
    FBackStack = {pgTarget};
    FCurrentPage = pgTarget;
    ShowCurrentPage();
}

TfrmCopyCubeWizard::~TfrmCopyCubeWizard() = default;

void TfrmCopyCubeWizard::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    // The form itself is always white; with a null theme the bottom panel and pages keep their
    // colours.
    SetColor(0xFFFFFF);
    if (!theme) return;
    SetPanelColor(panBottom, theme->BackgroundColor);
    for (int i = 0; i < FPages.GetCount(); ++i) FPages.GetForm(i)->ApplyTheme(theme);
}

bool TfrmCopyCubeWizard::SetSourceConnection(TMSOLAPConnection* connection) {
    // Fails without a connection or without a description to copy.
    if (!connection || !connection->GetDescription()) return false;
    // A copy: the main window keeps its own description.
    return FBuilder->Connection().Connect(std::make_unique<TCubeConnectionString>(*connection->GetDescription()));
}

bool TfrmCopyCubeWizard::SetCubeName(const std::string& name) {
    try {
        // The cube the main window shows, or none: never another cube of the catalog.
        FBuilder->Connection().SelectListedCube(name);
    } catch (const cb::olap::xmla::ERequestCancelled& e) {
        FContext.ShowInformation(ServerStopText(e));
        return false;
    } catch (const std::exception& e) {
        FContext.ShowError("The cube cannot be copied.\r\r" + std::string(e.what()));
        return false;
    }
    // A read that failed has already been reported but does not stop the wizard; only a stop does.
    // Next reads the names again and does not go on until they load.
    return LoadCubeNames() != TNamesRead::Stopped;
}

// The cube's measures and dimensions as the summary lists them; a failure
// is told with its reason, and so is a stop.
TfrmCopyCubeWizard::TNamesRead TfrmCopyCubeWizard::LoadCubeNames() {
    try {
        // The dimensions are read only when the measures loaded. Exceptions other than a stop are
        // not caught here and reach the caller.
        if (FBuilder->LoadMeasureNames() && FBuilder->LoadDimensionNames()) return TNamesRead::Read;
    } catch (const cb::olap::xmla::ERequestCancelled& e) {
        FContext.ShowInformation(ServerStopText(e));
        return TNamesRead::Stopped;
    }
    const auto cube = FBuilder->Connection().GetCurrentCubeDef();
    // The cube's name is used when a cube is selected; the reason comes from the builder's
    // LoadError.
    FContext.ShowError("Unable to read the measures and dimensions of the cube " + (cube ? cube->Name() : "") +
                       " with error: " + FBuilder->LoadError);
    return TNamesRead::Failed;
}

void TfrmCopyCubeWizard::ShowCurrentPage() {
    // FCurrentPage selects the tab, title and explanation together.
    wcMain->SetActivePageIndex(FCurrentPage);
    lblHeaderTop->setText(QString::fromStdString(FTitles[static_cast<size_t>(FCurrentPage)]));
    lblHeaderSubDisplay->setText(QString::fromStdString(FExplanations[static_cast<size_t>(FCurrentPage)]));
    UpdateButtons();
}

void TfrmCopyCubeWizard::UpdateButtons() {
    // Back is off on the first page and hidden on the finished page; there Next becomes Finish and
    // Cancel becomes Close.
    btnBack->setEnabled(FCurrentPage != pgTarget);
    btnBack->setVisible(FCurrentPage != pgFinished);
    btnNext->setText(FCurrentPage == pgFinished ? "&Finish" : "&Next");
    btnCancel->setText(FCurrentPage == pgFinished ? "&Close" : "&Cancel");
}

void TfrmCopyCubeWizard::BuildCube() {
    // A copy of a server's cube waits for the server as any request does:
    // Cancel (or closing the window), Escape or closing the main window
    // ends that wait, and the copy with it. The building page is the
    // wait's progress.
    const TCubeConnectionString* source = FBuilder->Connection().GetDescription();
    // Only a copy from an Analysis Server can be stopped; for other sources Cancel stays disabled
    // during the build.
    const bool stoppable = source && source->ConnectionType == TConnectionType::ctAnalysisServer;
    const auto enableButtons = [this, stoppable](bool on) {
        for (QPushButton* b : {btnBack, btnNext, btnCancel}) b->setEnabled(on);
        // When the copy can be stopped, Cancel is turned back on even while the other buttons are
        // off, so it can end the wait.
        if (stoppable) btnCancel->setEnabled(true);
    };
    enableButtons(false);
    FBuilding = true;
    FContext.SetBusy(true);
    // The waits and the build's messages run the event loop: the wizard may
    // go with its owner meanwhile, and then nothing of it is touched.
    const QPointer<TfrmCopyCubeWizard> alive(this);
    // btnCancel is passed only when stoppable, otherwise nullptr.
    const TServerRequestCancel cancel(stoppable ? btnCancel : nullptr, true);
    // The context is captured by value, so busy is cleared even if the wizard is gone; the buttons
    // are re-enabled only when it still exists. This runs when BuildCube returns, before Next's
    // ShowCurrentPage, so UpdateButtons then sets the final state.
    auto restore = cb::rtl::OnScopeExit([this, alive, &enableButtons, context = FContext] {
        context.SetBusy(false);
        if (!alive) return;
        FBuilding = false;
        enableButtons(true);
    });
    FCurrentPage = pgBuilding;
    FBuildingPage->StartAnimation();
    ShowCurrentPage();
    // Called again because ShowCurrentPage's UpdateButtons re-enabled Back.
    enableButtons(false);
    // Up to three rounds of events, with input held, let the building page and its animation paint
    // before Execute blocks; each round stops if the wizard went away.
    for (int i = 0; i < 3 && alive; ++i) cb::os::ProcessEventsHoldingInput();
    if (!alive) return;
    try {
        // The builder stays while it runs, whatever becomes of the wizard.
        const std::shared_ptr<TCreateLocalCubeUsingGlobalCreate> builder = FBuilder;
        // The local shared pointer keeps the builder alive through Execute even if the wizard is
        // destroyed.
        const bool built = builder->Execute();
        if (!alive) return;
        if (built) {
            for (int i = 0; i < 3 && alive; ++i) cb::os::ProcessEventsHoldingInput();
            if (!alive) return;
            FBuildingPage->StopAnimation();
            FCurrentPage = pgFinished;
            FFinishedPage->SetBuilder(FBuilder.get());
            // FDone set here means closing from the finished page asks no question.
            FDone = true;
        } else {
            FBuildingPage->StopAnimation();
            FCurrentPage = pgError;
            // On failure FDone stays false, and the error page follows with a general message.
            FErrorPage->SetErrorText(
                "Build of cube failed to process successfully. Please view our helpfiles to check for potential "
                "issues.");
        }
    } catch (const std::exception& e) {
        if (!alive) return;
        FBuildingPage->StopAnimation();
        FCurrentPage = pgError;
        // An exception shows its own message on the error page.
        FErrorPage->SetErrorText(std::string("Build of cube failed with error: ") + e.what());
    }
}

void TfrmCopyCubeWizard::Next() {
    // BuildCube runs the event loop, so a click on Next during a build is refused.
    if (FBuilding) return;
    // A page's messages and the server's answers run the event loop: the
    // wizard may go with its owner meanwhile.
    const QPointer<TfrmCopyCubeWizard> alive(this);
    // The current page must allow leaving; its messages may destroy the wizard, which is checked
    // right away.
    if (!FPages.GetForm(FCurrentPage)->CanLeavePage() || !alive) return;
    // The summary shows the names as the server gives them now.
    if (FCurrentPage == pgTarget && (LoadCubeNames() != TNamesRead::Read || !alive)) return;
    // The page being left is pushed. Starting from {pgTarget}, Target to Summary gives {pgTarget,
    // pgTarget}, and Summary to the build gives {pgTarget, pgTarget, pgSummary}.
    FBackStack.push_back(FCurrentPage);
    switch (FCurrentPage) {
    case pgTarget:
        // Safe to take the location here: CanLeavePage has just stored it.
        FBuilder->SetStorageLocation(FTargetPage->TakeStorageLocation());
        FBuilder->CubeName = FTargetPage->AcceptedCubeName();
        FCurrentPage = pgSummary;
        FSummaryPage->SetBuilder(FBuilder.get());
        break;
    case pgSummary:
        // BuildCube picks the finished or the error page itself; ShowCurrentPage below then shows
        // it.
        BuildCube();
        if (!alive) return;
        break;
    case pgFinished:
        FDone = true;
        // Finish accepts the dialog directly, with FDone set so no close question is asked.
        accept();
        return;
    default:
        break;
    }
    ShowCurrentPage();
}

void TfrmCopyCubeWizard::Back() {
    if (FBuilding || FBackStack.empty()) return;
    // Pops the last page left. From the error page with {pgTarget, pgTarget, pgSummary}, Back
    // returns to the summary, then to the target, and leaves {pgTarget}.
    FCurrentPage = FBackStack.back();
    FBackStack.pop_back();
    // The stack is never left empty, so later Back presses keep pgTarget available.
    if (FBackStack.empty()) FBackStack.push_back(pgTarget);
    // Going back means the copy is no longer complete, so closing asks again.
    FDone = false;
    ShowCurrentPage();
}

void TfrmCopyCubeWizard::closeEvent(QCloseEvent* event) {
    // Not while the cube is being built (a copy from a server stops
    // instead); else ask unless the copy is done.
    if (FBuilding) {
        event->ignore();
        return;
    }
    const QPointer<TfrmCopyCubeWizard> alive(this);
    // The question can run the event loop; a refusal or a wizard gone meanwhile keeps the close
    // from going ahead.
    if ((!FDone &&
         !FContext.ConfirmYesNo("You have not completed the cube copy wizard. Are you sure you wish to exit?")) ||
        !alive) {
        event->ignore();
        return;
    }
    event->accept();
    // The base reject ends the modal run; calling this class's reject would call close() again.
    TContentForm::reject();
}

void TfrmCopyCubeWizard::reject() {
    // Reject, including from the dialog's own Escape handling, goes through closeEvent, so the
    // building check and the question apply.
    close();
}

void TfrmCopyCubeWizard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // A plain Escape closes the same way as Cancel and the close button.
        close();
        return;
    }
    TContentForm::keyPressEvent(event);
}

void ShowCopyCubeWizard(const TFeatureContext& context) {
    if (!context.Connection) return;
    // Nothing happens without a current connection in the context.
    cb::os::TModalDialog<TfrmCopyCubeWizard> wizard(context.App, context.Owner);
    // The wizard's own connection is made before it shows, waiting for a
    // server as a query does; one that fails or is stopped (and said so)
    // leaves it unshown, and so does a wizard gone with its owner meanwhile.
    if (!wizard->SetSourceConnection(context.Connection) || !wizard.get()) return;
    // Without a current cube the wizard runs with only the connection set.
    if (auto cube = context.Connection->GetCurrentCubeDef())
        if (!wizard->SetCubeName(cube->Name()) || !wizard.get()) return;
    wizard.Run();
}

}  // namespace cb::app
