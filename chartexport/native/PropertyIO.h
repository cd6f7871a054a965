#pragma once
// One walk over an object's stored properties that either takes each value
// into a stored object (writing) or sets it from one (reading), so a
// property is named once for both directions. Every number is named with
// the range it may take (chart/core/PropertyRanges.h): reading checks each
// value's kind and range before the setter sees it, turns a setter's
// refusal into EFileFormat naming the property, and Finish refuses
// properties nobody took. A third walk lists the numbers and their ranges,
// and a fourth gives each number's setter what a caller could give it.
#include "chart/core/PlotTypes.h"
#include "chart/core/PropertyRanges.h"
#include "chartexport/native/FileObject.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cb::chartexport {

// A number the file holds and the values it may take.
struct TStoredBound {
    enum TKind : std::uint8_t {
        bkWhole,  // a whole number (an enumeration too)
        bkReal,
        bkColor
    };
    std::string Name;  // full, dotted
    TKind Kind = bkWhole;
    double Low = 0, High = 0;  // for bkWhole and bkReal
    // A real number the range leaves out (none when it is no number): its
    // neighbours are ends of the range too.
    double Except = std::numeric_limits<double>::quiet_NaN();
    bool List = false;  // a list of such numbers
};

class TPropertyIO {
public:
    // Writing into target (its properties are appended).
    explicit TPropertyIO(TFileObject& target) : FTarget(&target) {}
    // Reading from source (not owned; it outlives the walk) into an object
    // as it stands, or into a new object: a file keeps only what differs
    // from a new object, so a part the new object has and the file does
    // not name stays as it was made.
    explicit TPropertyIO(const TFileObject& source, bool newObject = false);
    // Listing every number into bounds, with its range: the walk reads
    // (every part is entered) but nothing is taken and nothing set.
    explicit TPropertyIO(std::vector<TStoredBound>& bounds) : FBounds(&bounds) {}
    // Applying what a caller could set: each number's setter is called with
    // the value value(its bound) answers (none: left as it is), held only to
    // the setter's C++ type, its range unchecked; a list takes the value in
    // every place. Parts the object has are entered, nothing else is set (no
    // switch, text, enumeration, picture or count), and a setter's refusal
    // is passed over. The setters' doors, for the tests to drive.
    using TSetterValue = std::function<std::optional<double>(const TStoredBound&)>;
    explicit TPropertyIO(const TSetterValue& value) : FSetterValue(&value) {}

    bool Reading() const { return FSource != nullptr || FBounds != nullptr || Applying(); }
    bool Listing() const { return FBounds != nullptr; }
    bool Applying() const { return FSetterValue != nullptr; }
    const TFileObject* Source() const { return FSource; }

    // The properties describe() names are stored under "name.".
    template <class F>
    void Part(std::string_view name, F&& describe) {
        const std::size_t keep = FPrefix.size();
        FPrefix.append(name).push_back('.');
        describe();
        FPrefix.resize(keep);
    }
    // A part its owner makes on first use: written when it exists; read
    // (and so made) when any of its properties is stored, else removed
    // (but from a new object, which has it from the start).
    template <class F, class R>
    void OptionalPart(std::string_view name, bool exists, F&& describe, R&& remove) {
        if (Applying() ? exists : Reading() ? HasPart(name) : exists)
            Part(name, describe);
        else if (Reading() && exists && !FNewObject)
            remove();
    }

