// The grid's own clipboard format, read and written as a row of records:
// one TGridPropIO for the block, then for every cell with a text or
// properties a TGridCellIO, and when it has properties a TGridCellPropIO,
// and when it has a graphic the grid made a TGridGraphicIO followed, by the
// graphic's kind, by a TGridBMPIO (bitmap and bitmap button), TGridIconIO,
// TGridPicIO, TGridFilePicIO or TGridSLIO (radio items, image indexes).
//
// The reader's guarantee: nothing of the grid changes until every record
// was read and checked, and what reading holds stays a small multiple of the
// payload: counts are checked against the payload's size before anything is
// allocated, texts stay views into the payload, only cells with properties
// keep more, and decoded pictures and the cells a paste makes are bounded by
// the payload's size too.
#include "grid/data/CellStream.h"

#include "grid/ExtStringGrid.h"
#include "grid/draw/FilePicture.h"
#include "grid/util/GridLimits.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

namespace cb::grid {

namespace {

constexpr char kMagic[4] = {'C', 'B', 'G', 'C'};
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kMaxText = 16u << 20;
// A cell's own text may take the whole payload.
constexpr std::uint32_t kMaxCellText = std::uint32_t(kMaxStreamBytes);
constexpr std::uint32_t kMaxFontName = 256;
constexpr std::uint32_t kMaxListString = 4096;
constexpr std::uint32_t kMaxFileName = 4096;
constexpr std::uint32_t kMaxListItems = 4096;
// The copy refuses what the paste would: one message for both.
const char* const kTooLarge = "The copied cells are more than 256 MB with their formats: too large to copy or paste";
constexpr std::uint32_t kMaxImageBytes = 16u << 20;
constexpr int kMaxImageSide = 4096;
// A block may claim this many cells whatever its size, and beyond that 16
// for every byte of the payload; cells a paste makes in the grid's rows
// (empty ones before a written cell included), and the bytes of decoded
// pictures, are held to these or to twice and four times the payload.
constexpr long long kMinStreamCells = 4'000'000;
constexpr long long kCellsPerByte = 16;
constexpr long long kMinPictureBytes = 64ll << 20;
constexpr long long kPictureBytesPerByte = 4;

// Record tags: each record starts with its own, so that a stream read out
// of step is refused at once.
enum TRecordTag : std::uint8_t {
    rtProp = 'P',
    rtCell = 'C',
    rtCellProp = 'p',
    rtGraphic = 'G',
    rtBitmap = 'B',
    rtIcon = 'I',
    rtPicture = 'Q',
    rtFilePicture = 'F',
    rtStrings = 'S'
};

class TWriter {
public:
    std::string Out;
    template <class T>
    void Put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        Out.append(b, sizeof(T));
    }
    // A text the reader takes up to the same limit.
    void Str(std::string_view s, std::uint32_t limit = kMaxText) {
        if (s.size() > limit)
            throw ECellStreamError("A copied cell holds a text of " + std::to_string(s.size()) +
                                   " bytes: too large to copy with its formats");
        Put(std::uint32_t(s.size()));
        Out.append(s);
    }
};

class TReader {
public:
    explicit TReader(std::string_view data) : FData(data) {}
    template <class T>
    T Get() {
        Need(sizeof(T));
        T v;
        std::memcpy(&v, FData.data() + FPos, sizeof(T));
        FPos += sizeof(T);
        return v;
    }
    bool Bool() {
        auto b = Get<std::uint8_t>();
        if (b > 1) Bad("a flag that is neither 0 nor 1");
        return b == 1;
    }
    // A text: a view into the payload.
    std::string_view Str(std::uint32_t limit = kMaxText) {
        auto n = Get<std::uint32_t>();
        if (n > limit) Bad("a text of " + std::to_string(n) + " bytes");
        Need(n);
        std::string_view s = FData.substr(FPos, n);
        FPos += n;
        return s;
    }
    int Int(int lo, int hi, const char* what) {
        auto v = Get<std::int32_t>();
        if (v < lo || v > hi) Bad(std::string(what) + " " + std::to_string(v));
        return v;
    }
    void Tag(TRecordTag tag) {
        if (Get<std::uint8_t>() != tag) Bad("a record out of order");
    }
    std::size_t Left() const { return FData.size() - FPos; }
    std::size_t Size() const { return FData.size(); }
    void Need(std::size_t n) const {
        if (n > Left()) Bad("a record that runs past the end");
    }
    [[noreturn]] void Bad(const std::string& what) const {
        throw ECellStreamError("The copied cells are damaged: " + what + " at byte " + std::to_string(FPos));
    }

private:
    std::string_view FData;
    std::size_t FPos = 0;
};

// Comma text of whole numbers, as the block's sizes and a cell's image
// indexes are written.
std::string CommaText(const std::vector<int>& values) {
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(values[i]);
    }
    return s;
}

