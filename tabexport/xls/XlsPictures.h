#pragma once
// Pictures of a workbook and their placements on a sheet.
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace cb::tabexport {

// A picture file, or picture bytes held in memory.
class TxlsGraphic {
public:
    virtual ~TxlsGraphic() = default;
    const std::string& FileName() const { return FFileName; }
    // Also sets the kind from the extension.
    void SetFileName(const std::string& name);
    // 1 WMF, 2 EMF, 3 JPEG, 4 PNG, 5 GIF, 6 BMP, 7 ICO, 0 other.
    int Kind() const { return FKind; }
    static int KindOfFile(const std::string& name);
    // Picture bytes in memory (a JPEG, PNG, BMP or GIF file's contents);
    // used in place of the file when not empty.
    const std::string& Data() const { return FData; }
    void SetData(std::string bytes) { FData = std::move(bytes); }
    void Assign(const TxlsGraphic& source);

private:
    std::string FFileName;
    int FKind = 0;
    std::string FData;
};

class TxlsPictures;

class TxlsPicture : public TxlsGraphic {
public:
    explicit TxlsPicture(TxlsPictures* owner) : FOwner(owner) {}
    const std::string& Name() const { return FName; }
    // Throws for an empty name or one another picture has.
    void SetName(const std::string& name);
    // The picture's size in pixels: of its bytes when it holds them, else of
    // its file (a GIF's logical screen from its header); 0 x 0 when the file
    // is missing or a metafile (which holds no pixels here). Throws for a
    // file that is no readable picture.
    void GetPixelSize(int& height, int& width) const;

private:
    friend class TxlsPictures;
    TxlsPictures* FOwner;  // owner
    std::string FName;
};

class TxlsPictures {
public:
    // A new picture named "Picture_<n>" with the smallest free n.
    TxlsPicture& Add();
    TxlsPicture& GetItem(int index) const { return *FItems.at(size_t(index)); }
    int Count() const { return int(FItems.size()); }
    // Both refuse while the workbook is written (a picture added meanwhile
    // is not in it).
    void Clear();
    void Delete(int index);
    // Takes copies of the source's pictures (names, files and bytes) in
    // place of its own; refused while the workbook is written, as Clear is.
    void Assign(const TxlsPictures& source);
    // Position of the picture of that name (case ignored), -1 when none.
    int IndexOf(const std::string& name) const;

private:
    friend class TXlsWorkbookWriter;
    std::vector<std::unique_ptr<TxlsPicture>> FItems;
    int FWriting = 0;  // workbooks being written
};

struct TxlsImage {
    int Col = 0;  // 0-based top-left cell
    int Row = 0;
    std::string PictureName;
    std::string Title;
    int Zoom = 100;  // percent
};

class TxlsImages {
public:
    // A new image titled "Image_<n>" with the smallest free n; it stays
    // where it is while more are added.
    TxlsImage& Add();
    TxlsImage& GetItem(int index) { return FItems.at(size_t(index)); }
    const TxlsImage& GetItem(int index) const { return FItems.at(size_t(index)); }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }
    int IndexOfTitle(const std::string& title) const;

private:
    std::deque<TxlsImage> FItems;  // items keep their place as the list grows
};

}  // namespace cb::tabexport
