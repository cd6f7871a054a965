// The grid's editor controls (GridEditorControls.h).
#include "grid/edit/GridEditorControls.h"

#include "grid/ExtStringGrid.h"
#include "grid/edit/CharFilter.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/LookupCompletion.h"
#include "grid/util/DateUtils.h"
#include "grid/util/NumberUtils.h"
#include "grid/util/TextUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Strings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>

namespace cb::grid {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Typed characters of a line edit through the kind's filter; a paste as
// typing. True when the key was taken care of here.
bool FilterLineEditKey(QLineEdit& edit, TEditorType kind, QKeyEvent* event) {
    const TEditText state{edit.text(), edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition(),
                          int(edit.selectedText().size())};
    if (event->matches(QKeySequence::Paste)) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (edit.isReadOnly() || !data || !data->hasText()) return true;
        if (const auto next = FilterPaste(kind, state, data->text(), edit.maxLength())) {
            edit.setText(next->Text);
            edit.setCursorPosition(next->SelStart + next->SelLength);
        }
        return true;
    }
    const QString text = event->text();
    if (text.size() != 1 || !text.front().isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QChar ch = text.front();
    const TCharVerdict verdict = FilterTypedChar(kind, state, ch);
    if (verdict == TCharVerdict::Beep) QApplication::beep();
    if (verdict != TCharVerdict::Accept) return true;
    edit.insert(QString(ch));
    return true;
}

// Holds a line edit's text to the filter of its kind whatever brings the
// text in: the keys are filtered before the edit sees them, but the edit's
// menu, the middle button and a drop paste straight into it. The part a
// user edit put in (the text between what stayed before and after it) must
// pass the filter as a typed paste does, else the edit goes back to the
// text it had.
class TTypedTextGuard : public QObject {
public:
    TTypedTextGuard(QLineEdit& edit, std::function<TEditorType()> kind)
        : QObject(&edit), FEdit(edit), FKind(std::move(kind)), FKept(edit.text()) {
        // textEdited comes before textChanged: the text kept is the one
        // the edit had before this edit.
        connect(&edit, &QLineEdit::textEdited, this, [this](const QString& now) { Check(now); });
        // The edit's own text: a change undone inside textEdited is still
        // reported afterwards with the text it undid.
        connect(&edit, &QLineEdit::textChanged, this, [this] { FKept = FEdit.text(); });
    }

private:
    void Check(const QString& now) {
        const QString& was = FKept;
        qsizetype head = 0;
        while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
        qsizetype tail = 0;
        while (tail < was.size() - head && tail < now.size() - head &&
               was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        const QString put = now.mid(head, now.size() - head - tail);
        if (put.isEmpty()) return;  // a deletion
        const TEditText before{was, int(head), int(was.size() - head - tail)};
        const std::optional<TEditText> typed = FilterPaste(FKind(), before, put, FEdit.maxLength());
        if (typed) return;
        const QString back = was;
        FEdit.setText(back);
        FEdit.setCursorPosition(int(head));
    }
    QLineEdit& FEdit;  // owner
    std::function<TEditorType()> FKind;
    QString FKept;
};

// The caret of a line edit at a screen point; false when outside.
bool PlaceLineEditCaret(QLineEdit& edit, const QPoint& global) {
    const QPoint at = edit.mapFromGlobal(global);
    if (!edit.rect().contains(at)) return false;
    edit.deselect();
    edit.setCursorPosition(edit.cursorPositionAt(at));
    return true;
}

// A picture of the format settings (d, m, y; h, n, s; "/" and ":" the
// separators; am/pm) as a Qt date-time format.
QString QtDateTimeFormat(const std::string& picture) {
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    QString out;
    bool afterHour = false;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = char(std::tolower(static_cast<unsigned char>(picture[i])));
        std::size_t n = 1;
        while (i + n < picture.size() && std::tolower(static_cast<unsigned char>(picture[i + n])) == c) ++n;
        const QString run = QString(int(n), QChar(c));
        if (picture.compare(i, 5, "am/pm") == 0 || picture.compare(i, 5, "AM/PM") == 0) {
            out += QStringLiteral("AP");
            i += 5;
            continue;
        }
        switch (c) {
        case 'd':
        case 'y':
            out += run;
            break;
        case 'm':
            out += afterHour ? QString(int(std::min<std::size_t>(n, 2)), QChar('m')) : run.toUpper();
            afterHour = false;
            break;
        case 'h':
            out += QString(int(std::min<std::size_t>(n, 2)), QChar('H'));
            afterHour = true;
            break;
        case 'n':
            out += QString(int(std::min<std::size_t>(n, 2)), QChar('m'));
            break;
        case 's':
            out += QString(int(std::min<std::size_t>(n, 2)), QChar('s'));
            break;
        case '/':
            out += QString(int(n), QChar(fs.DateSeparator));
            break;
        case ':':
            out += QString(int(n), QChar(fs.TimeSeparator));
            break;
        default:
            out += QLatin1Char('\'') + QString::fromStdString(picture.substr(i, n)) + QLatin1Char('\'');
        }
        i += n;
    }
    return out;
}

QDate ToQDate(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return QDate(y, m, day);
}

// Answers the grid's password character for the edit it styles.
class TPasswordStyle : public QProxyStyle {
public:
    explicit TPasswordStyle(const TExtStringGrid& grid) : FGrid(grid) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return static_cast<unsigned char>(FGrid.PasswordChar);
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    const TExtStringGrid& FGrid;  // owner
};

}  // namespace

