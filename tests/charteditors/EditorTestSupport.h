#pragma once
// Shared by the chart editor tests: a sample chart with one series of each
// registered type, the program's chart view (tests/app), answering the
// modal dialogs an editor opens, and screenshots beside the build.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesTypes.h"
#include "charteditors/common/EditorHelpers.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/common/ModalSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace cbtest {

// A 500 x 300 chart, one series of each registered series type, five points
// each ("a" .. "e"), shown offscreen.
inline std::unique_ptr<cb::chart::TChart> MakeSampleChart() {
    cb::chart::RegisterStandardSeriesTypes();
    cb::chart::RegisterExtendedSeriesTypes();
    auto chart = std::make_unique<cb::chart::TChart>();
    chart->resize(500, 300);
    const auto& types = cb::chart::SeriesTypes();
    for (int i = 0; i < types.Count(); ++i) {
        const cb::chart::TPlotSeriesType* type = types.GetItem(i);
        if (!type->SeriesClass || type->FunctionClass) continue;
        cb::chart::TChartSeries* s = chart->AdoptSeries(type->SeriesClass->Create());
        s->SetTitle(type->SeriesClass->Name);
        for (int p = 0; p < 5; ++p) s->AddValue(10 + 3 * p + i, std::string(1, char('a' + p)));
    }
    return chart;
}

// Runs act on the next modal window once it is up (a colour dialog, a
// question box, a modal editor), from the event loop the modal runs.
// The program's regional settings and the toolkit's default locale as they
// were, given back at the end of the scope; Use takes those of a locale, as
// the program takes the system's at start.
class TLocaleScope {
public:
    TLocaleScope() = default;
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;
    ~TLocaleScope() {
        cb::rtl::FormatSettings() = FSettings;
        QLocale::setDefault(FLocale);
    }
    static void Use(const char* name) {
        const QLocale locale{QString::fromLatin1(name)};
        QLocale::setDefault(locale);
        cb::os::LoadRegionalSettings(locale);
    }

private:
    const cb::rtl::TFormatSettings FSettings = cb::rtl::FormatSettings();
    const QLocale FLocale;
};

inline void OnNextModal(std::function<void(QWidget*)> act) {
    int triesLeft = 200;
    WatchForWindow(
        10,
        [triesLeft]() mutable -> QWidget* {
            QWidget* w = QApplication::activeModalWidget();
            if (!w && triesLeft-- == 0) ADD_FAILURE() << "no modal window came up";
            return w;
        },
        std::move(act));
}

// A double click of the left button, ended by its release as a mouse ends
// it. QTest's double click on a widget sends the double-click press alone
// and leaves the button down in what it sends next, so every later move of
// the process would be a drag.
inline void DoubleClick(QWidget* w, QPoint at) {
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// The next colour dialog picks this colour (0x00BBGGRR) and closes with OK.
inline void ChooseColorInNextDialog(unsigned color) {
    OnNextModal([color](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr) << "expected the colour dialog";
        dialog->setCurrentColor(QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
        dialog->accept();
    });
}

// The next colour dialog is cancelled.
inline void CancelNextColorDialog() {
    OnNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr) << "expected the colour dialog";
        dialog->reject();
    });
}

// Keeps a picture of the widget in the build's "screenshots" folder.
// With CB_SCREEN_SHOTS set (a run on a real display) also the whole screen
// as the window manager shows it, as NAME-screen.png.
inline void Screenshot(QWidget* w, const std::string& name) {
    const QString folder = QString(CB_BIN_DIR) + "/../screenshots";
    QDir().mkpath(folder);
    w->grab().save(folder + "/" + QString::fromStdString(name) + ".png");
    if (!qEnvironmentVariableIsSet("CB_SCREEN_SHOTS")) return;
    QCoreApplication::processEvents();
    if (QScreen* screen = w->screen())
        screen->grabWindow(0).save(folder + "/" + QString::fromStdString(name) + "-screen.png");
}

// What a person sees of the controls with a caption inside part of a window:
// each visible one lies inside the window, is as wide as its caption needs,
// and its caption is drawn (the control drawn without it differs). Returns
// how many controls were looked at.
inline int ExpectCaptionsReadable(QWidget* window, QWidget* part) {
    QCoreApplication::processEvents();
    int looked = 0;
    for (QWidget* w : part->findChildren<QWidget*>()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        auto* label = qobject_cast<QLabel*>(w);
        auto* combo = qobject_cast<QComboBox*>(w);
        const QString caption = button  ? button->text()
                                : label ? label->text()
                                : combo ? combo->currentText()
                                        : QString();
        if (caption.isEmpty() || !w->isVisible()) continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().intersects(r)) continue;  // scrolled away
        ++looked;
        const std::string name = w->objectName().isEmpty() ? caption.toStdString() : w->objectName().toStdString();
        EXPECT_TRUE(window->rect().contains(r)) << name << " sticks out of the window";
        if (label) continue;  // a label's text may wrap or elide by design
        EXPECT_GE(w->width(), w->sizeHint().width()) << name << " cuts its caption";
        if (!button) continue;
        const QImage with = w->grab().toImage();
        button->setText(QString());
        const QImage without = w->grab().toImage();
        button->setText(caption);
        int drawn = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) drawn += with.pixel(x, y) != without.pixel(x, y);
        EXPECT_GT(drawn, 10) << name << " shows no caption";
    }
    return looked;
}

// Answers every Yes/No question with answer and keeps the last text asked.
class TConfirmAnswer {
public:
    explicit TConfirmAnswer(bool answer) {
        cb::charteditors::SetConfirmSink([this, answer](const std::string& message, QWidget*) {
            Asked = message;
            ++Count;
            return answer;
        });
    }
    ~TConfirmAnswer() { cb::charteditors::SetConfirmSink({}); }
    std::string Asked;
    int Count = 0;
};

}  // namespace cbtest
