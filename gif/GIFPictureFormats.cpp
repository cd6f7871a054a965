/*
 * Registers the GIF picture formats and moves GIF images to and from clipboard data. The format
 * list is built once and searched by lowercased file extension. Saving puts both a plain bitmap
 * and the whole GIF stream on the clipboard. Loading takes the first of three forms found: a
 * length-prefixed GIF block, then a raw GIF file, then any image, which is assigned and not
 * parsed.
 */
#include "gif/GIFPictureFormats.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/KitGIFImage.h"
#include "platform/rtl/LittleEndian.h"

#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cctype>

namespace cb::gif {

const std::vector<TGIFPictureFormat>& GIFPictureFormats() {
    static const std::vector<TGIFPictureFormat> kFormats{
        {"gif", "CompuServe GIF Image", [] { return std::make_unique<TKitGIFImage>(); }},
        {"gif", "GIF Image", [] { return std::make_unique<TGIFImage>(); }},
    };
    return kFormats;
}

const TGIFPictureFormat* GIFPictureFormatForFile(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A name without a dot has no extension; the extension is whatever follows the last dot, so
    // "a.b.GIF" gives "gif".
    if (dot == std::string::npos) return nullptr;
    std::string ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The first entry with the extension wins: both entries here share "gif", so a GIF file always
    // gets the first factory.
    for (const TGIFPictureFormat& f : GIFPictureFormats())
        if (f.Extension == ext) return &f;
    return nullptr;
}

void SaveToMimeData(TGIFImage& image, QMimeData& mime) {
    if (image.Empty()) return;
    if (const QImage* bmp = image.Bitmap()) mime.setImageData(*bmp);
    cb::rtl::TMemoryStream s;
    image.SaveToStream(s);
    mime.setData(kGIFFileMime, QByteArray(reinterpret_cast<const char*>(s.Memory()), qsizetype(s.DataSize())));
}

void LoadFromMimeData(TGIFImage& image, const QMimeData& mime) {
    if (mime.hasFormat(kGIFImageMime)) {
        const QByteArray bytes = mime.data(kGIFImageMime);
        // The block opens with a 4-byte little-endian length of the GIF data that follows; bytes
        // after those n are ignored.
        if (bytes.size() < 4) throw GIFException("Premature end of data");
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        const std::uint32_t n = cb::rtl::GetLE32(p);
        // A length beyond what the block holds is refused before any stream is built on it.
        if (n > std::uint32_t(bytes.size() - 4)) throw GIFException("Premature end of data");
        cb::rtl::TStringStream s(std::string_view(bytes.constData() + 4, n));
        image.LoadFromStream(s);
        return;
    }
    if (mime.hasFormat(kGIFFileMime)) {
        const QByteArray bytes = mime.data(kGIFFileMime);
        cb::rtl::TStringStream s(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        image.LoadFromStream(s);
        return;
    }
    if (mime.hasImage()) {
        image.Assign(qvariant_cast<QImage>(mime.imageData()));
        return;
    }
    throw GIFException("Unsupported clipboard format");
}

}  // namespace cb::gif
