#pragma once
// "Axis Increment": asks for an axis increment, a number, or for date-time
// values one of the standard steps or a custom number of days and a time.
// The caller sets the four settings, runs exec() and reads them after OK.
//
// The step list has 26 captions ("One Millisecond" .. "One Year") and the
// engine's step table 27 entries (1 microsecond .. 365 days): caption i
// stands for table entry i + 1, in every direction.
#include <QDialog>
#include <QString>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cb::charteditors {

class TAxisIncrement : public QDialog {
public:
    explicit TAxisIncrement(QWidget* owner = nullptr);

    bool IsDateTime = false;
    bool IsExact = false;
    // Days in date-time mode.
    double Increment = 0;
    // An entry of the engine's step table; kNoStep for none.
    int Step = kNoStep;
    static constexpr int kNoStep = 27;

    QGroupBox* RadioGroup1;    // part
    QRadioButton* RBStandard;  // part
    QRadioButton* RBCustom;    // part
    QComboBox* CBSteps;        // part
    QLabel* LCustom;           // part
    QLineEdit* ECustom;        // part
    QCheckBox* CBExact;        // part
    QPushButton* BOk;          // part
    QPushButton* BCancel;      // part

    // The step table entry of a caption of the list, and back (-1: none).
    static int StepOfCaption(int captionIndex) { return captionIndex + 1; }
    static int CaptionOfStep(int step) { return step >= 1 && step < kNoStep ? step - 1 : -1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChooseStandard();
    void ChooseCustom();
    // The custom form of the increment, as the text OK compares with.
    void ShowCustomText();
    void OkClicked();

    QString FShownText;
};

// The caption of a step of the engine's table ("" for none).
std::string DateTimeStepCaption(int step);
// An increment of days as "[days] [hh:nn:ss]".
std::string CustomIncrementText(double days);
// Reads "[days] [time]", a number or a time; throws cb::chart::ChartException
// naming the text when it is none of them.
double ParseCustomIncrement(const std::string& text);
// The text that names an increment on the axis page.
std::string IncrementText(bool isDateTime, bool exact, const std::string& numberFormat, double increment);
// "Incorrect value. Reason: ..." in a plain message box.
void ShowIncorrectValue(const std::string& message, QWidget* owner = nullptr);

}  // namespace cb::charteditors
