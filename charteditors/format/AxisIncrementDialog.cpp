/*
 * Provides the axis increment dialog and the free functions that turn increments into text and
 * back. Date-time increments are days. A standard step is a combo caption index, mapped one place
 * up into the engine's step table. A custom increment is shown as whole days plus an hh:nn:ss time
 * and read back by ParseCustomIncrement. showEvent loads the caller's IsDateTime, IsExact,
 * Increment and Step into the controls, and the radio buttons switch between standard and custom
 * mode. OkClicked writes values back only when they parse; on failure it shows a warning and keeps
 * the dialog open.
 */
#include "charteditors/format/AxisIncrementDialog.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "charteditors/common/EditorHelpers.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace cb::charteditors {

using cb::chart::kDateTimeSteps;

namespace {

const char* const kStepCaptions[] = {"One Millisecond", "One Second", "Five Seconds", "Ten Seconds", "Fifteen Seconds",
                                     "Thirty Seconds",  "One Minute", "Five Minutes", "Ten Minutes", "Fifteen Minutes",
                                     "Thirty Minutes",  "One Hour",   "Two Hours",    "Six Hours",   "Twelve Hours",
                                     "One Day",         "Two Days",   "Three Days",   "One Week",    "Half Month",
                                     "One Month",       "Two Months", "Three Months", "Four Months", "Six Months",
                                     "One Year"};
constexpr int kStepCaptionCount = int(sizeof(kStepCaptions) / sizeof(kStepCaptions[0]));
// The captions skip table entry 0, so the table holds exactly one entry more than the list.
static_assert(kStepCaptionCount + 1 == cb::chart::kDateTimeStepCount);

// hh:nn:ss, and the milliseconds when the time has any (1.5 seconds is
// not one second).
std::string TimeText(double dayFraction) {
    // Rounded to whole milliseconds: 1.5 seconds is 1.5/86400 days, giving ms = 1500, and 1500 %
    // 1000 = 500 picks the form with .zzz.
    const long long ms = std::llround(dayFraction * 86400000.0);
    return cb::rtl::FormatDateTime(ms % 1000 != 0 ? "hh:nn:ss.zzz" : "hh:nn:ss", dayFraction);
}

// "h:n" or "h:n:s" (seconds may carry a fraction), within a day, parted by
// the regional time separator or ':'; the seconds' fraction after '.' or the
// regional decimal separator.
bool TryParseTime(const std::string& text, double& days) {
    const auto& fs = cb::rtl::FormatSettings();
    std::string t = text;
    // The first two time separators part hours, minutes and seconds; what
    // follows is the seconds' fraction.
    int separators = 0;
    // Example with '.' as time separator and ',' as decimal separator: "1.30.15,5" becomes
    // "1:30:15.5", and a third '.' is left as it is.
    for (char& c : t) {
        if (c == ':' || (c == fs.TimeSeparator && separators < 2)) {
            c = ':';
            ++separators;
        } else if (c == fs.DecimalSeparator && separators == 2) {
            c = '.';
        }
    }
    int h = 0, m = 0;
    double s = 0;
    char extra = 0;
    // Three fields with nothing after them is h:n:s; a fourth match means trailing text and fails.
    // Fewer than three retries as h:n, where a trailing character again fails.
    int n = std::sscanf(t.c_str(), "%d:%d:%lf%c", &h, &m, &s, &extra);
    if (n < 3) {
        s = 0;
        n = std::sscanf(t.c_str(), "%d:%d%c", &h, &m, &extra);
        if (n != 2) return false;
    } else if (n != 3) {
        return false;
    }
    // Only times within one day pass, so 24:00 or 12:60 are refused. Example: "1:30" gives (3600 +
    // 1800) / 86400 = 0.0625 days.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s >= 60) return false;
    days = (h * 3600.0 + m * 60.0 + s) / 86400.0;
    return true;
}

// A number in the notation of the regional settings only: where '.' parts
// the time, "1.30" is a time and not a number.
bool TryParseRegionalNumber(const std::string& text, double& value) {
    const char decimal = cb::rtl::FormatSettings().DecimalSeparator;
    // With ',' as decimal separator, "1.30" is refused here, and ParseCustomIncrement then reads
    // it as a time.
    if (decimal != '.' && text.find('.') != std::string::npos) return false;
    return ParseDecimal(QString::fromStdString(text), value);
}

}  // namespace

