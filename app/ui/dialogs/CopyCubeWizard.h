#pragma once
// The cube-copy wizard: turns the open cube into a local cube file, plain or
// zipped with an optional password, through five pages on a page control
// with hidden tabs (target, summary, building, finished, error). Next and
// Back move between them; a stack of visited pages drives Back.
#include "app/core/cube/LocalCubeCreate.h"
#include "app/core/settings/AppContext.h"
#include "app/core/theme/WindowTheme.h"
#include "app/ui/widgets/ContentForm.h"
#include "platform/desktop/SaveDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace cb::extras {
class TKitGIFAnimator;
class TKitPageControl;
}  // namespace cb::extras

namespace cb::app {

class TClickLabel;

// Page 0: name and target of the new cube.
class TfrmCEWizardFromSaveToLocation : public TContentForm {
    Q_OBJECT
public:
    TfrmCEWizardFromSaveToLocation(QWidget* parent, TAppContext context);
    bool CanLeavePage() override;
    void ApplyTheme(const TTheme* theme) override;

    // The target read from the page by the last CanLeavePage.
    std::unique_ptr<TCreateLocalCubeUsingGlobalCreateStorageLocation> TakeStorageLocation();
    const std::string& AcceptedCubeName() const { return FCubeName; }
    // Asks for a file (filter, default suffix); empty: a save dialog.
    std::function<std::string(const std::string& filter, const std::string& suffix)> OnSelectFile;

    QLineEdit* editCubeName = nullptr;                    // part
    QRadioButton* rbLocalCube = nullptr;                  // part
    QLineEdit* editLocalCubeFilename = nullptr;           // part
    QPushButton* btnLocalCubeSelectFile = nullptr;        // part
    QRadioButton* rbLocalCubZipped = nullptr;             // part
    QLineEdit* editLocalCubeZippedFilename = nullptr;     // part
    QPushButton* btnLocalCubeZippedSelectFile = nullptr;  // part
    QCheckBox* chkZipPassword = nullptr;                  // part
    QLineEdit* editZipPassword = nullptr;                 // part
    QLineEdit* editZipPasswordConfirm = nullptr;          // part

private:
    void UpdateControls();
    void SelectFile(QLineEdit* edit, const cb::os::TSaveFileRequest& request);

    TAppContext FContext;
    QWidget* panClient = nullptr;  // part
    std::unique_ptr<TCreateLocalCubeUsingGlobalCreateStorageLocation> FStorageLocation;
    std::string FCubeName;
};

// Page 1: what will be copied.
class TfrmCEWizardCubeSummary : public TContentForm {
    Q_OBJECT
public:
    explicit TfrmCEWizardCubeSummary(QWidget* parent);
    void SetBuilder(TCreateLocalCubeUsingGlobalCreate* builder);
    void ApplyTheme(const TTheme* theme) override;
    // Opens a help topic (empty: the help file's start page); by default
    // the program's help file.
    std::function<void(const std::string& topic)> OnShowHelp;
    QPlainTextEdit* memSummary = nullptr;  // part
    TClickLabel* imgHelpButton = nullptr;  // part
    QPushButton* lblHelpButton = nullptr;  // part

private:
    QWidget* panClient = nullptr;  // part
};

// Page 2: the animation while the cube is built.
class TfrmCEWizardFromConnectionInfoBuildingScreen : public TContentForm {
    Q_OBJECT
public:
    explicit TfrmCEWizardFromConnectionInfoBuildingScreen(QWidget* parent);
    void StartAnimation();
    void StopAnimation();
    void ApplyTheme(const TTheme* theme) override;
    cb::extras::TKitGIFAnimator* KitGIFAnimator1 = nullptr;  // part

private:
    QWidget* panClient = nullptr;  // part
};

// Page 3: done, with the file and a way to e-mail it.
class TfrmCEWizardFinishedScreen : public TContentForm {
    Q_OBJECT
public:
    TfrmCEWizardFinishedScreen(QWidget* parent, TAppContext context);
    void SetBuilder(TCreateLocalCubeUsingGlobalCreate* builder);
    void ApplyTheme(const TTheme* theme) override;
    // Hands the new file to the mail program, then waits kEmailWaitMs for
    // it to come up: the e-mail picture takes no click meanwhile, the rest
    // of the wizard stays at the user's service.
    void EmailFile();
    static constexpr int kEmailWaitMs = 2000;
    QLabel* lblFinished = nullptr;      // part
    QPushButton* imgEmailTo = nullptr;  // part
    QTimer* timEmailWait = nullptr;     // part: single shot, runs while the wait lasts

private:
    TAppContext FContext;
    QWidget* panClient = nullptr;                           // part
    TCreateLocalCubeUsingGlobalCreate* FBuilder = nullptr;  // owner: the wizard's builder
};

// Page 4: the build failed.
class TfrmCEWizardFinishedWithError : public TContentForm {
    Q_OBJECT
public:
    explicit TfrmCEWizardFinishedWithError(QWidget* parent);
    void SetErrorText(const std::string& text);
    void ApplyTheme(const TTheme* theme) override;
    QLabel* lblErrorMsg = nullptr;  // part

private:
    QWidget* panClient = nullptr;  // part
};

class TfrmCopyCubeWizard : public TContentForm {
    Q_OBJECT
public:
    enum : int {
        pgTarget = 0,
        pgSummary = 1,
        pgBuilding = 2,
        pgFinished = 3,
        pgError = 4
    };