void ApplyGridEditLength(QLineEdit& edit, const TExtStringGrid& grid) {
    edit.setMaxLength(grid.MaxEditLength() > 0 ? grid.MaxEditLength() : 32767 * 1024);
}

// ---------------------------------------------------------------------------
// TGridSpin

TGridSpin::TGridSpin(TExtStringGrid& grid) : TExtGridSpinEdit(&grid), FGrid(grid) {
    MaxValue = 100;
    MinValue = 0;
    Increment = 1;
    new TTypedTextGuard(*this, [this] {
        return SpinType() == sptFloat ? edFloatSpinEdit : SpinType() == sptNormal ? edSpinEdit : edNormal;
    });
}

void TGridSpin::StepUp() {
    TExtGridSpinEdit::StepUp();
    Fire(true);
}

void TGridSpin::StepDown() {
    TExtGridSpinEdit::StepDown();
    Fire(false);
}

void TGridSpin::FillFromCell(TEditorType kind, const std::string& text) {
    SetXPLook(FGrid.XPLook);
    const TGridEditPart& part = *EditPartOf(FGrid);
    MinValue = part.SpinMin;
    MaxValue = part.SpinMax;
    Increment = part.SpinIncrement;
    MinFloatValue = part.SpinFloatMin;
    MaxFloatValue = part.SpinFloatMax;
    IncrementFloat = part.SpinFloatIncrement;
    const TExtGridSpinType type = kind == edFloatSpinEdit  ? sptFloat
                                  : kind == edTimeSpinEdit ? sptTime
                                  : kind == edDateSpinEdit ? sptDate
                                                           : sptNormal;
    if (type == sptTime) {
        // A time shows the cell's text as it stands.
        SetSpinType(type);
        setText(Q(text));
        return;
    }
    // Setting the type rewrites the text through its value: what the value
    // shows until the user changes it.
    setText(Q(text));
    SetSpinType(type);
    if (type == sptFloat) {
        // The number the text holds, its unit or currency left out.
        double value = 0;
        const std::string number = NormaliseNumberText(text);
        if (!number.empty() && cb::rtl::TryStrToFloat(number, value)) SetFloatValue(value);
    } else if (type == sptDate) {
        // A text that is no date opens on today.
        TDateTime date = 0;
        if (!ParseShortDate(text, date)) SetDateValue(cb::rtl::Now());
    }
}

