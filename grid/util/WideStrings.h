#pragma once
// TWideStrings: a list of wide (UTF-16) strings, each with an object
// pointer the list does not own, with the operations of a string list. A
// descendant keeps the items (the wide combo box keeps them in the combo,
// TComboBoxStrings); this base builds everything else on its five abstract
// operations. IndexOf ignores case and compares in the list's language;
// Equals is exact. BeginUpdate and EndUpdate nest; the outermost pair tells
// the descendant (SetUpdateState), which may hold its notifications back.
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"

#include <QLocale>

#include <string>

#include <memory>

namespace cb::grid {

class TWideStrings;

// The items of a wide list seen as UTF-8 strings, for code written for
// string lists: every operation goes to the wide list at once (items
// narrowed when read, widened when written).
class TAnsiStringsForWideStrings {
public:
    explicit TAnsiStringsForWideStrings(TWideStrings& list) : FList(list) {}
    TAnsiStringsForWideStrings(const TAnsiStringsForWideStrings&) = delete;
    TAnsiStringsForWideStrings& operator=(const TAnsiStringsForWideStrings&) = delete;

    std::string Get(int index) const;
    int GetCount() const;
    void Clear();
    void Delete(int index);
    void Insert(int index, const std::string& text);

    // Built on those, as a string list's.
    int Count() const { return GetCount(); }
    std::string operator[](int index) const { return Get(index); }
    int Add(const std::string& text);
    // The first item equal to text, case ignored; -1 when none.
    int IndexOf(const std::string& text) const;
    cb::rtl::TStringList ToStringList() const;
    TWideStrings& WideStrings() const { return FList; }

private:
    TWideStrings& FList;  // owner
};

class TWideStrings {
public:
    TWideStrings() = default;
    TWideStrings(const TWideStrings&) = delete;
    TWideStrings& operator=(const TWideStrings&) = delete;
    virtual ~TWideStrings() = default;

    // --- kept by the descendant ------------------------------------------------
    virtual std::u16string Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Insert(int index, const std::u16string& text) = 0;

    // --- built on those (a descendant may do better) -----------------------------
    virtual int GetCapacity() const { return GetCount(); }
    // nullptr unless the descendant keeps objects.
    virtual void* GetObject(int index) const;
    // Every item followed by CR LF.
    virtual std::u16string GetTextStr() const;
    // Replaces the item, keeping its object.
    virtual void Put(int index, const std::u16string& text);
    virtual void PutObject(int index, void* object);
    virtual void SetCapacity(int capacity);
    // The lines of text in place of all items: a line ends at U+0000, LF,
    // VT, FF, CR, CR LF, U+2028 or U+2029; scanning stops at U+0000.
    virtual void SetTextStr(const std::u16string& text);
    // Entering the first update level (true) and leaving the last (false).
    virtual void SetUpdateState(bool updating);
    virtual void SetLanguage(const QLocale& language) { FLanguage = language; }
    virtual int Add(const std::u16string& text);
    virtual int AddObject(const std::u16string& text, void* object);
    // Every item with its object, within one update.
    virtual void AddStrings(const cb::rtl::TStringList& items);
    virtual void AddStrings(const TWideStrings& items);
    virtual void Exchange(int index1, int index2);
    // The first item equal to text in the list's language, case ignored;
    // -1 when none.
    virtual int IndexOf(const std::u16string& text) const;
    // Nothing when the two are equal.
    virtual void Move(int curIndex, int newIndex);
    // The text form as one string (GetTextStr), and its lines in place of
    // the items up to the first U+0000 (SetTextStr).
    virtual std::u16string GetText() const { return GetTextStr(); }
    virtual void SetText(const char16_t* text);

    // --- non-virtual --------------------------------------------------------------
    // The UTF-8 view of the items (made with the list, freed with it), and
    // a string list's items (and objects) in place of these.
    TAnsiStringsForWideStrings& AnsiStrings() { return *FAnsiStrings; }
    void SetAnsiStrings(const cb::rtl::TStringList& strings) { Assign(strings); }
    int Count() const { return GetCount(); }
    std::u16string operator[](int index) const { return Get(index); }
    const QLocale& Language() const { return FLanguage; }
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    void InsertObject(int index, const std::u16string& text, void* object);
    // Same count and every item equal, case and all.
    bool Equals(const TWideStrings& other) const;
    // All items (and objects) of the source in place of these.
    void Assign(const TWideStrings& source);
    // Items of a string list (UTF-8) widened.
    void Assign(const cb::rtl::TStringList& source);
    // The items (UTF-8) and objects into a string list, replacing its items.
    void AssignTo(cb::rtl::TStringList& dest) const;
    void AssignTo(TWideStrings& dest) const { dest.Assign(*this); }

    // The stored property "WideStrings": a list of wide strings between a
    // list start and a list end in the form file's value encoding. It is
    // written when the list differs from its ancestor's (nullptr: the
    // ancestor has none, and an empty list is not written). Reading takes
    // 8-bit strings (widened from UTF-8) and wide strings; anything else,
    // or a length past the stream's end, is an EReadError and the list is
    // left as it was.
    static constexpr const char* kStoredName = "WideStrings";
    bool ShouldStore(const TWideStrings* ancestor) const;
    void WriteStored(cb::rtl::TStream& stream) const;
    void ReadStored(cb::rtl::TStream& stream);

private:
    std::unique_ptr<TAnsiStringsForWideStrings> FAnsiStrings = std::make_unique<TAnsiStringsForWideStrings>(*this);
    int FUpdateCount = 0;
    QLocale FLanguage;  // the user's locale when the list was made
};

// A wide text from UTF-8 and back.
std::u16string Widen(const std::string& text);
std::string Narrow(const std::u16string& text);

}  // namespace cb::grid
