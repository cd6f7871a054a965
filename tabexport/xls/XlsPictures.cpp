/*
 * Keeps a workbook's pictures and the images that place them on a sheet. TxlsGraphic holds a file
 * name, a kind code taken from the file's extension, and optional picture bytes in memory.
 * TxlsPicture adds a name that must be unique within its owning TxlsPictures, and it measures its
 * pixel size from its bytes when it has them, else from its file. TxlsPictures and TxlsImages both
 * give new items a default name with the smallest unused number. TxlsPictures refuses to remove
 * pictures while its FWriting counter is above zero.
 */
#include "tabexport/xls/XlsPictures.h"

#include "platform/os/Files.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/TabExportTypes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace cb::tabexport {

// Trims and upper-cases the extension and drops a leading dot, so "photo.Jpeg" and "x.jpg" both
// give 3. An empty or unlisted extension gives 0.
int TxlsGraphic::KindOfFile(const std::string& name) {
    std::string ext = cb::rtl::UpperCase(cb::rtl::Trim(cb::rtl::ExtractFileExt(name)));
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (ext == "WMF") return 1;
    if (ext == "EMF") return 2;
    if (ext == "JPG" || ext == "JPEG") return 3;
    if (ext == "PNG") return 4;
    if (ext == "GIF") return 5;
    if (ext == "BMP" || ext == "QBMP") return 6;
    if (ext == "ICO") return 7;
    return 0;
}

void TxlsGraphic::SetFileName(const std::string& name) {
    // An unchanged name returns early and keeps the kind as it was. The bytes in FData are not
    // touched here, and they still take the file's place when not empty.
    if (name == FFileName) return;
    FFileName = name;
    FKind = KindOfFile(name);
}

void TxlsGraphic::Assign(const TxlsGraphic& source) {
    FFileName = source.FFileName;
    FKind = source.FKind;
    FData = source.FData;
}

void TxlsPicture::GetPixelSize(int& height, int& width) const {
    height = width = 0;
    QByteArray bytes;
    // fromRawData wraps the string's bytes without copying, so Data() must stay unchanged until
    // the reader below has finished.
    if (!Data().empty()) {
        bytes = QByteArray::fromRawData(Data().data(), qsizetype(Data().size()));
    } else if (FileName().empty() || !cb::os::FileExists(FileName()) || Kind() == 1 || Kind() == 2) {
        return;
    } else if (Kind() == 5) {
        // Width and height of the logical screen, at bytes 6 and 8.
        cb::rtl::TFileStream file(FileName(), cb::rtl::TFileMode::fmOpenRead);
        std::uint8_t head[10] = {};
        // Ten bytes cover the six-byte signature and the two little-endian 16-bit sizes. A shorter
        // file throws.
        if (file.ReadSome(head, sizeof head) != sizeof head)
            throw ETabExportError("The picture file '" + FileName() + "' is not a picture that can be read");
        width = cb::rtl::GetLE16(head + 6);
        height = cb::rtl::GetLE16(head + 8);
        return;
    }
    // The buffer is attached only when there are bytes; otherwise the reader opens the file by
    // name. An invalid size, meaning an unreadable or unknown format, throws.
    QBuffer buffer(&bytes);
    QImageReader reader;
    if (bytes.isEmpty())
        reader.setFileName(QString::fromStdString(FileName()));
    else
        reader.setDevice(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        throw ETabExportError(
            (FileName().empty() ? std::string("A picture") : "The picture file '" + FileName() + "'") +
            " is not a picture that can be read");
    height = size.height();
    width = size.width();
}

void TxlsPicture::SetName(const std::string& name) {
    // A name that matches another picture's name, case ignored, is refused. The picture's own
    // entry is allowed, so renaming "picture_1" to "Picture_1" works. Without an owner no check is
    // made.
    if (name.empty()) throw ETabExportError("A picture name cannot be empty");
    if (FOwner) {
        int i = FOwner->IndexOf(name);
        if (i >= 0 && &FOwner->GetItem(i) != this) throw ETabExportError("A picture " + name + " already exists");
    }
    FName = name;
}

namespace {

// The smallest n for which no name is prefix + n (case ignored): one walk
// over the names, whatever their count.
template <class Names>
int SmallestFree(const std::string& prefix, std::size_t count, Names nameAt) {
    // Count names can fill at most count of the count + 1 slots, so the loop at the end always
    // stops at or before count.
    std::vector<bool> taken(count + 1, false);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = nameAt(i);
        // The suffix must be 1 to 9 characters, which keeps n below 10^9. The prefix is compared
        // case-insensitively.
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
            !cb::rtl::SameText(name.substr(0, prefix.size()), prefix))
            continue;
        // A non-digit sets digits to false and skips the name. A number above count is not stored,
        // because it cannot be the answer, and this also keeps the index inside taken. With
        // Picture_0 and Picture_2 (count 2), slots 0 and 2 are taken and the result is 1.
        std::size_t n = 0;
        bool digits = true;
        for (std::size_t k = prefix.size(); k < name.size() && digits; ++k) {
            digits = name[k] >= '0' && name[k] <= '9';
            n = n * 10 + std::size_t(name[k] - '0');
        }
        // "Image_01" is not "Image_1".
        if (digits && (name[prefix.size()] != '0' || name.size() == prefix.size() + 1) && n <= count) taken[n] = true;
    }
    int n = 0;
    while (taken[std::size_t(n)]) ++n;
    return n;
}

}  // namespace

