/*
 * Converts between UTF-8 std::string and UTF-16 through QString, and builds wide string lists on
 * that. TAnsiStringsForWideStrings shows FList in narrow form, converting an item on every call.
 * TWideStrings builds its compound edits, line splitting and stream storage from Get, GetCount,
 * Insert, Delete and Clear, plus GetObject, PutObject and SetUpdateState, which keep nothing here.
 * Multi-step edits pair BeginUpdate with an EndUpdate in a scope guard, which runs even when a
 * step throws.
 */
#include "grid/util/WideStrings.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeGuard.h"

#include <QCollator>
#include <QString>

#include <cstdint>
#include <vector>

namespace cb::grid {

std::u16string Widen(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

std::string Narrow(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

std::string TAnsiStringsForWideStrings::Get(int index) const {
    return Narrow(FList.Get(index));
}

int TAnsiStringsForWideStrings::GetCount() const {
    return FList.GetCount();
}

void TAnsiStringsForWideStrings::Clear() {
    FList.Clear();
}

void TAnsiStringsForWideStrings::Delete(int index) {
    FList.Delete(index);
}

void TAnsiStringsForWideStrings::Insert(int index, const std::string& text) {
    FList.Insert(index, Widen(text));
}

int TAnsiStringsForWideStrings::Add(const std::string& text) {
    // Appends at the current count and returns that index.
    const int index = GetCount();
    Insert(index, text);
    return index;
}

int TAnsiStringsForWideStrings::IndexOf(const std::string& text) const {
    // Matching is FList.IndexOf's, applied to the widened text.
    return FList.IndexOf(Widen(text));
}

cb::rtl::TStringList TAnsiStringsForWideStrings::ToStringList() const {
    cb::rtl::TStringList list;
    for (int i = 0; i < GetCount(); ++i) list.Add(Get(i));
    return list;
}

void* TWideStrings::GetObject(int) const {
    // In this class GetObject gives null and PutObject drops its object, so Put, Move and Exchange
    // carry no object.
    return nullptr;
}

std::u16string TWideStrings::GetTextStr() const {
    std::u16string text;
    for (int i = 0; i < GetCount(); ++i) text.append(Get(i)).append(u"\r\n");
    return text;
}

void TWideStrings::Put(int index, const std::u16string& text) {
    void* object = GetObject(index);
    // Replaces by delete then insert at the same index, keeping the object read before the delete.
    Delete(index);
    InsertObject(index, text, object);
}

void TWideStrings::PutObject(int, void*) {}

void TWideStrings::SetCapacity(int) {}

void TWideStrings::SetUpdateState(bool) {}

void TWideStrings::SetTextStr(const std::u16string& text) {
    BeginUpdate();
    auto end = cb::rtl::OnScopeExit([this] { EndUpdate(); });
    Clear();
    const auto lineEnd = [](char16_t c) {
        // Breaks at NUL, LF, VT, FF, CR, U+2028 and U+2029; a NUL also ends the text.
        return c == 0 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x2028 || c == 0x2029;
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] != 0) {
        std::size_t start = i;
        while (i < text.size() && !lineEnd(text[i])) ++i;
        Add(text.substr(start, i - start));
        if (i >= text.size() || text[i] == 0) break;
        // CR LF is one break, and a break at the end adds no empty line: a, CR LF, CR LF, b gives
        // "a", "", "b", while a, CR LF gives just "a".
        i += text[i] == 0x0D && i + 1 < text.size() && text[i + 1] == 0x0A ? 2 : 1;
    }
}

void TWideStrings::SetText(const char16_t* text) {
    SetTextStr(text ? std::u16string(text) : std::u16string());
}

namespace {

// Value tags of the form file's encoding.
enum : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaString = 6,
    vaLString = 12,
    vaWString = 18,
};

std::uint32_t CheckedLength(cb::rtl::TStream& stream, std::uint32_t count, std::uint32_t unit) {
    const std::int64_t left = stream.Size() - stream.Position();
    // Length × unit in 64 bits cannot overflow; a count beyond the bytes left is refused before
    // any buffer of that size is allocated.
    if (std::int64_t(count) * unit > left) throw cb::rtl::EReadError("A stored string runs past the end of the data");
    return count;
}

}  // namespace

bool TWideStrings::ShouldStore(const TWideStrings* ancestor) const {
    // With an ancestor, stored only when the two differ; without one, only when not empty.
    return ancestor ? !ancestor->Equals(*this) : Count() > 0;
}

void TWideStrings::WriteStored(cb::rtl::TStream& stream) const {
    // Layout: vaList, then for each item vaWString, a 32-bit count of UTF-16 units and the units,
    // then vaNull.
    stream.WriteU8(vaList);
    for (int i = 0; i < Count(); ++i) {
        const std::u16string item = Get(i);
        stream.WriteU8(vaWString);
        stream.WriteU32(std::uint32_t(item.size()));
        for (char16_t c : item) stream.WriteU16(c);
    }
    stream.WriteU8(vaNull);
}

void TWideStrings::ReadStored(cb::rtl::TStream& stream) {
    if (stream.ReadU8() != vaList) throw cb::rtl::EReadError("The stored wide strings are not a list");
    // Items are read in full before Clear, so a malformed stream throws with the list unchanged.
    std::vector<std::u16string> items;
    for (std::uint8_t tag = stream.ReadU8(); tag != vaNull; tag = stream.ReadU8()) {
        if (tag == vaString || tag == vaLString) {
            // vaString has a one-byte length, vaLString a four-byte one; their bytes are widened
            // as UTF-8.
            const std::uint32_t n = CheckedLength(stream, tag == vaString ? stream.ReadU8() : stream.ReadU32(), 1);
            std::string bytes(n, '\0');
            stream.ReadBuffer(bytes.data(), n);
            items.push_back(Widen(bytes));
        } else if (tag == vaWString) {
            const std::uint32_t n = CheckedLength(stream, stream.ReadU32(), 2);
            std::u16string text(n, u'\0');
            for (char16_t& c : text) c = stream.ReadU16();
            items.push_back(std::move(text));
        } else {
            throw cb::rtl::EReadError("The stored wide strings hold a value that is no string");
        }
    }
    BeginUpdate();
    auto end = cb::rtl::OnScopeExit([this] { EndUpdate(); });
    Clear();
    for (const std::u16string& item : items) Add(item);
}

int TWideStrings::Add(const std::u16string& text) {
    const int index = GetCount();
    Insert(index, text);
    return index;
}

int TWideStrings::AddObject(const std::u16string& text, void* object) {
    const int index = Add(text);
    PutObject(index, object);
    return index;
}

void TWideStrings::AddStrings(const cb::rtl::TStringList& items) {
    BeginUpdate();
    auto end = cb::rtl::OnScopeExit([this] { EndUpdate(); });
    for (int i = 0; i < items.Count(); ++i) AddObject(Widen(items.Strings(i)), items.Objects(i));
}

void TWideStrings::AddStrings(const TWideStrings& items) {
    BeginUpdate();
    auto end = cb::rtl::OnScopeExit([this] { EndUpdate(); });
    // Counted once: a list added to itself grows while it is read.
    const int count = items.GetCount();
    for (int i = 0; i < count; ++i) AddObject(items.Get(i), items.GetObject(i));
}

void TWideStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    auto end = cb::rtl::OnScopeExit([this] { EndUpdate(); });
    // text1 and object1 are saved first because Put(index1, ...) replaces them.
    const std::u16string text1 = Get(index1);
    void* object1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, text1);
    PutObject(index2, object1);
}

