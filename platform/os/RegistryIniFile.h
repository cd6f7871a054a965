#pragma once
// INI-style access to the settings store: the file name is a key path
// ("Software\Tavo\Browser") and each section is a subkey of it.
#include "platform/os/RegistryStore.h"

#include <string>
#include <utility>
#include <vector>

namespace cb::os {

class TRegistryIniFile {
public:
    explicit TRegistryIniFile(const std::string& fileName, TRegistryRoot root = TRegistryRoot::CurrentUser);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const;
    int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    // Several values written in one change of the store.
    void WriteIntegers(const std::string& section, const std::vector<std::pair<std::string, int>>& values);
    // "Name=Value" lines of a section, in file order, from one reading.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    std::vector<std::string> ReadSection(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

private:
    // The store with section's key open; false when it does not exist and
    // create is off.
    bool Open(TRegistryStore& store, const std::string& section, bool create) const;
    std::string FFileName;
    TRegistryRoot FRoot;
};

}  // namespace cb::os
