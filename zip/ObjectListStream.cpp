/*
 * Keeps the process-wide registry of streamable classes, a map keyed by name and guarded by one
 * mutex, and writes and reads the length-prefixed class names that come before each saved object.
 */
#include "zip/ObjectListStream.h"

#include <map>
#include <mutex>

namespace cb::zip {

namespace {

struct TRegistry {
    std::mutex Lock;
    std::map<std::string, TStreamableClass, std::less<>> ByName;
};

TRegistry& Registry() {
    // A function-local static is built on first use, so registrations made while other files'
    // statics are being set up find it ready.
    static TRegistry registry;
    return registry;
}

}  // namespace

void RegisterStreamableClass(TStreamableClass streamable) {
    if (streamable.Name.size() > kMaxClassNameLength) streamable.Name.resize(kMaxClassNameLength);
    auto& r = Registry();
    std::lock_guard<std::mutex> guard(r.Lock);
    // emplace leaves an entry already stored under the same name untouched.
    r.ByName.emplace(streamable.Name, std::move(streamable));
}

void UnregisterStreamableClass(std::string_view name) {
    auto& r = Registry();
    std::lock_guard<std::mutex> guard(r.Lock);
    // The name is cut as at registration, so a long name finds the entry it was stored under.
    if (auto it = r.ByName.find(name.substr(0, kMaxClassNameLength)); it != r.ByName.end()) r.ByName.erase(it);
}

std::optional<TStreamableClass> FindStreamableClass(std::string_view name) {
    auto& r = Registry();
    std::lock_guard<std::mutex> guard(r.Lock);
    const auto it = r.ByName.find(name);
    if (it == r.ByName.end()) return std::nullopt;
    return it->second;
}

std::optional<TStreamableClass> FindStreamableClass(std::type_index type) {
    auto& r = Registry();
    std::lock_guard<std::mutex> guard(r.Lock);
    // A linear scan in name order: a type registered under two names yields the first of them.
    for (const auto& [name, c] : r.ByName)
        if (c.Type == type) return c;
    return std::nullopt;
}

namespace detail {

void WriteClassName(cb::rtl::TStream& stream, std::string_view name) {
    name = name.substr(0, kMaxClassNameLength);
    stream.WriteU8(static_cast<std::uint8_t>(name.size()));
    stream.WriteBuffer(name);
}

std::string ReadClassName(cb::rtl::TStream& stream) {
    const std::uint8_t len = stream.ReadU8();
    // All len bytes are read before the length check, so the error message carries the stored
    // name.
    std::string name = stream.ReadString(len);
    // Names are written cut to 63 characters: a longer one was not ours.
    if (len > kMaxClassNameLength) throw EClassNotFound("Class <" + name + "> not registered");
    return name;
}

void NilSourceClass() {
    throw EClassNotFound("Nil Source Class!");
}

void SourceClassNotRegistered(std::string_view name) {
    throw EClassNotFound("Source Class <" + std::string(name) + "> not registered");
}

}  // namespace detail

}  // namespace cb::zip
