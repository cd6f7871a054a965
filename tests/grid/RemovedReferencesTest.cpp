// Objects a grid or label refers to but does not own (image lists, picture
// containers, cell checkers) may go first: the reference is cleared, and the
// next paint or edit uses none (AddressSanitizer sees any use of them).
#include "grid/ExtStringGrid.h"
#include "grid/ExtStringGridCheck.h"
#include "grid/draw/GridImageList.h"
#include "grid/markup/HTMLPicture.h"
#include "grid/markup/MarkupLabel.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace cb::grid;

namespace {

QImage Red(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

std::vector<uint8_t> BmpBytes(const QImage& img) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return {data.begin(), data.end()};
}

struct ExclaimChecker : TExtStringGridCheck {
    std::string Correct(int, int, const std::string& text) override { return text + "!"; }
};

TEST(RemovedReferences, TheGridForgetsImagesPicturesAndCheckersThatGo) {
    TExtStringGrid grid;
    grid.resize(300, 200);
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetOptions(grid.Options() | goEditing);
    auto images = std::make_unique<TGridImageList>(16, 16);
    images->Add(Red(16, 16));
    auto pictures = std::make_unique<TPictureContainer>();
    pictures->Add("logo").Picture.LoadFromBytes(BmpBytes(Red(8, 8)));
    auto checker = std::make_unique<ExclaimChecker>();
    checker->AutoCorrect = true;
    grid.GridImages = images.get();
    grid.PictureContainer = pictures.get();
    grid.CellChecker = checker.get();
    grid.SetCellImageIndex(1, 1, 0, haLeft, vaTop);
    grid.SetCellText(2, 1, "<img src=\"logo\"><b>x</b>");
    grid.SetCellText(3, 1, "<img src=\"idx:0\"><b>y</b>");
    grid.RenderToImage();

    images.reset();
    pictures.reset();
    checker.reset();
    EXPECT_EQ(grid.GridImages, nullptr);
    EXPECT_EQ(grid.PictureContainer, nullptr);
    EXPECT_EQ(grid.CellChecker, nullptr);
    grid.RenderToImage();

    // An edit is written without the checker that went.
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.FocusCell(1, 2, true);
    QTest::keyClicks(&grid, "a");  // starts the editor with the character
    QTest::keyClicks(QApplication::focusWidget(), "b");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 2), "ab");

    // A reference set again and the grid going first is no harm either.
    TGridImageList kept(16, 16);
    grid.GridImages = &kept;
    EXPECT_EQ(grid.GridImages, &kept);
}

TEST(RemovedReferences, TheLabelForgetsImagesAndPicturesThatGo) {
    auto label = std::make_unique<TMarkupLabel>();
    label->resize(200, 40);
    label->SetHTMLText("<img src=\"idx:0\"><img src=\"logo\">text");
    auto images = std::make_unique<TGridImageList>(16, 16);
    images->Add(Red(16, 16));
    auto pictures = std::make_unique<TPictureContainer>();
    pictures->Add("logo").Picture.LoadFromBytes(BmpBytes(Red(8, 8)));
    label->Images = images.get();
    label->PictureContainer = pictures.get();
    label->grab();
    pictures.reset();
    images.reset();
    EXPECT_EQ(label->Images, nullptr);
    EXPECT_EQ(label->PictureContainer, nullptr);
    label->grab();

    // The label going first leaves the list without a dangling reference.
    auto list = std::make_unique<TGridImageList>(16, 16);
    label->Images = list.get();
    label.reset();
    list.reset();
}

}  // namespace
