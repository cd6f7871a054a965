// The number format dialog: a format read into the controls and built back.
#include "charteditors/format/FormatEditor.h"
#include "EditorTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace cb::charteditors;

namespace {

// Each case loads Format into the dialog, checks the controls it sets, then clicks Button1 and
// expects the same text back, so reading and building must agree. For example, "0.0%" ticks
// percent with 1 decimal and 1 digit.
TEST(FormatEditor, ReadsAFormatAndBuildsItBack) {
    struct Case {
        const char* format;
        bool number, thousands, percent, fixed;
        int decimals, digits;
    };
    // "#,##0.###" has three decimals with fixed off, while "#,##0.00" has two with fixed on. "0.0
    // kg" is not a number format, so it expects the radio off and zero counts.
    for (const Case c : {Case{"#,##0.00", true, true, false, true, 2, 1}, Case{"0.0%", true, false, true, true, 1, 1},
                         Case{"#,##0.###", true, true, false, false, 3, 1}, Case{"0", true, false, false, false, 0, 1},
                         Case{"0.0 kg", false, false, false, false, 0, 0}}) {
        TFormatEditor d;
        d.Format = c.format;
        // Format is assigned before show(), and the controls are checked only after it.
        d.show();
        EXPECT_EQ(d.RBInteger->isChecked(), c.number) << c.format;
        EXPECT_TRUE(d.Panel1->isVisible());
        if (c.number) {
            EXPECT_EQ(d.CBThousands->isChecked(), c.thousands) << c.format;
            EXPECT_EQ(d.CBPercent->isChecked(), c.percent) << c.format;
            EXPECT_EQ(d.CBFixedDecimals->isChecked(), c.fixed) << c.format;
            EXPECT_EQ(d.UpDown1->value(), c.decimals) << c.format;
            EXPECT_EQ(d.UpDown2->value(), c.digits) << c.format;
            // A percent format disables both the thousands and the currency boxes; any other
            // number format leaves them enabled.
            EXPECT_EQ(d.CBThousands->isEnabled(), !c.percent) << c.format;
            EXPECT_EQ(d.CBCurrency->isEnabled(), !c.percent) << c.format;
        } else {
            // A format outside the number pattern is kept verbatim as the custom combo's text, so
            // Button1 can return it unchanged.
            EXPECT_TRUE(d.RBCustom->isChecked());
            EXPECT_EQ(d.CBCustom->currentText(), c.format);
        }
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        EXPECT_EQ(d.Format, c.format);
    }
}

TEST(FormatEditor, BuildsIntegerDigitsWithThousands) {
    struct Case {
        int digits;
        bool thousands;
        const char* format;
    };
    // UpDown2 counts the zeros, and '#' fills in when thousands are on. 0 digits with thousands
    // gives "#,###", 1 gives "#,##0", and 5 gives "00,000".
    for (const Case c : {Case{0, false, "#"}, Case{0, true, "#,###"}, Case{2, false, "00"}, Case{1, true, "#,##0"},
                         Case{5, true, "00,000"}}) {
        TFormatEditor d;
        d.Format = "0";
        d.show();
        d.UpDown2->setValue(c.digits);
        d.CBThousands->setChecked(c.thousands);
        // TheFormat builds the text from the current controls without pressing a button.
        EXPECT_EQ(d.TheFormat(), c.format) << c.digits;
    }
}

TEST(FormatEditor, DateFormatsAndCancel) {
    TFormatEditor d;
    d.Format = "mm-yyyy";
    d.show();
    EXPECT_TRUE(d.RBDate->isChecked());
    EXPECT_TRUE(d.CBDate->isEnabled());
    // For a date format the custom combo is disabled and the date combo takes over.
    EXPECT_FALSE(d.CBCustom->isEnabled());
    cbtest::Screenshot(&d, "format_editor_date");

    // The callback runs on the modal dialog that EditValueFormat opens. Button2 discards the
    // decimals change, so the input comes back as it was.
    cbtest::OnNextModal([](QWidget* w) {
        auto* e = dynamic_cast<TFormatEditor*>(w);
        ASSERT_NE(e, nullptr);
        e->UpDown1->setValue(4);
        cbtest::Screenshot(e, "format_editor_number");
        QTest::mouseClick(e->Button2, Qt::LeftButton);
    });
    EXPECT_EQ(EditValueFormat(nullptr, "#,##0.###"), "#,##0.###");
    cbtest::OnNextModal([](QWidget* w) {
        auto* e = dynamic_cast<TFormatEditor*>(w);
        e->UpDown1->setValue(1);
        QTest::mouseClick(e->Button1, Qt::LeftButton);
    });
    // With fixed decimals still off, 1 decimal turns ".###" into ".#".
    EXPECT_EQ(EditValueFormat(nullptr, "#,##0.###"), "#,##0.#");
}

}  // namespace
