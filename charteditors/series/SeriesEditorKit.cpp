/*
 * Builds editor pages one grid row at a time and offers two small lookups. Each factory method
 * makes a named child control of the page and hands it to Place. Place puts a captioned control
 * beside a new buddy label, or spreads an uncaptioned one across both columns, then moves to the
 * next row. LastLabel reads the label Place made for the latest control. LabelFor finds a form's
 * label by its buddy, and ParseInteger reads a whole number from text.
 */
#include "charteditors/series/SeriesEditorKit.h"

#include "charteditors/common/EditorButtons.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cb::charteditors {

TEditorGrid::TEditorGrid(QWidget* page) : FPage(page), FGrid(new QGridLayout(page)) {
    // Controls sit in columns 0 and 1, so stretching the empty column 2 keeps labels and controls
    // at their natural width and gives any extra space to the right side.
    FGrid->setColumnStretch(2, 1);
}

void TEditorGrid::Place(QWidget* control, const char* caption) {
    // Cleared first, so after an uncaptioned control LastLabel returns none rather than the label
    // of an earlier row.
    FLastLabel = nullptr;
    if (caption && *caption) {
        FLastLabel = new QLabel(QString::fromUtf8(caption), FPage);
        FLastLabel->setBuddy(control);
        FGrid->addWidget(FLastLabel, FRow, 0);
        FGrid->addWidget(control, FRow, 1);
    } else {
        // Row span 1, column span 2: check boxes and buttons carry their own text, so they take
        // both the label column and the control column.
        FGrid->addWidget(control, FRow, 0, 1, 2);
    }
    ++FRow;
}

QCheckBox* TEditorGrid::Check(const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), FPage);
    c->setObjectName(name);
    Place(c, nullptr);
    return c;
}

QSpinBox* TEditorGrid::Spin(const char* name, const char* caption, int low, int high, int step) {
    auto* s = new QSpinBox(FPage);
    s->setObjectName(name);
    s->setRange(low, high);
    s->setSingleStep(step);
    s->setKeyboardTracking(true);
    Place(s, caption);
    return s;
}

QComboBox* TEditorGrid::Combo(const char* name, const char* caption, std::initializer_list<const char*> items) {
    auto* c = new QComboBox(FPage);
    c->setObjectName(name);
    for (const char* i : items) c->addItem(QString::fromUtf8(i));
    Place(c, caption);
    return c;
}

QLineEdit* TEditorGrid::Edit(const char* name, const char* caption) {
    auto* e = new QLineEdit(FPage);
    e->setObjectName(name);
    Place(e, caption);
    return e;
}

TColorButton* TEditorGrid::ColorButton(const char* name, const char* caption) {
    auto* b = new TColorButton(FPage);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    Place(b, nullptr);
    return b;
}

TButtonPen* TEditorGrid::PenButton(const char* name, const char* caption) {
    auto* b = new TButtonPen(FPage);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    Place(b, nullptr);
    return b;
}

QPushButton* TEditorGrid::Button(const char* name, const char* caption, std::function<void()> onClick) {
    auto* b = new QPushButton(QString::fromUtf8(caption), FPage);
    b->setObjectName(name);
    // The button is the connection's context object, so the callback, which the lambda owns, stops
    // being called once the button is destroyed.
    QObject::connect(b, &QPushButton::clicked, b, [onClick = std::move(onClick)] { onClick(); });
    Place(b, nullptr);
    return b;
}

QLabel* LabelFor(const QWidget* form, const QWidget* control) {
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->buddy() == control) return label;
    return nullptr;
}

bool ParseInteger(const QString& text, long long& value) {
    bool ok = false;
    // Blanks at either end are dropped first. toLongLong fails on empty text, on other characters,
    // or on a number outside long long, and then value is left as it was.
    const long long v = text.trimmed().toLongLong(&ok);
    if (!ok) return false;
    value = v;
    return true;
}

}  // namespace cb::charteditors
