/*
 * Runs the extras' one-time start-up and shutdown, and holds the shared values they prepare: an
 * identity matrix and gamma table built once, cursors for two slots, an ordered registry of
 * clipboard picture readers, and a flag for a four-digit year in the short date format. KitStartup
 * fills these in a fixed order and registers the icon reader, so PictureFromMimeData can turn icon
 * clipboard data into a bitmap through LoadIconData. The registry and the flag are function-local
 * statics, created on first use.
 */
#include "extras/KitStartup.h"

#include "extras/KitBlend.h"
#include "extras/KitCpuInfo.h"
#include "extras/KitGIFAnimator.h"
#include "extras/KitSysInfo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

namespace cb::extras {

namespace {

// Written once, by KitStartup. Before start-up FourDigitYear reads false, and later changes to the
// date format are not seen.
bool& FourDigitYearFlag() {
    static bool flag = false;
    return flag;
}

// Kept in registration order; that order decides which reader wins when clipboard data holds
// several known types.
std::vector<std::pair<std::string, TClipboardPictureReader>>& ClipboardPictureFormats() {
    static std::vector<std::pair<std::string, TClipboardPictureReader>> formats;
    return formats;
}

}  // namespace

const TKitMatrix& IdentityMatrix() {
    static const TKitMatrix kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return kIdentity;
}

const std::array<std::uint8_t, 256>& GammaTable() {
    static const auto kTable = [] {
        std::array<std::uint8_t, 256> t{};
        // Built on the first call only. For i = 128: 128/255 ≈ 0.502, raised to 0.7 ≈ 0.617, times
        // 255 ≈ 157.4, stored as 157. The values 0 and 255 map to themselves.
        for (int i = 0; i < 256; ++i) t[i] = std::uint8_t(std::lround(255.0 * std::pow(i / 255.0, 0.7)));
        return t;
    }();
    return kTable;
}

QCursor KitCursor(int slot) {
    // Any slot other than the two kit slots, including the standard ones, gives the arrow.
    switch (slot) {
    case crKitHand:
        return QCursor(Qt::PointingHandCursor);
    case crKitDrag:
        return QCursor(Qt::DragMoveCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

const char* KitIconClipboardFormat() {
    return "image/x-icon";
}

void RegisterClipboardPictureFormat(const std::string& format, TClipboardPictureReader reader) {
    auto& formats = ClipboardPictureFormats();
    // Registering a known type again swaps its reader in place, so the type keeps its first
    // position in the search order.
    for (auto& [known, read] : formats)
        if (known == format) {
            read = std::move(reader);
            return;
        }
    formats.emplace_back(format, std::move(reader));
}

bool ClipboardPictureFormatRegistered(const std::string& format) {
    const auto& formats = ClipboardPictureFormats();
    return std::any_of(formats.begin(), formats.end(), [&](const auto& f) { return f.first == format; });
}

std::unique_ptr<cb::gfx::TGraphic> PictureFromMimeData(const QMimeData& mime) {
    // A copy: a reader may add formats.
    const auto formats = ClipboardPictureFormats();
    for (const auto& [format, read] : formats) {
        const QString type = QString::fromStdString(format);
        // Types with an empty reader are skipped. The first type the data holds that has a reader
        // decides the result, even if its reader throws; later types are not tried.
        if (read && mime.hasFormat(type)) return read(mime.data(type));
    }
    return nullptr;
}

std::unique_ptr<cb::gfx::TBitmap> LoadIconData(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Only the icon reader: other data is not taken for an icon. The
    // reader's allocation limit caps what the data can ask for.
    QImageReader reader(&buffer, "ico");
    // Without this the reader could choose another format from the data's first bytes.
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    if (image.isNull()) throw cb::rtl::Exception("The icon data cannot be read: " + reader.errorString().toStdString());
    auto bitmap = std::make_unique<cb::gfx::TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

bool HasFourDigitYear(const std::string& shortDateFormat) {
    std::string upper = shortDateFormat;
    // The match is case-insensitive: "dd/MM/yyyy" becomes "DD/MM/YYYY" and gives true, while
    // "d/M/yy" gives false. Passing each char through unsigned char keeps toupper defined for
    // bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return upper.find("YYYY") != std::string::npos;
}

bool FourDigitYear() {
    return FourDigitYearFlag();
}

void KitStartup() {
    SystemInfoSetup();
    CpuIdentify();
    // Processor identification runs before the blend routines are set up, and they are handed its
    // MMX answer. The two (void) calls then build the matrix and the table now rather than at
    // their first use.
    BlendRoutinesSetup(KitCpuHasMMX());
    (void)IdentityMatrix();
    (void)GammaTable();
    // The picture class reads icons from the clipboard.
    RegisterClipboardPictureFormat(
        KitIconClipboardFormat(),
        [](const QByteArray& data) -> std::unique_ptr<cb::gfx::TGraphic> { return LoadIconData(data); });
    // The date settings are read at this moment only.
    FourDigitYearFlag() = HasFourDigitYear(cb::rtl::FormatSettings().ShortDateFormat);
    // The GIF image classes reduce true-colour pictures by the extras' method.
    InstallColorReduction();
}

void KitShutdown() {
    // Only the blend routines are released; the other prepared values stay until the program ends.
    BlendRoutinesCleanup();
}

}  // namespace cb::extras
