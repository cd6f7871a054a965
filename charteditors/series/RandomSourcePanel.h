#pragma once
// The "Random" choice of a series' data source: how many random sample
// values, whether that is the series type's default, and Apply, which
// replaces the points by that many samples. The count is bounded: a number
// past the chart's kSampleCountRange (or below 1) is refused with a message beside the
// box and Apply stays off, so a slip of the keyboard never fills memory.
#include "charteditors/common/EditedObject.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cb::chart {
class TChartSeries;
}

namespace cb::charteditors {

class TRandomSourcePanel : public QWidget {
public:
    explicit TRandomSourcePanel(QWidget* parent = nullptr);
    // Loads the count from the series (not owned, forgotten when it goes;
    // none empties the panel).
    void SetSeries(cb::chart::TChartSeries* series);
    cb::chart::TChartSeries* Series() const;

    QLineEdit* ESamples;          // part
    QCheckBox* CBSamplesDefault;  // part
    QPushButton* BApplyRandom;    // part
    QLabel* LMessage;             // part

private:
    void SamplesEdited();
    void UpdateDefault();
    TObjectGuard FSeries;
    bool FLoading = false;
};

}  // namespace cb::charteditors
