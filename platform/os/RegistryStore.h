#pragma once
// The per-user settings store: keys are backslash paths
// ("Software\Tavo\Browser\Placement") holding named values; they live as
// sections of one INI file, "cubebrowser/registry.ini" in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config).
//
// Every call reads the file afresh and every change writes it at once
// (atomically), so several stores open at the same time do not undo each
// other's changes. Key and value names are matched without regard to ASCII
// case. Read and write failures throw cb::rtl::EInOutError.
#include <string>
#include <utility>
#include <vector>

namespace cb::os {

enum class TRegistryRoot {
    CurrentUser,
    LocalMachine,
    CurrentConfig,
    ClassesRoot,
    Users,
    DynData
};

class TRegistryStore {
public:
    explicit TRegistryStore(TRegistryRoot root = TRegistryRoot::CurrentUser);

    // The folder that holds "cubebrowser/registry.ini"; empty (the default)
    // means the user's configuration folder. For tests.
    static void SetRootPath(const std::string& folder);
    static std::string FileName();

    // A path starting with '\' is absolute; otherwise it is taken below the
    // open key. With canCreate a missing key is created; without it a
    // missing key leaves the open key as it was and returns false.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey() { FCurrentKey.clear(); }
    const std::string& CurrentPath() const { return FCurrentKey; }
    bool KeyExists(const std::string& key) const;
    // Removes the key, its values and its subkeys.
    bool DeleteKey(const std::string& key);
    // Names of the direct subkeys of the open key, and of its values.
    std::vector<std::string> GetKeyNames() const;
    std::vector<std::string> GetValueNames() const;

    // Values of the open key. Reads of a missing or unreadable value return
    // Default; a string reads back as written, blanks and line breaks
    // included (TCustomIniFile::WriteText).
    bool ValueExists(const std::string& name) const;
    bool DeleteValue(const std::string& name);
    std::string ReadString(const std::string& name, const std::string& defaultValue = {}) const;
    int ReadInteger(const std::string& name, int defaultValue = 0) const;
    bool ReadBool(const std::string& name, bool defaultValue = false) const;
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteBool(const std::string& name, bool value);
    // Several values in one change of the store (one rewrite of its file).
    void WriteIntegers(const std::vector<std::pair<std::string, int>>& values);
    // "Name=Value" lines of the open key, in file order, from one reading.
    std::vector<std::string> ReadValueLines() const;

private:
    std::string Resolve(const std::string& key) const;
    std::string Section(const std::string& path) const;
    std::string SectionOfOpenKey() const;

    TRegistryRoot FRoot;
    std::string FCurrentKey;
};

}  // namespace cb::os
