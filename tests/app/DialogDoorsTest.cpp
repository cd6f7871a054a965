// The small windows and the cube copy at the ends of what they accept: a
// member's depth, a tutorial step's number and offsets, the copy's target
// kind, the wizard's cube name and file, the comment fields. Each value is
// handed in through the door a caller or the user has, then the window is
// built, painted and read back.
#include "app/core/cube/CubeModel.h"
#include "app/core/cube/LocalCubeCreate.h"
#include "app/core/publish/CommentForm.h"
#include "app/ui/dialogs/CommentDialog.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/dialogs/TutorialDisplay.h"
#include "app/ui/widgets/ClickLabel.h"
#include "extras/KitTreeView.h"
#include "olap/engine/CubeFile.h"
#include "tests/app/SmallWindowsSupport.h"
#include "tests/common/TestCubes.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

using namespace cb::app;

namespace {

void AddMember(TDimension& d, const std::string& caption, int depth, bool selected) {
    auto m = std::make_unique<TDimensionMember>();
    m->Caption = caption;
    m->Depth = depth;
    m->Selected = selected;
    m->UniqueName = "[D].[" + caption + "]";
    d.AddMember(std::move(m));
}

// Depth of a node in the tree, the root at 0.
int NodeDepth(const cb::extras::TKitTreeNode* node) {
    int depth = 0;
    while ((node = node->Parent())) ++depth;
    return depth;
}

// A member may claim any depth (a server says it): it lands at most one
// below the member before it, and the window builds, paints and writes
// back without asking for memory by the depth.
TEST(DialogDoors, MemberDepthsAtTheEndsOfTheirRange) {
    struct TCase {
        int depth;
        int treeDepth;  // where the member's node lands (the root at 0)
    };
    // Before the case: the first member (the root's own), a member, its
    // child, and a member without a caption beside the first.
    const TCase cases[] = {{INT_MIN, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {1000000, 3}, {INT_MAX, 3}};
    for (const bool measures : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(measures ? "measures " : "") + "depth " + std::to_string(c.depth));
            cbtest::TTestContext app;
            TDimension d;
            d.Name = measures ? "Measures" : "D";
            d.IsMeasures = measures;
            AddMember(d, "All", 0, true);
            AddMember(d, "A", 1, true);
            AddMember(d, "B", 2, false);
            AddMember(d, "", 1, true);
            AddMember(d, "X", c.depth, false);
            TfrmSelectMembersForDisplay w(app.Context());
            w.SetDimension(&d);
            w.BuildTree();
            auto& tree = *w.tvDimensionMembers;
            ASSERT_EQ(tree.NodeCount(), measures ? 6 : 5);
            const cb::extras::TKitTreeNode* x = nullptr;
            for (int i = 0; i < tree.NodeCount(); ++i)
                if (tree.Node(i)->Text() == "X") x = tree.Node(i);
            ASSERT_NE(x, nullptr);
            // Measures all hang under the root.
            EXPECT_EQ(NodeDepth(x), measures ? 1 : c.treeDepth);
            w.resize(338, 256);
            EXPECT_FALSE(w.grab().isNull());
            w.SetAllChecked(true);
            w.WriteBack();
            for (int i = 0; i < d.GetMemberCount(); ++i) EXPECT_TRUE(d.GetMember(i)->Selected) << i;
        }
    }
}

// Counts: none (refused), one (the root alone), many.
TEST(DialogDoors, MemberCounts) {
    cbtest::TTestContext app;
    for (const int count : {0, 1, 3000}) {
        SCOPED_TRACE(count);
        TDimension d;
        d.Name = "D";
        for (int i = 0; i < count; ++i) AddMember(d, "M" + std::to_string(i), i == 0 ? 0 : 1 + i % 3, i % 2 == 0);
        TfrmSelectMembersForDisplay w(app.Context());
        w.SetDimension(&d);
        if (count == 0) {
            EXPECT_EQ(w.exec(), QDialog::Rejected);
            continue;
        }
        w.BuildTree();
        EXPECT_EQ(w.tvDimensionMembers->NodeCount(), count);
        w.SetAllChecked(false);
        EXPECT_EQ(w.CountCheckedMembers(), 0);
        w.SetAllChecked(true);
        EXPECT_EQ(w.CountCheckedMembers(), count - 1);
    }
    // No dimension at all: an empty tree, nothing to write back.
    TfrmSelectMembersForDisplay w(app.Context());
    w.SetDimension(nullptr);
    w.BuildTree();
    EXPECT_EQ(w.tvDimensionMembers->NodeCount(), 0);
    w.WriteBack();
    EXPECT_EQ(w.exec(), QDialog::Rejected);
}