std::vector<int> ReadCommaText(TReader& in, std::string_view text, std::size_t count, int lo, int hi,
                               const char* what) {
    std::vector<int> values;
    values.reserve(count);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end || (values.empty() && count > 0)) {
        int v = 0;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc() || v < lo || v > hi) in.Bad(std::string(what) + " list that is not numbers in range");
        values.push_back(v);
        p = r.ptr;
        if (p < end && *p++ != ',') in.Bad(std::string(what) + " list that is not comma text");
        if (values.size() > count) break;
    }
    if (values.size() != count) in.Bad(std::string(what) + " list of " + std::to_string(values.size()) + " numbers");
    return values;
}

std::string PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A picture as an image: a bitmap is one already; others are drawn into one.
QImage PictureImage(const cb::gfx::TGraphic& picture) {
    if (const auto* bitmap = dynamic_cast<const cb::gfx::TBitmap*>(&picture)) return bitmap->Image();
    const int w = std::clamp(picture.Width(), 0, kMaxImageSide), h = std::clamp(picture.Height(), 0, kMaxImageSide);
    cb::gfx::TBitmap image(w, h);
    image.Image().fill(Qt::transparent);
    picture.Draw(image.Canvas(), {0, 0, w, h});
    return image.Image();
}

// ---------------------------------------------------------------------------
// The records

struct TGridPropIO {
    int Left = 0, Top = 0;  // the block's first column and row
    int ColCount = 0, RowCount = 0;
    std::vector<int> ColWidths, RowHeights;
    bool FullGrid = false;
    std::uint64_t ID = 0;

    void Write(TWriter& w) const {
        w.Put(std::uint8_t(rtProp));
        w.Put(std::int32_t(Left));
        w.Put(std::int32_t(Top));
        w.Put(std::int32_t(ColCount));
        w.Put(std::int32_t(RowCount));
        w.Str(CommaText(ColWidths));
        w.Str(CommaText(RowHeights));
        w.Put(std::uint8_t(FullGrid));
        w.Put(ID);
    }
    // The counts are checked against the payload's size before the sizes
    // are read.
    void Read(TReader& in, bool sizes) {
        in.Tag(rtProp);
        Left = in.Int(0, kMaxStreamCols, "a first column");
        Top = in.Int(0, kMaxStreamRows, "a first row");
        ColCount = in.Int(1, kMaxStreamCols, "a column count");
        RowCount = in.Int(1, kMaxStreamRows, "a row count");
        if ((long long)ColCount * RowCount > std::max(kMinStreamCells, kCellsPerByte * (long long)in.Size()))
            in.Bad("a block of " + std::to_string(ColCount) + " x " + std::to_string(RowCount) + " cells");
        // A size is at least a digit and a comma.
        const std::string_view widths = in.Str(std::uint32_t(ColCount) * 7);
        const std::string_view heights = in.Str(std::uint32_t(RowCount) * 7);
        if (sizes) {
            ColWidths = ReadCommaText(in, widths, std::size_t(ColCount), 0, 100000, "a column width");
            RowHeights = ReadCommaText(in, heights, std::size_t(RowCount), 0, 100000, "a row height");
        }
        FullGrid = in.Bool();
        ID = in.Get<std::uint64_t>();
    }
};

struct TGridCellIO {
    int Col = 0, Row = 0;
    std::string_view Cell;  // into the payload
    bool HasProp = false;

    void Write(TWriter& w) const {
        w.Put(std::uint8_t(rtCell));
        w.Put(std::int32_t(Col));
        w.Put(std::int32_t(Row));
        w.Str(Cell, kMaxCellText);
        w.Put(std::uint8_t(HasProp));
    }
    void Read(TReader& in, const TGridPropIO& block) {
        in.Tag(rtCell);
        Col = in.Int(block.Left, block.Left + block.ColCount - 1, "a column outside the block") - block.Left;
        Row = in.Int(block.Top, block.Top + block.RowCount - 1, "a row outside the block") - block.Top;
        Cell = in.Str(kMaxCellText);
        HasProp = in.Bool();
    }
};

