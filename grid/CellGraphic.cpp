/*
 * Keeps a cell graphic's node count in its grid's tally and lets the graphic own one object at a
 * time. SetTally moves a node's count between tallies, and TCellKind reports later kind changes to
 * the tally stored here. The Take functions free any earlier object before holding the new one and
 * mark the graphic as made by the grid. GetPictureSize fits a picture or file picture into an area
 * less its margin.
 */
#include "grid/CellGraphic.h"

#include "grid/draw/FilePicture.h"
#include "grid/util/GridLimits.h"

#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace cb::grid {

TCellGraphic::TCellGraphic() = default;

TCellGraphic::TCellGraphic(bool shared) : FShared(shared) {}

TCellGraphic::~TCellGraphic() {
    // Gives back the count a node graphic added to its grid's tally.
    SetTally(nullptr);
}

void TCellGraphic::SetTally(TNodeTally* tally) {
    TNodeTally*& held = CellType.FTally;
    // A shared graphic never stores a tally, and setting the tally already held changes no count.
    if (FShared || tally == held) return;
    if (CellType == ctNode) {
        if (held) {
            --held->Nodes;
            ++held->Changes;
        }
        if (tally) {
            ++tally->Nodes;
            ++tally->Changes;
        }
    }
    // Stored inside the kind, so later kind changes reach this tally through TCellKind::Set.
    held = tally;
}

void TCellGraphic::FreeObjects() {
    FBitmap.reset();
    FIcon.reset();
    FPicture.reset();
    FFilePicture.reset();
}

void TCellGraphic::Assign(const TCellGraphic& s) {
    // TCellKind's assignment copies only the kind, through Set, so this graphic keeps its own
    // tally and that tally sees any node gained or lost.
    TCellGraphicSettings::operator=(s);
}

void TCellGraphic::SetImageListIndex(int index, TCellHAlign hAlign, TCellVAlign vAlign) {
    CellType = ctImageList;
    CellIndex = index;
    CellHAlign = hAlign;
    CellVAlign = vAlign;
}

void TCellGraphic::TakeBitmap(std::unique_ptr<cb::gfx::TBitmap> bitmap) {
    // Frees all four objects first, so at most one is held after any Take.
    FreeObjects();
    FBitmap = std::move(bitmap);
    CellCreated = true;
}

void TCellGraphic::TakeIcon(std::unique_ptr<cb::gfx::TBitmap> icon) {
    FreeObjects();
    FIcon = std::move(icon);
    CellCreated = true;
}

void TCellGraphic::TakePicture(std::unique_ptr<cb::gfx::TGraphic> picture) {
    FreeObjects();
    FPicture = std::move(picture);
    CellCreated = true;
}

void TCellGraphic::TakeFilePicture(std::unique_ptr<TFilePicture> picture) {
    FreeObjects();
    FFilePicture = std::move(picture);
    CellCreated = true;
}

cb::gfx::TSize TCellGraphic::GetPictureSize(int availWidth, int availHeight) const {
    int pw = 0;
    int ph = 0;
    if (CellType == ctPicture && FPicture) {
        pw = FPicture->Width();
        ph = FPicture->Height();
    } else if (CellType == ctFilePicture && FFilePicture) {
        pw = FFilePicture->Width();
        ph = FFilePicture->Height();
    } else {
        return {0, 0};
    }
    // The room left beside the margin: none when the margin takes it all,
    // at most what a cell can be (a margin may be any number the graphic
    // was given).
    const int aw = HoldExtent(std::int64_t(availWidth) - CellIndex);
    const int ah = HoldExtent(std::int64_t(availHeight) - CellIndex);
    const bool larger = pw > aw || ph > ah;
    // Keeps the aspect; cap stops it from growing the picture.
    auto aspect = [&](bool cap) -> cb::gfx::TSize {
        // An empty side leaves its factor at 1.
        double fw = pw > 0 ? double(aw) / pw : 1;
        double fh = ph > 0 ? double(ah) / ph : 1;
        if (cap) {
            fw = std::min(fw, 1.0);
            fh = std::min(fh, 1.0);
        }
        // Capping the product at 1e9 keeps the rounded value in range.
        const auto scaled = [](int side, double f) { return HoldExtent(std::llround(std::min(side * f, 1e9))); };
        // The smaller factor sets both sides: 200x100 into 100x100 gives fw 0.5 and fh 1, so the
        // width is 100 and the height scales to 50.
        if (fw >= fh) return {scaled(pw, fh), ah};
        return {aw, scaled(ph, fw)};
    };
    // Mode 1 fills the room, 2 fits it keeping aspect, 3 fills it only when the picture is larger,
    // and 4 shrinks only a larger picture keeping aspect.
    switch (CellAngle & 0xFF) {
    case 1:
        return {aw, ah};
    case 2:
        return aspect(false);
    case 3:
        return larger ? cb::gfx::TSize{aw, ah} : cb::gfx::TSize{pw, ph};
    case 4:
        return larger ? aspect(true) : cb::gfx::TSize{pw, ph};
    default:
        return {pw, ph};
    }
}

}  // namespace cb::grid