std::optional<std::string> TGridSpin::CellValue() {
    switch (SpinType()) {
    case sptFloat:
        return FGrid.FormatCellFloat(FloatValue());
    case sptDate:
        return FormatShortDate(DateValue());
    case sptNormal: {
        // A number typed past the range is written as the end it passed.
        std::int64_t typed = 0;
        return TypedValue(typed) ? std::to_string(Value()) : text().toStdString();
    }
    default:
        return text().toStdString();
    }
}

void TGridSpin::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End) {
        // Reported once below, not again by the steps.
        FPageKey = true;
        StepByPageKey(key);
        FPageKey = false;
        // The handler may free the grid with its editor.
        const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
        if (FGrid.OnSpinClick)
            cb::rtl::CallOut(FGrid.OnSpinClick, &FGrid, FGrid.Col(), FGrid.Row(), Value(),
                             key == Qt::Key_PageUp || key == Qt::Key_Home);
        if (!alive) return;
        // A date or a time does not step on these keys: Home and End take
        // the caret to the field the arrows step next.
        if (SpinType() == sptDate || SpinType() == sptTime) TExtGridSpinEdit::keyPressEvent(event);
        return;
    }
    const TEditorType kind = SpinType() == sptFloat ? edFloatSpinEdit : SpinType() == sptNormal ? edSpinEdit : edNormal;
    if (kind != edNormal && FilterLineEditKey(*this, kind, event)) return;
    TExtGridSpinEdit::keyPressEvent(event);
}

void TGridSpin::Fire(bool up) {
    if (FPageKey) return;
    const int col = FGrid.Col(), row = FGrid.Row();
    switch (SpinType()) {
    case sptNormal:
        if (FGrid.OnSpinClick) cb::rtl::CallOut(FGrid.OnSpinClick, &FGrid, col, row, Value(), up);
        break;
    case sptFloat:
        if (FGrid.OnFloatSpinClick) cb::rtl::CallOut(FGrid.OnFloatSpinClick, &FGrid, col, row, FloatValue(), up);
        break;
    case sptDate:
        if (FGrid.OnDateSpinClick) cb::rtl::CallOut(FGrid.OnDateSpinClick, &FGrid, col, row, DateValue(), up);
        break;
    case sptTime:
        if (FGrid.OnTimeSpinClick) cb::rtl::CallOut(FGrid.OnTimeSpinClick, &FGrid, col, row, TimeValue(), up);
        break;
    }
}

// ---------------------------------------------------------------------------
// The combos

template <class TBase>
TGridComboOf<TBase>::TGridComboOf(TExtStringGrid& grid) : TBase(&grid), TFreeableWidget(this), FGrid(grid) {
    this->setInsertPolicy(QComboBox::NoInsert);
    this->SetButtonWidth(16);
    QObject::connect(this, &QComboBox::activated, this, [this](int index) { Chosen(index); });
}

template <class TBase>
bool TGridComboOf<TBase>::event(QEvent* event) {
    return this->TakeEvent(event, [&] { return TBase::event(event); });
}

template <class TBase>
void TGridComboOf<TBase>::FillItems() {
    if constexpr (kWide) {
        // The wide combo keeps its own items.
    } else {
        this->clear();
        for (const std::string& item : FGrid.ComboItems()) this->addItem(Q(item));
    }
}

template <class TBase>
QString TGridComboOf<TBase>::ItemText(const std::string& cellText) const {
    if constexpr (kWide) {
        if (cellText.size() >= 2 && cellText[0] == '|' && cellText[1] == '\\')
            return QString::fromStdU16String(DecodeWideText(cellText));
    }
    return Q(cellText);
}

