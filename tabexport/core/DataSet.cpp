/*
 * Runs a data set's query on a named connection of Qt's SQL module, builds one field per result
 * column with a type and a default display width, and keeps a scrollable query so any record can
 * be read by seeking to it. The cursor (First, Next, bookmarks) only keeps a record number and the
 * Eof and Bof flags; values come from seeking the query, so the grid's reads and the cursor share
 * one query position. Cursor moves emit RecordChanged unless controls are disabled; Open, Close
 * and the last EnableControls emit DataChanged.
 */
#include "tabexport/core/DataSet.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace cb::tabexport {

namespace {

constexpr int kMaxDisplayWidth = 32767;

// Any type without a case here becomes ftUnknown, which DefaultWidth gives 10 characters.
TFieldType TypeOf(const QMetaType& type) {
    switch (type.id()) {
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Short:
    case QMetaType::SChar:
        return ftSmallint;
    case QMetaType::UShort:
    case QMetaType::UChar:
        return ftWord;
    case QMetaType::Int:
    case QMetaType::UInt:
        return ftInteger;
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Float:
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QString:
    case QMetaType::QChar:
        return ftString;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftUnknown;
    }
}

// Characters a field of the type shows by default.
int DefaultWidth(TFieldType type, int length) {
    switch (type) {
    case ftString:
    case ftWideString:
        // A string column's length from the driver is its width, held to kMaxDisplayWidth; a
        // length of 0 or below gives 20.
        return length > 0 ? std::min(length, kMaxDisplayWidth) : 20;
    case ftSmallint:
    case ftWord:
        return 6;
    case ftInteger:
    case ftAutoInc:
        return 11;
    case ftLargeint:
        return 20;
    case ftBoolean:
        return 5;
    case ftDate:
    case ftTime:
        return 10;
    case ftDateTime:
    case ftTimeStamp:
        return 18;
    default:
        return 10;
    }
}

cb::rtl::TDateTime FromDate(const QDate& d) {
    cb::rtl::TDateTime t = 0;
    cb::rtl::TryEncodeDate(d.year(), d.month(), d.day(), t);
    return t;
}

cb::rtl::TDateTime FromTime(const QTime& t) {
    cb::rtl::TDateTime v = 0;
    cb::rtl::TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), v);
    return v;
}

// A value as the toolkit's fields give it as text, by the value's own type
// (a column of a database without fixed types may hold any).
std::string ValueText(const QVariant& v) {
    // Null becomes empty text before the type is looked at.
    if (v.isNull()) return {};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // Booleans read as the words True and False, not 1 and 0.
        return v.toBool() ? "True" : "False";
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Signed types widen to long long and unsigned ones to unsigned long long, so no value
        // changes sign.
        return std::to_string(v.toLongLong());
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return std::to_string(v.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return cb::rtl::FloatToStr(v.toDouble());
    case QMetaType::QDate:
        return cb::rtl::DateToStr(FromDate(v.toDate()));
    case QMetaType::QTime:
        return cb::rtl::TimeToStr(FromTime(v.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const cb::rtl::TDateTime date = FromDate(dt.date()), time = FromTime(dt.time());
        // The time is a day's fraction counted away from zero: date -2 with time 0.25 gives -2.25,
        // where adding would give -1.75.
        return cb::rtl::DateTimeToStr(date < 0 ? date - time : date + time);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // The bytes are copied by their size, so zero bytes inside the value are kept.
        return std::string(bytes.constData(), size_t(bytes.size()));
    }
    default:
        return v.toString().toStdString();
    }
}

}  // namespace

// --- fields ------------------------------------------------------------------

TField::TField(TDataSet* dataSet, int index, std::string name, TFieldType type)
    : FDataSet(dataSet), FIndex(index), FFieldName(std::move(name)), FDataType(type) {}

void TField::SetDisplayWidth(int width) {
    // A width of -5 becomes 0 and 40000 becomes 32767.
    FDisplayWidth = std::clamp(width, 0, kMaxDisplayWidth);
}

bool TField::IsNull() const {
    return FDataSet->FieldIsNull(FDataSet->RecNo(), FIndex);
}

std::string TField::AsString() const {
    return FDataSet->FieldText(FDataSet->RecNo(), FIndex);
}

// --- data set ----------------------------------------------------------------

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

TDataSet::~TDataSet() = default;

