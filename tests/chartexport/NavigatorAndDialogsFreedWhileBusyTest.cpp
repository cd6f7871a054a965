// The navigator bar, the export dialog and the print preview dialog freed
// from inside their own calls: a handler, or a descendant's override, frees
// the object (or the window it lies on) in the middle of a click, a key, a
// held button's repeat or the dialog's showing. Each goes on to its end with
// the object taken away (hidden, read as gone), and the object is deleted
// once the calls are over. Under the sanitizers a read of what went shows as
// a use after free. CB_LIFETIME_CASES runs the cases whose name holds its
// text.
#include "ChartExportTestSupport.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/navigator/PlotNavigator.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/PlotPreviewPanel.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace cb::chartexport;

namespace {

// A bar whose buttons are all enabled; its click may be overridden.
class TOpenNavigator : public TCustomPlotNavigator {
public:
    using TCustomPlotNavigator::TCustomPlotNavigator;
    void EnableButtons() override {
        for (int i = 0; i < kPlotNavButtonCount; ++i) Button(TPlotNavigateBtn(i))->setEnabled(true);
    }
    void BtnClick(TPlotNavigateBtn index) override {
        if (OnOverride) return OnOverride();
        TCustomPlotNavigator::BtnClick(index);
    }
    // Stands for a descendant's own click.
    std::function<void()> OnOverride;
};

// An export dialog whose Data and Native pages a descendant answers; each
// answer may free the dialog first.
class TAnsweringExportForm : public TPlotExportForm {
public:
    using TPlotExportForm::TPlotExportForm;
    std::function<void()> OnPrepare, OnHasSeries, OnStream;

protected:
    void PrepareDataPage() override {
        if (OnPrepare) return OnPrepare();
        TPlotExportForm::PrepareDataPage();
    }
    bool HasSeries() override {
        Run(OnHasSeries);
        return true;
    }
    std::string NativeStream() override {
        Run(OnStream);
        return "stream";
    }

private:
    static void Run(const std::function<void()>& f) {
        if (f) f();
    }
};

// The window a case's victim stands on, and how it is freed.
struct TScene {
    QPointer<QWidget> Window;
    QPointer<QWidget> Victim;   // what the case frees: the kit widget, or the window
    QPointer<QWidget> Watched;  // the kit widget that must go
    std::unique_ptr<cb::chart::TChart> Chart = cetest::RealBarChart(300, 200);
    std::shared_ptr<QPrinter> Printer = std::make_shared<QPrinter>();
    int Freed = 0;

    // Frees the victim, once: a kit widget by delete, the plain window by
    // its own delete as well (it goes at once, taking the widget along).
    void Free() {
        if (Freed++) return;
        delete Victim.data();
    }
    ~TScene() {
        delete Window.data();
        cbtest::RunDeferredDeletes();
    }
};

struct TCase {
    const char* Name;
    // Makes the scene: the window, the kit widget on it, and the handler or
    // override that frees the victim (the widget, or the window with `window`).
    std::function<void(TScene&, bool window)> Build;
    // The gesture, as a user gives it.
    std::function<void(TScene&)> Drive;
    // Whether a variant frees the window: not while the window itself is
    // in Qt's hands (its showing), where Qt's rule frees a plain window by
    // deleteLater only.
    bool Window = true;
};

TOpenNavigator* ShownNavigator(TScene& s, bool window) {
    s.Window = new QWidget;
    s.Window->resize(260, 40);
    auto* nav = new TOpenNavigator(s.Window);
    nav->SetAligned(true);
    nav->EnableButtons();
    s.Watched = nav;
    s.Victim = window ? s.Window.data() : static_cast<QWidget*>(nav);
    s.Window->show();
    QApplication::setActiveWindow(s.Window);
    return nav;
}

TOpenNavigator* NavigatorOf(TScene& s) {
    return static_cast<TOpenNavigator*>(s.Watched.data());
}

TChartPreview* ShownPreview(TScene& s, bool window) {
    s.Window = new QWidget;
    auto* form = new TChartPreview(s.Window);
    form->setWindowFlags(Qt::Widget);
    s.Printer->setOutputFormat(QPrinter::PdfFormat);
    form->SetPrinter(s.Printer);
    form->PlotPreviewPanel1->SetPanel(s.Chart.get());
    s.Watched = form;
    s.Victim = window ? s.Window.data() : static_cast<QWidget*>(form);
    return form;
}

TAnsweringExportForm* ExportForm(TScene& s, bool window) {
    s.Window = new QWidget;
    auto* form = new TAnsweringExportForm(s.Window);
    form->setWindowFlags(Qt::Widget);
    form->Panel = s.Chart.get();
    s.Watched = form;
    s.Victim = window ? s.Window.data() : static_cast<QWidget*>(form);
    return form;
}

void ClickTab(QTabWidget* pages, QWidget* page) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
}