std::string DateTimeStepCaption(int step) {
    const int i = TAxisIncrement::CaptionOfStep(step);
    // Steps outside 1..26 have no caption and give an empty string.
    return i < 0 ? std::string() : kStepCaptions[i];
}

std::string CustomIncrementText(double days) {
    // Zero and negative increments are never shown as such; table entry 2's time stands in, and OK
    // on that untouched text keeps the old Increment.
    if (days <= 0) return TimeText(kDateTimeSteps[2]);  // one second
    if (days >= 1) {
        // Example: 1.5 days gives "1 12:00:00", while exactly 2 gives "2" with no time.
        const double whole = std::floor(days);
        std::string text = std::to_string(static_cast<long long>(whole));
        const double fraction = days - whole;
        if (fraction > 0) text += " " + TimeText(fraction);
        return text;
    }
    return TimeText(days);
}

double ParseCustomIncrement(const std::string& text) {
    const std::string t = cb::rtl::Trim(text);
    double value = 0;
    const auto blank = t.find(' ');
    if (blank != std::string::npos) {
        double days = 0, time = 0;
        // After the first blank comes the time; the days before it are read by ParseDecimal.
        // Example: "2 06:00" gives 2 + 0.25 = 2.25.
        const std::string timeText = cb::rtl::Trim(t.substr(blank + 1, 255));
        if (!ParseDecimal(QString::fromStdString(t.substr(0, blank)), days) || !TryParseTime(timeText, time))
            throw cb::chart::ChartException("\"" + text + "\" is not a number of days and a time");
        return days + time;
    }
    // Tried in this order: a number in regional notation, then a time, then any text ParseDecimal
    // accepts. Text that none of them accepts throws.
    if (TryParseRegionalNumber(t, value)) return value;
    if (TryParseTime(t, value)) return value;
    if (ParseDecimal(QString::fromStdString(t), value)) return value;
    throw cb::chart::ChartException("\"" + text + "\" is not a valid number or time");
}

std::string IncrementText(bool isDateTime, bool exact, const std::string& numberFormat, double increment) {
    if (!isDateTime) return cb::rtl::FormatFloat(numberFormat, increment);
    if (exact) {
        // Exact increments are named by their step's caption when the table entry has one; any
        // other increment falls through to the custom text.
        const int step = cb::chart::DateTimeStepIndex(increment);
        if (TAxisIncrement::CaptionOfStep(step) >= 0) return DateTimeStepCaption(step);
    }
    return CustomIncrementText(increment);
}

void ShowIncorrectValue(const std::string& message, QWidget* owner) {
    ShowMessageBox(
        QMessageBox::Warning, QString(),
        QString::fromStdString(cb::chart::FormatPlotText(cb::chart::TPlotText::txtIncorrectValue, {message})),
        QMessageBox::Ok, owner);
}