template <class TBase>
void TGridComboOf<TBase>::FillFromCell(TEditorType kind, const std::string& text) {
    FFilling = true;
    const bool editable = kind == edComboEdit || kind == edUniComboEdit;
    this->hidePopup();
    FillItems();
    this->setEditable(editable);
    // The grid's lookup completes the typed text (Lookup); the combo's own
    // completion would complete it a second time.
    if (editable) this->setCompleter(nullptr);
    this->SetFlat(FGrid.Look() == glSoft || FGrid.Look() == glExt);
    this->SetEtched(this->Flat());
    this->SetXPLook(FGrid.XPLook);
    if (editable) {
        if (QLineEdit* edit = this->lineEdit()) {
            edit->installEventFilter(EditPartOf(FGrid));
            if (!edit->property("cbCompleting").toBool()) {
                edit->setProperty("cbCompleting", true);
                QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString&) {
                    Complete();
                    // What the user typed is reported as a choice of no item.
                    if (FGrid.OnComboChange && !this->Gone())
                        cb::rtl::CallOut(FGrid.OnComboChange, this, FGrid.Col(), FGrid.Row(), -1,
                                         this->currentText().toStdString());
                });
            }
        }
    }
    ResetToCell(text);
    FPicked = false;
    FLastPrefixSize = 0;
    LookupArmed = true;
    FFilling = false;
}

template <class TBase>
void TGridComboOf<TBase>::Select(const std::string& cellText) {
    int index = this->findText(ItemText(cellText));
    const int fallback = EditPartOf(FGrid)->DefaultComboIndex;
    if (index < 0) index = fallback >= 0 && fallback < this->count() ? fallback : 0;
    this->setCurrentIndex(this->count() > 0 ? index : -1);
}

template <class TBase>
void TGridComboOf<TBase>::ResetToCell(const std::string& text) {
    if (this->isEditable()) {
        const QString item = ItemText(text);
        this->setCurrentIndex(this->findText(item));
        this->setEditText(item);
    } else {
        Select(text);
    }
}

template <class TBase>
std::optional<std::string> TGridComboOf<TBase>::CellValue() {
    if constexpr (kWide)
        return EncodeWideText(this->currentText().toStdU16String());
    else
        return this->currentText().toStdString();
}

template <class TBase>
QWidget* TGridComboOf<TBase>::FocusWidget() {
    return this->isEditable() ? static_cast<QWidget*>(this->lineEdit()) : static_cast<QWidget*>(this);
}

template <class TBase>
void TGridComboOf<TBase>::DescribeKeys(TEditorKeyState& state) {
    state.ListStyle = !this->isEditable();
    state.DroppedDown = this->view() && this->view()->isVisible();
    // The wide combo leaves without the cell check (the move checks).
    state.NoCheck = kWide;
}

template <class TBase>
void TGridComboOf<TBase>::EditorShown() {
    if (FGrid.Navigation.AutoComboDropSize) FitDropWidth();
    if (FGrid.MouseActions.DirectComboDrop) this->showPopup();
}

template <class TBase>
void TGridComboOf<TBase>::EditorHidden() {
    this->hidePopup();
    const std::string text = this->currentText().toStdString();
    if (!FGrid.LookupHistory || text.empty()) return;
    if constexpr (kWide) {
        if (this->Items().IndexOf(this->currentText().toStdU16String()) < 0)
            this->Items().Add(this->currentText().toStdU16String());
    } else {
        auto& items = FGrid.ComboItems();
        if (std::find(items.begin(), items.end(), text) == items.end()) items.push_back(text);
    }
}

template <class TBase>
bool TGridComboOf<TBase>::PlaceCaret(const QPoint& global) {
    QLineEdit* edit = this->lineEdit();
    return this->isEditable() && edit && PlaceLineEditCaret(*edit, global);
}

template <class TBase>
void TGridComboOf<TBase>::LeaveKey(int key) {
    // Freed and waiting for the calls to be over, it reports nothing more.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnReturnKey && !this->Gone())
        cb::rtl::CallOut(OnReturnKey, this);
}

