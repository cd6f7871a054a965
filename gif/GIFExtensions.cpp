/*
 * Reads and writes GIF extension blocks and picks the class for each one. A registry, filled with
 * built-in factories by label and by application identifier, is searched from the newest entry, so
 * later registrations take over. FindExtensionClass peeks at the label and identifier and then
 * rewinds. Extensions that carry text keep their data sub-blocks in TGIFTextLines, a byte string
 * of length-prefixed lines. The graphic control extension also keeps its frame's transparency flag
 * and link in step, calling DrawingSourceChanged when the masking may differ.
 */
#include "gif/GIFExtensions.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "platform/rtl/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace cb::gif {

using cb::rtl::TSeekOrigin;
using cb::rtl::TStream;

namespace {

// Unlike readByte, a short read here throws.
void readExact(TStream& s, void* buffer, std::size_t n) {
    if (s.Read(buffer, n) != n) throw GIFException("Premature end of data");
}

bool readByte(TStream& s, std::uint8_t& b) {
    return s.Read(&b, 1) == 1;
}

struct TRegistries {
    std::vector<std::pair<std::uint8_t, TGIFExtensionFactory>> Labels;
    std::vector<std::pair<std::string, TGIFExtensionFactory>> Apps;
    TRegistries() {
        Labels.push_back({0x01, [](TGIFSubImage* f) { return std::make_unique<TGIFTextExtension>(f); }});
        Labels.push_back({0xF9, [](TGIFSubImage* f) { return std::make_unique<TGIFGraphicControlExtension>(f); }});
        Labels.push_back({0xFE, [](TGIFSubImage* f) { return std::make_unique<TGIFCommentExtension>(f); }});
        Labels.push_back({0xFF, [](TGIFSubImage* f) { return std::make_unique<TGIFUnknownAppExtension>(f); }});
        const auto loop = [](TGIFSubImage* f) { return std::make_unique<TGIFAppExtNSLoop>(f); };
        Apps.push_back({"NETSCAPE2.0", loop});
        Apps.push_back({"ANIMEXTS1.0", loop});
    }
};

TRegistries& registries() {
    static TRegistries r;
    return r;
}

}  // namespace

// Appended at the back, so it is found before any earlier entry for the same label.
void RegisterExtension(std::uint8_t label, TGIFExtensionFactory factory) {
    registries().Labels.push_back({label, std::move(factory)});
}

void RegisterAppExtension(const std::string& identifier11, TGIFExtensionFactory factory) {
    // Only the first 11 characters take part in matching.
    registries().Apps.push_back({identifier11.substr(0, 11), std::move(factory)});
}

TGIFExtensionFactory FindExtensionClass(TStream& s) {
    // The stream is always put back where it was, whatever was read.
    const std::int64_t start = s.Position();
    TGIFExtensionFactory found;
    std::uint8_t label;
    if (readByte(s, label)) {
        const auto& labels = registries().Labels;
        for (auto it = labels.rbegin(); it != labels.rend(); ++it)
            if (it->first == label) {
                found = it->second;
                break;
            }
        if (found && label == 0xFF) {
            // Application blocks are refined by their identifier.
            std::uint8_t n = 0;
            char id[11];
            if (readByte(s, n) && (n == 10 || n == 11) && s.Read(id, n) == n) {
                // A 10-byte identifier is not looked up and keeps the generic application class.
                if (n == 11) {
                    const std::string key(id, 11);
                    const auto& apps = registries().Apps;
                    for (auto it = apps.rbegin(); it != apps.rend(); ++it)
                        if (it->first == key) {
                            found = it->second;
                            break;
                        }
                }
            } else if (n == 10) {
                found = nullptr;  // the identifier cannot be read
            }
            // Eleven bytes that cannot be read are read, and refused as cut
            // short, by the application class.
        }
    }
    s.SetPosition(start);
    return found;
}

TGIFTextLines::TGIFTextLines(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) Append(line);
}

