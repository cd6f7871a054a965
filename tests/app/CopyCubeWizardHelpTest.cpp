// The copy wizard's banner and help: the banner's picture, and the help
// pictures and labels that open the copy topic and the help file's start.
#include "MDXTestSupport.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/widgets/ClickLabel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace cb::app;

namespace {

// A press and release at the control's middle, on the page shown or not.
void Click(QWidget* control, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(control->width() / 2.0, control->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &release);
}

}  // namespace

TEST(CopyCubeWizardHelp, PicturesAndLabelsOpenTheirTopics) {
    cbtest::TTestContext app;
    TfrmCopyCubeWizard wizard(app.Context());
    std::vector<std::string> opened;
    wizard.OnShowHelp = [&](const std::string& topic) { opened.push_back(topic); };
    wizard.show();
    ASSERT_NE(wizard.imgHeader, nullptr);
    EXPECT_FALSE(wizard.imgHeader->pixmap().isNull());
    EXPECT_TRUE(wizard.imgHeader->isVisible());

    auto* summary = wizard.SummaryPage();
    struct TCase {
        QWidget* control;
        const char* topic;
    };
    const TCase cases[] = {{wizard.imgHelp, "tools.htm"},
                           {wizard.lblHelp, "tools.htm"},
                           {summary->imgHelpButton, ""},
                           {summary->lblHelpButton, ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->cursor().shape(), Qt::PointingHandCursor);
        opened.clear();
        Click(c.control);
        EXPECT_EQ(opened, std::vector<std::string>{c.topic});
    }
    // A right click on a picture opens nothing.
    opened.clear();
    Click(wizard.imgHelp, Qt::RightButton);
    EXPECT_TRUE(opened.empty());
}
