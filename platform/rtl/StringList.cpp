/*
 * Keeps the list as a vector of text/object pairs and builds every operation on that vector. Index
 * access goes through Check, additions through AddObject or InsertObject, and lookups are linear
 * scans that compare either exactly or with SameText. Text/SetText convert to and from line-broken
 * text, and DelimitedText/SetDelimitedText do the same using FDelimiter, FQuoteChar and
 * FStrictDelimiter. CommaText and SetCommaText run that code on a temporary list with default
 * settings. The name=value helpers split each item at its first FNameValueSeparator.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cerrno>

namespace cb::rtl {

TStringList::TStringList(std::initializer_list<std::string> items) {
    for (const auto& s : items) Add(s);
}

TStringList::TStringList(const std::vector<std::string>& items) {
    for (const auto& s : items) Add(s);
}

// Accepts only 0..Count()-1, so on an empty list every index throws.
void TStringList::Check(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::Strings(int index) const {
    Check(index);
    return FItems[static_cast<std::size_t>(index)].text;
}

void TStringList::SetStrings(int index, std::string s) {
    Check(index);
    FItems[static_cast<std::size_t>(index)].text = std::move(s);
}

void* TStringList::Objects(int index) const {
    Check(index);
    return FItems[static_cast<std::size_t>(index)].object;
}

void TStringList::SetObjects(int index, void* object) {
    Check(index);
    FItems[static_cast<std::size_t>(index)].object = object;
}

int TStringList::Add(std::string s) {
    return AddObject(std::move(s), nullptr);
}

int TStringList::AddObject(std::string s, void* object) {
    FItems.push_back(Item{std::move(s), object});
    return Count() - 1;
}

void TStringList::AddStrings(const TStringList& other) {
    // The copy comes first because inserting a vector's own range into itself would read through
    // iterators the insert invalidates. With it, AddStrings(*this) doubles the list, objects
    // included.
    const auto copy = other.FItems;  // other may be this list
    FItems.insert(FItems.end(), copy.begin(), copy.end());
}

void TStringList::Insert(int index, std::string s) {
    InsertObject(index, std::move(s), nullptr);
}

void TStringList::InsertObject(int index, std::string s, void* object) {
    // Unlike Check, this allows index == Count(), which appends at the end.
    if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    FItems.insert(FItems.begin() + index, Item{std::move(s), object});
}

void TStringList::Delete(int index) {
    Check(index);
    FItems.erase(FItems.begin() + index);
}

void TStringList::Clear() {
    FItems.clear();
}

void TStringList::Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
}

// Both indexes must be valid in the current list, and newIndex is the final position. For example,
// Move(0, 2) on [a, b, c] erases a to give [b, c], then inserts at 2 to give [b, c, a].
void TStringList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    Check(curIndex);
    Check(newIndex);
    Item it = std::move(FItems[static_cast<std::size_t>(curIndex)]);
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, std::move(it));
}

int TStringList::IndexOf(std::string_view s, bool caseSensitive) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& t = FItems[static_cast<std::size_t>(i)].text;
        if (caseSensitive ? t == s : SameText(t, s)) return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const void* object) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].object == object) return i;
    return -1;
}

// Objects travel with their texts. The order is plain byte order when case-sensitive, otherwise
// CompareText order.
void TStringList::Sort() {
    if (FCaseSensitive)
        CustomSort([](const std::string& a, const std::string& b) { return a < b; });
    else
        CustomSort([](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

void TStringList::CustomSort(const std::function<bool(const std::string&, const std::string&)>& less) {
    // Being stable, the sort keeps items that compare equal, such as "a" and "A" when case is
    // ignored, in their current order.
    std::stable_sort(FItems.begin(), FItems.end(), [&](const Item& a, const Item& b) { return less(a.text, b.text); });
}

std::string TStringList::Text() const {
    std::string r;
    for (const auto& it : FItems) {
        r += it.text;
        r += "\r\n";
    }
    return r;
}

void TStringList::SetText(std::string_view text) {
    FItems.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        // For "a\r\nb\n\nc": the "\r\n" after a is skipped as one break (2 bytes), b ends at '\n',
        // the empty line gives "", and c has no break, so the loop stops. A final break leaves i
        // == size, so no empty item is added.
        std::size_t e = text.find_first_of("\r\n", i);
        if (e == std::string_view::npos) {
            Add(std::string(text.substr(i)));
            break;
        }
        Add(std::string(text.substr(i, e - i)));
        i = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
    }
}

std::string TStringList::DelimitedText() const {
    std::string r;
    for (std::size_t n = 0; n < FItems.size(); ++n) {
        const std::string& s = FItems[n].text;
        bool quote = s.find(FDelimiter) != std::string::npos || s.find(FQuoteChar) != std::string::npos;
        // Blanks and control characters (<= ' ') are quoted when not strict because the reader
        // would split at them.
        if (!FStrictDelimiter)
            for (char c : s) quote = quote || static_cast<unsigned char>(c) <= ' ';
        // An empty item would vanish between two delimiters only when it
        // is alone; quote it then.
        if (s.empty() && FItems.size() == 1) quote = true;
        if (n > 0) r += FDelimiter;
        r += quote ? QuotedStr(s, FQuoteChar) : s;
    }
    return r;
}

void TStringList::SetDelimitedText(std::string_view text) {
    FItems.clear();
    // When strict, nothing counts as blank, so only the delimiter ends an unquoted item.
    auto isBlank = [&](char c) { return !FStrictDelimiter && static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]) && text[i] != FDelimiter) ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string item;
        // Inside quotes a doubled quote gives one quote character, and an unterminated quote takes
        // the rest of the text. For example, "a""b" c yields a"b, then c.
        if (text[i] == FQuoteChar) {
            ++i;
            while (i < n) {
                if (text[i] == FQuoteChar) {
                    if (i + 1 < n && text[i + 1] == FQuoteChar) {
                        item += FQuoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Text glued after the closing quote belongs to the item.
            while (i < n && text[i] != FDelimiter && !isBlank(text[i])) item += text[i++];
        } else {
            while (i < n && text[i] != FDelimiter && !isBlank(text[i])) item += text[i++];
        }
        // Because an item is always added here, "a,,b" gives a, an empty item, then b: at the
        // second ',' the unquoted loop stops at once.
        Add(std::move(item));
        // Blanks between items without a delimiter also split when not strict, so "a b" gives two
        // items.
        skipBlanks();
        if (i < n && text[i] == FDelimiter) {
            ++i;
            skipBlanks();
            if (i == n) Add(std::string());  // a trailing delimiter ends an empty item
        }
    }
}

std::string TStringList::CommaText() const {
    TStringList tmp;
    // The temporary has the default ',', '"' and non-strict settings, whatever this list's
    // delimiter settings are.
    tmp.FItems = FItems;
    return tmp.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
    TStringList tmp;
    tmp.SetDelimitedText(text);
    // Parsing in a temporary keeps this list's own delimiter settings out of the split and
    // unchanged.
    FItems = std::move(tmp.FItems);
}

std::string TStringList::Names(int index) const {
    const std::string& s = Strings(index);
    // Splits at the first separator, so "a=b=c" has name a and value b=c. An item without a
    // separator has an empty name and value.
    auto p = s.find(FNameValueSeparator);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& s = Strings(index);
    auto p = s.find(FNameValueSeparator);
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = FItems[static_cast<std::size_t>(i)].text;
        auto p = s.find(FNameValueSeparator);
        // An item without a separator never matches, not even an empty name.
        if (p == std::string::npos) continue;
        std::string_view n(s.data(), p);
        if (FCaseSensitive ? n == name : SameText(n, name)) return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    int i = IndexOfName(name);
    // Only the first item with that name is removed, and a missing name is not an error.
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = std::string(name) + FNameValueSeparator + std::string(value);
    if (i >= 0)
        SetStrings(i, std::move(line));
    else
        Add(std::move(line));
}

void TStringList::LoadFromFile(const std::string& fileName) {
    std::string data;
    if (!ReadFileBytes(fileName, data)) throw EInOutError(OsErrorText("Cannot open file", fileName, ENOENT));
    std::string_view v(data);
    // The UTF-8 byte order mark is dropped before splitting so it does not become part of the
    // first line.
    if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
    SetText(v);
}

void TStringList::SaveToFile(const std::string& fileName) const {
    WriteFileAtomic(fileName, Text());
}

std::vector<std::string> TStringList::ToVector() const {
    std::vector<std::string> r;
    r.reserve(FItems.size());
    for (const auto& it : FItems) r.push_back(it.text);
    return r;
}

bool TStringList::operator==(const TStringList& other) const {
    // Only texts are compared, in order. Objects and settings such as the delimiter or case
    // sensitivity are ignored.
    return ToVector() == other.ToVector();
}

}  // namespace cb::rtl
