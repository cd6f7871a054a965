#pragma once
// An ordered list of texts, each with an optional untyped object pointer
// that the list does not own.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace cb::rtl {

class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> items);
    explicit TStringList(const std::vector<std::string>& items);

    int Count() const { return static_cast<int>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    // Index checks throw EListError ("List index out of bounds (i)").
    const std::string& Strings(int index) const;
    void SetStrings(int index, std::string s);
    const std::string& operator[](int index) const { return Strings(index); }
    void* Objects(int index) const;
    void SetObjects(int index, void* object);

    int Add(std::string s);
    int AddObject(std::string s, void* object);
    void AddStrings(const TStringList& other);
    void Insert(int index, std::string s);
    void InsertObject(int index, std::string s, void* object);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);

    // Uses CaseSensitive (off by default: ASCII case ignored).
    int IndexOf(std::string_view s) const { return IndexOf(s, FCaseSensitive); }
    int IndexOf(std::string_view s, bool caseSensitive) const;
    int IndexOfObject(const void* object) const;
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value) { FCaseSensitive = value; }

    // Stable; by CaseSensitive.
    void Sort();
    void CustomSort(const std::function<bool(const std::string&, const std::string&)>& less);

    // Every item followed by "\r\n". Setting splits at "\r\n", "\n" or "\r";
    // a final line break adds no empty item.
    std::string Text() const;
    void SetText(std::string_view text);

    // Items separated by Delimiter; an item holding the delimiter, the quote
    // or (unless StrictDelimiter) a blank or control character is quoted,
    // quotes doubled. Reading splits at the delimiter and, unless
    // StrictDelimiter, at blanks outside quotes.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char c) { FDelimiter = c; }
    char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char c) { FQuoteChar = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool v) { FStrictDelimiter = v; }
    // DelimitedText with ',' and '"', not strict.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // Name=Value items.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // An empty value removes the item.
    void SetValue(std::string_view name, std::string_view value);
    char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char c) { FNameValueSeparator = c; }

    // Reading skips a UTF-8 byte order mark; files over 16 MiB throw.
    // Writing is atomic. Both throw EInOutError naming the file.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    std::vector<std::string> ToVector() const;
    bool operator==(const TStringList& other) const;

private:
    struct Item {
        std::string text;
        void* object = nullptr;  // tag: the caller's data, handed back
    };
    void Check(int index) const;
    std::vector<Item> FItems;
    bool FCaseSensitive = false;
    char FDelimiter = ',';
    char FQuoteChar = '"';
    bool FStrictDelimiter = false;
    char FNameValueSeparator = '=';
};

}  // namespace cb::rtl
