/*
 * Builds the row shared by every data source editor: a label, the source combo and an Apply
 * button. Apply starts disabled and is disabled again on each show. Subclasses turn it on when
 * they collect a change, so CloseQuery can treat "Apply enabled" as "changes pending". The virtual
 * Apply hook decides, by its result, whether the button turns off again.
 */
#include "charteditors/series/SourceEditor.h"

#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "charteditors/common/EditorHelpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

TBaseSourceEditor::TBaseSourceEditor(QWidget* owner) : TEditorForm(owner) {
    auto* column = new QVBoxLayout(this);
    Pan = new QWidget(this);
    Pan->setObjectName("Pan");
    auto* row = new QHBoxLayout(Pan);
    row->setContentsMargins(0, 0, 0, 0);
    LLabel = new QLabel("&Source:", Pan);
    CBSources = new QComboBox(Pan);
    CBSources->setObjectName("CBSources");
    LLabel->setBuddy(CBSources);
    BApply = new QPushButton("&Apply", Pan);
    BApply->setObjectName("BApply");
    BApply->setEnabled(false);
    row->addWidget(LLabel);
    row->addWidget(CBSources, 1);
    row->addWidget(BApply);
    column->addWidget(Pan);
    // The button goes off only when Apply succeeds, so a refused change stays pending and
    // CloseQuery still asks about it.
    connect(BApply, &QPushButton::clicked, this, [this] {
        if (Apply()) BApply->setEnabled(false);
    });
}

TChartSeries* TBaseSourceEditor::EditedSeries() const {
    return Edited().As<TChartSeries>();
}

void TBaseSourceEditor::FormShow() {
    BApply->setEnabled(false);
}

bool TBaseSourceEditor::CloseQuery() {
    if (!BApply->isEnabled()) return true;
    // The message box runs its own event loop, in which this editor may be destroyed; the guard is
    // read before any member is touched.
    const cb::desktop::TWidgetAlive<TBaseSourceEditor> alive(this);
    const auto answer = ShowMessageBox(QMessageBox::Question, windowTitle(),
                                       QString::fromStdString(PlotText(TPlotText::txtApplyChanges)),
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    if (!alive) return true;  // went with its window: nothing left to apply
    if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton) return false;
    if (answer == QMessageBox::No) {
        BApply->setEnabled(false);
        return true;
    }
    // Clicking, rather than calling Apply, runs the same handler, which disables the button on
    // success. The button's enabled state afterwards therefore tells whether applying worked and
    // closing may go on.
    BApply->click();
    return !BApply->isEnabled();
}

}  // namespace cb::charteditors