// The name is set directly, without SetName's check, because SmallestFree already avoids a clash.
// Each picture is a separate heap object, so the returned reference stays valid across later Adds.
TxlsPicture& TxlsPictures::Add() {
    const int n =
        SmallestFree("Picture_", FItems.size(), [&](std::size_t i) -> const std::string& { return FItems[i]->Name(); });
    auto p = std::make_unique<TxlsPicture>(this);
    p->FName = "Picture_" + std::to_string(n);
    FItems.push_back(std::move(p));
    return *FItems.back();
}

// FWriting counts workbooks being written. Any value above zero blocks Clear, Delete and Assign.
void TxlsPictures::Clear() {
    if (FWriting > 0) throw ETabExportError("The pictures of a workbook cannot be removed while it is written");
    FItems.clear();
}

void TxlsPictures::Delete(int index) {
    if (FWriting > 0) throw ETabExportError("The pictures of a workbook cannot be removed while it is written");
    if (index < 0 || index >= Count())
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    FItems.erase(FItems.begin() + index);
}

// Copies owned by this list are built first and swapped in only at the end, so if building a copy
// throws, the current pictures stay.
void TxlsPictures::Assign(const TxlsPictures& source) {
    if (&source == this) return;
    if (FWriting > 0) throw ETabExportError("The pictures of a workbook cannot be removed while it is written");
    std::vector<std::unique_ptr<TxlsPicture>> items;
    for (const auto& picture : source.FItems) {
        auto copy = std::make_unique<TxlsPicture>(this);
        copy->TxlsGraphic::Assign(*picture);
        copy->FName = picture->FName;
        items.push_back(std::move(copy));
    }
    FItems = std::move(items);
}

// A linear search that returns the first match with case ignored.
int TxlsPictures::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (cb::rtl::SameText(FItems[i]->Name(), name)) return int(i);
    return -1;
}

// With titles Image_0 and Image_1, n is 2. The deque keeps the returned reference valid across
// later Adds.
TxlsImage& TxlsImages::Add() {
    const int n =
        SmallestFree("Image_", FItems.size(), [&](std::size_t i) -> const std::string& { return FItems[i].Title; });
    FItems.push_back(TxlsImage{});
    FItems.back().Title = "Image_" + std::to_string(n);
    return FItems.back();
}

// Returns the first title that matches with case ignored, or -1.
int TxlsImages::IndexOfTitle(const std::string& title) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (cb::rtl::SameText(FItems[i].Title, title)) return int(i);
    return -1;
}

}  // namespace cb::tabexport
