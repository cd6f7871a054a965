// The cube-copy wizard driven as a person would: pages, back stack, target
// checks, a build that succeeds and one that fails, and closing.
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "MDXTestSupport.h"
#include "SaveDialogProbe.h"
#include "app/ui/dialogs/Features.h"
#include "extras/KitPageControl.h"
#include "olap/engine/CubeFile.h"
#include "tests/common/MailRecorder.h"
#include "tests/common/ModalSupport.h"
#include "tests/common/TestCubes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

using namespace cb::app;

namespace {

struct TWizardFixture {
    cbtest::TTestContext Context;
    std::string Source = Context.Dir().file("tiny.cub");
    std::unique_ptr<TMSOLAPConnection> Main;
    std::unique_ptr<TfrmCopyCubeWizard> Wizard;

    TWizardFixture() {
        cb::olap::WriteCubeFile(*cb::olap::MakeTinyCube(), Source);
        Main = cbtest::OpenLocalCube(Source, Context.Context());
        Wizard = std::make_unique<TfrmCopyCubeWizard>(Context.Context());
        Wizard->SetSourceConnection(Main.get());
        Wizard->SetCubeName("Tiny");
        Wizard->show();
    }
    TfrmCEWizardFromSaveToLocation& Target() { return *Wizard->TargetPage(); }
    void Next() { QTest::mouseClick(Wizard->btnNext, Qt::LeftButton); }
    void Back() { QTest::mouseClick(Wizard->btnBack, Qt::LeftButton); }
    std::string Header() const { return Wizard->lblHeaderTop->text().toStdString(); }
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("CB_SCREENSHOTS"))
            Wizard->grab().save(QString::fromStdString(std::string(dir) + "/" + name));
    }
};

TEST(CopyCubeWizard, PagesBackStackAndASuccessfulBuild) {
    TWizardFixture f;
    EXPECT_EQ(f.Header(), "Saving the Cube");
    EXPECT_FALSE(f.Wizard->btnBack->isEnabled());
    f.Shot("wizard-0-target.png");

    // A blank name keeps the page.
    f.Next();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgTarget);
    EXPECT_EQ(f.Context.UI.Errors, std::vector<std::string>{"Please enter a cube name."});

    // A name but no file: the file names come from the "..." buttons' save
    // dialogs, typing into their fields does nothing.
    QTest::keyClicks(f.Target().editCubeName, "Copy");
    for (QLineEdit* file : {f.Target().editLocalCubeFilename, f.Target().editLocalCubeZippedFilename}) {
        QTest::keyClicks(file, "typed.cub");
        EXPECT_TRUE(file->isReadOnly() && file->text().isEmpty()) << file->objectName().toStdString();
    }
    f.Next();
    EXPECT_EQ(f.Context.UI.Errors.back(), "Please select a local cube file store location to store the cube to.");

    const std::string target = f.Context.Dir().file("copy.cub");
    f.Target().editLocalCubeFilename->setText(QString::fromStdString(target));
    f.Next();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgSummary);
    EXPECT_EQ(f.Header(), "Quick Copy Cube");
    const std::string summary = f.Wizard->SummaryPage()->memSummary->toPlainText().toStdString();
    EXPECT_NE(summary.find("Cube Name: Copy\nCube Destination: \nLocal Cube File: " + target), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("     - [High Price]\n"), std::string::npos);
    EXPECT_NE(summary.find("     - [Product]\n"), std::string::npos);
    f.Shot("wizard-1-summary.png");

    // Back to the target, a new name, and the summary follows it.
    f.Back();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgTarget);
    f.Target().editCubeName->setText("Second");
    f.Next();
    EXPECT_NE(f.Wizard->SummaryPage()->memSummary->toPlainText().toStdString().find("Cube Name: Second"),
              std::string::npos);

    f.Next();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgFinished);
    EXPECT_TRUE(f.Wizard->Done());
    EXPECT_EQ(f.Wizard->FinishedPage()->lblFinished->text().toStdString(), target + " has been successfully created.");
    EXPECT_FALSE(f.Wizard->btnBack->isVisible());
    EXPECT_EQ(f.Wizard->btnNext->text(), "&Finish");
    EXPECT_EQ(f.Wizard->btnCancel->text(), "&Close");
    EXPECT_TRUE(std::filesystem::exists(target));
    f.Shot("wizard-3-finished.png");

    // The main window's description is its own.
    EXPECT_NE(f.Wizard->Builder().Connection().GetDescription(), f.Main->GetDescription());

    // Finish closes without a question.
    const size_t questions = f.Context.UI.Questions.size();
    f.Next();
    EXPECT_FALSE(f.Wizard->isVisible());
    EXPECT_EQ(f.Context.UI.Questions.size(), questions);
}