// The steps file's numbers and the step a caller asks for: the window shows
// a step that exists, with Back and Next as that step has them, and stays
// on the screen wherever the offsets and the main window put it.
TEST(DialogDoors, TutorialStepNumbersAndOffsets) {
    cbtest::TSmallWindowsEnv env;
    QWidget owner;
    owner.setGeometry(100, 80, 760, 550);
    owner.show();
    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    const auto onScreen = [&](const QWidget& w) { return screens.contains(w.frameGeometry()); };

    struct TFileCase {
        const char* count;
        int steps;
    };
    const TFileCase files[] = {{"-2147483648", 0},   {"-1", 0},          {"0", 0},  {"2", 2},
                               {"2147483647", 1000}, {"99999999999", 0}, {"two", 0}};
    for (const TFileCase& c : files) {
        SCOPED_TRACE(c.count);
        const std::string file = env.Dir.file("steps.ini");
        std::string text = std::string("[Setup]\nTutorialSteps=") + c.count + "\n";
        text += "[Step1]\nTitle=One\nXLocation=-2147483648\nYLocation=2147483647\n";
        text += "[Step2]\nTitle=Two\nXLocation=junk\nYLocation=99999999999\n";
        cbtest::writeFile(file, text);
        TfrmTutorialDisplay t(env.Context(), &owner, file);
        EXPECT_EQ(t.Steps().Count(), c.steps);
        t.show();
        EXPECT_TRUE(onScreen(t));
        // Every step a caller may ask for.
        for (const int ask : {INT_MIN, -1, 0, 1, c.steps - 1, c.steps, INT_MAX}) {
            SCOPED_TRACE(ask);
            t.SetCurrentStep(ask);
            const int at = t.CurrentStep();
            EXPECT_GE(at, 0);
            EXPECT_LE(at, std::max(c.steps - 1, 0));
            EXPECT_EQ(t.lblBack->isVisibleTo(&t), at > 0);
            EXPECT_EQ(t.lblNext->isVisibleTo(&t), at < c.steps - 1);
            if (c.steps > 0) {
                EXPECT_EQ(t.lblTitle->text().toStdString(), t.Steps().GetStep(at).Title);
            }
            EXPECT_TRUE(onScreen(t));
        }
        // Back from the first step and Next from the last go nowhere.
        t.SetCurrentStep(0);
        t.Back();
        EXPECT_EQ(t.CurrentStep(), 0);
        t.SetCurrentStep(INT_MAX);
        t.Next();
        EXPECT_EQ(t.CurrentStep(), std::max(c.steps - 1, 0));
        // The main window anywhere.
        for (const int place : {INT_MIN, -1, 0, INT_MAX}) {
            t.SetOwnerLeft(place);
            t.SetOwnerTop(place);
            EXPECT_TRUE(onScreen(t)) << place;
        }
        EXPECT_FALSE(t.grab().isNull());
    }
}

// The copy's target kind as stored: one that is not zipped writes the cube
// file itself, and says so in the summary.
TEST(DialogDoors, CopyTargetKinds) {
    cbtest::TTestContext app;
    const std::string source = app.Dir().file("tiny.cub");
    cb::olap::WriteCubeFile(*cb::olap::MakeTinyCube(), source);
    auto main = cbtest::OpenLocalCube(source, app.Context());
    for (const int kind : {INT_MIN, -1, 0, 1, 2, INT_MAX}) {
        SCOPED_TRACE(kind);
        TCreateLocalCubeUsingGlobalCreate builder(app.Context());
        ASSERT_TRUE(builder.Connection().Connect(std::make_unique<TCubeConnectionString>(*main->GetDescription())));
        builder.Connection().SelectListedCube("Tiny");
        ASSERT_TRUE(builder.LoadMeasureNames() && builder.LoadDimensionNames());
        builder.CubeName = "Copy";
        auto location = std::make_unique<TCreateLocalCubeUsingGlobalCreateStorageLocation>();
        location->Kind = kind;
        const bool zipped = kind == 1;
        location->FileName = app.Dir().file("copy" + std::to_string(kind) + (zipped ? ".zip" : ".cub"));
        const std::string target = location->FileName;
        builder.SetStorageLocation(std::move(location));
        EXPECT_NE(builder.GetSummary().find((zipped ? "\rZipped Local Cube File: " : "\rLocal Cube File: ") + target),
                  std::string::npos);
        ASSERT_TRUE(builder.Execute()) << (app.UI.Errors.empty() ? "" : app.UI.Errors.back());
        EXPECT_TRUE(std::filesystem::exists(target));
        if (!zipped) {
            EXPECT_NO_THROW(cb::olap::ReadCubeFile(target));
        }
    }
    // No target at all: an empty file name is refused, nothing is written.
    TCreateLocalCubeUsingGlobalCreate builder(app.Context());
    builder.SetStorageLocation(nullptr);
    EXPECT_EQ(builder.GetStorageLocation().GetDescription(), "Local Cube File: ");
    EXPECT_FALSE(builder.Execute());
}

