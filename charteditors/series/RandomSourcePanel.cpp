/*
 * Edits how many random sample values a series gets and refills it. Typing stores the count in the
 * series at once, "Apply" calls FillSampleValues with the parsed count, and "Default" puts the
 * series' default count into the text. FLoading mutes the handlers while SetSeries loads.
 * UpdateDefault keeps the checkbox checked and disabled whenever the stored count is 0 or equals
 * the default.
 */
#include "charteditors/series/RandomSourcePanel.h"

#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeries.h"
#include "charteditors/series/SeriesEditorKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

namespace cb::charteditors {

using namespace cb::chart;

TRandomSourcePanel::TRandomSourcePanel(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    ESamples = new QLineEdit(this);
    ESamples->setObjectName("ESamples");
    auto* label = new QLabel("&Number of sample values:", this);
    label->setBuddy(ESamples);
    CBSamplesDefault = new QCheckBox("&Default", this);
    CBSamplesDefault->setObjectName("CBSamplesDefault");
    BApplyRandom = new QPushButton("&Apply", this);
    BApplyRandom->setObjectName("BApplyRandom");
    BApplyRandom->setEnabled(false);
    LMessage = new QLabel(this);
    LMessage->setObjectName("LMessage");
    LMessage->setTextFormat(Qt::PlainText);
    grid->addWidget(label, 0, 0);
    grid->addWidget(ESamples, 0, 1);
    grid->addWidget(CBSamplesDefault, 0, 2);
    grid->addWidget(BApplyRandom, 1, 1);
    grid->addWidget(LMessage, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);

    connect(ESamples, &QLineEdit::textChanged, this, [this] {
        if (!FLoading) SamplesEdited();
    });
    connect(CBSamplesDefault, &QCheckBox::toggled, this, [this](bool on) {
        // Only checking acts: setting the text goes through SamplesEdited, which stores the
        // default count; unchecking does nothing.
        if (FLoading || !on || !Series()) return;
        ESamples->setText(QString::number(Series()->DefaultSampleCount()));
        CBSamplesDefault->setEnabled(false);
    });
    connect(BApplyRandom, &QPushButton::clicked, this, [this] {
        long long n = 0;
        // Parsed again, because out-of-range text only disables the button; such text is ignored
        // here without a message.
        if (!Series() || !ParseInteger(ESamples->text(), n) || n < 1 || n > kSampleCountRange.High) return;
        Series()->FillSampleValues(int(n));
        BApplyRandom->setEnabled(false);
    });
}

TChartSeries* TRandomSourcePanel::Series() const {
    return FSeries.As<TChartSeries>();
}

void TRandomSourcePanel::SetSeries(TChartSeries* series) {
    FSeries.SetElement(series);
    FLoading = true;
    LMessage->clear();
    if (series) {
        const int stored = series->SampleCount();
        // A stored count of 0 or less shows the default, for example stored 0 and default 15 shows
        // "15".
        ESamples->setText(QString::number(stored > 0 ? stored : series->DefaultSampleCount()));
    } else {
        ESamples->clear();
    }
    UpdateDefault();
    BApplyRandom->setEnabled(false);
    FLoading = false;
}

void TRandomSourcePanel::UpdateDefault() {
    const QSignalBlocker quiet(CBSamplesDefault);
    const TChartSeries* s = Series();
    // Count 0 (unset) or a count equal to the default both read as default, so the box is checked
    // and cannot be unchecked.
    const bool isDefault = s && (s->SampleCount() <= 0 || s->SampleCount() == s->DefaultSampleCount());
    CBSamplesDefault->setChecked(isDefault);
    CBSamplesDefault->setEnabled(!isDefault);
}

// Every keystroke: partial input ("", "-") stores 0 (the default count)
// and raises nothing; a count out of bounds is refused with a message.
void TRandomSourcePanel::SamplesEdited() {
    TChartSeries* s = Series();
    if (!s) return;
    long long n = 0;
    const bool number = ParseInteger(ESamples->text(), n);
    // For example "0" or a value above the range shows the message and keeps the stored count; ""
    // or "-" are not numbers and store 0 with Apply disabled.
    if (number && (n < 1 || n > kSampleCountRange.High)) {
        LMessage->setText(QString("The number of sample values must be from 1 to %1.")
                              .arg(QLocale(QLocale::English).toString(kSampleCountRange.High)));
        BApplyRandom->setEnabled(false);
        return;
    }
    LMessage->clear();
    s->SetSampleCount(number ? int(n) : 0);
    UpdateDefault();
    BApplyRandom->setEnabled(number);
}

}  // namespace cb::charteditors