template <class TBase>
void TGridComboOf<TBase>::FitDropWidth() {
    const QFontMetrics fm(FGrid.font());
    int w = this->width();
    // A scroll bar takes room when there are more items than the list shows.
    const bool scrolls = this->count() > this->maxVisibleItems();
    for (int i = 0; i < this->count(); ++i) {
        const int text = fm.horizontalAdvance(this->itemText(i));
        if (scrolls && text > w - 25) w = text + 25;
        if (!scrolls && text > w - 5) w = text + 8;
    }
    this->SetDropWidth(w);
}

template <class TBase>
void TGridComboOf<TBase>::wheelEvent(QWheelEvent* event) {
    if (this->view() && this->view()->isVisible()) {
        TBase::wheelEvent(event);
        return;
    }
    event->accept();
    const int delta = event->angleDelta().y();
    const int index = this->currentIndex();
    int next = index;
    if (delta < 0 && index < this->count() - 1)
        next = index + 1;
    else if (delta > 0 && index > 0)
        next = index - 1;
    if (next == index || delta == 0) return;
    this->setCurrentIndex(next);
    Chosen(next);
}

template <class TBase>
void TGridComboOf<TBase>::hidePopup() {
    const bool shown = this->view() && this->view()->isVisible();
    TBase::hidePopup();
    if (shown && !FFilling && FGrid.OnComboCloseUp && !this->Gone())
        cb::rtl::CallOut(FGrid.OnComboCloseUp, this, FGrid.Row(), FGrid.Col());
}

template <class TBase>
void TGridComboOf<TBase>::Chosen(int index) {
    if (FFilling || this->Gone()) return;
    FPicked = true;
    const std::string text = this->itemText(index).toStdString();
    // The first handler may free the grid with its editor: the report ends.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
    if (FGrid.OnComboChange) cb::rtl::CallOut(FGrid.OnComboChange, this, FGrid.Col(), FGrid.Row(), index, text);
    if (!alive) return;
    TGridEditPart& part = *EditPartOf(FGrid);
    if (part.OnComboObjectChange) {
        void* object =
            index >= 0 && size_t(index) < part.ComboObjects.size() ? part.ComboObjects[size_t(index)] : nullptr;
        if constexpr (kWide) {
            if (!object && index >= 0 && index < this->Items().Count()) object = this->Items().GetObject(index);
        }
        cb::rtl::CallOut(part.OnComboObjectChange, this, FGrid.Col(), FGrid.Row(), index, text, object);
    }
}

template <class TBase>
void TGridComboOf<TBase>::Complete() {
    QLineEdit* edit = this->lineEdit();
    if (!FGrid.Lookup || !edit || edit->hasSelectedText()) return;
    const QString prefix = edit->text().left(edit->cursorPosition());
    // Backspace and Delete do not complete.
    LookupArmed = prefix.size() >= FLastPrefixSize;
    FLastPrefixSize = int(prefix.size());
    if (!LookupArmed) return;
    QStringList items;
    for (int i = 0; i < this->count(); ++i) items << this->itemText(i);
    int index = -1;
    const QString done = CompleteFromItems(prefix, items, FGrid.LookupCaseSensitive, &index);
    if (done.isEmpty()) return;
    // The item is the combo's current one; the edit keeps what was typed
    // and shows the item's rest selected.
    this->setCurrentIndex(index);
    edit->setText(done);
    edit->setSelection(int(prefix.size()), int(done.size() - prefix.size()));
}

template class TGridComboOf<TExtGridComboBox>;
template class TGridComboOf<TExtGridUniComboBox>;

// ---------------------------------------------------------------------------
// Edits with a button

TGridEditBtn::TGridEditBtn(TExtStringGrid& grid) : TExtGridEditBtn(&grid), FGrid(grid) {
    SetButtonCaption("...");
    setFrame(false);
    new TTypedTextGuard(*this, [this] { return Kind; });
    OnClickBtn = [this](QObject*) {
        // The grid's handler may free the grid with its editor.
        const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
        const std::string text = FGrid.EllipsClick(this->text().toStdString());
        if (!alive) return;
        setText(Q(text));
        selectAll();
    };
}