void TDataSet::Open() {
    if (Active()) return;
    // A statement of only whitespace counts as none.
    if (cb::rtl::Trim(SQL).empty()) throw EDatabaseError("No SQL statement available");
    const QString connection = QString::fromStdString(ConnectionName);
    if (!QSqlDatabase::contains(connection))
        throw EDatabaseError("Database connection '" + ConnectionName + "' not found");
    // The second argument opens the connection when it is closed; a failed open throws the
    // driver's error text.
    QSqlDatabase db = QSqlDatabase::database(connection, true);
    if (!db.isOpen()) throw EDatabaseError(db.lastError().text().toStdString());
    auto query = std::make_unique<QSqlQuery>(db);
    // Records read are kept: bookmarks and the controls go back to them.
    query->setForwardOnly(false);
    if (!query->exec(QString::fromStdString(SQL))) throw EDatabaseError(query->lastError().text().toStdString());
    // A statement that gives no result set has already run when it is refused here.
    if (!query->isSelect()) throw EDatabaseError("The statement gives no records: " + SQL);
    const QSqlRecord record = query->record();
    // Each field keeps its position in the result record, and values are read by that position.
    FFields.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        const TFieldType type = TypeOf(field.metaType());
        FFields.push_back(std::make_unique<TField>(this, i, field.name().toStdString(), type));
        FFields.back()->SetDisplayWidth(DefaultWidth(type, field.length()));
    }
    // Active turns true only here, after every check, so any throw above leaves the data set
    // closed.
    FQuery = std::move(query);
    // First puts the cursor on record 0 and emits RecordChanged (unless controls are disabled)
    // before DataChanged.
    First();
    emit DataChanged();
}

void TDataSet::Close() {
    if (!Active()) return;
    FQuery.reset();
    FFields.clear();
    // The closed state matches a new data set: no record, Eof and Bof both set.
    FRecNo = -1;
    FEof = FBof = true;
    emit DataChanged();
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

TField& TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *FFields[size_t(index)];
}

TField* TDataSet::FindField(const std::string& name) const {
    for (const auto& f : FFields)
        if (cb::rtl::SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    TField* f = FindField(name);
    if (!f) throw EDatabaseError("Field '" + name + "' not found");
    return *f;
}

bool TDataSet::Seek(int record) const {
    // Records past what a query can hold in memory are none (the driver's
    // cache counts its values in an int).
    if (!FQuery || record < 0 || record >= INT_MAX / (FieldCount() + 1)) return false;
    // No seek when the query already stands on the record, as when the grid reads several fields
    // of one row.
    if (FQuery->at() == record) return true;
    return FQuery->seek(record);
}

QVariant TDataSet::Value(int record, int field) const {
    // An out-of-range field or record gives an invalid QVariant, which reads as null and as empty
    // text.
    if (field < 0 || field >= FieldCount() || !Seek(record)) return {};
    return FQuery->value(field);
}

std::string TDataSet::FieldText(int record, int field) const {
    return ValueText(Value(record, field));
}

bool TDataSet::FieldIsNull(int record, int field) const {
    return Value(record, field).isNull();
}

void TDataSet::Moved() {
    // Only the cursor's moves are silenced; the last EnableControls makes up for them with one
    // DataChanged.
    if (!ControlsDisabled()) emit RecordChanged();
}

void TDataSet::First() {
    CheckActive();
    const bool any = Seek(0);
    // An empty result puts the cursor on -1 with Eof set.
    FRecNo = any ? 0 : -1;
    FBof = true;
    FEof = !any;
    Moved();
}

void TDataSet::Next() {
    CheckActive();
    if (FEof) return;
    if (Seek(FRecNo + 1)) {
        ++FRecNo;
        FBof = false;
        Moved();
    } else {
        // FRecNo stays on the last record and Bof keeps its value.
        FEof = true;
    }
}

bool TDataSet::IsEmpty() const {
    CheckActive();
    return !Seek(0);
}

int TDataSet::RecordCount() const {
    if (!FQuery) return 0;
    // last() reads every record and moves the query's position, but not the cursor's record
    // number, since every read seeks by number.
    if (!FQuery->last()) return 0;
    return FQuery->at() + 1;
}

TBookmark TDataSet::GetBookmark() const {
    CheckActive();
    return FRecNo;
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    // Seek checks the bookmark: -1 or a record past the end throws and leaves the cursor where it
    // was.
    if (!Seek(bookmark)) throw EDatabaseError("Record not found");
    FRecNo = bookmark;
    FBof = FEof = false;
    Moved();
}

void TDataSet::DisableControls() {
    ++FDisabled;
}

void TDataSet::EnableControls() {
    // An Enable without its Disable is ignored, so the count never drops below 0.
    if (FDisabled == 0) return;
    if (--FDisabled == 0) emit DataChanged();
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    // Setting the same data set again emits nothing.
    if (FDataSet == dataSet) return;
    FDataSet = dataSet;
    emit DataSetChanged();
}

}  // namespace cb::tabexport