struct TGridCellPropIO {
    // The cell's properties; a merged range is written by its base cell,
    // with the range's extent.
    bool MergedBase = false;
    int SpanX = 0, SpanY = 0;
    int Alignment = 0, VAlignment = 0;
    TColor BorderColor = 0, FontColor = 0, BrushColor = 0;
    int BorderWidth = 0, FontSize = 0, Editor = 0, NodeLevel = 0;
    unsigned FontStyle = 0;
    bool ReadOnly = false, WordWrap = false;
    std::uint8_t BrushStyle = 0;
    std::string FontName;
    bool HasGraphic = false;

    // rangeWhole: the cell's range lies in the block copied; span: its
    // extent as the grid holds it.
    static TGridCellPropIO Of(const TCellProperties& p, bool hasGraphic, bool rangeWhole, TGridCoord span) {
        TGridCellPropIO r;
        r.MergedBase = rangeWhole && p.IsBaseCell && (span.X > 0 || span.Y > 0);
        r.SpanX = r.MergedBase ? span.X : 0;
        r.SpanY = r.MergedBase ? span.Y : 0;
        r.Alignment = p.Alignment;
        r.VAlignment = p.VAlignment();
        r.BorderColor = p.BorderColor;
        r.FontColor = p.FontColor;
        r.BrushColor = p.BrushColor();
        r.BorderWidth = p.BorderWidth;
        r.FontSize = p.FontSize;
        r.Editor = p.Editor;
        r.NodeLevel = p.NodeLevel;
        r.FontStyle = p.FontStyle;
        r.ReadOnly = p.ReadOnly;
        r.WordWrap = p.WordWrap();
        r.BrushStyle = p.BrushStyle;
        r.FontName = p.FontName();
        r.HasGraphic = hasGraphic;
        return r;
    }
    void ApplyTo(TCellProperties& t) const {
        t.Alignment = TAlignment(Alignment);
        t.SetVAlignment(TVAlignment(VAlignment));
        t.BorderColor = BorderColor;
        t.FontColor = FontColor;
        t.SetBrushColor(BrushColor);
        t.BorderWidth = BorderWidth;
        t.FontSize = FontSize;
        t.Editor = TEditorType(Editor);
        t.NodeLevel = NodeLevel;
        t.FontStyle = TFontStyles(FontStyle);
        t.ReadOnly = ReadOnly;
        t.SetWordWrap(WordWrap);
        t.BrushStyle = BrushStyle;
        t.SetFontName(FontName);
    }
    // A cell may hold any number in its fields: each is written held to
    // what Read takes, so a copy always pastes.
    void Write(TWriter& w) const {
        w.Put(std::uint8_t(rtCellProp));
        w.Put(std::uint8_t(MergedBase));
        w.Put(std::int32_t(SpanX));
        w.Put(std::int32_t(SpanY));
        w.Put(std::int32_t(std::clamp<int>(Alignment, taLeftJustify, taCenter)));
        w.Put(std::int32_t(std::clamp<int>(VAlignment, vtaTop, vtaBottom)));
        w.Put(std::uint32_t(BorderColor));
        w.Put(std::uint32_t(FontColor));
        w.Put(std::uint32_t(BrushColor));
        w.Put(std::int32_t(std::clamp(BorderWidth, 0, 100)));
        w.Put(std::int32_t(std::clamp(FontSize, 0, 1000)));
        w.Put(std::int32_t(std::clamp(Editor, 0, 255)));
        w.Put(std::int32_t(std::clamp(NodeLevel, 0, 1000)));
        w.Put(std::uint32_t(FontStyle));
        w.Put(std::uint8_t(ReadOnly));
        w.Put(std::uint8_t(WordWrap));
        w.Put(std::uint8_t(std::min<int>(BrushStyle, 7)));
        w.Str(FontName, kMaxFontName);
        w.Put(std::uint8_t(HasGraphic));
    }
    // Spans may not reach past the block.
    void Read(TReader& in, int maxSpanX, int maxSpanY) {
        in.Tag(rtCellProp);
        MergedBase = in.Bool();
        SpanX = in.Int(0, maxSpanX, "a merged width");
        SpanY = in.Int(0, maxSpanY, "a merged height");
        Alignment = in.Int(taLeftJustify, taCenter, "an alignment");
        VAlignment = in.Int(vtaTop, vtaBottom, "a vertical alignment");
        BorderColor = in.Get<std::uint32_t>();
        FontColor = in.Get<std::uint32_t>();
        BrushColor = in.Get<std::uint32_t>();
        BorderWidth = in.Int(0, 100, "a border width");
        FontSize = in.Int(0, 1000, "a font size");
        Editor = in.Int(0, 255, "an editor type");
        NodeLevel = in.Int(0, 1000, "a node level");
        FontStyle = in.Get<std::uint32_t>() & 0xF;
        ReadOnly = in.Bool();
        WordWrap = in.Bool();
        BrushStyle = in.Get<std::uint8_t>();
        if (BrushStyle > 7) in.Bad("a brush style");
        FontName = std::string(in.Str(kMaxFontName));
        HasGraphic = in.Bool();
    }
};

