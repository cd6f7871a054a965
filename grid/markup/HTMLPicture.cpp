// Mark-up pictures: raw bytes decoded by Qt's image readers.
#include "grid/markup/HTMLPicture.h"

#include "platform/rtl/Event.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Strings.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace cb::grid {

namespace {

bool isGif(const std::vector<uint8_t>& b) {
    // True for data of at least 5 bytes that starts with the GIF signature "GIF8".
    return b.size() >= 5 && std::memcmp(b.data(), "GIF8", 4) == 0;
}

// Runs a change handler as a call out, through a copy: it may free the
// picture (which then waits for the calls to be over) and may replace the
// handler the picture holds.
void changed(const std::function<void()>& handler) {
    if (!handler) return;
    const std::function<void()> copy = handler;
    cb::rtl::CallOut(copy);
}

}  // namespace

// Each offset is the start of a GIF graphic control extension (0x21, 0xF9, block size 4) whose
// image separator 0x2C follows 8 bytes later. The count of matches is taken as the frame count.
std::vector<size_t> GifFrameOffsets(const uint8_t* data, size_t size) {
    std::vector<size_t> out;
    for (size_t i = 0; i + 8 < size; ++i)
        if (data[i] == 0x21 && data[i + 1] == 0xF9 && data[i + 2] == 0x04 && data[i + 8] == 0x2C) out.push_back(i);
    return out;
}

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

void THTMLPicture::clear() {
    FImage.reset();
    // Setting -2 marks the frame count as not counted yet, so FrameCount works it out again.
    // FBytes and FFrame are kept.
    FFrameCount = -2;
    FFrameLeft = FFrameTop = FFrameWidth = FFrameHeight = FAnimWidth = FAnimHeight = 0;
}

