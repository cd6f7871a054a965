// The print preview panel freed by its own handlers: the margins handler in
// the middle of a drag, the paper handler as it paints or lays out. The
// panel's code goes on with the panel taken away, and it is deleted once the
// calls are over.
#include "ChartExportTestSupport.h"
#include "chartexport/preview/PlotPreviewPanel.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace cb::chartexport;
using cb::gfx::TRect;

namespace {

// Presses 40 pixels inside the image's top-left corner, moves by (10, 12) and releases. The
// QPointer is checked after each step because a handler may have freed the panel, and then no
// further event is sent to it.
void Drag(QPointer<TPlotPreviewPanel>& preview) {
    const TRect image = preview->ImageRect();
    const QPoint start(image.Left + 40, image.Top + 40);
    QTest::mousePress(preview.data(), Qt::LeftButton, {}, start);
    if (!preview) return;
    // Built by hand so the move carries the left button as held, which the panel takes as a step
    // of the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(10, 12)),
                     QPointF(preview->mapToGlobal(start + QPoint(10, 12))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(preview.data(), &move);
    if (!preview) return;
    QTest::mouseRelease(preview.data(), Qt::LeftButton, {}, start + QPoint(10, 12));
}

}  // namespace

// Each case installs a handler that frees the panel and a way to make the panel call it: a drag
// for the margins handler, and a paint, a layout or a drag for the paper handler.
TEST(PreviewFreedWhileBusy, HandlersThatFreeThePanel) {
    const struct {
        const char* name;
        std::function<void(TPlotPreviewPanel&, std::function<void()>)> set;
        std::function<void(QPointer<TPlotPreviewPanel>&)> drive;
    } cases[] = {
        {"margins, drag",
         [](TPlotPreviewPanel& p, std::function<void()> f) {
             p.OnChangeMargins = [f](TPlotPreviewPanel*, bool, const TRect&) { f(); };
         },
         Drag},
        {"paper, paint",
         [](TPlotPreviewPanel& p, std::function<void()> f) {
             p.OnGetPaperRect = [f](TPlotPreviewPanel*, TRect&) { f(); };
         },
         [](QPointer<TPlotPreviewPanel>& p) { p->repaint(); }},
        {"paper, layout",
         [](TPlotPreviewPanel& p, std::function<void()> f) {
             p.OnGetPaperRect = [f](TPlotPreviewPanel*, TRect&) { f(); };
         },
         [](QPointer<TPlotPreviewPanel>& p) { p->UpdateLayout(); }},
        {"paper, drag",
         [](TPlotPreviewPanel& p, std::function<void()> f) {
             p.OnGetPaperRect = [f](TPlotPreviewPanel*, TRect&) { f(); };
         },
         Drag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cetest::BarPanel chart;
        chart.SetPrintProportional(false);
        chart.SetPrintMargins(TRect{10, 10, 10, 10});
        // The QPointer goes null once the panel is really destroyed, so the test can tell a
        // deferred delete from an immediate one.
        QPointer<TPlotPreviewPanel> preview(new TPlotPreviewPanel);
        preview->resize(432, 312);
        preview->SetPanel(&chart);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.data()));
        preview->UpdateLayout();
        int calls = 0;
        TPlotPreviewPanel* raw = preview.data();
        // Only the first call deletes the panel; later calls just count. So calls == 1 shows the
        // panel made no further handler call after it was freed.
        c.set(*raw, [raw, &calls] {
            if (++calls == 1) delete raw;
        });
        c.drive(preview);
        EXPECT_EQ(calls, 1) << "the handler ran and freed the panel";
        // A panel still there after the handler's delete must report itself as gone.
        if (preview) {
            EXPECT_TRUE(preview->Gone());
        }
        // Runs the deletes the panel put off, after which the QPointer must be null.
        cbtest::RunDeferredDeletes();
        EXPECT_TRUE(preview.isNull()) << "the panel is deleted once the calls are over";
        // Deleting through a null pointer does nothing; a panel still alive here is freed so it
        // does not reach the next case.
        delete preview.data();
    }
}
