// Objects a grid or label refers to but does not own (image lists, picture
// containers, cell checkers, the custom editor link, a cell's control) may
// go first: the reference is cleared, and the next paint or edit uses none;
// and the grid may go first (AddressSanitizer sees any use of what went).
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/ExtStringGridCheck.h"
#include "grid/draw/GridImageList.h"
#include "grid/markup/HTMLPicture.h"
#include "grid/markup/MarkupLabel.h"
#include "tests/grid/EditingTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// A shown grid whose cell (2, 2) is edited by a link and holds a control.
struct TLinkedGrid {
    std::unique_ptr<TExtStringGrid> Grid = std::make_unique<TExtStringGrid>();
    std::unique_ptr<cb::grid::test::TLineEditLink> Link = std::make_unique<cb::grid::test::TLineEditLink>();
    explicit TLinkedGrid(TEditStyle style) {
        Link->EditStyle = style;
        Link->PopupWidth = 120;
        Link->PopupHeight = 30;
        TExtStringGrid& g = *Grid;
        g.SetColCount(5);
        g.SetRowCount(40);
        g.SetOptions(g.Options() | goEditing);
        g.resize(300, 200);
        g.SetCells(2, 2, "before");
        g.OnGetEditorType = [](QObject*, int, int, TEditorType& kind) { kind = edCustom; };
        g.SetEditLink(Link.get());
        g.show();
        QApplication::setActiveWindow(&g);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&g));
        g.setFocus();
    }
    void Open() {
        Grid->FocusCell(2, 2, true);
        QTest::keyClick(Grid.get(), Qt::Key_F2);
    }
};

// The link and the grid keep references to each other, and the grid to the
// link's control: each may go first, before an edit or while one is open,
// and what is left goes on without touching what went.
TEST(RemovedReferences, TheLinkAndTheGridMayGoInEitherOrder) {
    enum TFirst {
        LinkFirst,
        GridFirst
    };
    const struct {
        const char* name;
        TFirst first;
        bool editing;
    } cases[] = {
        {"the link goes, then F2", LinkFirst, false},
        {"the link goes during its edit", LinkFirst, true},
        {"the grid goes after an edit", GridFirst, false},
        {"the grid goes during an edit", GridFirst, true},
    };
    for (TEditStyle style : {esInplace, esPopup})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (style == esPopup ? " (popup)" : ""));
            TLinkedGrid t(style);
            t.Open();
            ASSERT_TRUE(t.Grid->EditorShown());
            t.Link->Edit->selectAll();
            QTest::keyClicks(t.Link->Edit, "typed");
            if (!c.editing) {
                t.Link->CloseEditor();
                ASSERT_FALSE(t.Grid->EditorShown());
                ASSERT_EQ(t.Grid->Cells(2, 2), "typed");
            }
            if (c.first == LinkFirst) {
                t.Link.reset();
                EXPECT_EQ(t.Grid->EditLink(), nullptr);
                EXPECT_FALSE(t.Grid->EditorShown());
                t.Open();  // F2 on the custom cell: no editor without a link
                EXPECT_FALSE(t.Grid->EditorShown());
                QTest::keyClick(t.Grid.get(), Qt::Key_Return);
                (void)t.Grid->RenderToImage();
                EXPECT_EQ(t.Grid->Cells(2, 2), c.editing ? "before" : "typed");
                t.Grid.reset();
            } else {
                QPointer<QLineEdit> control = t.Link->Edit;
                t.Grid.reset();
                EXPECT_EQ(t.Link->Grid(), nullptr);
                ASSERT_FALSE(control.isNull()) << "the grid took the link's control with it";
                EXPECT_EQ(t.Link->PopupWindow(), nullptr);
                t.Link->CloseEditor();
                t.Link->ClosePopupEditor();
                int key = Qt::Key_Return;
                t.Link->HandleEditorKey(nullptr, key, {});
                t.Link.reset();  // frees its control, once
                EXPECT_TRUE(control.isNull());
            }
        }
}

// A cell's control may go before the grid (the next scroll places the
// controls of the cells in view) or after it.
TEST(RemovedReferences, ACellsControlMayGoBeforeOrAfterTheGrid) {
    for (bool controlFirst : {true, false}) {
        SCOPED_TRACE(controlFirst ? "control first" : "grid first");
        TLinkedGrid t(esInplace);
        QWidget holder;
        auto* control = new QLineEdit(controlFirst ? static_cast<QWidget*>(t.Grid.get()) : &holder);
        t.Grid->EnsureCellProperties(2, 2)->Control = control;
        t.Grid->SetTopRow(2);
        t.Grid->SetTopRow(1);
        if (controlFirst) {
            delete control;
            EXPECT_EQ(t.Grid->GetCellObject(2, 2)->Control, nullptr);
            t.Grid->SetTopRow(3);
            t.Grid->SetTopRow(1);
            (void)t.Grid->RenderToImage();
        } else {
            t.Grid.reset();
            control->setText("still here");
            EXPECT_EQ(control->text(), "still here");
        }
    }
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