const TCase kCases[] = {
    {"navigator: its click handler, a click on Next",
     [](TScene& s, bool window) { ShownNavigator(s, window)->OnButtonClicked = [&s](TPlotNavigateBtn) { s.Free(); }; },
     [](TScene& s) { QTest::mouseClick(NavigatorOf(s)->Button(nbNext), Qt::LeftButton); }},
    {"navigator: its click handler, Space on the focused button",
     [](TScene& s, bool window) { ShownNavigator(s, window)->OnButtonClicked = [&s](TPlotNavigateBtn) { s.Free(); }; },
     [](TScene& s) {
         NavigatorOf(s)->setFocus();
         QTest::keyClick(NavigatorOf(s), Qt::Key_Right);
         QTest::keyClick(NavigatorOf(s), Qt::Key_Space);
     }},
    {"navigator: a descendant's click, a held button's repeat",
     [](TScene& s, bool window) { ShownNavigator(s, window)->OnOverride = [&s] { s.Free(); }; },
     [](TScene& s) {
         TPlotNavButton* held = NavigatorOf(s)->Button(nbLast);
         const QPointer<TPlotNavButton> button(held);
         QTest::mousePress(held, Qt::LeftButton);
         // The repeat starts after 400 ms, then every 100 ms.
         (void)QTest::qWaitFor([&s] { return s.Freed > 0; }, 2000);
         QTest::qWait(250);  // a freed bar repeats no more
         if (button && !cb::desktop::IsGone(button)) QTest::mouseRelease(held, Qt::LeftButton);
     }},
    {"print preview: the creator's navigator click handler, a click on Next",
     [](TScene& s, bool window) {
         ShownPreview(s, window)->SetPageNavigatorClass([&s](QWidget* parent) {
             auto* nav = new TOpenNavigator(parent);
             nav->OnButtonClicked = [&s](TPlotNavigateBtn) { s.Free(); };
             return nav;
         });
         s.Window->show();
     },
     [](TScene& s) {
         auto* form = static_cast<TChartPreview*>(s.Watched.data());
         form->PageNavigator()->EnableButtons();
         QTest::mouseClick(form->PageNavigator()->Button(nbNext), Qt::LeftButton);
     }},
    {"print preview: the PDF file's question, a click on Print",
     [](TScene& s, bool window) {
         TChartPreview* form = ShownPreview(s, window);
         form->OnAskPdfFile = [&s] {
             s.Free();
             return std::string("/dev/null");
         };
         s.Window->show();
         form->CBPrinters->setCurrentIndex(form->CBPrinters->count() - 1);
         s.Printer->setOutputFileName({});
     },
     [](TScene& s) { QTest::mouseClick(static_cast<TChartPreview*>(s.Watched.data())->BPrint, Qt::LeftButton); }},
    {"export dialog: a descendant's Data page, the dialog shown",
     [](TScene& s, bool window) { ExportForm(s, window)->OnPrepare = [&s] { s.Free(); }; },
     [](TScene& s) { s.Window->show(); }, false},
    {"export dialog: a descendant's series question, the Data tab clicked",
     [](TScene& s, bool window) {
         TAnsweringExportForm* form = ExportForm(s, window);
         s.Window->show();
         form->OnHasSeries = [&s] { s.Free(); };
     },
     [](TScene& s) {
         auto* form = static_cast<TAnsweringExportForm*>(s.Watched.data());
         ClickTab(form->PageControl1, form->TabData);
     }},
    {"export dialog: a descendant's native stream, File size ticked",
     [](TScene& s, bool window) {
         TAnsweringExportForm* form = ExportForm(s, window);
         s.Window->show();
         ClickTab(form->PageControl1, form->TabNative);
         form->OnStream = [&s] { s.Free(); };
     },
     [](TScene& s) {
         QCheckBox* box = static_cast<TAnsweringExportForm*>(s.Watched.data())->CBFileSize;
         QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
     }},
};

bool Chosen(const std::string& name) {
    const QString only = qEnvironmentVariable("CB_LIFETIME_CASES");
    return only.isEmpty() || QString::fromStdString(name).contains(only);
}

}  // namespace

TEST(NavigatorAndDialogsFreedWhileBusy, AHandlerOrOverrideFreesTheWidgetOrItsWindow) {
    for (const TCase& c : kCases)
        for (const bool window : {false, true}) {
            if (window && !c.Window) continue;
            const std::string name = std::string(c.Name) + (window ? ", frees the window" : ", frees the widget");
            if (!Chosen(name)) continue;
            SCOPED_TRACE(name);
            TScene s;
            c.Build(s, window);
            ASSERT_TRUE(s.Watched) << "the scene stands";
            c.Drive(s);
            EXPECT_EQ(s.Freed, 1) << "the handler ran";
            // Taken away at once, deleted once the calls are over; the
            // window (a plain one) went at once.
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(s.Watched)) << "the widget reads as gone, then goes";
            EXPECT_TRUE(s.Victim.isNull());
            // The program goes on: another window paints and takes keys.
            QLineEdit other;
            other.show();
            QApplication::setActiveWindow(&other);
            other.setFocus();
            QTest::keyClicks(&other, "ok");
            EXPECT_EQ(other.text(), QStringLiteral("ok"));
        }
}
