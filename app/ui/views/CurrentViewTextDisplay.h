#pragma once
// The text summary of the current grid view, in a small window of its own.
#include "app/ui/widgets/ContentForm.h"

#include <QPointer>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace cb::app {

class TfrmCurrentViewTextDisplay : public TContentForm {
    Q_OBJECT
public:
    // Centred on the owner when it shows; none centres it on the screen.
    explicit TfrmCurrentViewTextDisplay(QWidget* owner = nullptr);

    // The memo's lines: the text split at its line breaks.
    void SetText(const std::string& text);
    void ApplyTheme(const TTheme* theme) override;
    int exec() override;

    QLabel* lblCaption;                 // part
    QPlainTextEdit* memCurrentDisplay;  // part
    QPushButton* btnClose;              // part

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape presses "Close".
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> FOwner;
};

}  // namespace cb::app
