/*
 * Maps INI-style calls onto TRegistryStore. Each call builds a fresh store on the saved root,
 * opens the key formed from the file name and the section, and reads or writes there. Reads give
 * the default when the section key does not exist and do not create it. Writes open with create
 * on, so a missing section is added first. No store stays open between calls, so each call sees
 * the store as it is at that moment.
 */
#include "platform/os/RegistryIniFile.h"

namespace cb::os {

TRegistryIniFile::TRegistryIniFile(const std::string& fileName, TRegistryRoot root)
    : FFileName(fileName), FRoot(root) {}

bool TRegistryIniFile::Open(TRegistryStore& store, const std::string& section, bool create) const {
    // The leading '\\' makes the path absolute rather than relative to the store's open key: file
    // "Software\\App" and section "Main" open "\\Software\\App\\Main".
    return store.OpenKey("\\" + FFileName + "\\" + section, create);
}

std::string TRegistryIniFile::ReadString(const std::string& section, const std::string& ident,
                                         const std::string& defaultValue) const {
    TRegistryStore s(FRoot);
    return Open(s, section, false) ? s.ReadString(ident, defaultValue) : defaultValue;
}

int TRegistryIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const {
    TRegistryStore s(FRoot);
    return Open(s, section, false) ? s.ReadInteger(ident, defaultValue) : defaultValue;
}

bool TRegistryIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const {
    TRegistryStore s(FRoot);
    return Open(s, section, false) ? s.ReadBool(ident, defaultValue) : defaultValue;
}

void TRegistryIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    TRegistryStore s(FRoot);
    // The result is not checked because OpenKey with create on returns true; failures to write
    // surface as exceptions from the store.
    Open(s, section, true);
    s.WriteString(ident, value);
}

void TRegistryIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    TRegistryStore s(FRoot);
    Open(s, section, true);
    s.WriteInteger(ident, value);
}

void TRegistryIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    TRegistryStore s(FRoot);
    Open(s, section, true);
    s.WriteBool(ident, value);
}

void TRegistryIniFile::WriteIntegers(const std::string& section,
                                     const std::vector<std::pair<std::string, int>>& values) {
    TRegistryStore s(FRoot);
    Open(s, section, true);
    s.WriteIntegers(values);
}

std::vector<std::string> TRegistryIniFile::ReadSectionValues(const std::string& section) const {
    TRegistryStore s(FRoot);
    return Open(s, section, false) ? s.ReadValueLines() : std::vector<std::string>{};
}

bool TRegistryIniFile::SectionExists(const std::string& section) const {
    TRegistryStore s(FRoot);
    // Checks existence without opening the key, so a section that holds only subsections counts as
    // present.
    return s.KeyExists("\\" + FFileName + "\\" + section);
}

bool TRegistryIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    TRegistryStore s(FRoot);
    return Open(s, section, false) && s.ValueExists(ident);
}

std::vector<std::string> TRegistryIniFile::ReadSection(const std::string& section) const {
    TRegistryStore s(FRoot);
    return Open(s, section, false) ? s.GetValueNames() : std::vector<std::string>{};
}

void TRegistryIniFile::EraseSection(const std::string& section) {
    TRegistryStore s(FRoot);
    // The store's DeleteKey also erases every section below this one, so nested subsections go
    // with it.
    s.DeleteKey("\\" + FFileName + "\\" + section);
}

void TRegistryIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    TRegistryStore s(FRoot);
    // A missing section is left alone rather than created only to delete nothing.
    if (Open(s, section, false)) s.DeleteValue(ident);
}

}  // namespace cb::os
