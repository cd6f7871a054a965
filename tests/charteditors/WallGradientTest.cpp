// The walls page: a wall given a visible gradient in the gradient dialog
// stops being transparent (and its check box says so); a gradient left
// hidden keeps it transparent.
#include "GalleryTestSupport.h"

#include "chart/component/Chart.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/common/EditedObject.h"
#include "charteditors/dialog/WallPage.h"
#include "charteditors/style/GradientEditor.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace cb::chart;
using namespace cb::charteditors;
using editortest::OnNextModal;

namespace {

// Each test gets a fresh 400 x 300 chart with the standard editors registered, so the page's
// gradient button can open its editor.
struct WallPage : ::testing::Test {
    std::unique_ptr<TChart> chart = std::make_unique<TChart>();
    void SetUp() override {
        RegisterStandardEditors();
        chart->resize(400, 300);
    }
    template <class T, class O>
    std::unique_ptr<T> Show(O* object) {
        // The page is bound to the object as a part of the chart before it is shown, so its check
        // boxes open on the object's values.
        auto page = std::make_unique<T>();
        page->BindObject(TEditedObject::Part(object, static_cast<QObject*>(chart.get())));
        page->show();
        return page;
    }
};

TEST_F(WallPage, AVisibleWallGradientEndsTransparency) {
    // Both runs start from a hidden gradient on a transparent wall.
    for (bool makeVisible : {false, true}) {
        SCOPED_TRACE(makeVisible);
        TChartWall& wall = chart->LeftWall();
        wall.Gradient().SetVisible(false);
        wall.SetTransparent(true);
        auto page = Show<TFormPlotWall>(static_cast<TChartWall*>(&wall));
        ASSERT_TRUE(page->CBTransp->isChecked());
        OnNextModal([makeVisible](QWidget* w) {
            auto* editor = dynamic_cast<TPlotGradientEditor*>(w);
            ASSERT_NE(editor, nullptr);
            // The click at (6, 6) lands on the check indicator. OK then closes the modal editor,
            // letting the page's button handler go on.
            if (makeVisible) QTest::mouseClick(editor->CBVisible, Qt::LeftButton, {}, QPoint(6, 6));
            editor->BOk->click();
        });
        // The click opens the gradient editor modally. The handler above answers it before the
        // checks run.
        QTest::mouseClick(page->BGradient, Qt::LeftButton);
        EXPECT_EQ(wall.Gradient().Visible(), makeVisible);
        EXPECT_EQ(wall.Transparent(), !makeVisible);
        EXPECT_EQ(page->CBTransp->isChecked(), !makeVisible);
    }
}

}  // namespace
