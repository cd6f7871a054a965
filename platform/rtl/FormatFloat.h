#pragma once
// The toolkit's number pictures:
//   0  digit, always shown          #  digit, shown when significant
//   .  decimal point (the first)    ,  thousands separators on
//   E+ E- e+ e-  scientific, followed by up to four 0 (minimum exponent
//                digits; # accepted as optional)
//   "text" 'text'  literal           any other character is literal ('%'
//                                    just prints; no scaling)
// Up to three ';'-separated sections: positive;negative;zero. A negative
// value with its own section prints without a minus sign; a value that
// rounds to zero takes the zero section. Rounding is half away from zero on
// the decimal digits: every digit of a whole number; of any other value 15
// significant digits where the picture asks for fewer, else the digits of
// its exact value (a double is a finite decimal), so no digit is shown that
// the double does not hold. Empty gives FloatToStr.
#include <memory>
#include <string>
#include <string_view>

namespace cb::rtl {

std::string FormatFloat(std::string_view format, double value);
// The same for a number given as its decimal text in C notation
// ("-9007199254740993", "0.125", "1.5e300"): every digit the text holds is
// laid out, rounded half away from zero where the picture ends, so a whole
// number past the double's 2^53 keeps its last digits. Empty gives
// FloatToStr of the number; text that is no number throws EConvertError.
std::string FormatDecimal(std::string_view format, std::string_view number);

// The same for the measure formats an OLAP cube stores: the named formats
// "General Number", "Currency", "Fixed", "Standard", "Percent",
// "Scientific", "Yes/No", "True/False", "On/Off" (any case), else a picture
// in which '%' multiplies by 100, '\' quotes the next character, and commas
// right before the decimal point (or the end of the digits) divide by 1000.
// An empty format gives the plain number.
std::string FormatMeasureValue(std::string_view formatString, double value);

struct TCompiledPicture;

// A measure format parsed once, for formatting many values the same way
// FormatMeasureValue does. Copies share the parsed picture.
class TMeasureFormat {
public:
    explicit TMeasureFormat(std::string_view formatString = {});
    std::string Format(double value) const;

private:
    enum class Kind {
        Plain,
        Choice,
        Picture
    };
    Kind FKind = Kind::Plain;
    std::string FYes, FNo;
    std::shared_ptr<const TCompiledPicture> FPicture;
};

}  // namespace cb::rtl
