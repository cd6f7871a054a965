#pragma once
// Pictures of the mark-up: a picture held as the raw bytes of a GIF, JPEG,
// BMP or ICO file (any single frame of an animated GIF), the cache of
// pictures loaded from addresses and the container of named pictures.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Geometry.h"
#include "platform/rtl/ObjectRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace cb::grid {

using cb::gfx::TCanvas;
using cb::gfx::TRect;

// Its change handlers run inside its own loading and decoding and may free
// it, or the collection that holds it: freed so, it waits for the calls to
// be over (ObjectRef.h), and the loading ends on it untouched by the rest.
class THTMLPicture : public cb::rtl::TReferencedObject {
public:
    THTMLPicture();
    ~THTMLPicture() override;
    THTMLPicture(const THTMLPicture&) = delete;
    THTMLPicture& operator=(const THTMLPicture&) = delete;

    // Largest file accepted.
    static constexpr size_t kMaxBytes = 64u << 20;

    // Takes the bytes and decodes them; a decoding failure raises
    // cb::rtl::Exception and leaves the picture empty.
    void LoadFromBytes(std::vector<uint8_t> bytes);
    // Reads and decodes a file; any failure leaves the picture empty.
    void LoadFromFile(const std::string& fileName);
    // "FILE://path" loads the file and "RES://name" the program's resource
    // ":/name" (a resource that cannot be decoded raises, a missing one
    // leaves the picture empty); other addresses stay empty: nothing is
    // downloaded. The address becomes the picture's identity
    // (PictureIdentity).
    void LoadFromAddress(const std::string& address);
    void LoadFromResource(const std::string& name);
    void Assign(const THTMLPicture* source);
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

    bool Empty() const;
    int Width() const;
    int Height() const;
    // Logical screen of an animated GIF, else the picture's size.
    int AnimationWidth() const;
    int AnimationHeight() const;
    int FrameLeft() const { return FFrameLeft; }
    int FrameTop() const { return FFrameTop; }
    int FrameWidth() const { return FFrameWidth; }
    int FrameHeight() const { return FFrameHeight; }
    // -1 for data that is not GIF.
    int FrameCount() const;
    int Frame() const { return FFrame; }
    void SetFrame(int frame);

    bool Stretch = false;
    std::function<void()> OnChange;
    std::function<void()> OnFrameChange;

    const std::string& Identity() const { return FIdentity; }
    void SetIdentity(const std::string& id) { FIdentity = id; }

    // At the rectangle's top-left at natural size, or stretched into it.
    void Draw(TCanvas& canvas, const TRect& r) const;

private:
    void decode();
    void clear();

    std::vector<uint8_t> FBytes;
    std::unique_ptr<QImage> FImage;
    std::string FIdentity;
    int FFrame = 1;
    mutable int FFrameCount = -2;
    int FFrameLeft = 0, FFrameTop = 0, FFrameWidth = 0, FFrameHeight = 0;
    int FAnimWidth = 0, FAnimHeight = 0;
};

// Pictures loaded from addresses, owned, looked up by identity.
class THTMLPictureCache {
public:
    THTMLPicture* Add();
    THTMLPicture* Find(const std::string& identity) const;
    int Count() const { return int(FItems.size()); }
    THTMLPicture* Item(int index) const { return FItems.at(size_t(index)).get(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<THTMLPicture>> FItems;
};

// An item of the container; freed by a handler of its picture, it waits
// with the picture for the calls to be over.
struct TPictureItem : cb::rtl::TReferencedObject {
    THTMLPicture Picture;
    std::string Name;
    int Tag = 0;
};

// Named pictures. A grid or label that refers to a container forgets it
// when the container goes.
class TPictureContainer : public cb::rtl::TReferencedObject {
public:
    TPictureItem& Add(const std::string& name);
    // Name compared ignoring case.
    THTMLPicture* FindPicture(const std::string& name) const;
    int Count() const { return int(FItems.size()); }
    TPictureItem& Item(int index) { return *FItems.at(size_t(index)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TPictureItem>> FItems;
};

// A picture's identity in the cache: its address with the scheme upper-cased.
std::string PictureIdentity(std::string_view address);

// GIF frames: starts of "graphic control extension + image descriptor"
// pairs in file order.
std::vector<size_t> GifFrameOffsets(const uint8_t* data, size_t size);

}  // namespace cb::grid