void THTMLPicture::decode() {
    clear();
    if (FBytes.empty()) throw cb::rtl::Exception("Could not load image. Invalid format");
    if (FBytes.size() > kMaxBytes) throw cb::rtl::Exception("Could not allocate memory for image");
    QByteArray data(reinterpret_cast<const char*>(FBytes.data()), qsizetype(FBytes.size()));
    if (isGif(FBytes)) {
        std::vector<size_t> frames = GifFrameOffsets(FBytes.data(), FBytes.size());
        if (!frames.empty() && FBytes.size() >= 10) {
            // These are the GIF logical screen width and height, stored little-endian at bytes 6
            // and 8.
            FAnimWidth = cb::rtl::GetLE16(&FBytes[6]);
            FAnimHeight = cb::rtl::GetLE16(&FBytes[8]);
            // FFrame is 1-based and clamped: 0 picks the first frame, and 9 of 3 frames picks the
            // third.
            const int index = std::clamp(FFrame, 1, int(frames.size())) - 1;
            // The frames before the chosen one are left out: the reader's
            // first image is the chosen frame alone, not composed over the
            // frames before it.
            if (index > 0) data = data.left(qsizetype(frames[0])) + data.mid(qsizetype(frames[size_t(index)]));
            // d is the offset of the frame's image descriptor. Its left, top, width and height
            // follow the separator byte, and they are read only when all 9 bytes are present.
            size_t d = frames[size_t(index)] + 8;
            if (d + 9 <= FBytes.size()) {
                FFrameLeft = cb::rtl::GetLE16(&FBytes[d + 1]);
                FFrameTop = cb::rtl::GetLE16(&FBytes[d + 3]);
                FFrameWidth = cb::rtl::GetLE16(&FBytes[d + 5]);
                FFrameHeight = cb::rtl::GetLE16(&FBytes[d + 7]);
            }
        }
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Qt's allocation limit is in megabytes, so an image that would need more fails to read and
    // throws below.
    reader.setAllocationLimit(256);
    QImage image;
    reader.read(&image);
    if (image.isNull()) throw cb::rtl::Exception("Could not load image. Invalid format");
    FImage = std::make_unique<QImage>(std::move(image));
}

void THTMLPicture::LoadFromBytes(std::vector<uint8_t> bytes) {
    // The bytes stay stored even when decoding fails. Only the decoded image is cleared, and
    // OnChange does not run on failure.
    FBytes = std::move(bytes);
    try {
        decode();
    } catch (...) {
        clear();
        throw;
    }
    changed(OnChange);
}

void THTMLPicture::LoadFromFile(const std::string& fileName) {
    try {
        std::string data;
        // A failed read returns and leaves the current picture as it was. Decoding errors are
        // swallowed here and leave the picture empty.
        if (!cb::rtl::ReadFileBytes(fileName, data, kMaxBytes)) return;
        LoadFromBytes(std::vector<uint8_t>(data.begin(), data.end()));
    } catch (const std::exception&) {
        clear();
    }
}

std::string PictureIdentity(std::string_view address) {
    // The scheme ignores case; the rest keeps it (file and resource names
    // are case-sensitive).
    const size_t scheme = address.find("://");
    std::string id(address);
    if (scheme != std::string_view::npos)
        std::transform(id.begin(), id.begin() + std::ptrdiff_t(scheme), id.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return id;
}

void THTMLPicture::LoadFromResource(const std::string& name) {
    // The name is looked up in Qt's resource system under ":/". An empty or unopenable name
    // changes nothing, but an oversized resource throws to the caller.
    QFile file(QStringLiteral(":/") + QString::fromStdString(name));
    if (name.empty() || !file.open(QIODevice::ReadOnly)) return;
    if (file.size() > qint64(kMaxBytes)) throw cb::rtl::Exception("Could not allocate memory for image");
    const QByteArray data = file.readAll();
    LoadFromBytes(std::vector<uint8_t>(data.begin(), data.end()));
}

void THTMLPicture::LoadFromAddress(const std::string& address) {
    // The identity is set before loading, so it stays set even if the load fails. Schemes other
    // than FILE and RES load nothing. The original address is cut, so the name keeps its case.
    FIdentity = PictureIdentity(address);
    if (FIdentity.rfind("FILE://", 0) == 0)
        LoadFromFile(address.substr(7));
    else if (FIdentity.rfind("RES://", 0) == 0)
        LoadFromResource(address.substr(6));
}

void THTMLPicture::Assign(const THTMLPicture* source) {
    // The source's bytes first: given itself, clearing would lose them.
    std::vector<uint8_t> bytes = source ? source->FBytes : std::vector<uint8_t>();
    clear();
    // Assigning always starts again from frame 1. A null or empty source leaves the picture empty
    // and fires no OnChange.
    FFrame = 1;
    FBytes.clear();
    if (bytes.empty()) return;
    FBytes = std::move(bytes);
    try {
        decode();
    } catch (const std::exception&) {
        clear();
    }
    // OnChange fires even when decoding failed and the picture was cleared.
    changed(OnChange);
}

bool THTMLPicture::Empty() const {
    return !FImage || FImage->isNull();
}
int THTMLPicture::Width() const {
    return FImage ? FImage->width() : 0;
}
int THTMLPicture::Height() const {
    return FImage ? FImage->height() : 0;
}
int THTMLPicture::AnimationWidth() const {
    // A non-GIF picture reports its decoded image size as its animation size.
    return FAnimWidth > 0 ? FAnimWidth : Width();
}
int THTMLPicture::AnimationHeight() const {
    return FAnimHeight > 0 ? FAnimHeight : Height();
}

int THTMLPicture::FrameCount() const {
    // The count is cached until clear runs again. A non-GIF picture gives -1.
    if (FFrameCount == -2) FFrameCount = isGif(FBytes) ? int(GifFrameOffsets(FBytes.data(), FBytes.size()).size()) : -1;
    return FFrameCount;
}

void THTMLPicture::SetFrame(int frame) {
    // The frame is stored even without bytes, so a later decode uses it.
    FFrame = frame;
    if (FBytes.empty()) return;
    try {
        decode();
    } catch (const std::exception&) {
        clear();
    }
    changed(OnFrameChange);
}

void THTMLPicture::Draw(TCanvas& canvas, const TRect& r) const {
    if (Empty()) return;
    const TRect src{0, 0, FImage->width(), FImage->height()};
    // With Stretch the image is scaled into r. Otherwise it is drawn at its natural size from r's
    // top-left and may spill past r.
    if (Stretch)
        canvas.DrawImage(r, *FImage, src);
    else
        canvas.DrawImage({r.Left, r.Top, r.Left + src.Right, r.Top + src.Bottom}, *FImage, src);
}

THTMLPicture* THTMLPictureCache::Add() {
    // The cache owns each picture, so the returned pointer stays valid while the picture is in the
    // cache, even as the vector grows.
    FItems.push_back(std::make_unique<THTMLPicture>());
    return FItems.back().get();
}

THTMLPicture* THTMLPictureCache::Find(const std::string& identity) const {
    // The identity must match exactly, case included, and the first match wins.
    for (const auto& p : FItems)
        if (p->Identity() == identity) return p.get();
    return nullptr;
}

TPictureItem& TPictureContainer::Add(const std::string& name) {
    FItems.push_back(std::make_unique<TPictureItem>());
    FItems.back()->Name = name;
    return *FItems.back();
}

THTMLPicture* TPictureContainer::FindPicture(const std::string& name) const {
    // The name is matched ignoring case. Add does not reject duplicate names, so the first
    // matching item wins.
    for (const auto& p : FItems)
        if (cb::rtl::SameText(p->Name, name)) return &p->Picture;
    return nullptr;
}

}  // namespace cb::grid
