#include "tabexport/xls/SstStrings.h"

#include "platform/rtl/LittleEndian.h"
#include "tabexport/core/TabExportTypes.h"
#include "tabexport/core/Utf.h"
#include "tabexport/xls/BiffStream.h"

#include <algorithm>
#include <functional>

namespace cb::tabexport {

namespace {
constexpr std::size_t kMax = biff::kMaxBody;
// The two counts that open the SST record.
constexpr std::size_t kSstCounts = 8;
// The largest character count of an SST entry.
constexpr std::size_t kMaxChars = 65535;

// The UTF-16 units of a text (of chars units from pos on) that go into
// room bytes: a part ends between whole characters, never inside a
// surrogate pair. units is empty for a text of single units (ASCII).
std::size_t TakeUnits(std::u16string_view units, std::size_t chars, std::size_t pos, std::size_t room) {
    std::size_t take = std::min(chars - pos, room / 2);
    if (take > 0 && !units.empty() && pos + take < chars && units[pos + take - 1] >= 0xD800 &&
        units[pos + take - 1] <= 0xDBFF && units[pos + take] >= 0xDC00 && units[pos + take] <= 0xDFFF)
        --take;
    return take;
}
}  // namespace

std::uint32_t TsstStrings::Add(std::string_view text) {
    if (FEntries.size() * 2 >= FSlotEntry.size()) Grow();
    std::uint64_t h = std::hash<std::string_view>()(text);
    std::size_t mask = FSlotEntry.size() - 1;
    std::size_t slot = h & mask;
    for (; FSlotEntry[slot] != 0; slot = (slot + 1) & mask) {
        if (FSlotHash[slot] == h && FEntries[FSlotEntry[slot] - 1] == text) {
            ++FTotal;
            return FSlotEntry[slot] - 1;
        }
    }
    const std::u16string wide = IsAscii(text) ? std::u16string() : Utf8ToUtf16(text);
    const std::size_t units = wide.empty() ? text.size() : wide.size();
    if (units > kMaxChars)
        throw ETabExportError("A cell text of " + std::to_string(units) +
                              " characters is longer than an XLS cell holds (65535)");
    ++FTotal;
    Plan(units, wide);
    FEntries.emplace_back(text);
    FSlotHash[slot] = h;
    FSlotEntry[slot] = std::uint32_t(FEntries.size());
    return std::uint32_t(FEntries.size() - 1);
}

void TsstStrings::Grow() {
    std::size_t size = std::max<std::size_t>(FSlotEntry.size() * 2, 1024);
    std::vector<std::uint64_t> hashes(size);
    std::vector<std::uint32_t> entries(size, 0);
    for (std::size_t i = 0; i < FSlotEntry.size(); ++i) {
        if (FSlotEntry[i] == 0) continue;
        std::size_t slot = FSlotHash[i] & (size - 1);
        while (entries[slot] != 0) slot = (slot + 1) & (size - 1);
        hashes[slot] = FSlotHash[i];
        entries[slot] = FSlotEntry[i];
    }
    FSlotHash.swap(hashes);
    FSlotEntry.swap(entries);
}

void TsstStrings::Plan(std::size_t chars, std::u16string_view units) {
    std::size_t n = 3 + 2 * chars;
    // A text that does not fit the rest of the record begins a CONTINUE
    // record, but never leaves the SST record holding its counts alone
    // (readers want its first text there): it begins inside it, split.
    const bool countsOnly = FSizes.empty() && FFill == kSstCounts;
    if (FFill + n > kMax && !countsOnly) {
        FSizes.push_back(std::uint32_t(FFill));
        FFill = 0;
    }
    if (FFill + n <= kMax) {
        FFill += n;
        return;
    }
    // Split into parts of whole characters: the first with the 3-byte
    // header, each further one in a CONTINUE record behind its option byte.
    std::size_t pos = TakeUnits(units, chars, 0, kMax - FFill - 3);
    FSizes.push_back(std::uint32_t(FFill + 3 + 2 * pos));
    for (;;) {
        const std::size_t take = TakeUnits(units, chars, pos, kMax - 1);
        pos += take;
        if (pos == chars) {
            FFill = 1 + 2 * take;
            return;
        }
        FSizes.push_back(std::uint32_t(1 + 2 * take));
    }
}

std::vector<std::uint32_t> TsstStrings::RecordSizes() const {
    std::vector<std::uint32_t> sizes = FSizes;
    sizes.push_back(std::uint32_t(FFill));
    return sizes;
}

void TsstStrings::Write(TBiffOut& out) {
    std::vector<std::uint32_t> sizes = RecordSizes();
    size_t next = 0;
    std::string body;  // the record being written
    auto flush = [&](std::uint16_t id) {
        if (body.size() != sizes[next])
            throw ETabExportError("Internal error: shared string record size differs from its plan");
        out.Record(id, body.data(), body.size());
        body.clear();
        ++next;
    };
    auto u16 = [&](std::uint16_t v) { cb::rtl::AppendLE16(body, v); };
    auto u32 = [&](std::uint32_t v) { cb::rtl::AppendLE32(body, v); };
    std::uint16_t id = biff::kSST;
    u32(FTotal);
    u32(Distinct());
    for (const auto& text : FEntries) {
        std::u16string e = Utf8ToUtf16(text);
        std::size_t n = 3 + 2 * e.size();
        const bool countsOnly = id == biff::kSST && body.size() == kSstCounts;
        if (body.size() + n > kMax && !countsOnly) {
            flush(id);
            id = biff::kCONTINUE;
        }
        u16(std::uint16_t(e.size()));
        body += char(1);
        if (body.size() + 2 * e.size() <= kMax) {
            for (char16_t c : e) u16(std::uint16_t(c));
            continue;
        }
        std::size_t pos = 0;
        std::size_t take = TakeUnits(e, e.size(), 0, kMax - body.size());
        for (;;) {
            for (std::size_t k = 0; k < take; ++k) u16(std::uint16_t(e[pos + k]));
            pos += take;
            if (pos == e.size()) break;
            flush(id);
            id = biff::kCONTINUE;
            body += char(1);
            take = TakeUnits(e, e.size(), pos, kMax - 1);
        }
    }
    flush(id);
}

}  // namespace cb::tabexport