struct TGridGraphicIO {
    TCellGraphicSettings CellGraphic;

    void Write(TWriter& w) const {
        const TCellGraphicSettings& g = CellGraphic;
        w.Put(std::uint8_t(rtGraphic));
        w.Put(std::uint8_t(g.CellType));
        w.Put(std::uint8_t(std::min<int>(g.CellVAlign, vaFull)));
        w.Put(std::uint8_t(std::min<int>(g.CellHAlign, haFull)));
        // The index, angle and value go whole: the reader takes any (a button
        // packs its height in the index's high bits).
        w.Put(std::int32_t(g.CellIndex));
        w.Put(std::int32_t(g.CellAngle));
        w.Put(std::uint8_t(g.CellTransparent));
        w.Put(std::uint8_t(g.CellBoolean));
        w.Put(g.CellValue);
        w.Put(g.CellErrFrom);
        w.Put(g.CellErrLen);
        w.Str(g.CellText);
        w.Put(std::uint32_t(g.CellColor));
        w.Put(std::uint32_t(g.CellColorTo));
    }
    void Read(TReader& in) {
        TCellGraphicSettings& g = CellGraphic;
        in.Tag(rtGraphic);
        const int type = in.Get<std::uint8_t>();
        if (type > ctProgressPie || type == ctEmpty) in.Bad("a graphic of kind " + std::to_string(type));
        g.CellType = TCellType(type);
        const int v = in.Get<std::uint8_t>(), h = in.Get<std::uint8_t>();
        if (v > vaFull || h > haFull) in.Bad("a graphic alignment");
        g.CellVAlign = TCellVAlign(v);
        g.CellHAlign = TCellHAlign(h);
        // The numbers come back as the kind wrote them: they hold a button's
        // packed size and place, a progress bar's text colours, a picture's
        // margin and stretch mode or a value that is no number, and each
        // kind reads them within int and double wherever they stand.
        g.CellIndex = in.Get<std::int32_t>();
        g.CellAngle = in.Get<std::int32_t>();
        g.CellTransparent = in.Bool();
        g.CellBoolean = in.Bool();
        g.CellValue = in.Get<double>();
        g.CellErrFrom = in.Get<std::int16_t>();
        g.CellErrLen = in.Get<std::int16_t>();
        g.CellText = std::string(in.Str());
        g.CellColor = in.Get<std::uint32_t>();
        g.CellColorTo = in.Get<std::uint32_t>();
    }
};

// A decoded picture counts its bytes against the paste's budget.
QImage ReadImage(TReader& in, long long& pictureBudget) {
    const std::string_view bytes = in.Str(kMaxImageBytes);
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        in.Bad("a picture that is not a PNG image of at most 4096 pixels across");
    pictureBudget -= 4ll * size.width() * size.height();
    if (pictureBudget < 0) in.Bad("more pictures than the payload's size allows");
    QImage image = reader.read();
    if (image.isNull()) in.Bad("a picture that cannot be read");
    return image;
}

struct TGridBMPIO {
    QImage Bitmap;
    void Write(TWriter& w) const {
        w.Put(std::uint8_t(rtBitmap));
        w.Str(PngBytes(Bitmap));
    }
    void Read(TReader& in, long long& budget) {
        in.Tag(rtBitmap);
        Bitmap = ReadImage(in, budget);
    }
};

struct TGridIconIO {
    QImage Icon;
    void Write(TWriter& w) const {
        w.Put(std::uint8_t(rtIcon));
        w.Str(PngBytes(Icon));
    }
    void Read(TReader& in, long long& budget) {
        in.Tag(rtIcon);
        Icon = ReadImage(in, budget);
    }
};

