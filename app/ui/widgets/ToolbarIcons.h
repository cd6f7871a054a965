#pragma once
// The tool bar's pictures, drawn by the program: one picture per button in
// three image lists (normal, disabled, hot). A picture is drawn the first
// time it is shown, so start-up draws only those the first paint needs.
#include <QIcon>
#include <QPixmap>

#include <memory>
#include <vector>

namespace cb::app {

enum TToolbarImage : int {
    tiOpenCube,
    tiExport,
    tiUndo,
    tiRedo,
    tiResetCube,
    tiChart,
    tiCopyCube,
    tiSettings,
    tiSendComment,
    tiWebsite,
    tiHelp,
    tiCount
};

enum class TToolbarLook {
    Normal,
    Disabled,
    Hot
};

// Pictures of size x size pixels in one look, one per TToolbarImage, in
// that order.
class TToolbarImageList {
public:
    explicit TToolbarImageList(TToolbarLook look, int size = 24);
    int Size() const { return FSize; }
    // Drawn on the first call.
    const QPixmap& Get(int image) const;

private:
    TToolbarLook FLook;
    int FSize;
    mutable std::vector<QPixmap> FImages;
};

// A button's icon from the three lists: normal, disabled, and hot (the
// mouse over it).
QIcon ToolbarIcon(std::shared_ptr<const TToolbarImageList> on, std::shared_ptr<const TToolbarImageList> off,
                  std::shared_ptr<const TToolbarImageList> over, TToolbarImage image);

}  // namespace cb::app