void TGridEditBtn::FillFromCell(TEditorType kind, const std::string& text) {
    Kind = kind;
    SetIsWinXP(FGrid.XPLook);
    ApplyGridEditLength(*this, FGrid);
    setText(Q(text));
}

void TGridEditBtn::ResetToCell(const std::string& text) {
    setText(Q(text));
    end(false);
}

void TGridEditBtn::keyPressEvent(QKeyEvent* event) {
    if ((Kind == edNumericEditBtn || Kind == edFloatEditBtn) && FilterLineEditKey(*this, Kind, event)) return;
    TExtGridEditBtn::keyPressEvent(event);
}

TGridUnitEditBtn::TGridUnitEditBtn(TExtStringGrid& grid) : TExtGridUnitEditBtn(&grid), FGrid(grid) {
    SetButtonCaption("...");
    setFrame(false);
}

void TGridUnitEditBtn::FillFromCell(TEditorType, const std::string& text) {
    SetIsWinXP(FGrid.XPLook);
    ApplyGridEditLength(*this, FGrid);
    QString number, unit;
    for (QChar ch : Q(text)) {
        if ((ch.isDigit() && ch.unicode() < 128) || ch == QChar(',') || ch == QChar('-') || ch == QChar('.'))
            number += ch;
        else
            unit += ch;
    }
    setText(number);
    SetUnitID(unit.toStdString());
}

// ---------------------------------------------------------------------------
// Check box, push button, date and time pickers, wide edit, password edit

TGridCheckBox::TGridCheckBox(TExtStringGrid& grid) : QCheckBox(&grid), FGrid(grid) {
    setAutoFillBackground(true);
}

void TGridCheckBox::FillFromCell(TEditorType, const std::string& text) {
    setText(Q(text));
    setChecked(false);
}

TGridButton::TGridButton(TExtStringGrid& grid) : QPushButton(&grid), FGrid(grid) {
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
        const std::string text = FGrid.EllipsClick(this->text().toStdString());
        if (alive) setText(Q(text));
    });
}

