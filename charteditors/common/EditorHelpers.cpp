/*
 * Shared editor helpers. Message and text boxes run through TModalDialog, so a box that goes with
 * its owner window answers as cancelled. A replaceable confirmation sink answers instead of a box.
 * Value formats convert between the chart's stored notation and the user's local one. Decimals are
 * parsed and printed with the regional decimal separator.
 */
#include "charteditors/common/EditorHelpers.h"

#include "chart/core/PlotTexts.h"
#include "charteditors/common/ModalDialog.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>

namespace cb::charteditors {

QString EngineText(cb::chart::TPlotText text) {
    return QString::fromStdString(cb::chart::PlotText(text));
}

namespace {
// A function-local static built on first use, so SetConfirmSink and ConfirmAt share one sink
// without depending on static initialisation order.
TConfirmSink& ConfirmSink() {
    static TConfirmSink sink;
    return sink;
}
}  // namespace

void SetConfirmSink(TConfirmSink sink) {
    ConfirmSink() = std::move(sink);
}

QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons, QWidget* owner, const QPoint* at) {
    // Parented to the owner's top-level window, so the box goes with that window. PlainText keeps
    // any markup in the text from being rendered.
    TModalDialog<QMessageBox> box(icon, title, text, buttons, owner ? owner->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    if (at) box->move(*at);
    const int answer = box.Run();
    // kGone means the box was destroyed while running. It maps to NoButton, which never compares
    // equal to Yes.
    return answer == TModalDialog<QMessageBox>::kGone ? QMessageBox::NoButton : QMessageBox::StandardButton(answer);
}

bool AskTextDialog(QWidget* owner, const QString& title, const QString& prompt, QString& text) {
    TModalDialog<QInputDialog> box(owner);
    box->setWindowTitle(title);
    box->setLabelText(prompt);
    box->setTextValue(text);
    if (!box.Exec()) return false;
    text = box->textValue();
    return true;
}

bool ConfirmAt(const std::string& message, QWidget* control) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    // A set sink answers in place of any box, and the box is not shown.
    if (ConfirmSink()) return ConfirmSink()(message, control);
    const QPoint at = control ? control->mapToGlobal(QPoint(20, 30)) : QPoint();
    return ShowMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(),
                          QString::fromStdString(message), QMessageBox::Yes | QMessageBox::No, control,
                          control ? &at : nullptr) == QMessageBox::Yes;
}

std::string DeleteQuestion(const std::string& name) {
    return cb::chart::FormatPlotText(cb::chart::TPlotText::txtDeleteSeries, {name});
}

bool ConfirmDelete(const std::string& name, QWidget* control) {
    return ConfirmAt(DeleteQuestion(name), control);
}

void ShowControls(bool visible, const std::vector<QWidget*>& controls) {
    for (QWidget* c : controls)
        if (c) c->setVisible(visible);
}

void AddValueFormatPresets(QStringList& items) {
    items << EngineText(cb::chart::TPlotText::txtValuesFormat) << "0"
          << "0.0"
          << "0.#"
          << "#.#"
          << "#,##0.00;(#,##0.00)"
          << "00e-0"
          << "#.0 \"x10\" E+0"
          << "#.# x10E-#";
}

QString ShownValueFormat(const std::string& format) {
    return QString::fromStdString(cb::os::NumberPictureToLocal(format));
}

std::string StoredValueFormat(const QString& shown) {
    return cb::os::NumberPictureToInvariant(shown.toStdString());
}

void FillValueFormatCombo(QComboBox* combo, const std::string& format) {
    QStringList items;
    AddValueFormatPresets(items);
    // The presets are in stored notation. Each is converted so it can be compared with the current
    // format in the shown notation.
    for (QString& item : items) item = ShownValueFormat(item.toStdString());
    const QString current = ShownValueFormat(format);
    // A format that matches no preset is appended, so setCurrentText finds it among the items.
    if (!items.contains(current)) items << current;
    combo->clear();
    combo->addItems(items);
    combo->setCurrentText(current);
}

// A list given as both source and target keeps its items as they are.
void MoveSelectedItems(QListWidget* from, QListWidget* to) {
    if (from == to) return;
    // i advances only past kept items, because takeItem shifts the next item into slot i. With A,
    // B, C where A and B are selected: A is taken at 0, B moves to 0 and is taken, then C at 0 is
    // kept and i becomes 1.
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            QListWidgetItem* item = from->takeItem(i);
            // Cleared so the moved item does not arrive selected in the target list.
            item->setSelected(false);
            to->addItem(item);
        } else {
            ++i;
        }
    }
}

void MoveAllItems(QListWidget* from, QListWidget* to) {
    if (from == to) return;
    while (from->count() > 0) to->addItem(from->takeItem(0));
}

bool ParseDecimal(const QString& text, double& value) {
    std::string t = text.trimmed().toStdString();
    const char decimal = cb::rtl::FormatSettings().DecimalSeparator;
    // The regional separator becomes '.'. With ',' as separator, "1,5" reads as 1.5, and a typed
    // '.' is left as it is.
    if (decimal != '.') std::replace(t.begin(), t.end(), decimal, '.');
    double v = 0;
    // Text that TryStrToFloat rejects, infinity and NaN all answer false, and value is left
    // unchanged.
    if (!cb::rtl::TryStrToFloat(t, v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

QString DecimalText(double value, int digits) {
    // With 'g' and 15 digits, 0.1 prints as "0.1" and 1e20 as "1e+20". Only the '.' is then
    // swapped for the regional separator.
    QString t = QString::number(value, 'g', digits);
    const char decimal = cb::rtl::FormatSettings().DecimalSeparator;
    if (decimal != '.') t.replace(QLatin1Char('.'), QLatin1Char(decimal));
    return t;
}

}  // namespace cb::charteditors
