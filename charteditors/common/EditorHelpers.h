#pragma once
// Small helpers several editors and the companion controls share.
#include <QMessageBox>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace cb::chart {
enum class TPlotText : int;
}

class QComboBox;
class QListWidget;
class QWidget;

namespace cb::charteditors {

// One of the chart's own texts, for a caption.
QString EngineText(cb::chart::TPlotText text);

// A message box over the owner's window with the text shown as written.
// The box may go while it is up (with that window): the answer is then
// QMessageBox::NoButton. at, when given, places it (global coordinates).
QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons, QWidget* owner,
                                           const QPoint* at = nullptr);

// Asks for a text over the owner's window (title, prompt, start text);
// False on Cancel or when the box went with that window.
bool AskTextDialog(QWidget* owner, const QString& title, const QString& prompt, QString& text);

// A Yes/No question; True on Yes. With a control the box is placed at its
// client origin plus (20, 30), else centred as usual.
bool ConfirmAt(const std::string& message, QWidget* control = nullptr);
// "Delete NAME ?".
bool ConfirmDelete(const std::string& name, QWidget* control = nullptr);
// The question ConfirmDelete asks.
std::string DeleteQuestion(const std::string& name);
// Replaces the boxes ConfirmAt shows (tests): gets the text, answers.
using TConfirmSink = std::function<bool(const std::string& message, QWidget* control)>;
void SetConfirmSink(TConfirmSink sink);

void ShowControls(bool visible, const std::vector<QWidget*>& controls);

// The nine number-format presets, the default "#,##0.###" first, as the
// chart stores them.
void AddValueFormatPresets(QStringList& items);
// A values format as the user reads and types it (in the separators of the
// user's settings), and the format the chart stores for such a text.
QString ShownValueFormat(const std::string& format);
std::string StoredValueFormat(const QString& shown);
// The presets and the format (added when it is none of them), all as the
// user reads them; the format becomes the combo's text.
void FillValueFormatCombo(QComboBox* combo, const std::string& format);

// Appends the selected items of from (with their data) to to, in order,
// then removes them from from.
void MoveSelectedItems(QListWidget* from, QListWidget* to);
// Appends all items of from to to, then clears from.
void MoveAllItems(QListWidget* from, QListWidget* to);

// A decimal number typed by the user, in the notation DecimalText shows:
// the decimal separator of the regional settings, or '.', and no thousands
// grouped (so "1.234" is never 1234). None for partial or bad input ("",
// "-", "1e", "abc"), so a handler that runs on every keystroke never raises.
bool ParseDecimal(const QString& text, double& value);
// A number as an editor shows it for typing: to `digits` significant
// digits, with the decimal separator of the regional settings.
QString DecimalText(double value, int digits = 15);

}  // namespace cb::charteditors
