/*
 * Emulates a registry in one INI file, cubebrowser/registry.ini under the configuration folder. A
 * key path becomes a section name with '\\' between its parts, and values are that section's
 * entries. Roots other than the current user prefix the section with their HKEY_ name, while the
 * current user's keys are top-level sections. A TRegistryStore remembers only its open key: each
 * read loads the file afresh, and each write goes through TStoreChange, which locks the file,
 * rereads it and writes it back. Value calls act on the open key, so OpenKey must come first.
 */
#include "platform/os/RegistryStore.h"

#include "platform/os/Files.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace cb::os {

using rtl::SameText;
using rtl::TIniFile;

namespace {

// Set by SetRootPath to override the configuration folder; the mutex guards it because a file name
// may be built on any thread.
std::mutex gRootMutex;
std::string gRootPath;

std::string ConfigFolder() {
    {
        std::lock_guard lock(gRootMutex);
        // Only the override is read under the lock; the lock is released before the environment
        // fallbacks.
        if (!gRootPath.empty()) return gRootPath;
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The same order as GetUserConfigDirectory, but this one ends at "/tmp" and adds no trailing
    // slash; FileName adds the delimiter.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return std::string(pw->pw_dir) + "/.config";
    return "/tmp";
}

// "a\\b\\" -> "a\b": no empty parts, no leading or trailing separators.
std::string Normalize(const std::string& path) {
    std::string out;
    std::string part;
    auto flush = [&] {
        // Each part is trimmed and either slash separates parts, so " a / b " gives "a\\b".
        std::string p = rtl::Trim(part);
        if (!p.empty()) {
            if (!out.empty()) out += '\\';
            out += p;
        }
        part.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    return out;
}

const char* RootName(TRegistryRoot r) {
    switch (r) {
    case TRegistryRoot::CurrentUser:
        // The current user's keys carry no prefix.
        return "";
    case TRegistryRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case TRegistryRoot::CurrentConfig:
        return "HKEY_CURRENT_CONFIG";
    case TRegistryRoot::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case TRegistryRoot::Users:
        return "HKEY_USERS";
    case TRegistryRoot::DynData:
        return "HKEY_DYN_DATA";
    }
    return "";
}

bool IsBelow(const std::string& section, const std::string& key) {
    // A case-insensitive prefix test that needs a '\\' after key and at least one more character:
    // with key "A\\B", "a\\b\\C" is below it, but "A\\BC" and "A\\B\\" are not.
    return section.size() > key.size() + 1 && section[key.size()] == '\\' &&
           SameText(std::string_view(section).substr(0, key.size()), key);
}

// The store file, read afresh.
TIniFile OpenStore() {
    return TIniFile(TRegistryStore::FileName());
}

// The store file's name, its folder created for writing.
std::string StoreToWrite() {
    std::string fn = TRegistryStore::FileName();
    std::string dir = rtl::ExtractFilePath(fn);
    if (!ForceDirectories(dir)) throw rtl::EInOutError("Cannot create folder \"" + dir + "\"");
    return fn;
}

// A change of the store: the file is locked while it is read, changed and
// written back, so that stores of other processes writing at the same time
// change it one after the other and none writes over another's values.
struct TStoreChange {
    // Members are built in declaration order, so the lock is taken (and StoreToWrite has created
    // the folder) before Ini reads the file; members are destroyed in reverse order, so Ini goes
    // before the lock is released.
    TStoreChange() : Lock(StoreToWrite()), Ini(TRegistryStore::FileName()) {}
    rtl::TFileLock Lock;
    TIniFile Ini;
};

}  // namespace

TRegistryStore::TRegistryStore(TRegistryRoot root) : FRoot(root) {}

void TRegistryStore::SetRootPath(const std::string& folder) {
    std::lock_guard lock(gRootMutex);
    gRootPath = folder;
}

std::string TRegistryStore::FileName() {
    return rtl::IncludeTrailingPathDelimiter(ConfigFolder()) + "cubebrowser/registry.ini";
}

std::string TRegistryStore::Resolve(const std::string& key) const {
    // A leading '\\' or no open key makes key absolute; otherwise it is relative to the open key:
    // with "Software" open, "App" resolves to "Software\\App".
    if (!key.empty() && (key[0] == '\\' || FCurrentKey.empty())) return Normalize(key);
    return Normalize(FCurrentKey + "\\" + key);
}

std::string TRegistryStore::Section(const std::string& path) const {
    std::string root = RootName(FRoot);
    if (root.empty()) return path;
    return path.empty() ? root : root + "\\" + path;
}

std::string TRegistryStore::SectionOfOpenKey() const {
    return Section(FCurrentKey);
}

bool TRegistryStore::KeyExists(const std::string& key) const {
    std::string sec = Section(Resolve(key));
    // An empty section is the current user's root, which is treated as existing.
    if (sec.empty()) return true;  // the root
    TIniFile ini = OpenStore();
    for (const auto& s : ini.ReadSections())
        if (SameText(s, sec) || IsBelow(s, sec)) return true;
    return false;
}

bool TRegistryStore::OpenKey(const std::string& key, bool canCreate) {
    std::string path = Resolve(key);
    // The resolved path is given a leading '\\' so that KeyExists takes it as absolute instead of
    // resolving it again against the open key.
    if (!KeyExists("\\" + path)) {
        if (!canCreate) return false;
        // Only a non-root path gets a section; the temporary change locks, adds and releases
        // within this statement.
        if (!path.empty()) TStoreChange().Ini.AddSection(Section(path));
    }
    FCurrentKey = path;
    return true;
}

bool TRegistryStore::DeleteKey(const std::string& key) {
    std::string sec = Section(Resolve(key));
    // The current user's root cannot be deleted.
    if (sec.empty()) return false;
    TStoreChange change;
    TIniFile& ini = change.Ini;
    bool any = false;
    for (const auto& s : ini.ReadSections())
        if (SameText(s, sec) || IsBelow(s, sec)) {
            ini.EraseSection(s);
            any = true;
        }
    return any;
}

std::vector<std::string> TRegistryStore::GetKeyNames() const {
    std::string sec = SectionOfOpenKey();
    std::vector<std::string> r;
    TIniFile ini = OpenStore();
    for (const auto& s : ini.ReadSections()) {
        std::string rest;
        if (sec.empty())
            rest = s;
        else if (IsBelow(s, sec))
            rest = s.substr(sec.size() + 1);
        else
            continue;
        // Other roots are not keys of the current user's root.
        if (sec.empty() && FRoot == TRegistryRoot::CurrentUser && rtl::StartsText("HKEY_", rest)) continue;
        // Only the first part below the open key is a child: with "A" open, "A\\B\\C" gives "B".
        // Repeats that differ only in case are kept once, in file order.
        std::string child = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (const auto& x : r) seen = seen || SameText(x, child);
        if (!seen && !child.empty()) r.push_back(child);
    }
    return r;
}

std::vector<std::string> TRegistryStore::GetValueNames() const {
    return OpenStore().ReadSection(SectionOfOpenKey());
}

bool TRegistryStore::ValueExists(const std::string& name) const {
    return OpenStore().ValueExists(SectionOfOpenKey(), name);
}

bool TRegistryStore::DeleteValue(const std::string& name) {
    TStoreChange change;
    TIniFile& ini = change.Ini;
    // The check uses the copy read under the lock, so it agrees with what is deleted.
    if (!ini.ValueExists(SectionOfOpenKey(), name)) return false;
    ini.DeleteKey(SectionOfOpenKey(), name);
    return true;
}

std::string TRegistryStore::ReadString(const std::string& name, const std::string& defaultValue) const {
    return OpenStore().ReadText(SectionOfOpenKey(), name, defaultValue);
}

int TRegistryStore::ReadInteger(const std::string& name, int defaultValue) const {
    return OpenStore().ReadInteger(SectionOfOpenKey(), name, defaultValue);
}

bool TRegistryStore::ReadBool(const std::string& name, bool defaultValue) const {
    return OpenStore().ReadBool(SectionOfOpenKey(), name, defaultValue);
}

void TRegistryStore::WriteString(const std::string& name, const std::string& value) {
    // Each write is a separate locked read, change and write-back of the whole file.
    TStoreChange().Ini.WriteText(SectionOfOpenKey(), name, value);
}

void TRegistryStore::WriteInteger(const std::string& name, int value) {
    TStoreChange().Ini.WriteInteger(SectionOfOpenKey(), name, value);
}

void TRegistryStore::WriteBool(const std::string& name, bool value) {
    TStoreChange().Ini.WriteBool(SectionOfOpenKey(), name, value);
}

void TRegistryStore::WriteIntegers(const std::vector<std::pair<std::string, int>>& values) {
    TStoreChange change;
    // Automatic flushing is off so that the file is written once, by UpdateFile, rather than once
    // per value.
    change.Ini.SetAutoFlush(false);
    const std::string section = SectionOfOpenKey();
    for (const auto& [name, value] : values) change.Ini.WriteInteger(section, name, value);
    change.Ini.UpdateFile();
}

std::vector<std::string> TRegistryStore::ReadValueLines() const {
    // Reads the whole section as "Name=Value" lines from one load of the file.
    return OpenStore().ReadSectionValues(SectionOfOpenKey());
}

}  // namespace cb::os