// The pages take the whole page control: no border is left around them,
// where a page control keeps 4 pixels of its own.
TEST(CopyCubeWizard, PagesFillThePageControl) {
    TWizardFixture f;
    cb::extras::TKitPageControl* control = f.Wizard->findChild<cb::extras::TKitPageControl*>("wcMain");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ClientBorderWidth(), 0);
    QApplication::processEvents();
    cb::extras::TKitPageControl plain;
    plain.SetHideAllTabs(true);
    plain.addTab(new QWidget, "page");
    plain.resize(control->size());
    plain.show();
    QApplication::processEvents();
    const QRect page = control->currentWidget()->geometry(), bordered = plain.currentWidget()->geometry();
    EXPECT_EQ(page.width(), bordered.width() + 8);
    EXPECT_EQ(page.height(), bordered.height() + 8);
    EXPECT_EQ(control->currentWidget()->mapTo(control, QPoint(0, 0)) + QPoint(4, 4),
              plain.currentWidget()->mapTo(&plain, QPoint(0, 0)));
}

TEST(CopyCubeWizard, ErrorPageTargetChecksAndClosing) {
    TWizardFixture f;
    f.Target().editCubeName->setText("Copy");
    // An existing file that is not a cube: asked, then the build fails.
    const std::string notes = f.Context.Dir().file("notes.cub");
    cbtest::writeFile(notes, "mine");
    f.Target().editLocalCubeFilename->setText(QString::fromStdString(notes));
    f.Context.UI.Answer = false;
    f.Next();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgTarget);
    EXPECT_EQ(f.Context.UI.Questions.back(),
              "The file " + notes + " already exists. Do you want to overwrite this file?");
    f.Context.UI.Answer = true;
    f.Next();
    f.Next();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgError);
    EXPECT_EQ(f.Wizard->ErrorPage()->lblErrorMsg->text().toStdString(),
              "Build of cube failed to process successfully. Please view our helpfiles to check for potential issues.");
    EXPECT_EQ(cbtest::readFile(notes), "mine");
    f.Shot("wizard-4-error.png");

    // Next on the error page stays there and is pushed; Back then stays too.
    f.Next();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgError);
    EXPECT_EQ(f.Wizard->BackStack(), (std::vector<int>{0, 0, 1, 4}));
    f.Back();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgError);
    f.Back();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgSummary);

    // Zipped, with mismatching passwords.
    f.Back();
    f.Target().rbLocalCubZipped->setChecked(true);
    EXPECT_FALSE(f.Target().editLocalCubeFilename->isEnabled());
    EXPECT_FALSE(f.Target().editZipPassword->isEnabled());
    f.Target().chkZipPassword->setChecked(true);
    EXPECT_TRUE(f.Target().editZipPassword->isEnabled());
    f.Target().editLocalCubeZippedFilename->setText(QString::fromStdString(f.Context.Dir().file("copy.zip")));
    f.Target().editZipPassword->setText(" pw ");
    f.Target().editZipPasswordConfirm->setText("other");
    f.Next();
    EXPECT_EQ(f.Context.UI.Errors.back(), "Your zip passwords do not match.");
    EXPECT_TRUE(f.Target().editZipPassword->text().isEmpty());
    f.Target().editZipPassword->setText(" pw ");
    f.Target().editZipPasswordConfirm->setText("pw");
    f.Next();
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgSummary);
    EXPECT_EQ(f.Wizard->Builder().GetStorageLocation().ZipPassword, " pw ");

    // Closing before a build asks; No keeps the wizard.
    f.Context.UI.Answer = false;
    f.Wizard->close();
    EXPECT_TRUE(f.Wizard->isVisible());
    EXPECT_EQ(f.Context.UI.Questions.back(),
              "You have not completed the cube copy wizard. Are you sure you wish to exit?");
    const size_t asked = f.Context.UI.Questions.size();
    QTest::keyClick(f.Wizard.get(), Qt::Key_Escape);
    EXPECT_TRUE(f.Wizard->isVisible());
    EXPECT_EQ(f.Context.UI.Questions.size(), asked + 1);
    f.Context.UI.Answer = true;
    QTest::mouseClick(f.Wizard->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(f.Wizard->isVisible());
}

