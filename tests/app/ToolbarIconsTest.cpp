/*
 * Builds a QIcon for each TToolbarImage from three TToolbarImageList objects, one per look
 * (normal, disabled, hot). The test checks that each icon shows a visible picture, that its three
 * looks differ, that the normal look matches the list's own image, and that it also gives a 16x16
 * pixmap.
 */
#include "app/ui/widgets/ToolbarIcons.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace cb::app;

namespace {

// Returns true as soon as any pixel is not fully transparent, so an empty or fully clear pixmap
// gives false.
bool HasInk(const QPixmap& pm) {
    const QImage img = pm.toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0) return true;
    return false;
}

}  // namespace

// Every button's icon shows its own picture in each of the three looks
// (drawn when first asked for), and a smaller size for menus.
TEST(ToolbarIconsTest, EachButtonHasThreeLooksAndScales) {
    auto on = std::make_shared<TToolbarImageList>(TToolbarLook::Normal);
    auto off = std::make_shared<TToolbarImageList>(TToolbarLook::Disabled);
    auto over = std::make_shared<TToolbarImageList>(TToolbarLook::Hot);
    for (int i = 0; i < tiCount; ++i) {
        SCOPED_TRACE(i);
        const QIcon icon = ToolbarIcon(on, off, over, static_cast<TToolbarImage>(i));
        const QImage normal = icon.pixmap(QSize(24, 24), QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
        const QImage hot = icon.pixmap(QSize(24, 24), QIcon::Active).toImage();
        EXPECT_EQ(normal.size(), QSize(24, 24));
        EXPECT_TRUE(HasInk(QPixmap::fromImage(normal)));
        EXPECT_NE(normal, disabled);
        EXPECT_NE(normal, hot);
        // The icon's 24x24 normal pixmap must match the Normal list's image for the same index,
        // pixel for pixel.
        EXPECT_EQ(icon.pixmap(QSize(24, 24), QIcon::Normal).toImage(), on->Get(i).toImage());
        const QPixmap small = icon.pixmap(QSize(16, 16), QIcon::Normal);
        EXPECT_EQ(small.size(), QSize(16, 16));
        EXPECT_TRUE(HasInk(small));
        if (i > 0) {
            // Only neighbouring indexes are compared, so two non-adjacent buttons sharing a
            // picture would not be caught.
            EXPECT_NE(normal, on->Get(i - 1).toImage()) << "same picture as the button before";
        }
    }
}
