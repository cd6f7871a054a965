#pragma once
// Office drawing records of a workbook: the drawing group with its picture
// store, and each sheet's drawing with one picture shape per image.
#include "tabexport/xls/XlsSheetItems.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cb::tabexport {

class TBiffOut;
class TxlsGraphic;

// A picture as the store keeps it.
struct TxlsBlip {
    int BlipType = 0;   // 5 JPEG, 6 PNG, 7 bitmap
    std::string Bytes;  // what the store holds (a bitmap without its file header)
    int Width = 0;      // pixels
    int Height = 0;
};

// Said of a picture a workbook cannot hold, which is left out.
using TLeftOutEvent = std::function<void(const std::string& message)>;

// Reads a picture: JPEG, PNG and BMP as they are, any other picture the
// toolkit reads (GIF, ...) turned into PNG. Nothing for a missing file, nor
// for a metafile (WMF, EMF: the store holds pixels only), which is said to
// leftOut; throws for a file that is no readable picture or is too large.
std::optional<TxlsBlip> LoadBlip(const TxlsGraphic& graphic, const TLeftOutEvent& leftOut = {});

// Shape ids come in clusters of 1,024: a drawing takes as many clusters
// as its shapes need, after those of the drawings before it.
constexpr int kShapesPerCluster = 1024;

// Shapes of one sheet's drawing, its group shape included.
struct TxlsDrawingCluster {
    int DrawingId = 0;  // 1-based, one per sheet with a drawing
    int ShapeCount = 0;
    int FirstCluster = 1;  // its shape ids start at FirstCluster * 1024
    int Clusters() const { return (ShapeCount + kShapesPerCluster - 1) / kShapesPerCluster; }
};

// Writes MSODRAWINGGROUP (with CONTINUE records) for the sheets' drawings
// and the given pictures (a missing one is left out of the store) with
// their reference counts.
void WriteDrawingGroup(TBiffOut& out, const std::vector<TxlsDrawingCluster>& drawings,
                       const std::vector<const TxlsBlip*>& blips, const std::vector<int>& refCounts);

// Writes the sheet background BITMAP record (with CONTINUE records) for a
// picture file or picture bytes of any format the toolkit reads; nothing
// when there is no picture, nor for a metafile (said to leftOut). Throws
// for a picture that cannot be read.
void WriteBackground(TBiffOut& out, const TxlsGraphic& graphic, const TLeftOutEvent& leftOut = {});

struct TxlsPictureShape {
    int PictureIndex = -1;  // 1-based position in the store, -1 none
    std::string Title;
    TxlsAnchor Anchor;
};

struct TxlsNote;
struct TxlsChart;
struct TxlsDataRange;

struct TxlsNoteShape {
    const TxlsNote* Note = nullptr;  // owner: one of its sheet's notes: not owned
    std::uint16_t FontIndex = 0;     // of the note's font in the workbook
};

struct TxlsChartShape {
    const TxlsChart* Chart = nullptr;  // owner: one of its sheet's charts: not owned
    TxlsAnchor Anchor;
    int SheetIndex = 0;                     // entry of EXTERNSHEET
    std::vector<TxlsDataRange> Values;      // per series
    std::vector<TxlsDataRange> Categories;  // per series
};

// Everything drawn on one sheet: notes first, then pictures, then charts.
// Shape ids are FirstCluster * 1024 + 1, + 2, ... in that order (the group
// shape takes FirstCluster * 1024); object ids run 1, 2, ... the same way.
struct TxlsSheetDrawing {
    int DrawingId = 1;
    int FirstCluster = 1;
    std::vector<TxlsNoteShape> Notes;
    std::vector<TxlsPictureShape> Pictures;
    std::vector<TxlsChartShape> Charts;
    bool Empty() const { return Notes.empty() && Pictures.empty() && Charts.empty(); }
    // The shapes of the drawing, its group shape included.
    int ShapeCount() const { return int(Notes.size() + Pictures.size() + Charts.size()) + 1; }
};

// Writes a sheet's MSODRAWING, OBJ, TXO and chart records, then the NOTE
// records; nothing for an empty drawing.
void WriteSheetDrawing(TBiffOut& out, const TxlsSheetDrawing& drawing);

}  // namespace cb::tabexport