TEST(CopyCubeWizard, StaysOpenWhileBuilding) {
    TWizardFixture f;
    f.Target().editCubeName->setText("Copy");
    f.Target().editLocalCubeFilename->setText(QString::fromStdString(f.Context.Dir().file("copy.cub")));
    f.Next();
    // Closing and Back while the cube is built do nothing; the buttons are off.
    bool fired = false, buttonsOff = false;
    QTimer::singleShot(0, f.Wizard.get(), [&] {
        fired = true;
        f.Shot("wizard-2-building.png");
        buttonsOff = !f.Wizard->btnNext->isEnabled() && !f.Wizard->btnCancel->isEnabled();
        f.Wizard->close();
        f.Wizard->Back();
    });
    f.Next();
    EXPECT_TRUE(fired);
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(f.Wizard->isVisible());
    EXPECT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgFinished);
    EXPECT_TRUE(f.Wizard->btnNext->isEnabled());
}

// The finished page hands the new file to the mail program and then waits
// two seconds for it to come up, on a timer: the e-mail picture takes no
// click meanwhile, the wizard answers the rest at once, and a wizard freed
// during the wait (or by the message of a failed hand-over) leaves nothing
// running.
TEST(CopyCubeWizard, TheEmailWaitsTwoSecondsWithTheWizardAtHand) {
    const auto finished = [](TWizardFixture& f) {
        f.Target().editCubeName->setText("Copy");
        f.Target().editLocalCubeFilename->setText(QString::fromStdString(f.Context.Dir().file("copy.cub")));
        f.Next();
        f.Next();
        ASSERT_EQ(f.Wizard->CurrentPage(), TfrmCopyCubeWizard::pgFinished);
    };
    {
        TWizardFixture f;
        finished(f);
        TfrmCEWizardFinishedScreen& page = *f.Wizard->FinishedPage();
        cbtest::TMailRecorder mail;
        QTest::mouseClick(page.imgEmailTo, Qt::LeftButton);
        EXPECT_EQ(mail.Calls(), 1u);
        const std::vector<std::string> args = mail.Arguments();
        const std::string file =
            std::filesystem::absolute(f.Context.Dir().file("copy.cub")).lexically_normal().string();
        EXPECT_NE(std::find(args.begin(), args.end(), file), args.end());
        // The click returned with the wait running.
        ASSERT_TRUE(page.timEmailWait->isActive());
        EXPECT_EQ(page.timEmailWait->interval(), 2000);
        EXPECT_FALSE(page.imgEmailTo->isEnabled());
        QTest::mouseClick(page.imgEmailTo, Qt::LeftButton);
        page.EmailFile();
        EXPECT_EQ(mail.Calls(), 1u);
        // The wait ends by itself; then the picture sends again.
        QTRY_VERIFY_WITH_TIMEOUT(page.imgEmailTo->isEnabled(), 5000);
        QTest::mouseClick(page.imgEmailTo, Qt::LeftButton);
        EXPECT_EQ(mail.Calls(), 2u);
        // Finish during the wait closes at once, without a question.
        const size_t questions = f.Context.UI.Questions.size();
        f.Next();
        EXPECT_FALSE(f.Wizard->isVisible());
        EXPECT_EQ(f.Context.UI.Questions.size(), questions);
        // Freed while the wait runs: nothing fires afterwards.
        f.Wizard.reset();
        QTest::qWait(2200);
    }
    {
        // The hand-over fails; the message's handler frees the wizard.
        TWizardFixture f;
        finished(f);
        cbtest::TMailRecorder mail(3);
        f.Context.UI.OnMessage = [&](const std::string&) { f.Wizard.reset(); };
        QPushButton* email = f.Wizard->FinishedPage()->imgEmailTo;
        email->click();
        f.Context.UI.OnMessage = nullptr;
        EXPECT_FALSE(f.Wizard);
        EXPECT_EQ(mail.Calls(), 1u);
        ASSERT_EQ(f.Context.UI.Errors.size(), 1u);
        EXPECT_NE(f.Context.UI.Errors[0].find("no mail program is set up"), std::string::npos)
            << f.Context.UI.Errors[0];
    }
}

