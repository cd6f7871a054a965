#pragma once
// INI files: sections of Name=Value lines, looked up without regard to ASCII
// case. The order of sections and keys, comments (';') and blank lines are
// kept when the file is written again; new keys go to the end of their
// section, new sections to the end of the file. Names and values are kept
// as bytes, trimmed of blanks (as they are when read); WriteText and
// ReadText keep a text whole.
//
// TIniFile writes the file at once on every change (write through);
// TMemIniFile keeps changes in memory until UpdateFile(). Files are written
// atomically with "\r\n" line ends; a failure throws EInOutError and leaves
// the old file as it was. A missing file reads as empty; a file that exists
// but cannot be read, or is larger than 16 MiB, throws EInOutError.
#include <memory>
#include <string>
#include <vector>

namespace cb::rtl {

class TCustomIniFile {
public:
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;
    virtual ~TCustomIniFile();

    const std::string& FileName() const { return FFileName; }

    // A missing key returns defaultValue; so does a value that does not parse.
    std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const;
    // Decimal, "$hex" or "0xhex" (hex wraps to 32 bits, like a colour
    // $80000005); a decimal outside the int range returns defaultValue.
    int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const;
    // "0" is false, any other integer true; "true"/"false", "yes"/"no",
    // "on"/"off" are accepted in any case.
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    // '.' as decimal separator, optional exponent.
    double ReadFloat(const std::string& section, const std::string& ident, double defaultValue) const;

    // A value's line breaks are written as spaces, since a line is a value.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    // A text that reads back with ReadText as written, whatever it holds:
    // one that a line would change (blanks or control characters at either
    // end, line breaks) is written in double quotes with backslash, CR and
    // LF escaped, one that begins and ends with the same quote in one more
    // pair of double quotes; any other as WriteString writes it. ReadText
    // takes either form off and reads any other value as ReadString does.
    // Every text a program keeps in its settings goes through these two.
    void WriteText(const std::string& section, const std::string& ident, const std::string& value);
    std::string ReadText(const std::string& section, const std::string& ident, const std::string& defaultValue) const;
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);  // "1"/"0"
    void WriteFloat(const std::string& section, const std::string& ident, double value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    // Key names of a section, in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // Section names, in file order.
    std::vector<std::string> ReadSections() const;
    // "Name=Value" lines of a section, in file order.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;
    void EraseSection(const std::string& section);
    // Adds an empty section when there is none of that name.
    void AddSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

    // Writes the file (atomically) whether or not anything changed.
    void UpdateFile();
    // Whether changes wait for UpdateFile().
    bool Modified() const { return FModified; }

    // Write through: each change writes the file at once.
    bool AutoFlush() const { return FAutoFlush; }
    void SetAutoFlush(bool value) { FAutoFlush = value; }

    // The whole text as it would be written.
    std::string GetText() const;
    // Replaces the contents with a parsed text (does not write the file).
    void SetText(const std::string& text);

protected:
    TCustomIniFile(const std::string& fileName, bool autoFlush);

private:
    struct Impl;
    void Changed();

    std::string FFileName;
    bool FAutoFlush;
    bool FModified = false;
    std::unique_ptr<Impl> FImpl;
};

// Write through: every Write*, DeleteKey and EraseSection writes the file.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const std::string& fileName) : TCustomIniFile(fileName, true) {}
};

// Changes are kept in memory until UpdateFile(); destroying it without
// UpdateFile() drops them.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const std::string& fileName) : TCustomIniFile(fileName, false) {}
};

}  // namespace cb::rtl