    // The value get() answers, stored under name; reading calls set with
    // the stored value when there is one. A number (a list of numbers, a
    // rectangle) names its range, and a value outside it refuses the file.
    template <class G, class S>
    void Value(std::string_view name, G&& get, S&& set) {
        using V = std::remove_cvref_t<decltype(get())>;
        static_assert(!std::is_enum_v<V>, "enumerations go through Enum");
        static_assert(!IsNumeric<V>(), "a number names its range");
        if (Listing() || Applying()) return;
        if (!Reading()) return Put(name, ToFile(get()));
        if (const TFileValue* v = Take(name)) Apply(name, [&] { set(FromFile<V>(name, *v)); });
    }
    template <class G, class S, class R>
    void Value(std::string_view name, G&& get, S&& set, const R& range) {
        using V = std::remove_cvref_t<decltype(get())>;
        static_assert(IsNumeric<V>(), "only numbers have ranges");
        static_assert(std::is_floating_point_v<V> == std::is_same_v<R, cb::chart::TFloatRange>,
                      "a real number, and only a real number, takes a range of reals");
        if (Listing()) return FBounds->push_back(Bound<V>(name, range));
        if (Applying()) return ApplySetter(name, get, set, range);
        if (!Reading()) return Put(name, ToFile(get()));
        if (const TFileValue* v = Take(name)) {
            CheckStored(name, *v, range);  // whole numbers before they are narrowed
            V value = FromFile<V>(name, *v);
            Check(name, value, range);
            Apply(name, [&] { set(std::move(value)); });
        }
    }
    // A getter and setter of o.
    template <class O, class G, class S>
    void Prop(std::string_view name, O& o, G get, S set) {
        Value(
            name, [&] { return std::invoke(get, o); }, [&](auto v) { std::invoke(set, o, v); });
    }
    template <class O, class G, class S, class R>
    void Prop(std::string_view name, O& o, G get, S set, const R& range) {
        Value(
            name, [&] { return std::invoke(get, o); }, [&](auto v) { std::invoke(set, o, v); }, range);
    }
    // An enumeration whose values run from 0 to last.
    template <class O, class G, class S, class E>
    void Enum(std::string_view name, O& o, G get, S set, E last) {
        static_assert(std::is_enum_v<E>);
        if (Applying()) return;  // a caller gives only the enumeration's own values
        Value(
            name, [&] { return std::int64_t(std::invoke(get, o)); }, [&](std::int64_t v) { std::invoke(set, o, E(v)); },
            cb::chart::TIntRange{0, int(last)});
    }
    // A number read apart from Value: refused outside its range, or listed.
    template <class R>
    void Number(std::string_view name, std::int64_t v, const R& range) {
        if (Listing()) return FBounds->push_back(Bound<std::int64_t>(name, range));
        if (Applying()) return;
        Check(name, v, range);
    }

    // Reading: the stored value of name (taken), or none.
    const TFileValue* Take(std::string_view name);
    // Reading: some property lies under "name."; listing: always.
    bool HasPart(std::string_view name) const;
    // Reading: each property at the current part (not in a part of it) that
    // is not taken yet, offered to take(name, value); those it answers true
    // for are taken.
    template <class F>
    void OfferUntaken(F&& take) {
        if (!FSource) return;
        for (const auto& [full, index] : FIndex) {
            if (FTaken[index] || full.compare(0, FPrefix.size(), FPrefix) != 0) continue;
            const std::string name = full.substr(FPrefix.size());
            if (name.find('.') != std::string::npos) continue;
            if (take(name, FSource->Properties[index].Value)) FTaken[index] = true;
        }
    }
    // Reading: every property was taken; else EFileFormat naming one.
    void Finish() const;
    // Reading: what the user is told once the chart is loaded (a setting
    // of earlier versions that no longer has an effect) goes to notices;
    // without them (a reading that only checks the file) it goes nowhere.
    void SetNotices(std::vector<std::string>* notices) { FNotices = notices; }
    void Notice(std::string text) {
        if (FNotices) FNotices->push_back(std::move(text));
    }

    // The full name of name at the current part.
    std::string FullName(std::string_view name) const { return FPrefix + std::string(name); }
    [[noreturn]] void Refuse(std::string_view name, const std::string& why) const;

private:
    void Put(std::string_view name, TFileValue value);
    template <class F>
    void Apply(std::string_view name, F&& set) {
        try {
            set();
        } catch (const EFileFormat&) {
            throw;
        } catch (const std::exception& e) {
            Refuse(name, e.what());
        }
    }

    template <class V>
    static constexpr bool IsNumeric() {
        if constexpr (std::is_same_v<V, bool>)
            return false;
        else if constexpr (std::is_arithmetic_v<V> || std::is_same_v<V, cb::chart::TRect>)
            return true;
        else if constexpr (requires { typename V::value_type; })
            return std::is_integral_v<typename V::value_type> && !std::is_same_v<V, std::string>;
        else
            return false;
    }

