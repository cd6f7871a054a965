// The message dialog's values at the ends of what it accepts: icon kinds
// and button sets of every 8-bit value, texts empty, huge, not UTF-8 or
// holding NULs. Each is shown, answered and painted.
#include "app/ui/dialogs/CubeBrowserInterface.h"
#include "app/ui/dialogs/MessageDialog.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace cb::app;

namespace {

// The buttons the dialog shows, by caption.
std::vector<std::string> Shown(const TfrmUI& form) {
    std::vector<std::string> captions;
    for (QPushButton* b : {form.btnFirst, form.btnSecond, form.btnThird})
        if (!b->isHidden()) captions.push_back(b->text().toStdString());
    return captions;
}

int IconsShown(const TfrmUI& form) {
    return !form.imgError->isHidden() + !form.imgWarning->isHidden() + !form.imgInfo->isHidden();
}

}  // namespace

// Every 8-bit icon kind and button set: a kind past the error icon shows
// none, a set past Yes/No/Cancel is the OK set, so the dialog can always be
// answered, and Escape gives the answer of that set's cancel button.
TEST(MessageDialogDoors, EveryIconKindAndButtonSet) {
    TfrmUI form;
    form.SetText("Which?");
    for (int kind = 0; kind <= 255; ++kind) {
        form.SetIconKind(std::uint8_t(kind));
        EXPECT_EQ(IconsShown(form), kind >= 1 && kind <= 3 ? 1 : 0) << kind;
        EXPECT_EQ(form.IconKind(), kind <= 3 ? kind : 0) << kind;
    }
    const std::vector<std::string> ok = {"&OK"};
    for (int set : {0, 1, 2, 3, 4, 127, 255}) {
        SCOPED_TRACE(set);
        form.SetButtonSet(std::uint8_t(set));
        const int held = set <= 3 ? set : 0;
        EXPECT_EQ(form.ButtonSet(), held);
        if (held == bsOk) {
            EXPECT_EQ(Shown(form), ok);
            EXPECT_EQ(form.CancelButton(), form.btnFirst);
            EXPECT_GE(form.btnFirst->x(), 0);
            EXPECT_LE(form.btnFirst->geometry().right(), form.width());
        }
    }
}

// Texts at their ends go to the dialog as they stand (what Qt cannot show
// of them is replaced, nothing is cut off unseen), the dialog keeps within
// the screen, and each is painted and answered.
TEST(MessageDialogDoors, TextsAtTheirEnds) {
    TCubeBrowserInterface ui;
    TfrmUI& form = *ui.Dialog();
    const std::string texts[] = {
        "",
        std::string(1, '\0'),
        std::string("a\0b", 3),
        "\xFF\xFE\xC3",
        std::string(100000, 'w'),
        [] {
            std::string s;
            for (int i = 0; i < 500; ++i) s += "line\r\n";
            return s;
        }(),
        "<b>not</b> &amp; markup",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        QTimer::singleShot(0, &form, [&form] {
            QImage picture(form.size(), QImage::Format_ARGB32);
            form.render(&picture);
            form.btnFirst->click();
        });
        ui.ShowError(text);
        EXPECT_EQ(form.Text(), text);
        EXPECT_LE(form.height(), 2000);
        EXPECT_LE(form.width(), 452);
        EXPECT_EQ(form.lblDisplayText->textFormat(), Qt::PlainText);
    }
}

// Messages in other scripts (right to left, wide letters, combining marks,
// letters above U+FFFF, 100,000 of them) are shown whole and as they are
// written, within the screen, each with its buttons in the window.
TEST(MessageDialogDoors, TextsInOtherScripts) {
    TCubeBrowserInterface ui;
    TfrmUI& form = *ui.Dialog();
    const std::string manyAstral = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += (i % 40 == 39) ? " " : "\xF0\x9D\x90\x80";
        return s;
    }();
    const std::string texts[] = {
        "\xD9\x84\xD8\xA7 \xD9\x8A\xD9\x85\xD9\x83\xD9\x86 \xD9\x81\xD8\xAA\xD8\xAD "
        "\xD8\xA7\xD9\x84\xD9\x85\xD9\x83\xD8"
        "\xB9\xD8\xA8 \"Sales\".",
        "\xE6\x97\xA0\xE6\xB3\x95\xE6\x89\x93\xE5\xBC\x80\xE6\x95\xB0\xE6\x8D\xAE\xE7\xAB\x8B\xE6\x96\xB9\xE3\x80\x82",
        "Cube \xF0\x9F\x8C\x8A\xF0\x9F\x98\x80 \xF0\xA0\x80\x80\xF0\xA0\x80\x81 could not be opened.",
        "e\xCC\x81\xCC\x81\xCC\x81 n\xCC\x83 a\xCC\x8A",
        manyAstral,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        for (const auto& ask : {std::function<void()>([&] { ui.ShowInformation(text); }),
                                std::function<void()>([&] { EXPECT_FALSE(ui.ConfirmYesNo(text)); })}) {
            QTimer::singleShot(0, &form, [&form] {
                QImage picture(form.size(), QImage::Format_ARGB32);
                form.render(&picture);
                for (QPushButton* b : {form.btnFirst, form.btnSecond, form.btnThird})
                    if (!b->isHidden()) {
                        EXPECT_GE(b->x(), 0);
                        EXPECT_LE(b->geometry().right(), form.width());
                    }
                (form.btnSecond->isHidden() ? form.btnFirst : form.btnSecond)->click();
            });
            ask();
            EXPECT_EQ(form.lblDisplayText->text().toStdString(), text);
            EXPECT_LE(form.height(), 2000);
            EXPECT_LE(form.width(), 452);
        }
    }
}
