#pragma once
// Values the extras prepare once when the program starts and release when
// it ends: system facts, processor, blend routines, the identity matrix and
// gamma table, the two cursors, the icon clipboard format, the
// four-digit-year flag and the GIF images' colour reduction.
#include <QByteArray>
#include <QCursor>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QMimeData;

namespace cb::gfx {
class TBitmap;
class TGraphic;
}  // namespace cb::gfx

namespace cb::extras {

// Cursor slots of the hand and the drag cursor.
enum : int {
    crKitHand = 14000,
    crKitDrag = 14001
};

using TKitMatrix = std::array<std::array<long double, 3>, 3>;

const TKitMatrix& IdentityMatrix();
// Entry i is round(255 * (i / 255)^0.7).
const std::array<std::uint8_t, 256>& GammaTable();
// The cursor of a slot (the arrow for a slot without one).
QCursor KitCursor(int slot);
// The clipboard (MIME) type of icons.
const char* KitIconClipboardFormat();

// The picture kinds clipboard data is read as: a clipboard (MIME) type and
// the picture class that reads its data. Start-up adds the icon type.
using TClipboardPictureReader = std::function<std::unique_ptr<cb::gfx::TGraphic>(const QByteArray& data)>;
// Adds the type (after those known), or gives a known type another reader.
void RegisterClipboardPictureFormat(const std::string& format, TClipboardPictureReader reader);
bool ClipboardPictureFormatRegistered(const std::string& format);
// The picture of the first known type the data holds, in the order the
// types were added; null when it holds none. Data of a known type that
// cannot be read throws cb::rtl::Exception.
std::unique_ptr<cb::gfx::TGraphic> PictureFromMimeData(const QMimeData& mime);
// An icon file's bytes as a bitmap (the first image of the file);
// cb::rtl::Exception when they are no icon.
std::unique_ptr<cb::gfx::TBitmap> LoadIconData(const QByteArray& data);
// True when the short date format holds a four-digit year.
bool FourDigitYear();
bool HasFourDigitYear(const std::string& shortDateFormat);

// Runs every start-up step in order; KitShutdown releases what they hold.
void KitStartup();
void KitShutdown();

}  // namespace cb::extras