int TWideStrings::IndexOf(const std::u16string& text) const {
    // Compares case-insensitively by FLanguage's collation, so it can match an item that Equals
    // calls different; the first match wins, -1 when none.
    QCollator collator(FLanguage);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString wanted = QString::fromStdU16String(text);
    for (int i = 0; i < GetCount(); ++i)
        if (collator.compare(QString::fromStdU16String(Get(i)), wanted) == 0) return i;
    return -1;
}

void TWideStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    // A place the list does not have is refused before the item leaves its
    // own.
    if (newIndex < 0 || newIndex >= GetCount())
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(newIndex) + ")");
    BeginUpdate();
    auto end = cb::rtl::OnScopeExit([this] { EndUpdate(); });
    const std::u16string text = Get(curIndex);
    void* object = GetObject(curIndex);
    Delete(curIndex);
    // After the Delete, inserting at newIndex leaves the item there: [a, b, c] with Move(0, 2)
    // gives [b, c, a].
    InsertObject(newIndex, text, object);
}

void TWideStrings::BeginUpdate() {
    // Only the outermost BeginUpdate and its matching EndUpdate reach SetUpdateState.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TWideStrings::EndUpdate() {
    // An EndUpdate with no open BeginUpdate is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TWideStrings::InsertObject(int index, const std::u16string& text, void* object) {
    Insert(index, text);
    PutObject(index, object);
}

bool TWideStrings::Equals(const TWideStrings& other) const {
    if (GetCount() != other.GetCount()) return false;
    // Texts compare exactly and case-sensitively; objects are not compared.
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

void TWideStrings::Assign(const TWideStrings& source) {
    // Without this, Clear would empty the source before AddStrings read it.
    if (&source == this) return;
    BeginUpdate();
    auto end = cb::rtl::OnScopeExit([this] { EndUpdate(); });
    Clear();
    AddStrings(source);
}

void TWideStrings::Assign(const cb::rtl::TStringList& source) {
    BeginUpdate();
    auto end = cb::rtl::OnScopeExit([this] { EndUpdate(); });
    Clear();
    AddStrings(source);
}

void TWideStrings::AssignTo(cb::rtl::TStringList& dest) const {
    dest.Clear();
    // dest is cleared first, then each item is narrowed to UTF-8 with its object.
    for (int i = 0; i < GetCount(); ++i) dest.AddObject(Narrow(Get(i)), GetObject(i));
}

}  // namespace cb::grid
