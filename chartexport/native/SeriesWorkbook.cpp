// The workbook stream holds the globals (code page, fonts, the sixteen
// cell formats every reader expects, the sheet's name and place) and then
// the sheet: its size, the cells, its window, each part closed by an
// end-of-file record. The compound file around it is written whole in
// memory: header, the stream's sectors, one directory sector, then the
// allocation table (and, past 109 table sectors, the sectors that list
// them). A stream shorter than 4,096 bytes is padded with zeros to that
// size, so that it never needs the small-stream table.
#include "chartexport/native/SeriesWorkbook.h"

#include "platform/rtl/LittleEndian.h"

#include <QString>

#include <cstring>
#include <vector>

namespace cb::chartexport {

namespace {

void record(std::string& out, std::uint16_t type, const std::string& body) {
    cb::rtl::AppendLE16(out, type);
    cb::rtl::AppendLE16(out, unsigned(body.size()));
    out += body;
}

// A Unicode string: its length (in 8 or 16 bits), an options byte, then the
// characters in 8 bits when they all fit, else in UTF-16.
std::string unicodeString(const std::u16string& text, bool shortLength) {
    std::string out;
    if (shortLength)
        out += char(text.size());
    else
        cb::rtl::AppendLE16(out, unsigned(text.size()));
    bool wide = false;
    for (char16_t c : text) wide = wide || c > 0xFF;
    out += char(wide ? 1 : 0);
    for (char16_t c : text)
        if (wide)
            cb::rtl::AppendLE16(out, c);
        else
            out += char(c);
    return out;
}

// At most max whole characters (a surrogate pair counts as one).
std::u16string cutText(std::string_view utf8, int max) {
    const QString all = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::u16string out;
    int chars = 0;
    for (qsizetype i = 0; i < all.size() && chars < max; ++chars) {
        const bool pair = all[i].isHighSurrogate() && i + 1 < all.size() && all[i + 1].isLowSurrogate();
        out += char16_t(all[i].unicode());
        if (pair) out += char16_t(all[i + 1].unicode());
        i += pair ? 2 : 1;
    }
    return out;
}

std::string bof(unsigned kind) {
    std::string b;
    cb::rtl::AppendLE16(b, 0x0600);
    cb::rtl::AppendLE16(b, kind);
    cb::rtl::AppendLE16(b, 0x0DBB);  // build
    cb::rtl::AppendLE16(b, 0x07CC);  // year
    cb::rtl::AppendLE32(b, 0x00000041);
    cb::rtl::AppendLE32(b, 0x00000006);
    return b;
}

constexpr unsigned kCellFormat = 15;  // the first format that is not a style

std::string globals(int sheetOffsetBase) {
    std::string g;
    record(g, 0x0809, bof(0x0005));
    std::string b;
    cb::rtl::AppendLE16(b, 1200);  // texts in UTF-16
    record(g, 0x0042, b);
    b.clear();
    for (unsigned v : {0u, 0u, 0x3000u, 0x2000u, 0x0038u, 0u, 0u, 1u, 600u}) cb::rtl::AppendLE16(b, v);
    record(g, 0x003D, b);  // window
    // Four fonts (the fifth index does not exist in this format), Arial 10.
    for (int i = 0; i < 4; ++i) {
        b.clear();
        for (unsigned v : {200u, 0u, 0x7FFFu, 400u, 0u}) cb::rtl::AppendLE16(b, v);
        b += std::string(4, '\0');
        b += unicodeString(u"Arial", true);
        record(g, 0x0031, b);
    }
    // Fifteen style formats and the one cell format.
    for (unsigned i = 0; i <= kCellFormat; ++i) {
        b.clear();
        cb::rtl::AppendLE16(b, 0);                                  // font
        cb::rtl::AppendLE16(b, 0);                                  // number format: General
        cb::rtl::AppendLE16(b, i < kCellFormat ? 0xFFF5 : 0x0001);  // style with no parent / cell of style 0, locked
        b += char(0x20);                                            // aligned at the bottom
        b += char(0);
        b += char(0);
        b += char(i < kCellFormat ? 0xF4 : 0x00);
        cb::rtl::AppendLE32(b, 0);
        cb::rtl::AppendLE32(b, 0);
        cb::rtl::AppendLE16(b, 0x20C0);  // pattern colours: automatic
        record(g, 0x00E0, b);
    }
    b.clear();
    cb::rtl::AppendLE16(b, 0x8000);  // built-in style "Normal" on format 0
    b += char(0);
    b += char(char(0xFF));
    record(g, 0x0293, b);
    // The sheet's entry; its offset is the globals' size, known once the
    // entry itself is counted.
    b.clear();
    cb::rtl::AppendLE32(b, std::uint32_t(sheetOffsetBase));
    cb::rtl::AppendLE16(b, 0);
    b += unicodeString(u"Series", true);
    record(g, 0x0085, b);
    record(g, 0x000A, {});
    return g;
}

}  // namespace

void TSeriesWorkbook::Record(std::uint16_t type, const std::string& body) {
    record(FCells, type, body);
}

void TSeriesWorkbook::Text(int row, int column, std::string_view utf8) {
    std::string b;
    cb::rtl::AppendLE16(b, unsigned(row));
    cb::rtl::AppendLE16(b, unsigned(column));
    cb::rtl::AppendLE16(b, kCellFormat);
    b += unicodeString(cutText(utf8, kMaxTextChars), false);
    Record(0x0204, b);
}

void TSeriesWorkbook::Number(int row, int column, double value) {
    std::string b;
    cb::rtl::AppendLE16(b, unsigned(row));
    cb::rtl::AppendLE16(b, unsigned(column));
    cb::rtl::AppendLE16(b, kCellFormat);
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    b.append(bytes, 8);
    Record(0x0203, b);
}

void TSeriesWorkbook::Blank(int row, int column) {
    std::string b;
    cb::rtl::AppendLE16(b, unsigned(row));
    cb::rtl::AppendLE16(b, unsigned(column));
    cb::rtl::AppendLE16(b, kCellFormat);
    Record(0x0201, b);
}

std::string TSeriesWorkbook::Finish(int rows, int columns) const {
    const std::string head = globals(0);
    std::string stream = globals(int(head.size()));
    record(stream, 0x0809, bof(0x0010));
    std::string b;
    cb::rtl::AppendLE32(b, 0);
    cb::rtl::AppendLE32(b, std::uint32_t(rows));
    cb::rtl::AppendLE16(b, 0);
    cb::rtl::AppendLE16(b, unsigned(columns));
    cb::rtl::AppendLE16(b, 0);
    record(stream, 0x0200, b);
    stream += FCells;
    b.clear();
    for (unsigned v : {0x06B6u, 0u, 0u, 0x40u, 0u, 0u, 0u}) cb::rtl::AppendLE16(b, v);
    cb::rtl::AppendLE32(b, 0);
    record(stream, 0x023E, b);  // the sheet's window
    record(stream, 0x000A, {});
    return PackCompoundFile(u"Workbook", std::move(stream));
}

std::string PackCompoundFile(std::u16string_view streamName, std::string stream) {
    constexpr std::uint32_t kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD,
                            kDifatSector = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
    constexpr std::size_t kSector = 512, kPerSector = kSector / 4;
    if (stream.size() < 4096) stream.resize(4096, '\0');
    const std::uint32_t size = std::uint32_t(stream.size());
    stream.resize((stream.size() + kSector - 1) / kSector * kSector, '\0');
    const std::size_t streamSectors = stream.size() / kSector;
    // Table sectors (F) and sectors listing those beyond the header's 109 (D).
    std::size_t fat = 1, difat = 0;
    for (;;) {
        const std::size_t total = streamSectors + 1 + fat + difat;
        const std::size_t needFat = (total + kPerSector - 1) / kPerSector;
        const std::size_t needDifat = needFat > 109 ? (needFat - 109 + kPerSector - 2) / (kPerSector - 1) : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat;
        difat = needDifat;
    }
    const std::uint32_t dirSector = std::uint32_t(streamSectors);
    const std::uint32_t firstFat = dirSector + 1;
    const std::uint32_t firstDifat = firstFat + std::uint32_t(fat);

    std::vector<std::uint32_t> table(fat * kPerSector, kFree);
    for (std::size_t i = 0; i < streamSectors; ++i)
        table[i] = i + 1 < streamSectors ? std::uint32_t(i + 1) : kEndOfChain;
    table[dirSector] = kEndOfChain;
    for (std::size_t i = 0; i < fat; ++i) table[firstFat + i] = kFatSector;
    for (std::size_t i = 0; i < difat; ++i) table[firstDifat + i] = kDifatSector;

    std::string out;
    out.reserve(kSector * (1 + streamSectors + 1 + fat + difat));
    out += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out += std::string(16, '\0');
    for (unsigned v : {0x003Eu, 0x0003u, 0xFFFEu, 9u, 6u}) cb::rtl::AppendLE16(out, v);
    out += std::string(6, '\0');
    cb::rtl::AppendLE32(out, 0);  // directory sectors (none counted in this version)
    cb::rtl::AppendLE32(out, std::uint32_t(fat));
    cb::rtl::AppendLE32(out, dirSector);
    cb::rtl::AppendLE32(out, 0);
    cb::rtl::AppendLE32(out, 4096);
    cb::rtl::AppendLE32(out, kEndOfChain);  // no small-stream table
    cb::rtl::AppendLE32(out, 0);
    cb::rtl::AppendLE32(out, difat ? firstDifat : kEndOfChain);
    cb::rtl::AppendLE32(out, std::uint32_t(difat));
    for (std::size_t i = 0; i < 109; ++i) cb::rtl::AppendLE32(out, i < fat ? firstFat + std::uint32_t(i) : kFree);

    out += stream;

    auto entry = [&](std::u16string_view name, int type, std::uint32_t child, std::uint32_t start,
                     std::uint32_t bytes) {
        std::string e;
        for (std::size_t i = 0; i < 32; ++i) cb::rtl::AppendLE16(e, i < name.size() ? name[i] : 0);
        cb::rtl::AppendLE16(e, name.empty() ? 0 : unsigned(2 * (name.size() + 1)));
        e += char(type);
        e += char(type ? 1 : 0);  // black
        cb::rtl::AppendLE32(e, kNoStream);
        cb::rtl::AppendLE32(e, kNoStream);
        cb::rtl::AppendLE32(e, child);
        e += std::string(16 + 4 + 16, '\0');
        cb::rtl::AppendLE32(e, start);
        cb::rtl::AppendLE32(e, bytes);
        cb::rtl::AppendLE32(e, 0);
        out += e;
    };
    entry(u"Root Entry", 5, 1, kEndOfChain, 0);
    entry(streamName.substr(0, 31), 2, kNoStream, 0, size);
    entry({}, 0, kNoStream, 0, 0);
    entry({}, 0, kNoStream, 0, 0);

    for (std::uint32_t v : table) cb::rtl::AppendLE32(out, v);
    // The table sectors beyond the header's list, 127 per sector, each
    // sector ending with the next one's number.
    for (std::size_t d = 0; d < difat; ++d) {
        for (std::size_t i = 0; i < kPerSector - 1; ++i) {
            const std::size_t k = 109 + d * (kPerSector - 1) + i;
            cb::rtl::AppendLE32(out, k < fat ? firstFat + std::uint32_t(k) : kFree);
        }
        cb::rtl::AppendLE32(out, d + 1 < difat ? firstDifat + std::uint32_t(d + 1) : kEndOfChain);
    }
    return out;
}

}  // namespace cb::chartexport
