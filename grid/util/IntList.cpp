/*
 * Holds a cell's integers in a vector. Every index a read or change takes passes Checked first.
 * SetItem, AddValue and DeleteValue report through Changed to OnChange. ToCommaText and
 * FromCommaText turn the list into comma-separated text and back.
 */
#include "grid/util/IntList.h"

#include "grid/util/GridTypes.h"

#include "platform/rtl/Event.h"
#include "platform/rtl/Strings.h"

namespace cb::grid {

// The callback gets the list with its cell's column and row; with none set, nothing is called.
void TIntList::Changed() {
    if (OnChange) cb::rtl::CallOut(OnChange, *this, CellCol, CellRow);
}

// Valid indexes run 0 .. Count()-1: on a list of three, index 3 throws with "(3)" in the message.
std::size_t TIntList::Checked(int index) const {
    if (index < 0 || index >= Count()) throw EExtGridError("List index out of bounds (" + std::to_string(index) + ")");
    return std::size_t(index);
}

int TIntList::Item(int index) const {
    return FItems[Checked(index)];
}

void TIntList::SetItem(int index, int value) {
    FItems[Checked(index)] = value;
    Changed();
}

void TIntList::AddValue(int value) {
    FItems.push_back(value);
    Changed();
}

void TIntList::DeleteValue(int index) {
    FItems.erase(FItems.begin() + std::ptrdiff_t(Checked(index)));
    Changed();
}

void TIntList::InsertValue(int index, int value) {
    // Unlike Checked, this accepts Count() itself, which appends at the end.
    if (index < 0 || index > Count()) throw EExtGridError("List index out of bounds (" + std::to_string(index) + ")");
    FItems.insert(FItems.begin() + index, value);
}

int TIntList::IndexOf(int value) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == value) return int(i);
    return -1;
}

// A list 1, -2, 3 gives "1,-2,3", with no blanks; an empty list gives "".
std::string TIntList::ToCommaText() const {
    std::string out;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(FItems[i]);
    }
    return out;
}

void TIntList::FromCommaText(const std::string& text) {
    // Cleared before the text is read, so empty text leaves an empty list.
    FItems.clear();
    if (text.empty()) return;
    // Each value added calls OnChange, which may free the list: the rest of
    // the text is not read then.
    const cb::rtl::TObjectRef<TIntList> self(this);
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        AddValue(cb::rtl::StrToInt(item));
        if (!self) return;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

}  // namespace cb::grid