// The wizard's target page, as the user fills it: the cube name at the
// ends of its length and alphabet, and target files that cannot be one.
TEST(DialogDoors, WizardCubeNameAndTargetFile) {
    cbtest::TTestContext app;
    const std::string source = app.Dir().file("tiny.cub");
    cb::olap::WriteCubeFile(*cb::olap::MakeTinyCube(), source);
    auto main = cbtest::OpenLocalCube(source, app.Context());
    TfrmCopyCubeWizard wizard(app.Context());
    ASSERT_TRUE(wizard.SetSourceConnection(main.get()));
    ASSERT_TRUE(wizard.SetCubeName("Tiny"));
    wizard.show();
    auto& page = *wizard.TargetPage();
    const std::string good = app.Dir().file("copy.cub");
    const std::string folderTarget = app.Dir().file("afolder.cub");
    std::filesystem::create_directories(folderTarget);

    struct TCase {
        std::string name, file;
        std::string error;  // empty: the page is left
    };
    const std::string ae = "\xC3\xA9";  // é, two bytes
    std::string fiftyAccents = "A";
    for (int i = 1; i < 50; ++i) fiftyAccents += ae;
    const TCase cases[] = {
        {"", good, "Please enter a cube name."},
        {"   ", good, "Please enter a cube name."},
        {std::string(50, 'A'), good, ""},
        {fiftyAccents, good, ""},
        {std::string(51, 'A'), good, "Cube name cannot be longer than 50 characters."},
        {std::string(100000, 'A'), good, "Cube name cannot be longer than 50 characters."},
        {"1Copy", good, "Cube name must begin with a letter."},
        {"Co]py", good, "Invalid character \"]\" within cube name."},
        {"Copy", "", "Please select a local cube file store location to store the cube to."},
        {"Copy", "/no/such/folder/copy.cub", "Please select a local cube file store location to store the cube to."},
        {"Copy", folderTarget, "*"},  // a folder: refused with a reason
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 60) + " | " + c.file);
        while (wizard.CurrentPage() != TfrmCopyCubeWizard::pgTarget) QTest::mouseClick(wizard.btnBack, Qt::LeftButton);
        app.UI.Errors.clear();
        page.editCubeName->setText(QString::fromStdString(c.name));
        page.editLocalCubeFilename->setText(QString::fromStdString(c.file));
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
        if (c.error.empty()) {
            EXPECT_EQ(wizard.CurrentPage(), TfrmCopyCubeWizard::pgSummary);
            EXPECT_TRUE(app.UI.Errors.empty()) << app.UI.Errors.front();
            EXPECT_EQ(wizard.Builder().CubeName, c.name);
            continue;
        }
        EXPECT_EQ(wizard.CurrentPage(), TfrmCopyCubeWizard::pgTarget);
        ASSERT_EQ(app.UI.Errors.size(), 1u);
        if (c.error != "*") {
            EXPECT_EQ(app.UI.Errors[0], c.error);
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
}

// The comment fields take what their boxes hold and no more; the body
// carries every byte as typed.
TEST(DialogDoors, CommentFieldLengthsAndBytes) {
    cbtest::TSmallWindowsEnv env;
    TfrmSendComments dialog(env.Context(), "help@example.org");
    dialog.show();
    struct TCase {
        QLineEdit* edit;
        int max;
    };
    for (const TCase& c : {TCase{dialog.editName, 200}, TCase{dialog.editEmail, 100}}) {
        for (const int typed : {0, 1, c.max, c.max + 1, 5000}) {
            c.edit->clear();
            c.edit->setText(QString(typed, QChar('a')));
            EXPECT_EQ(c.edit->text().size(), std::min(typed, c.max)) << typed;
        }
    }
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string body = CommentFormBody(all, all, all);
    // Three fields, each value encoded whole: no raw separator inside one.
    EXPECT_EQ(std::count(body.begin(), body.end(), '&'), 2);
    EXPECT_EQ(std::count(body.begin(), body.end(), '='), 3);
    EXPECT_EQ(
        CheckCommentFields("", "", ""),
        "Please enter the following fields before continuing:\r\r  - Your Name\r  - Your Email Address\r  - Comments");
}

}  // namespace
