// The formats' options forms freed by a caller's Refresh: the form shows
// its format's choices as it is shown (the user picks its page), and an
// override that frees the form and its format there leaves the form taken
// away (hidden, read as gone) until the calls are over; nothing reads the
// form or its format once they went.
#include "chartexport/core/ExportOptionsForm.h"
#include "chartexport/metafile/EMFExportFormat.h"
#include "chartexport/metafile/EMFOptions.h"
#include "chartexport/raster/BMPExportFormat.h"
#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"
#include "chartexport/raster/RasterOptions.h"
#include "tests/common/DeferredDeletes.h"

#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace cb::chartexport;

namespace {

// A caller's form of one of the formats: its Refresh runs the form's own,
// then the handler.
template <class TForm>
class TCallerForm : public TForm {
public:
    using TForm::TForm;
    void Refresh() override {
        TForm::Refresh();
        if (OnRefreshed) OnRefreshed();
    }
    std::function<void()> OnRefreshed;
};

// A caller's own form on the base.
class TPlainForm : public TExportOptionsForm {
public:
    TPlainForm() { new QLabel(QStringLiteral("Plain"), this); }
    void Refresh() override {
        if (OnRefreshed) OnRefreshed();
    }
    std::function<void()> OnRefreshed;
};

// A form and the format it shows, held as a caller holds them.
struct THeld {
    std::shared_ptr<TPlotExportFormat> format;
    std::unique_ptr<TExportOptionsForm> form;
    std::function<void()>* onRefreshed = nullptr;  // the form's handler
};

// The format set up first as prepare says.
template <class TFormat, class TForm>
THeld Make(const std::function<void(TFormat&)>& prepare = {}) {
    THeld held;
    auto format = std::make_shared<TFormat>();
    if (prepare) prepare(*format);
    auto form = std::make_unique<TCallerForm<TForm>>(*format);
    held.onRefreshed = &form->OnRefreshed;
    held.format = std::move(format);
    held.form = std::move(form);
    return held;
}

}  // namespace

TEST(OptionsFormFreed, ByItsOwnRefreshAsItsPageIsPicked) {
    const struct {
        const char* name;
        std::function<THeld()> make;
    } cases[] = {
        {"a form of the caller's own",
         [] {
             THeld held;
             auto form = std::make_unique<TPlainForm>();
             held.onRefreshed = &form->OnRefreshed;
             held.form = std::move(form);
             return held;
         }},
        {"the JPEG options", [] { return Make<TJPEGExportFormat, TPlotJPEGOptions>(); }},
        {"the PNG options", [] { return Make<TPNGExportFormat, TPlotPNGOptions>(); }},
        {"the GIF options", [] { return Make<TGIFExportFormat, TPlotGIFOptions>(); }},
        // Shown, the form goes back to the default colours, which it would
        // write into the freed format.
        {"the BMP options",
         [] { return Make<TBMPExportFormat, TBMPOptions>([](TBMPExportFormat& f) { f.Colors = bc8bit; }); }},
        {"the metafile options", [] { return Make<TEMFExportFormat, TEMFOptions>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* tabs = new QTabWidget(&window);
        (new QVBoxLayout(&window))->addWidget(tabs);
        tabs->addTab(new QLabel(QStringLiteral("Size")), QStringLiteral("Size"));
        THeld held = c.make();
        QPointer<TExportOptionsForm> form(held.form.get());
        tabs->addTab(form, QStringLiteral("Options"));
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(form->isHidden());

        // The holder lets go of both as the form shows the format's choices.
        int refreshed = 0;
        *held.onRefreshed = [&] {
            ++refreshed;
            held.format.reset();
            held.form.reset();
        };
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        EXPECT_EQ(refreshed, 1);
        ASSERT_TRUE(form) << "deleted inside its own show";
        EXPECT_TRUE(cb::desktop::IsGone(form.data()));
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(form));
        EXPECT_EQ(tabs->count(), 1);
    }
}