struct TGridPicIO {
    QImage Picture;
    bool Transparent = false;
    void Write(TWriter& w) const {
        w.Put(std::uint8_t(rtPicture));
        w.Put(std::uint8_t(Transparent));
        w.Str(PngBytes(Picture));
    }
    void Read(TReader& in, long long& budget) {
        in.Tag(rtPicture);
        Transparent = in.Bool();
        Picture = ReadImage(in, budget);
    }
};

struct TGridFilePicIO {
    TFilePicture::TSettings Picture;
    void Write(TWriter& w) const {
        w.Put(std::uint8_t(rtFilePicture));
        w.Str(Picture.Filename, kMaxFileName);
        w.Put(std::int32_t(Picture.Width));
        w.Put(std::int32_t(Picture.Height));
    }
    void Read(TReader& in) {
        in.Tag(rtFilePicture);
        Picture.Filename = std::string(in.Str(kMaxFileName));
        Picture.Width = in.Int(0, 1 << 20, "a picture width");
        Picture.Height = in.Int(0, 1 << 20, "a picture height");
    }
};

struct TGridSLIO {
    std::vector<std::string> Strings;
    void Write(TWriter& w) const {
        w.Put(std::uint8_t(rtStrings));
        w.Put(std::uint32_t(Strings.size()));
        if (Strings.size() > kMaxListItems) throw ECellStreamError(kTooLarge);
        for (const std::string& s : Strings) w.Str(s, kMaxListString);
    }
    void Read(TReader& in) {
        in.Tag(rtStrings);
        const auto count = in.Get<std::uint32_t>();
        if (count > kMaxListItems) in.Bad(std::to_string(count) + " strings");
        in.Need(std::size_t(count) * 4);
        Strings.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) Strings.emplace_back(in.Str(kMaxListString));
    }
};

// Whether the cell's graphic goes into the stream: one the grid made (a
// graphic with objects of somebody else's stays behind).
bool IsStreamedGraphic(const TCellGraphic& g) {
    switch (g.CellType) {
    case ctEmpty:
        return false;
    case ctBitmap:
    case ctBitButton:
        return g.CellCreated && g.Bitmap();
    case ctIcon:
        return g.CellCreated && g.Icon();
    case ctPicture:
        return g.CellCreated && g.Picture();
    case ctFilePicture:
        return g.CellCreated && g.FilePicture();
    case ctRadio:
    case ctImages:
        return g.CellCreated;
    default:
        return true;
    }
}

void WriteGraphic(TWriter& w, const TCellGraphic& g) {
    TGridGraphicIO{g.Settings()}.Write(w);
    switch (g.CellType) {
    case ctBitmap:
    case ctBitButton:
        TGridBMPIO{g.Bitmap()->Image()}.Write(w);
        break;
    case ctIcon:
        TGridIconIO{g.Icon()->Image()}.Write(w);
        break;
    case ctPicture:
        TGridPicIO{PictureImage(*g.Picture()), g.Picture()->Transparent()}.Write(w);
        break;
    case ctFilePicture:
        TGridFilePicIO{g.FilePicture()->Settings()}.Write(w);
        break;
    case ctRadio:
        TGridSLIO{g.RadioItems}.Write(w);
        break;
    case ctImages:
        TGridSLIO{{CommaText(g.ImageIndexes)}}.Write(w);
        break;
    default:
        break;
    }
}

// A cell's graphic as read: its settings, and by its kind its picture,
// file picture or list.
struct TStagedGraphic {
    TGridGraphicIO Graphic;
    QImage Image;
    bool Transparent = false;
    TFilePicture::TSettings FilePicture;
    std::vector<std::string> Strings;
    std::vector<int> ImageIndexes;
};

TStagedGraphic ReadGraphic(TReader& in, long long& pictureBudget) {
    TStagedGraphic s;
    s.Graphic.Read(in);
    switch (s.Graphic.CellGraphic.CellType) {
    case ctBitmap:
    case ctBitButton: {
        TGridBMPIO r;
        r.Read(in, pictureBudget);
        s.Image = std::move(r.Bitmap);
        break;
    }
    case ctIcon: {
        TGridIconIO r;
        r.Read(in, pictureBudget);
        s.Image = std::move(r.Icon);
        break;
    }
    case ctPicture: {
        TGridPicIO r;
        r.Read(in, pictureBudget);
        s.Image = std::move(r.Picture);
        s.Transparent = r.Transparent;
        break;
    }
    case ctFilePicture: {
        TGridFilePicIO r;
        r.Read(in);
        s.FilePicture = std::move(r.Picture);
        break;
    }
    case ctRadio: {
        TGridSLIO r;
        r.Read(in);
        s.Strings = std::move(r.Strings);
        break;
    }
    case ctImages: {
        TGridSLIO r;
        r.Read(in);
        if (r.Strings.size() != 1) in.Bad("image indexes that are not one line");
        const std::string& line = r.Strings.front();
        const std::size_t count = line.empty() ? 0 : std::size_t(std::count(line.begin(), line.end(), ',')) + 1;
        if (count > kMaxListItems) in.Bad(std::to_string(count) + " image indexes");
        s.ImageIndexes = ReadCommaText(in, line, count, INT_MIN, INT_MAX, "an image index");
        break;
    }
    default:
        break;
    }
    return s;
}