TEST(CopyCubeWizard, ShownForTheOpenCube) {
    cbtest::TTestContext context;
    const std::string source = context.Dir().file("tiny.cub");
    cb::olap::WriteCubeFile(*cb::olap::MakeTinyCube(), source);
    auto connection = cbtest::OpenLocalCube(source, context.Context());
    TFeatureContext feature;
    feature.Connection = connection.get();
    feature.App = context.Context();
    std::vector<std::string> measures;
    QTimer::singleShot(0, [&] {
        if (auto* wizard = dynamic_cast<TfrmCopyCubeWizard*>(QApplication::activeModalWidget())) {
            measures = wizard->Builder().MeasureNames;
            wizard->close();  // the user answers yes
        }
    });
    ShowCopyCubeWizard(feature);
    EXPECT_EQ(measures, (std::vector<std::string>{"[Sales]", "[Quantity]", "[Orders]", "[Low Price]", "[High Price]"}));
    EXPECT_EQ(context.UI.Questions.size(), 1u);
}

// The cube file's save dialog starts in the working folder until the user
// chooses a folder in a save dialog, and then there.
TEST(CopyCubeWizard, DISABLED_TheCubeFileDialogStartsInTheWorkingFolder) {
    TWizardFixture f;
    std::string shown;
    const auto open = [&](const std::string& choose) {
        shown.clear();
        cbtest::OnNextModal<QFileDialog>([&shown, choose](QFileDialog* dialog) {
            shown = dialog->directory().absolutePath().toStdString();
            if (choose.empty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QString::fromStdString(choose));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(f.Target().btnLocalCubeSelectFile, Qt::LeftButton);
    };
    open("");
    EXPECT_EQ(shown, QDir::currentPath().toStdString());
    const std::string elsewhere = f.Context.Dir().file("elsewhere");
    std::filesystem::create_directories(elsewhere);
    open(elsewhere + "/copy.cub");
    EXPECT_EQ(f.Target().editLocalCubeFilename->text().toStdString(), elsewhere + "/copy.cub");
    open("");
    EXPECT_EQ(shown, elsewhere);
}

// The cube file's dialog lists no read-only cube file (it could not be
// written), still lists a read-only folder, and takes no name in a folder
// that is not there.
TEST(CopyCubeWizard, TheCubeFileDialogHidesReadOnlyFilesAndWantsAFolder) {
    TWizardFixture f;
    namespace fs = std::filesystem;
    const std::string folder = f.Context.Dir().file("targets");
    fs::create_directories(folder + "/sealed");
    cbtest::writeFile(folder + "/open.cub", "");
    cbtest::writeFile(folder + "/kept.cub", "");
    fs::permissions(folder + "/kept.cub", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder + "/sealed", fs::perms::owner_read | fs::perms::owner_exec);
    const cbtest::TSaveDialogSeen seen =
        cbtest::ProbeSaveDialog(f.Target().btnLocalCubeSelectFile, folder, "open.cub", folder + "/missing/copy.cub");
    fs::permissions(folder + "/sealed", fs::perms::owner_all);
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Listed, (std::vector<std::string>{"open.cub", "sealed"}));
    EXPECT_NE(seen.Refusal.find(folder + "/missing"), std::string::npos) << seen.Refusal;
    EXPECT_TRUE(seen.Reopened);
    EXPECT_TRUE(f.Target().editLocalCubeFilename->text().isEmpty());
}

// In a program of its own, started in a folder of its own: no folder was
// chosen before.
TEST(CopyCubeWizard, TheCubeFileDialogStartsInTheWorkingFolder) {
    cbtest::TempDir folder;
    char self[4096] = {0};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string out;
    const int rc =
        cbtest::runCommand("cd '" + folder.path().string() + "' && '" + self +
                               "' --gtest_also_run_disabled_tests "
                               "--gtest_filter=CopyCubeWizard.DISABLED_TheCubeFileDialogStartsInTheWorkingFolder "
                               "2>&1",
                           &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace

// The wizard freed (its owner went) while one of its messages or questions
// is up, or while it builds: what it was doing ends there, and a file of the
// user's stays as it was.
TEST(CopyCubeWizard, AWizardFreedWhileItWaitsEndsItsStep) {
    enum TFreedAt {
        faMessage,  // at the first message or question
        faBuildError,
        faBuilding
    };
    struct Case {
        const char* name;
        TFreedAt at;
        // Fills the target page; Next is then clicked until the wizard goes.
        std::function<void(TWizardFixture&)> fill;
        int nexts;
    };
    const auto named = [](TWizardFixture& f, const char* file) {
        f.Target().editCubeName->setText("Copy");
        f.Target().editLocalCubeFilename->setText(QString::fromStdString(f.Context.Dir().file(file)));
    };
    const Case cases[] = {
        {"the blank name", faMessage, [](TWizardFixture&) {}, 1},
        {"the overwrite question", faMessage,
         [&](TWizardFixture& f) {
             cbtest::writeFile(f.Context.Dir().file("notes.cub"), "mine");
             named(f, "notes.cub");
         },
         1},
        {"the passwords that differ", faMessage,
         [](TWizardFixture& f) {
             f.Target().editCubeName->setText("Copy");
             f.Target().rbLocalCubZipped->setChecked(true);
             f.Target().editLocalCubeZippedFilename->setText(QString::fromStdString(f.Context.Dir().file("c.zip")));
             f.Target().chkZipPassword->setChecked(true);
             f.Target().editZipPassword->setText("one");
             f.Target().editZipPasswordConfirm->setText("two");
         },
         1},
        {"the build's error", faBuildError,
         [&](TWizardFixture& f) {
             cbtest::writeFile(f.Context.Dir().file("notes.cub"), "mine");
             named(f, "notes.cub");
         },
         2},
        {"the building page", faBuilding, [&](TWizardFixture& f) { named(f, "copy.cub"); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWizardFixture f;
        c.fill(f);
        f.Context.UI.Answer = true;
        f.Context.UI.OnMessage = [&](const std::string& text) {
            if (c.at == faMessage || (c.at == faBuildError && text.rfind("Error building cube", 0) == 0))
                f.Wizard.reset();
        };
        for (int i = 0; i < c.nexts && f.Wizard; ++i) {
            if (c.at == faBuilding && i == 1) QTimer::singleShot(0, f.Wizard.get(), [&] { f.Wizard.reset(); });
            f.Wizard->btnNext->click();
        }
        f.Context.UI.OnMessage = nullptr;
        EXPECT_FALSE(f.Wizard);
        if (c.at != faBuilding && std::filesystem::exists(f.Context.Dir().file("notes.cub"))) {
            EXPECT_EQ(cbtest::readFile(f.Context.Dir().file("notes.cub")), "mine");
        }
    }
    // Closing asks; the wizard freed while the question is up.
    TWizardFixture f;
    f.Context.UI.Answer = true;
    f.Context.UI.OnMessage = [&](const std::string&) { f.Wizard.reset(); };
    f.Wizard->btnCancel->click();
    f.Context.UI.OnMessage = nullptr;
    EXPECT_FALSE(f.Wizard);
    EXPECT_EQ(f.Context.UI.Questions.size(), 1u);
}