TAxisIncrement::TAxisIncrement(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Axis Increment");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    RadioGroup1 = new QGroupBox("Increment:", this);
    RBStandard = new QRadioButton("&Standard:", RadioGroup1);
    RBCustom = new QRadioButton("&Custom:", RadioGroup1);
    CBSteps = new QComboBox(RadioGroup1);
    // Combo index i stands for step i + 1, so the list is filled in table order.
    for (const char* caption : kStepCaptions) CBSteps->addItem(caption);
    auto* group = new QGridLayout(RadioGroup1);
    group->addWidget(RBStandard, 0, 0);
    group->addWidget(CBSteps, 0, 1);
    group->addWidget(RBCustom, 1, 0);
    LCustom = new QLabel("&Increment:", this);
    ECustom = new QLineEdit(this);
    LCustom->setBuddy(ECustom);
    CBExact = new QCheckBox("&Exact Date Time", this);
    BOk = new QPushButton("OK", this);
    BOk->setDefault(true);
    BCancel = new QPushButton("Cancel", this);

    auto* custom = new QHBoxLayout;
    custom->addWidget(LCustom);
    custom->addWidget(ECustom, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CBExact);
    buttons->addStretch();
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(RadioGroup1);
    top->addLayout(custom);
    top->addLayout(buttons);
    setTabOrder(RBStandard, CBSteps);
    setTabOrder(CBSteps, RBCustom);
    setTabOrder(RBCustom, ECustom);
    setTabOrder(ECustom, CBExact);
    setTabOrder(CBExact, BOk);
    setTabOrder(BOk, BCancel);

    connect(RBStandard, &QRadioButton::clicked, this, [this] { ChooseStandard(); });
    connect(RBCustom, &QRadioButton::clicked, this, [this] { ChooseCustom(); });
    connect(CBSteps, &QComboBox::activated, this, [this](int i) { Step = StepOfCaption(i); });
    // Only unchecking acts, moving from standard to custom mode; the box is enabled only in
    // standard mode.
    connect(CBExact, &QCheckBox::clicked, this, [this](bool on) {
        if (on) return;
        IsExact = false;
        RBCustom->setChecked(true);
        ChooseCustom();
    });
    connect(BOk, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAxisIncrement::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the window, keeps the controls as
    // they are; only a show by the program reloads them.
    if (event->spontaneous()) return;
    cb::chart::ApplyTranslationHook(this);
    CBExact->setVisible(IsDateTime);
    CBExact->setChecked(IsExact);
    if (IsDateTime) {
        RadioGroup1->setVisible(true);
        ECustom->setToolTip(QString::fromStdString(cb::chart::PlotText(cb::chart::TPlotText::txtEnterDateTime)));
        // FShownText is set here for both branches; the standard branch then clears the edit box.
        ShowCustomText();
        // Standard mode needs both the exact flag and a step with a caption; kNoStep or step 0
        // opens in custom mode.
        if (IsExact && CaptionOfStep(Step) >= 0) {
            RBStandard->setChecked(true);
            CBSteps->setEnabled(true);
            CBSteps->setCurrentIndex(CaptionOfStep(Step));
            ECustom->clear();
            ECustom->setEnabled(false);
            CBExact->setEnabled(true);
            CBSteps->setFocus();
        } else {
            RBCustom->setChecked(true);
            CBSteps->setCurrentIndex(-1);
            CBSteps->setEnabled(false);
            CBExact->setEnabled(false);
            ECustom->setEnabled(true);
        }
    } else {
        // A number: only the edit box (the layout moves it up).
        RadioGroup1->setVisible(false);
        RBCustom->setChecked(true);
        ECustom->setToolTip(QString());
        // The shown number is remembered in FShownText, so OK on unchanged text keeps Increment
        // exactly as given.
        ECustom->setText(DecimalText(Increment, 15));
        FShownText = ECustom->text();
        ECustom->setEnabled(true);
        ECustom->setFocus();
        adjustSize();
    }
}

void TAxisIncrement::ChooseStandard() {
    ECustom->setEnabled(false);
    IsExact = true;
    CBExact->setChecked(true);
    CBExact->setEnabled(true);
    CBSteps->setEnabled(true);
    const int caption = CaptionOfStep(Step);
    // A step without a caption selects the first one: Step = kNoStep gives caption -1, then index
    // 0, then step 1.
    CBSteps->setCurrentIndex(caption < 0 ? 0 : caption);
    Step = StepOfCaption(CBSteps->currentIndex());
    CBSteps->setFocus();
}

void TAxisIncrement::ChooseCustom() {
    ECustom->setEnabled(true);
    IsExact = false;
    CBExact->setChecked(false);
    CBExact->setEnabled(false);
    CBSteps->setEnabled(false);
    // Reloads the edit box from Increment, which discards any text typed before.
    ShowCustomText();
    ECustom->setFocus();
}

void TAxisIncrement::ShowCustomText() {
    ECustom->setText(QString::fromStdString(CustomIncrementText(Increment)));
    FShownText = ECustom->text();
}

void TAxisIncrement::OkClicked() {
    // The custom text as shown, untouched, keeps the increment it stands
    // for: the text rounds what it shows.
    if (ECustom->text() == FShownText && (!IsDateTime || RBCustom->isChecked())) return accept();
    try {
        const std::string text = ECustom->text().toStdString();
        if (!IsDateTime) {
            double value = 0;
            if (!ParseDecimal(ECustom->text(), value))
                throw cb::chart::ChartException("\"" + text + "\" is not a valid number");
            Increment = value;
        } else if (RBCustom->isChecked()) {
            Increment = ParseCustomIncrement(text);
        } else {
            // max guards an empty selection (-1), which would otherwise give step 0.
            Step = StepOfCaption(std::max(0, CBSteps->currentIndex()));
            Increment = kDateTimeSteps[Step];
        }
    } catch (const std::exception& e) {
        ShowIncorrectValue(e.what(), this);
        return;
    }
    accept();
}

}  // namespace cb::charteditors