void ApplyGraphic(TExtStringGrid& grid, int c, int r, TStagedGraphic& s) {
    TCellGraphic* graphic = grid.CreateCellGraphic(c, r);
    if (!graphic) return;
    static_cast<TCellGraphicSettings&>(*graphic) = s.Graphic.CellGraphic;
    graphic->RadioItems = std::move(s.Strings);
    graphic->ImageIndexes = std::move(s.ImageIndexes);
    graphic->CellCreated = true;
    const TCellType kind = graphic->CellType;
    if (!s.Image.isNull()) {
        auto bitmap = std::make_unique<cb::gfx::TBitmap>();
        bitmap->SetImage(s.Image);
        if (kind == ctIcon) {
            graphic->TakeIcon(std::move(bitmap));
        } else if (kind == ctPicture) {
            bitmap->SetTransparent(s.Transparent);
            graphic->TakePicture(std::move(bitmap));
        } else {
            graphic->TakeBitmap(std::move(bitmap));
        }
    }
    if (kind == ctFilePicture) {
        // The settings as copied: the file is read when the cell is drawn.
        auto picture = std::make_unique<TFilePicture>();
        picture->Assign(s.FilePicture);
        graphic->TakeFilePicture(std::move(picture));
    }
}

// A cell as read: where it goes, where its text lies in the payload, and
// the index of its properties and graphic, -1 for none.
struct TStagedCell {
    std::int32_t Col = 0, Row = 0;
    std::uint32_t TextAt = 0, TextLength = 0;
    std::int32_t Extra = -1;
};

struct TStagedExtra {
    TGridCellPropIO Props;
    std::optional<TStagedGraphic> Graphic;
};

// Merged ranges of a copy never overlap, as a grid's do not; pasting ranges
// that do would leave cells in two ranges at once. Rows are swept top down
// with the ranges that cross the current row, kept by their left column.
void CheckMergesApart(const std::vector<TStagedCell>& cells, const std::vector<TStagedExtra>& extras) {
    struct TEvent {
        int Row;
        bool Add;
        int Left, Right;
        bool operator<(const TEvent& o) const { return Row != o.Row ? Row < o.Row : Add < o.Add; }
    };
    std::vector<TEvent> events;
    for (const TStagedCell& cell : cells) {
        if (cell.Extra < 0) continue;
        const TGridCellPropIO& p = extras[std::size_t(cell.Extra)].Props;
        if (!p.MergedBase) continue;
        events.push_back({cell.Row, true, cell.Col, cell.Col + p.SpanX});
        events.push_back({cell.Row + p.SpanY + 1, false, cell.Col, cell.Col + p.SpanX});
    }
    std::sort(events.begin(), events.end());
    std::map<int, int> crossing;  // left column -> right column
    for (const TEvent& e : events) {
        if (!e.Add) {
            crossing.erase(e.Left);
            continue;
        }
        const auto after = crossing.upper_bound(e.Right);
        if (after != crossing.begin() && std::prev(after)->second >= e.Left)
            throw ECellStreamError("The copied cells are damaged: two merged ranges overlap");
        crossing.emplace(e.Left, e.Right);
    }
}

}  // namespace