void TGIFTextLines::Append(std::string_view line) {
    std::size_t n = line.size();
    do {
        // Lengths are stored seven bits at a time, low group first, with the top bit set while
        // more follow: 300 becomes 0xAC then 0x02, and an empty line a single 0.
        FData += char((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
        n >>= 7;
    } while (n != 0);
    FData += line;
}

std::vector<std::string> TGIFTextLines::Lines() const {
    std::vector<std::string> out;
    ForEach([&](std::string_view line) { out.emplace_back(line); });
    return out;
}

int TGIFTextLines::Count() const {
    int n = 0;
    ForEach([&](std::string_view) { ++n; });
    return n;
}

std::size_t TGIFTextLines::Bytes() const {
    std::size_t n = 0;
    ForEach([&](std::string_view line) { n += line.size(); });
    return n;
}

void WriteTextLines(TStream& s, const TGIFTextLines& lines) {
    lines.ForEach([&](std::string_view line) {
        // Each line becomes one or more sub-blocks of at most 255 bytes; an empty line writes
        // none, so it does not come back on reading.
        for (std::size_t p = 0; p < line.size(); p += 255) {
            const std::size_t n = std::min<std::size_t>(255, line.size() - p);
            s.WriteU8(std::uint8_t(n));
            s.WriteBuffer(line.data() + p, n);
        }
    });
    s.WriteU8(0);
}

void ReadTextLines(TStream& s, TGIFTextLines& lines) {
    lines.Clear();
    std::uint8_t n;
    char line[255];
    // Every sub-block read becomes one line, so a line written as several sub-blocks comes back
    // split. The end of the stream stops reading without error; a block cut short throws.
    while (readByte(s, n) && n != 0) {
        readExact(s, line, n);
        lines.Append(std::string_view(line, n));
    }
}

void TGIFExtension::Warning(int severity, const std::string& message) const {
    // Without a frame or an image the warning is dropped.
    if (FFrame && FFrame->Image()) FFrame->Image()->Warning(this, severity, message);
}

void TGIFExtension::ReadStart(TStream& s) const {
    std::uint8_t b[2];
    readExact(s, b, 2);
    if (b[0] != 0x21) throw GIFException("Invalid extension introducer");
    if (b[1] != Label()) throw GIFException("Internal error: Extension Instance does not match Extension Label");
}

// Graphic control.

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame) : TGIFExtension(frame) {
    // Only the first graphic control made for a frame becomes its link.
    if (frame && !frame->FGraphicControl) frame->FGraphicControl = this;
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    if (!FFrame) return;
    // Computed first, because the link test stops holding once the link is cleared below.
    const bool masked = Transparent() || FFrame->FGraphicControl == this;
    if (Transparent()) FFrame->FTransparent = false;
    if (FFrame->FGraphicControl == this) FFrame->FGraphicControl = nullptr;
    if (masked) FFrame->DrawingSourceChanged();
}

void TGIFGraphicControlExtension::SaveToStream(TStream& s) const {
    s.WriteU8(0x21);
    s.WriteU8(Label());
    // The block is always 4 bytes and a terminator, whatever size byte and
    // last byte were read: other readers take the size as it stands.
    std::array<std::uint8_t, 6> d = FData;
    d[0] = 4;
    d[5] = 0;
    s.WriteBuffer(d.data(), d.size());
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& s) {
    ReadStart(s);
    std::array<std::uint8_t, 6> d = FData;
    // Bytes are read into a copy, and only those received overwrite FData, so a cut block keeps
    // the old values of the rest.
    const std::size_t got = s.Read(d.data(), 6);
    std::memcpy(FData.data(), d.data(), got);
    if (got < 6) {
        Warning(1, "Premature end of data");
        return;
    }
    // Only a set flag is pushed to the frame; a cleared flag leaves the frame's state as it was.
    if (Transparent() && FFrame) {
        FFrame->FTransparent = true;
        FFrame->DrawingSourceChanged();
    }
}

void TGIFGraphicControlExtension::SetTransparent(bool on) {
    const bool was = Transparent();
    FData[1] = std::uint8_t(on ? (FData[1] | 1) : (FData[1] & ~1));
    if (!FFrame) return;
    // The frame is told only when this extension's bit or the frame's own flag actually changes.
    const bool changed = was != on || FFrame->FTransparent != on;
    FFrame->FTransparent = on;
    if (changed) FFrame->DrawingSourceChanged();
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(int index) {
    if (FFrame) {
        const int count = FFrame->ActiveColorMap().Count();
        // With an empty colour map any index is kept; otherwise an index out of range warns and
        // becomes 0. The index is stored as its low byte.
        if (count > 0 && (index < 0 || index >= count)) {
            Warning(1, "Invalid color index");
            index = 0;
        }
    }
    if (FData[4] == std::uint8_t(index)) return;
    FData[4] = std::uint8_t(index);
    if (FFrame) FFrame->DrawingSourceChanged();
}

void TGIFGraphicControlExtension::SetDelay(int delay) {
    FData[2] = std::uint8_t(delay);
    FData[3] = std::uint8_t(delay >> 8);
}

void TGIFGraphicControlExtension::SetDisposal(int d) {
    // Disposal fills bits 2 to 4: d = 2 becomes 0x08, and bits of d above the third are dropped.
    FData[1] = std::uint8_t((FData[1] & ~0x1C) | ((d & 7) << 2));
}

// Plain text and comment.

void TGIFTextExtension::SaveToStream(TStream& s) const {
    s.WriteU8(0x21);
    s.WriteU8(Label());
    // The fixed part is always 12 bytes, whatever size byte was read.
    std::array<std::uint8_t, 13> h = Header;
    h[0] = 12;
    s.WriteBuffer(h.data(), h.size());
    WriteTextLines(s, Text);
}

void TGIFTextExtension::LoadFromStream(TStream& s) {
    ReadStart(s);
    // Reads the size byte and the 12 fixed bytes as they stand, then the text sub-blocks.
    readExact(s, Header.data(), Header.size());
    ReadTextLines(s, Text);
}

void TGIFCommentExtension::SaveToStream(TStream& s) const {
    s.WriteU8(0x21);
    s.WriteU8(Label());
    WriteTextLines(s, Text);
}

void TGIFCommentExtension::LoadFromStream(TStream& s) {
    ReadStart(s);
    ReadTextLines(s, Text);
}

// Application blocks.

void TGIFApplicationExtension::SaveToStream(TStream& s) const {
    s.WriteU8(0x21);
    s.WriteU8(Label());
    // The identifier is always written as 11 bytes.
    s.WriteU8(11);
    s.WriteBuffer(Identifier.data(), Identifier.size());
    SaveData(s);
}

void TGIFApplicationExtension::LoadFromStream(TStream& s) {
    ReadStart(s);
    std::uint8_t n;
    readExact(s, &n, 1);
    // For a 10-byte identifier, 11 bytes are read and the last one is given back, so LoadData
    // starts right after the identifier.
    if (n == 10) {
        Identifier.fill(0);
        readExact(s, Identifier.data(), 11);
        s.Seek(-1, TSeekOrigin::soCurrent);
    } else if (n < 10) {
        throw GIFException("Unsupported Application Extension block size");
    } else {
        readExact(s, Identifier.data(), 11);
        // Identifier bytes beyond 11 are read and skipped.
        if (n > 11) {
            std::vector<std::uint8_t> skip(n - 11u);
            readExact(s, skip.data(), skip.size());
        }
    }
    LoadData(s);
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {
    std::memcpy(Identifier.data(), "NETSCAPE2.0", 11);
}

void TGIFAppExtNSLoop::SaveData(TStream& s) const {
    // A 3-byte sub-block: kind 1 and the loop count, low byte first.
    const std::uint8_t loop[4] = {3, 1, std::uint8_t(Loops), std::uint8_t(Loops >> 8)};
    s.WriteBuffer(loop, 4);
    // The buffer-size sub-block (5 bytes: kind 2 and a 32-bit value) is written only when the
    // value is not zero.
    if (BufferSize != 0) {
        s.WriteU8(5);
        s.WriteU8(2);
        s.WriteU32(BufferSize);
    }
    s.WriteU8(0);
}

void TGIFAppExtNSLoop::LoadData(TStream& s) {
    std::uint8_t a;
    while (readByte(s, a) && a != 0) {
        std::uint8_t b;
        readExact(s, &b, 1);
        std::size_t rest = a - 1u;
        // The low three bits of the second byte pick the kind; a = 3 with b = 1 reads the two loop
        // bytes and leaves nothing to skip.
        if ((b & 7) == 1) {
            if (a < 3) throw GIFException("Invalid GIF data");
            std::uint8_t c[2];
            readExact(s, c, 2);
            Loops = cb::rtl::GetLE16(c);
            rest = a - 3u;
        } else if ((b & 7) == 2) {
            if (a < 5) throw GIFException("Invalid GIF data");
            std::uint8_t c[4];
            readExact(s, c, 4);
            BufferSize = cb::rtl::GetLE32(c);
            rest = a - 5u;
        }
        // Unknown kinds and any extra bytes are skipped by the size byte.
        if (rest > 0) {
            std::vector<std::uint8_t> skip(rest);
            readExact(s, skip.data(), rest);
        }
    }
}

// Unknown application data is kept as sub-blocks in Blocks and written back the same way.
void TGIFUnknownAppExtension::SaveData(TStream& s) const {
    WriteTextLines(s, Blocks);
}

void TGIFUnknownAppExtension::LoadData(TStream& s) {
    ReadTextLines(s, Blocks);
}

}  // namespace cb::gif