TGridDatePicker::TGridDatePicker(TExtStringGrid& grid)
    : QWidget(&grid), FGrid(grid), FCheck(new QCheckBox(this)), FEdit(new QDateTimeEdit(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(FCheck);
    row->addWidget(FEdit, 1);
    setAutoFillBackground(true);
    // No frame of its own: the picker sits flush in the cell.
    FEdit->setFrame(false);
    QObject::connect(FCheck, &QCheckBox::toggled, FEdit, &QWidget::setEnabled);
}

bool TGridDatePicker::DroppedDown() const {
    return FEdit->calendarPopup() && FEdit->calendarWidget() && FEdit->calendarWidget()->isVisible();
}

QWidget* TGridDatePicker::FocusWidget() {
    return FEdit;
}

void TGridDatePicker::PlaceOverCell(const QRect& cell) {
    setGeometry(cell.x(), cell.y(), cell.width(), std::min(cell.height(), sizeHint().height()));
}

void TGridDatePicker::FillFromCell(TEditorType kind, const std::string& text) {
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    FTime = kind == edTimeEdit;
    FWithCheck = !FTime && EditPartOf(FGrid)->DateCheckBox;
    FCheck->setVisible(FWithCheck);
    FEdit->setCalendarPopup(kind == edDateEdit);
    FEdit->setDisplayFormat(QtDateTimeFormat(FTime ? fs.LongTimeFormat : fs.ShortDateFormat));
    ResetToCell(text);
}

std::optional<std::string> TGridDatePicker::CellValue() {
    if (FTime) {
        const QTime t = FEdit->time();
        return cb::rtl::TimeToStr(cb::rtl::EncodeTime(t.hour(), t.minute(), t.second(), 0));
    }
    if (FWithCheck && !FCheck->isChecked()) return std::string();
    const QDate d = FEdit->date();
    return FormatShortDate(EncodeDate(d.year(), d.month(), d.day()));
}

void TGridDatePicker::ResetToCell(const std::string& text) {
    FCheck->setChecked(true);
    if (FTime) {
        TDateTime t = 0;
        if (ParseTimeText(text, t)) {
            const int seconds = int(t * 86400 + 0.5);
            FEdit->setTime(QTime(seconds / 3600 % 24, seconds / 60 % 60, seconds % 60));
        } else {
            FEdit->setTime(QTime::currentTime());
        }
        return;
    }
    TDateTime d = 0;
    FEdit->setDate(ParseShortDate(text, d) ? ToQDate(d) : QDate::currentDate());
}

TGridUniEdit::TGridUniEdit(TExtStringGrid& grid) : TExtGridUniEdit(&grid), FGrid(grid) {
    setFrame(false);
}

void TGridUniEdit::FillFromCell(TEditorType, const std::string& text) {
    ResetToCell(text);
}

std::optional<std::string> TGridUniEdit::CellValue() {
    return EncodeWideText(Text());
}

void TGridUniEdit::ResetToCell(const std::string& text) {
    const bool wide = text.size() >= 2 && text[0] == '|' && text[1] == '\\';
    setText(wide ? QString::fromStdU16String(DecodeWideText(text)) : Q(text));
}

void TGridUniEdit::PlaceOverCell(const QRect& cell) {
    const TPoint m = HoldTextMargin(FGrid.TextMargin);
    setGeometry(cell.adjusted(m.X + 2, m.Y + 2, -(m.X + 2), -(m.Y + 2)));
}

void TGridUniEdit::DescribeKeys(TEditorKeyState& state) {
    state.CaretAtStart = cursorPosition() == 0;
    state.CaretAtEnd = cursorPosition() == text().size();
}

TGridPasswordEdit::TGridPasswordEdit(TExtStringGrid& grid)
    : QLineEdit(&grid), FGrid(grid), FStyle(std::make_unique<TPasswordStyle>(grid)) {
    setFrame(false);
    setStyle(FStyle.get());
    setEchoMode(QLineEdit::Password);
    new TTypedTextGuard(*this, [this] { return Kind; });
}

TGridPasswordEdit::~TGridPasswordEdit() {
    setStyle(nullptr);
}

void TGridPasswordEdit::FillFromCell(TEditorType kind, const std::string& text) {
    Kind = kind;
    ApplyGridEditLength(*this, FGrid);
    setText(Q(text));
}

void TGridPasswordEdit::DescribeKeys(TEditorKeyState& state) {
    state.CaretAtStart = cursorPosition() == 0;
    state.CaretAtEnd = cursorPosition() == text().size();
    state.HasSelection = hasSelectedText();
}

void TGridPasswordEdit::EditorShown() {
    if (FGrid.Navigation.EditSelectAll)
        selectAll();
    else
        end(false);
}

bool TGridPasswordEdit::PlaceCaret(const QPoint& global) {
    return PlaceLineEditCaret(*this, global);
}

void TGridPasswordEdit::keyPressEvent(QKeyEvent* event) {
    if (Kind != edPassword && FilterLineEditKey(*this, Kind, event)) return;
    QLineEdit::keyPressEvent(event);
}

void TGridPasswordEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // The press of this key ended the edit: its release is the grid's.
    if (!isVisible()) return;
    // As the in-place edit does: the grid is told where the character
    // before the caret stands (the caret's place one character back).
    const int caret = cursorPosition();
    if (caret <= 0) return;
    const int selStart = selectionStart();
    const int selLength = int(selectedText().size());
    const QSignalBlocker quiet(this);
    setCursorPosition(caret - 1);
    const QRect before = cursorRect();
    if (selLength > 0 && caret == selStart)
        setSelection(selStart + selLength, -selLength);
    else if (selLength > 0)
        setSelection(selStart, selLength);
    else
        setCursorPosition(caret);
    // The cursor's rectangle starts 5 pixels left of the caret's line.
    FGrid.EditorNotify(text().toStdString(), TPoint{before.left() + 5, before.top()}, caret);
}

}  // namespace cb::grid