    // The number (or the list of numbers) and its range.
    template <class V, class R>
    TStoredBound Bound(std::string_view name, const R& range) const {
        TStoredBound b{FullName(name)};
        b.List = !std::is_arithmetic_v<V>;
        if constexpr (std::is_same_v<R, cb::chart::TColorRange>) {
            b.Kind = TStoredBound::bkColor;
        } else {
            b.Kind = std::is_same_v<R, cb::chart::TFloatRange> ? TStoredBound::bkReal : TStoredBound::bkWhole;
            b.Low = range.Low;
            b.High = range.High;
            if constexpr (std::is_same_v<R, cb::chart::TFloatRange>) b.Except = range.Except;
        }
        return b;
    }
    // Applying: set called with the value asked for, as the setter's type
    // holds it.
    template <class G, class S, class R>
    void ApplySetter(std::string_view name, G& get, S& set, const R& range) {
        using V = std::remove_cvref_t<decltype(get())>;
        const std::optional<double> given = (*FSetterValue)(Bound<V>(name, range));
        if (!given) return;
        V value{};
        if constexpr (std::is_arithmetic_v<V>) {
            value = AsType<V>(*given);
        } else if constexpr (std::is_same_v<V, cb::chart::TRect>) {
            const int i = AsType<int>(*given);
            value = cb::chart::TRect{i, i, i, i};
        } else {
            value = get();
            if (value.empty()) value.resize(1);
            for (auto& i : value) i = AsType<typename V::value_type>(*given);
        }
        try {
            set(std::move(value));
        } catch (const std::exception&) {
            // refused by the setter: the object keeps what it had
        }
    }
    // v in T, held to T's ends (a whole number from no number: 0).
    template <class T>
    static T AsType(double v) {
        if constexpr (std::is_floating_point_v<T>) {
            return T(v);
        } else {
            if (!(v == v)) return T(0);
            // A negative whole number wraps into an unsigned type, as C++ converts it.
            if constexpr (std::is_unsigned_v<T>)
                if (v < 0 && v >= -9.2e18) return T(std::int64_t(v));
            if (v <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
            if (v >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
            return T(v);
        }
    }
    void Check(std::string_view name, double v, const cb::chart::TFloatRange& range) const {
        if (v == range.Except)
            Refuse(name, Number(v) + " is left out of " + Number(range.Low) + ".." + Number(range.High));
        if (!range.Holds(v)) Refuse(name, Outside(v, range.Low, range.High));
    }
    void Check(std::string_view name, std::int64_t v, const cb::chart::TIntRange& range) const {
        if (!range.Holds(v)) Refuse(name, Outside(double(v), range.Low, range.High));
    }
    void Check(std::string_view name, std::int64_t v, const cb::chart::TColorRange& range) const {
        if (!range.Holds(v)) Refuse(name, std::to_string(v) + " is not a colour");
    }
    template <std::integral I, class R>
    void Check(std::string_view name, I v, const R& range) const {
        Check(name, std::int64_t(v), range);
    }
    template <class I, class R>
    void Check(std::string_view name, const std::vector<I>& v, const R& range) const {
        for (I i : v) Check(name, std::int64_t(i), range);
    }
    template <class R>
    void Check(std::string_view name, const cb::chart::TRect& r, const R& range) const {
        for (int i : {r.Left, r.Top, r.Right, r.Bottom}) Check(name, std::int64_t(i), range);
    }
    template <class R>
    void CheckStored(std::string_view name, const TFileValue& v, const R& range) const {
        if (v.Kind == TFileValue::vkInteger) Check(name, v.Integer, range);
        if (v.Kind == TFileValue::vkIntegers)
            for (std::int64_t i : v.Integers) Check(name, i, range);
    }
    void CheckStored(std::string_view name, const TFileValue& v, const cb::chart::TFloatRange& range) const {
        if (v.Kind == TFileValue::vkInteger) Check(name, double(v.Integer), range);
    }
    // "v is outside low..high"
    static std::string Outside(double v, double low, double high);
    static std::string Number(double v);

    static TFileValue ToFile(TFileValue v) { return v; }
    static TFileValue ToFile(bool v) { return TFileValue::Of(v); }
    static TFileValue ToFile(double v) { return TFileValue::Of(v); }
    static TFileValue ToFile(const std::string& v) { return TFileValue::Of(v); }
    static TFileValue ToFile(const std::vector<std::string>& v) { return TFileValue::Of(v); }
    static TFileValue ToFile(const cb::chart::TRect& r) {
        return TFileValue::Of(std::vector<std::int64_t>{r.Left, r.Top, r.Right, r.Bottom});
    }
    template <std::integral I>
    static TFileValue ToFile(I v) {
        return TFileValue::Of(std::int64_t(v));
    }
    template <std::integral I>
    static TFileValue ToFile(const std::vector<I>& v) {
        return TFileValue::Of(std::vector<std::int64_t>(v.begin(), v.end()));
    }

    template <class V>
    V FromFile(std::string_view name, const TFileValue& v) const {
        if constexpr (std::is_same_v<V, TFileValue>) {
            return v;
        } else if constexpr (std::is_same_v<V, bool>) {
            if (v.Kind != TFileValue::vkBoolean) Refuse(name, "True or False expected");
            return v.Boolean;
        } else if constexpr (std::is_integral_v<V>) {
            if (v.Kind != TFileValue::vkInteger) Refuse(name, "a whole number expected");
            return Narrow<V>(name, v.Integer);
        } else if constexpr (std::is_same_v<V, double>) {
            double d = v.Kind == TFileValue::vkDouble ? v.Double : double(v.Integer);
            if (v.Kind != TFileValue::vkDouble && v.Kind != TFileValue::vkInteger) Refuse(name, "a number expected");
            if (!(d == d) || d > std::numeric_limits<double>::max() || d < -std::numeric_limits<double>::max())
                Refuse(name, "a finite number expected");
            return d;
        } else if constexpr (std::is_same_v<V, std::string>) {
            if (v.Kind != TFileValue::vkString) Refuse(name, "a text expected");
            return v.Text;
        } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
            if (v.Kind != TFileValue::vkStrings) Refuse(name, "a list of lines expected");
            return v.Strings;
        } else if constexpr (std::is_same_v<V, cb::chart::TRect>) {
            if (v.Kind != TFileValue::vkIntegers || v.Integers.size() != 4) Refuse(name, "four whole numbers expected");
            return cb::chart::TRect{Narrow<int>(name, v.Integers[0]), Narrow<int>(name, v.Integers[1]),
                                    Narrow<int>(name, v.Integers[2]), Narrow<int>(name, v.Integers[3])};
        } else {
            using I = typename V::value_type;
            static_assert(std::is_integral_v<I>, "no stored form for this type");
            if (v.Kind != TFileValue::vkIntegers) Refuse(name, "a list of whole numbers expected");
            if (v.Integers.size() > 65536) Refuse(name, "more than 65,536 numbers");
            V out;
            for (std::int64_t i : v.Integers) out.push_back(Narrow<I>(name, i));
            return out;
        }
    }
    template <class I>
    I Narrow(std::string_view name, std::int64_t v) const {
        if constexpr (std::is_signed_v<I>) {
            if (v < std::int64_t(std::numeric_limits<I>::min()) || v > std::int64_t(std::numeric_limits<I>::max()))
                Refuse(name, std::to_string(v) + " is out of range");
        } else {
            if (v < 0 || std::uint64_t(v) > std::uint64_t(std::numeric_limits<I>::max()))
                Refuse(name, std::to_string(v) + " is out of range");
        }
        return I(v);
    }

    TFileObject* FTarget = nullptr;                // local: one object's properties
    const TFileObject* FSource = nullptr;          // local: one object's properties
    std::vector<TStoredBound>* FBounds = nullptr;  // local: one object's properties
    const TSetterValue* FSetterValue = nullptr;    // local: the caller's, for one walk
    std::vector<std::string>* FNotices = nullptr;  // local: the loader's, for one load
    bool FNewObject = false;
    std::map<std::string, std::size_t, std::less<>> FIndex;  // name -> position in the stored object
    std::vector<bool> FTaken;
    std::string FPrefix;
    mutable std::string FKey;  // a full name being looked up
};

}  // namespace cb::chartexport