std::string WriteCellStream(TExtStringGrid& grid, const TGridRect& rect, std::uint64_t sourceId) {
    TWriter w;
    w.Out.append(kMagic, 4);
    w.Put(kVersion);
    const int cols = rect.Right - rect.Left + 1, rows = rect.Bottom - rect.Top + 1;
    if (cols < 1 || rows < 1 || cols > kMaxStreamCols || rows > kMaxStreamRows || rect.Left < 0 || rect.Top < 0)
        throw EExtGridError("The selection is too large to copy with its formats");
    // Texts past the limit on their own are refused before anything is built.
    std::size_t textBytes = 0;
    for (int c = rect.Left; c <= rect.Right; ++c)
        for (int r = rect.Top; r <= rect.Bottom; ++r) textBytes += grid.RawCellView(c, r).size();
    if (textBytes > kMaxStreamBytes) throw ECellStreamError(kTooLarge);
    TGridPropIO block;
    block.Left = rect.Left;
    block.Top = rect.Top;
    block.ColCount = cols;
    block.RowCount = rows;
    for (int c = rect.Left; c <= rect.Right; ++c) block.ColWidths.push_back(grid.ColWidths(c));
    for (int r = rect.Top; r <= rect.Bottom; ++r) block.RowHeights.push_back(grid.RowHeights(r));
    block.FullGrid = cols == grid.ColCount() && rows == grid.RowCount();
    block.ID = sourceId;
    block.Write(w);
    for (int c = rect.Left; c <= rect.Right; ++c)
        for (int r = rect.Top; r <= rect.Bottom; ++r) {
            const std::string_view text = grid.RawCellView(c, r);
            const TCellProperties* p = grid.GetCellObject(c, r);
            if (text.empty() && !p) continue;
            // Refused before the text is appended: a copy far past the limit
            // never builds more than the limit.
            if (w.Out.size() + text.size() > kMaxStreamBytes) throw ECellStreamError(kTooLarge);
            TGridCellIO{c, r, text, p != nullptr}.Write(w);
            if (!p) continue;
            const TCellGraphic* g = p->Graphic.get();
            const bool hasGraphic = g && IsStreamedGraphic(*g);
            // A range is copied merged when the block holds all of it.
            const TGridCoord end = grid.MergedRangeEnd(c, r);
            const bool rangeWhole = end.X <= rect.Right && end.Y <= rect.Bottom;
            TGridCellPropIO::Of(*p, hasGraphic, rangeWhole, {end.X - c, end.Y - r}).Write(w);
            if (hasGraphic) WriteGraphic(w, *g);
            if (w.Out.size() > kMaxStreamBytes) throw ECellStreamError(kTooLarge);
        }
    return std::move(w.Out);
}

namespace {

// The last index of a block of count from first, held to what an int holds
// (a block that starts near the end of int reaches no further).
int BlockLast(int first, std::int64_t count) {
    return int(std::clamp<std::int64_t>(std::int64_t(first) + count - 1, INT_MIN, INT_MAX));
}

TGridPropIO ReadBlock(TReader& in, bool sizes) {
    if (in.Size() > kMaxStreamBytes) throw ECellStreamError(kTooLarge);
    in.Need(8);
    char magic[4];
    for (char& c : magic) c = char(in.Get<std::uint8_t>());
    if (std::memcmp(magic, kMagic, 4) != 0) in.Bad("no cells of this program");
    if (in.Get<std::uint32_t>() != kVersion) in.Bad("another version of the format");
    TGridPropIO block;
    block.Read(in, sizes);
    return block;
}

TCellStreamHeader HeaderOf(const TGridPropIO& block) {
    return {block.Left, block.Top, block.ColCount, block.RowCount, block.FullGrid, block.ID};
}

}  // namespace

TCellStreamHeader ReadCellStreamHeader(std::string_view data) {
    TReader in(data);
    return HeaderOf(ReadBlock(in, false));
}