    TfrmCopyCubeWizard(TAppContext context, QWidget* owner = nullptr);
    ~TfrmCopyCubeWizard() override;

    // The builder connects with a copy of the source's description; false
    // when that failed or was stopped (the user was told).
    bool SetSourceConnection(TMSOLAPConnection* connection);
    // Selects the cube of that name and loads its measures and dimensions;
    // false when the catalog no longer lists the cube or the user stopped
    // the server's answer (and was told). A failure to read them is told;
    // Next reads them again.
    bool SetCubeName(const std::string& name);
    void ApplyTheme(const TTheme* theme) override;

    void Next();
    void Back();
    int CurrentPage() const { return FCurrentPage; }
    bool Done() const { return FDone; }
    // Page numbers as Back will take them, bottom first.
    const std::vector<int>& BackStack() const { return FBackStack; }
    TCreateLocalCubeUsingGlobalCreate& Builder() { return *FBuilder; }

    TfrmCEWizardFromSaveToLocation* TargetPage() const { return FTargetPage; }
    TfrmCEWizardCubeSummary* SummaryPage() const { return FSummaryPage; }
    TfrmCEWizardFinishedScreen* FinishedPage() const { return FFinishedPage; }
    TfrmCEWizardFinishedWithError* ErrorPage() const { return FErrorPage; }

    QPushButton* btnBack = nullptr;         // part
    QPushButton* btnNext = nullptr;         // part
    QPushButton* btnCancel = nullptr;       // part
    QLabel* lblHeaderTop = nullptr;         // part
    QLabel* lblHeaderSubDisplay = nullptr;  // part
    QLabel* imgHeader = nullptr;            // part
    TClickLabel* imgHelp = nullptr;         // part
    QPushButton* lblHelp = nullptr;         // part

    // Opens a help topic; by default the program's help file. The banner's
    // help opens "tools.htm", the summary page's the start page.
    std::function<void(const std::string& topic)> OnShowHelp;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Escape closes, as Cancel does (with its question).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowCurrentPage();
    void UpdateButtons();
    void BuildCube();
    enum class TNamesRead {
        Read,
        Failed,
        Stopped
    };
    TNamesRead LoadCubeNames();

    TAppContext FContext;
    TTheme FTheme;
    // Shared with a build that runs: it outlives a wizard freed meanwhile.
    std::shared_ptr<TCreateLocalCubeUsingGlobalCreate> FBuilder;
    cb::extras::TKitPageControl* wcMain = nullptr;  // part
    QWidget* panTopBanner = nullptr;                // part
    QWidget* panBottom = nullptr;                   // part
    TContentFormList FPages;
    std::vector<std::string> FTitles, FExplanations;
    std::vector<int> FBackStack;
    int FCurrentPage = pgTarget;
    bool FDone = false;
    bool FBuilding = false;
    TfrmCEWizardFromSaveToLocation* FTargetPage = nullptr;                  // part
    TfrmCEWizardCubeSummary* FSummaryPage = nullptr;                        // part
    TfrmCEWizardFromConnectionInfoBuildingScreen* FBuildingPage = nullptr;  // part
    TfrmCEWizardFinishedScreen* FFinishedPage = nullptr;                    // part
    TfrmCEWizardFinishedWithError* FErrorPage = nullptr;                    // part
};

}  // namespace cb::app
