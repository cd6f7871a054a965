#include "tabexport/xls/XlsHyperlink.h"

#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/LittleEndian.h"
#include "tabexport/core/TabExportTypes.h"
#include "tabexport/core/Utf.h"
#include "tabexport/xls/BiffStream.h"
#include "tabexport/xls/XlsSheetItems.h"

#include <string>

namespace cb::tabexport {

namespace {

constexpr std::uint8_t kLinkClass[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                         0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr std::uint8_t kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                          0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr std::uint8_t kFileMoniker[16] = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

void Cells(TBiffBody& b, const TxlsHyperlink& l) {
    for (int v : {l.Row - 1, l.Row - 1, l.Col - 1, l.Col - 1}) b.U16(std::uint16_t(v));
}

// The file path in 8 bits: ASCII as it is, anything else as '?'.
std::string EightBit(const std::u16string& s) {
    std::string r;
    for (char16_t c : s) r += c < 0x80 ? char(c) : '?';
    return r;
}

// The HLINK body, whole (it may pass what one record holds).
std::string LinkBody(const TxlsHyperlink& l) {
    const std::u16string title = Utf8ToUtf16(l.Title);
    const std::u16string target = Utf8ToUtf16(l.Target);
    std::string b;
    auto u16 = [&](std::uint16_t v) { cb::rtl::AppendLE16(b, v); };
    auto u32 = [&](std::uint32_t v) { cb::rtl::AppendLE32(b, v); };
    auto utf16 = [&](const std::u16string& s) {
        for (char16_t c : s) u16(std::uint16_t(c));
    };
    for (int v : {l.Row - 1, l.Row - 1, l.Col - 1, l.Col - 1}) u16(std::uint16_t(v));
    b.append(reinterpret_cast<const char*>(kLinkClass), 16);
    u32(2);
    u32(l.Style == hlsCell ? 0x1C : 0x17);
    u32(std::uint32_t(title.size() + 1));
    utf16(title);
    u16(0);
    switch (l.Style) {
    case hlsLocalFile: {
        // The name as it is: there are no short names here.
        const std::string path = EightBit(target);
        b.append(reinterpret_cast<const char*>(kFileMoniker), 16);
        u16(0);
        u32(std::uint32_t(path.size() + 1));
        b += path;
        b += '\0';
        u16(0xFFFF);
        u16(0xDEAD);
        b.append(20, '\0');
        u32(std::uint32_t(6 + 2 * target.size()));
        u32(std::uint32_t(2 * target.size()));
        u16(3);
        utf16(target);
        break;
    }
    case hlsCell:
        // A place in the workbook: the location text only.
        u32(std::uint32_t(target.size() + 1));
        utf16(target);
        u16(0);
        break;
    case hlsURL:
    default:
        b.append(reinterpret_cast<const char*>(kUrlMoniker), 16);
        u32(std::uint32_t(2 * target.size() + 2));
        utf16(target);
        u16(0);
        break;
    }
    return b;
}

std::string Count(std::size_t n) {
    return cb::rtl::FormatFloat("#,##0", double(n));
}

}  // namespace

std::string HyperlinkTooLong(const TxlsHyperlink& l, const std::string& place) {
    const std::size_t title = Utf8ToUtf16(l.Title).size(), target = Utf8ToUtf16(l.Target).size();
    // The link's numbers and identifiers, its title with a 0, and its
    // target: with a 0 after a web address, once in 8 bits and once in
    // UTF-16 for a file, with its length for a place in the workbook.
    const std::size_t bytes = l.Style == hlsLocalFile ? 95 + 2 * title + 3 * target
                              : l.Style == hlsCell    ? 44 + 2 * title + 2 * target
                                                      : 60 + 2 * title + 2 * target;
    if (bytes > biff::kMaxBody)
        return "The hyperlink " + place + " is too long for an XLS workbook: its title (" + Count(title) +
               " characters) and target (" + Count(target) + " characters) take " + Count(bytes) +
               " bytes of a link record that holds " + Count(biff::kMaxBody);
    // The tip record: five numbers, then the tip and its 0.
    const std::size_t tip = Utf8ToUtf16(l.ScreenTip).size(), most = (biff::kMaxBody - 12) / 2;
    if (tip > most)
        return "The screen tip of the hyperlink " + place + " has " + Count(tip) +
               " characters; an XLS workbook holds at most " + Count(most);
    return {};
}

void WriteHyperlink(TBiffOut& out, const TxlsHyperlink& l) {
    const std::string problem =
        HyperlinkTooLong(l, "at column " + std::to_string(l.Col) + ", row " + std::to_string(l.Row));
    if (!problem.empty()) throw ETabExportError(problem);
    const std::string body = LinkBody(l);
    if (body.size() > biff::kMaxBody) throw ETabExportError("Internal error: a hyperlink record exceeds 8224 bytes");
    out.Record(0x01B8, body.data(), body.size());
    if (l.ScreenTip.empty()) return;
    TBiffBody t;
    t.U16(0x0800);
    Cells(t, l);
    t.Utf16(Utf8ToUtf16(l.ScreenTip));
    t.U16(0);
    out.Record(0x0800, t);
}

}  // namespace cb::tabexport