TCellStreamHeader ReadCellStream(TExtStringGrid& grid, int col, int row, std::string_view data, bool growCols,
                                 bool growRows) {
    if (col < 0 || row < 0) throw EExtGridError("Cells cannot be pasted at a negative position");
    TReader in(data);
    const TGridPropIO block = ReadBlock(in, true);

    // Every record is read and checked before the grid changes.
    std::vector<TStagedCell> cells;
    std::vector<TStagedExtra> extras;
    const long long maxCells = (long long)block.ColCount * block.RowCount;
    // A cell record is at least 14 bytes.
    cells.reserve(std::size_t(std::min<long long>(maxCells, (long long)in.Left() / 14)));
    long long pictureBudget = std::max(kMinPictureBytes, kPictureBytesPerByte * (long long)data.size());
    while (in.Left() > 0) {
        if ((long long)cells.size() >= maxCells) in.Bad("more cells than the block holds");
        TGridCellIO cell;
        cell.Read(in, block);
        TStagedCell staged{cell.Col, cell.Row, std::uint32_t(cell.Cell.data() - data.data()),
                           std::uint32_t(cell.Cell.size())};
        if (cell.HasProp) {
            TStagedExtra extra;
            extra.Props.Read(in, block.ColCount - 1 - cell.Col, block.RowCount - 1 - cell.Row);
            if (extra.Props.HasGraphic) extra.Graphic = ReadGraphic(in, pictureBudget);
            staged.Extra = int(extras.size());
            extras.push_back(std::move(extra));
        }
        cells.push_back(staged);
    }
    CheckMergesApart(cells, extras);

    // Positions in 64 bits: a block pasted near the end of int lands as far
    // as the grid reaches, and no further.
    const std::int64_t atCol = block.FullGrid ? 0 : col, atRow = block.FullGrid ? 0 : row;
    // The grid's size once grown: up to the block's end, as far as a grid
    // holds, when a cell of the block can land at all.
    std::int64_t cols = block.ColCount, rows = block.RowCount;
    if (!block.FullGrid) {
        cols = grid.ColCount();
        rows = grid.RowCount();
        if (growCols && atCol < kMaxGridCols)
            cols = std::max(cols, std::min<std::int64_t>(atCol + block.ColCount, kMaxGridCols));
        if (growRows && atRow < kMaxGridRows)
            rows = std::max(rows, std::min<std::int64_t>(atRow + block.RowCount, kMaxGridRows));
    }
    // The cells the paste makes in the grid's rows: up to the last written
    // column of each row, whatever the row held before.
    {
        std::vector<int> lastCol(std::size_t(block.RowCount), -1);
        for (const TStagedCell& c : cells) lastCol[std::size_t(c.Row)] = std::max(lastCol[std::size_t(c.Row)], c.Col);
        long long made = 0;
        for (std::size_t r = 0; r < lastCol.size(); ++r)
            if (lastCol[r] >= 0 && atRow + std::int64_t(r) < rows && atCol < cols)
                made += std::min<std::int64_t>(atCol + lastCol[r] + 1, cols);
        if (made > std::max(kMinMadeCells, kMadeCellsPerByte * (long long)data.size()))
            throw ECellStreamError("The copied cells are damaged: they would make " + std::to_string(made) +
                                   " cells from " + std::to_string(data.size()) + " bytes");
    }

    if (block.FullGrid) {
        grid.ClearAllCells();
        grid.SetColCount(block.ColCount);
        grid.SetRowCount(block.RowCount);
        for (int c = 0; c < block.ColCount; ++c) grid.SetColWidths(c, block.ColWidths[std::size_t(c)]);
        for (int r = 0; r < block.RowCount; ++r) grid.SetRowHeights(r, block.RowHeights[std::size_t(r)]);
    } else {
        // Grown once, before any cell is written; the grid's ranges reaching
        // into the block are split (the block's own come with it).
        if (cols > grid.ColCount()) grid.SetColCount(int(cols));
        if (rows > grid.RowCount()) grid.SetRowCount(int(rows));
        grid.SplitRangesInto({col, row, BlockLast(col, block.ColCount), BlockLast(row, block.RowCount)});
    }
    struct TMerge {
        int Col, Row, SpanX, SpanY;
    };
    std::vector<TMerge> merges;
    for (const TStagedCell& cell : cells) {
        if (atCol + cell.Col >= grid.ColCount() || atRow + cell.Row >= grid.RowCount()) continue;
        const int c = int(atCol + cell.Col), r = int(atRow + cell.Row);
        grid.SetCellText(c, r, std::string(data.substr(cell.TextAt, cell.TextLength)));
        if (cell.Extra < 0) continue;
        TStagedExtra& extra = extras[std::size_t(cell.Extra)];
        TCellProperties* target = grid.EnsureCellProperties(c, r);
        if (!target) continue;
        extra.Props.ApplyTo(*target);
        if (extra.Props.MergedBase) merges.push_back({c, r, extra.Props.SpanX, extra.Props.SpanY});
        if (extra.Graphic) ApplyGraphic(grid, c, r, *extra.Graphic);
    }
    // Ranges the block holds whole are merged again where they landed.
    for (const TMerge& m : merges)
        if (std::int64_t(m.Col) + m.SpanX < grid.ColCount() && std::int64_t(m.Row) + m.SpanY < grid.RowCount())
            grid.MergeCellRange(m.Col, m.Row, m.SpanX + 1, m.SpanY + 1);
    return HeaderOf(block);
}

}  // namespace cb::grid
