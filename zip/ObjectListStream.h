#pragma once
// Saving and loading object lists: owns-objects (1 byte), count (4 bytes,
// little-endian), then per object its class name (a length byte and at most
// 63 characters) and what the class's registered save procedure writes.
// A sorted list writes its duplicates byte first. Classes register once per
// process under a name; nothing is registered by default.
#include "platform/rtl/Streams.h"
#include "zip/ObjectList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace cb::zip {

class EClassNotFound : public cb::rtl::Exception {
public:
    using cb::rtl::Exception::Exception;
};

inline constexpr std::size_t kMaxClassNameLength = 63;

// Objects travel as pointers to the list's item type (Base below).
struct TStreamableClass {
    std::string Name;
    std::type_index Type = typeid(void);
    std::function<void*()> Create;
    std::function<void(void* object, cb::rtl::TStream& stream)> Load;
    std::function<void(const void* object, cb::rtl::TStream& stream)> Save;
    std::function<void(void* object)> Free;
};

// A second class of the same name is ignored. Names are cut to 63 characters.
void RegisterStreamableClass(TStreamableClass streamable);
void UnregisterStreamableClass(std::string_view name);
// A copy of the registered class: it stays whole when another thread
// unregisters the class meanwhile.
std::optional<TStreamableClass> FindStreamableClass(std::string_view name);
std::optional<TStreamableClass> FindStreamableClass(std::type_index type);

// Registers T for lists of Base.
template <class T, class Base = T>
void RegisterStreamable(std::string name, std::function<void(T&, cb::rtl::TStream&)> load,
                        std::function<void(const T&, cb::rtl::TStream&)> save) {
    TStreamableClass c;
    c.Name = std::move(name);
    c.Type = typeid(T);
    c.Create = [] { return static_cast<void*>(static_cast<Base*>(new T)); };
    c.Load = [load](void* p, cb::rtl::TStream& s) { load(*static_cast<T*>(static_cast<Base*>(p)), s); };
    c.Save = [save](const void* p, cb::rtl::TStream& s) {
        save(*static_cast<const T*>(static_cast<const Base*>(p)), s);
    };
    c.Free = [](void* p) { delete static_cast<Base*>(p); };
    RegisterStreamableClass(std::move(c));
}

namespace detail {
void WriteClassName(cb::rtl::TStream& stream, std::string_view name);
std::string ReadClassName(cb::rtl::TStream& stream);
[[noreturn]] void NilSourceClass();
[[noreturn]] void SourceClassNotRegistered(std::string_view name);
}  // namespace detail

template <class T>
void SaveObjectList(const TObjectList<T>& list, cb::rtl::TStream& stream) {
    stream.WriteU8(list.OwnsObjects() ? 1 : 0);
    stream.WriteU32(static_cast<std::uint32_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        const T* item = list.Items(i);
        if (!item) detail::NilSourceClass();
        std::type_index type = typeid(T);
        if constexpr (std::is_polymorphic_v<T>) type = typeid(*item);
        const std::optional<TStreamableClass> c = FindStreamableClass(type);
        if (!c) detail::SourceClassNotRegistered(ClassNameOf(type.name()));
        detail::WriteClassName(stream, c->Name);
        c->Save(item, stream);
    }
}

// Adds the stored objects to list (its ownership setting stays).
template <class T>
void LoadObjectList(TObjectList<T>& list, cb::rtl::TStream& stream) {
    stream.ReadU8();
    const std::uint32_t count = stream.ReadU32();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = detail::ReadClassName(stream);
        const std::optional<TStreamableClass> c = FindStreamableClass(name);
        if (!c) throw EClassNotFound("Class <" + name + "> not registered");
        void* object = c->Create();
        try {
            c->Load(object, stream);
        } catch (...) {
            c->Free(object);
            throw;
        }
        T* item = static_cast<T*>(object);
        // An object the list does not take (a sorted list that ignores or
        // refuses duplicates) is freed here: no one else holds it.
        int at;
        try {
            at = list.Add(item);
        } catch (...) {
            c->Free(object);
            throw;
        }
        if (at < 0) c->Free(object);
    }
}

template <class T>
void SaveSortedObjectList(const TSortedObjectList<T>& list, cb::rtl::TStream& stream) {
    stream.WriteU8(static_cast<std::uint8_t>(list.Duplicates()));
    SaveObjectList(list, stream);
}

// The duplicates byte of the stream is read; the list keeps its own setting.
template <class T>
void LoadSortedObjectList(TSortedObjectList<T>& list, cb::rtl::TStream& stream) {
    stream.ReadU8();
    LoadObjectList(list, stream);
}

}  // namespace cb::zip
