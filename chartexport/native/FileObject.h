#pragma once
// The stored form of a chart: a tree of objects, each with its class, its
// name, its properties in writing order and the objects it owns (custom
// axes, series, a series' function, tools). Two notations of it, binary and
// text; both readers check every count and size against what is left and
// raise EFileFormat naming what was wrong and where.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cb::chartexport {

class EFileFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TFileValue {
    enum TKind : std::uint8_t {
        vkInteger,
        vkDouble,
        vkString,
        vkBoolean,
        vkStrings,
        vkIntegers,
        vkBinary
    };
    TKind Kind = vkInteger;
    std::int64_t Integer = 0;
    double Double = 0;
    bool Boolean = false;
    std::string Text;  // a string (UTF-8) or the bytes of a binary value
    std::vector<std::string> Strings;
    std::vector<std::int64_t> Integers;

    static TFileValue Of(std::int64_t v);
    static TFileValue Of(double v);
    static TFileValue Of(bool v);
    static TFileValue Of(std::string v);
    static TFileValue Of(std::vector<std::string> v);
    static TFileValue Of(std::vector<std::int64_t> v);
    static TFileValue Bytes(std::string bytes);
    bool operator==(const TFileValue&) const = default;
};

struct TFileProperty {
    std::string Name;  // dotted for the properties of a part: "Title.Font.Color"
    TFileValue Value;
    bool operator==(const TFileProperty&) const = default;
};

struct TFileObject {
    std::string ClassName;
    std::string Name;
    std::vector<TFileProperty> Properties;
    std::vector<TFileObject> Children;

    const TFileValue* Find(std::string_view name) const;
    bool operator==(const TFileObject&) const = default;
};

// Objects nest at most this deep (chart, series, function).
constexpr int kMaxFileDepth = 8;

// The signature, then the object.
std::string WriteFileBinary(const TFileObject& object);
// Messages count bytes from offset (where bytes begin in their file).
TFileObject ReadFileBinary(std::string_view bytes, std::size_t offset = 0);

// "object Name: TClass" (or "object TClass" without a name), one line per
// property, the owned objects, "end"; lines end with CR LF.
std::string WriteFileText(const TFileObject& object);
TFileObject ReadFileText(std::string_view text);

}  // namespace cb::chartexport
