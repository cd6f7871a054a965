/*
 * Provides the brush dialog's fill list and the pictures behind its entries. Hatch rows map
 * straight to brush styles, while pattern and texture rows are drawn on demand by MakeBrushBitmap
 * from PatternPixel and Texture. The list delegate uses the same functions to paint each entry's
 * sample. Choosing an entry or a picture file writes the brush at once. After each change,
 * UpdateImageButton and UpdateColorButton bring the picture button, the preview and the colour
 * button in line with the brush. FormShow records a backup of the brush before any edit and links
 * the colour button to the brush's colour.
 */
#include "charteditors/style/BrushDialog.h"

#include "chart/core/PlotTexts.h"
#include "chart/style/ChartBrush.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/style/StyleHelpers.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/QtBrush.h"
#include "platform/rtl/Exception.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <cstdint>

namespace cb::charteditors {

using cb::chart::TChartBrush;

namespace {

// The order must match the list layout: a row number below kBrushStyleEntries is cast directly to
// a brush style, the next twelve rows are PatternPixel's cases 0 to 11, and the last seven are
// Texture's cases 0 to 6. Row 1, "None", is the one row the delegate paints without a sample.
// Giving more names than kBrushListEntries would not compile.
const std::array<const char*, kBrushListEntries> kEntryNames = {"Solid",
                                                                "None",
                                                                "Horizontal",
                                                                "Vertical",
                                                                "Diagonal",
                                                                "Back Diagonal",
                                                                "Cross",
                                                                "Diagonal Cross",
                                                                "Fill 80%",
                                                                "Fill 60%",
                                                                "Fill 40%",
                                                                "Fill 20%",
                                                                "Fill 10%",
                                                                "Zig zag",
                                                                "Vertical small",
                                                                "Horiz. small",
                                                                "Diag. small",
                                                                "Back Diag. small",
                                                                "Cross small",
                                                                "Diag. Cross small",
                                                                "Metal",
                                                                "Wood",
                                                                "Stone",
                                                                "Clouds",
                                                                "Grass",
                                                                "Fire",
                                                                "Snow"};

// Whether pattern p (0 .. 11) sets pixel (x, y) of its 16 x 16 cell.
bool PatternPixel(int p, int x, int y) {
    // Cases 0 to 4 use (x + 2y) mod 5 or (x + 3y) mod 10, so set pixels fall along slanted lines
    // rather than in columns, covering roughly 4, 3, 2 or 1 in 5, or 1 in 10. For example, at (1,
    // 2) the 80 % case gives 5 % 5 = 0, so that pixel stays white.
    switch (p) {
    case 0:
        return (x + 2 * y) % 5 != 0;  // 80 %
    case 1:
        return (x + 2 * y) % 5 < 3;  // 60 %
    case 2:
        return (x + 2 * y) % 5 < 2;  // 40 %
    case 3:
        return (x + 2 * y) % 5 == 0;  // 20 %
    case 4:
        return (x + 3 * y) % 10 == 0;  // 10 %
    // phase runs 0 to 7 along x; it is folded into a triangle wave 0,1,2,3,3,2,1,0. A pixel is set
    // where y mod 4 equals that wave. For example, x = 5 gives 7 - 5 = 2, so rows 2, 6, 10 and 14
    // are set.
    case 5: {                          // zig zag, 4 rows high
        const int phase = x % 8;
        return y % 4 == (phase < 4 ? phase : 7 - phase);
    }
    // Cases 6 to 11 are the small hatches with a 4-pixel period: vertical, horizontal, diagonal,
    // back diagonal, then the two crosses as unions of those lines. Adding 16 keeps x - y
    // non-negative for x and y in 0..15, so % yields 0..3.
    case 6:
        return x % 4 == 0;
    case 7:
        return y % 4 == 0;
    case 8:
        return (x + y) % 4 == 3;
    case 9:
        return (x - y + 16) % 4 == 0;
    case 10:
        return x % 4 == 0 || y % 4 == 0;
    case 11:
        return (x + y) % 4 == 3 || (x - y + 16) % 4 == 0;
    default:
        return false;
    }
}

// A small repeatable noise in 0 .. 1 for the textures.
double Noise(int x, int y, int seed) {
    // Unsigned 32-bit arithmetic wraps modulo 2^32, so the multiplications are well defined. The
    // low 16 bits of the mixed value are scaled into 0..1. The same x, y and seed always give the
    // same value, so every texture comes out identical each time it is built.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// A linear blend from a (t = 0) to b (t = 1), each channel truncated to an int. For example, red
// 100 to 200 at t = 0.25 gives 125. t is clamped first because callers pass sums that can leave
// 0..1, such as the clouds' soft * soft * 1.6.
QRgb Mix(QColor a, QColor b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                int(a.blue() + (b.blue() - a.blue()) * t));
}

// Texture t (0 .. 6: metal, wood, stone, clouds, grass, fire, snow), 64 x 64.
QImage Texture(int t) {
    constexpr int kSide = 64;
    QImage img(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // n is per-pixel grain. soft averages noise taken on 4- and 8-pixel blocks, so
            // neighbouring pixels share values and form larger blotches.
            const double n = Noise(x, y, t);
            const double soft = (Noise(x / 4, y / 4, t + 10) + Noise(x / 8, y / 8, t + 20)) / 2;
            QRgb c = 0;
            switch (t) {
            case 0:  // brushed metal: horizontal streaks
                // Noise(0, y, 7) depends only on the row, so each row gets one base shade, which
                // makes the streaks; 40 % per-pixel grain sits on top.
                c = Mix(QColor(150, 155, 160), QColor(225, 228, 232), 0.6 * Noise(0, y, 7) + 0.4 * n);
                break;
            case 1: {  // wood: rings
                // The rings are distances from a point at x 10 that lies below the image: y * 0.3
                // only reaches 40 near y 133, so only arcs show. soft bends them, and 0.5 + 0.5 *
                // sin maps -1..1 onto 0..1.
                const double ring = std::sin((std::hypot(x - 10.0, y * 0.3 - 40.0) + 4 * soft) * 0.9);
                c = Mix(QColor(120, 70, 30), QColor(190, 130, 70), 0.5 + 0.5 * ring);
                break;
            }
            case 2:  // stone
                c = Mix(QColor(95, 95, 90), QColor(185, 180, 170), 0.7 * soft + 0.3 * n);
                break;
            case 3:  // clouds
                c = Mix(QColor(70, 130, 220), QColor(250, 250, 255), soft * soft * 1.6);
                break;
            case 4:  // grass: vertical blades
                // y / 6 keeps this noise constant over runs of six rows, which draws short
                // vertical strokes.
                c = Mix(QColor(20, 90, 20), QColor(110, 190, 60), 0.6 * Noise(x, y / 6, 4) + 0.4 * n);
                break;
            case 5:  // fire: yellow below, red above
                // t grows with y from 0 toward 0.7, plus up to 0.4 from soft, so lower rows lean
                // to the yellow colour. For example, y = 32 with soft 0.5 gives 0.35 + 0.2 = 0.55.
                c = Mix(QColor(200, 20, 0), QColor(255, 230, 60), double(y) / kSide * 0.7 + 0.4 * soft);
                break;
            default:  // snow: white with blue-grey flakes
                // Pixels whose grain is above 0.93 become flakes; all other pixels blend gently
                // between two near-white colours.
                c = n > 0.93 ? qRgb(170, 190, 215) : Mix(QColor(235, 240, 250), QColor(255, 255, 255), soft);
            }
            img.setPixel(x, y, c);
        }
    return img;
}

// Each entry: a 14-pixel sample of the fill on white (none for "None"),
// then the text.
class TBrushEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Fills the row with the highlight or base colour, draws a 14-pixel-wide sample inset 2
    // pixels, and then the text, shifted 20 pixels right so it clears the sample.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const QRect r = option.rect;
        const QRect sample(r.left() + 2, r.top() + 2, 14, r.height() - 4);
        const int row = index.row();
        // Hatch rows paint the black hatch of the style numbered like the row over white. Pattern
        // and texture rows rebuild their bitmap on every paint and draw it scaled into the sample.
        // An index MakeBrushBitmap refuses draws nothing.
        if (row != 1) {
            painter->fillRect(sample, Qt::white);
            if (row < kBrushStyleEntries) {
                painter->fillRect(sample, cb::gfx::ToQBrush(cb::gfx::TBrushStyle(row), Qt::black));
            } else if (auto bitmap = MakeBrushBitmap(row - kBrushStyleEntries)) {
                painter->drawImage(sample, bitmap->Image());
            }
        }
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        painter->drawText(r.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    }
    // Adds 20 pixels of width for the sample and keeps at least 18 pixels of height, so the
    // 14-pixel sample fits with its 2-pixel margins.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        return {s.width() + 20, std::max(18, s.height())};
    }
};

}  // namespace

// Indexes outside 0 .. 18 give nullptr, which every caller tests. 0 .. 11 are patterns, made
// transparent on white; 12 .. 18 are texture index - 12.
std::unique_ptr<cb::gfx::TBitmap> MakeBrushBitmap(int index) {
    if (index < 0 || index >= kBrushPatternEntries + kBrushTextureEntries) return nullptr;
    auto bitmap = std::make_unique<cb::gfx::TBitmap>();
    if (index < kBrushPatternEntries) {
        QImage img(16, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                img.setPixel(x, y, PatternPixel(index, x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        bitmap->SetImage(img);
        bitmap->SetTransparent(true);
        bitmap->SetTransparentColor(cb::gfx::clWhite);
    } else {
        bitmap->SetImage(Texture(index - kBrushPatternEntries));
    }
    return bitmap;
}

TBrushDialog::TBrushDialog(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Pattern Color Editor");
    LStyle = new QListWidget(this);
    for (const char* name : kEntryNames) LStyle->addItem(name);
    // The delegate is parented to the list, so it lives exactly as long as the list that uses it.
    LStyle->setItemDelegate(new TBrushEntryDelegate(LStyle));
    LStyle->setMinimumSize(170, 260);
    BColor = new TColorButton(this);
    BColor->setText("&Color...");
    BColor->setMinimumWidth(95);
    Image1 = new QLabel(this);
    Image1->setFixedSize(80, 80);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setAlignment(Qt::AlignCenter);
    Button1 = new QPushButton("&Image...", this);
    Button2 = new QPushButton("OK", this);
    Button2->setDefault(true);
    Button3 = new QPushButton("Cancel", this);

    auto* right = new QVBoxLayout;
    right->addWidget(BColor);
    right->addSpacing(8);
    right->addWidget(Image1);
    right->addWidget(Button1);
    right->addStretch();
    right->addWidget(Button2);
    right->addWidget(Button3);
    auto* top = new QHBoxLayout(this);
    top->addWidget(LStyle, 1);
    top->addLayout(right);
    setTabOrder(LStyle, BColor);
    setTabOrder(BColor, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);

    // An entry chosen by click or arrow key. Over a picture no entry is
    // chosen, and the list makes its first entry current, unselected, when
    // it gets the focus (the dialog opening, the Tab key): that chooses
    // nothing, or the picture would be lost.
    connect(LStyle, &QListWidget::itemSelectionChanged, this, [this] {
        // Only a current row that is also selected counts. setCurrentRow(-1) from SelectStyleEntry
        // fails this test, and so does a focus-made current row.
        const int row = LStyle->currentRow();
        if (row >= 0 && LStyle->item(row)->isSelected()) StyleClicked(row);
    });
    connect(Button1, &QPushButton::clicked, this, [this] { ImageClicked(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

TChartBrush* TBrushDialog::Brush() const {
    return Edited().As<TChartBrush>();
}

// With nothing bound the dialog leaves every control as built. The backup is taken before any
// control can write the brush.
void TBrushDialog::FormShow() {
    TChartBrush* brush = Brush();
    if (!brush) return;
    KeepBackup(*brush);
    SelectStyleEntry();
    BColor->LinkColor(
        Edited().Get(), [brush] { return brush->Color(); }, [brush](cb::gfx::TColor c) { brush->SetColor(c); });
    UpdateImageButton();
    UpdateColorButton();
}

void TBrushDialog::SelectStyleEntry() {
    TChartBrush* brush = Brush();
    // TFilling makes StyleClicked ignore the selection change that setCurrentRow causes. A brush
    // showing a picture, including a pattern or texture chosen here, selects no row. Otherwise the
    // style is clamped into the hatch rows, so a style number beyond 7 selects row 7.
    TFilling filling(*this);
    const bool picture = brush->HasImage() && !brush->Image().Empty();
    LStyle->setCurrentRow(picture ? -1 : std::clamp(int(brush->Style()), 0, kBrushStyleEntries - 1));
}

void TBrushDialog::StyleClicked(int row) {
    TChartBrush* brush = Brush();
    if (!brush || Filling() || row < 0) return;
    // A hatch choice sets the style and drops any picture between BeginUpdate and EndUpdate. A
    // pattern or texture only sets the picture and keeps the current style.
    if (row < kBrushStyleEntries) {
        brush->BeginUpdate();
        brush->SetStyle(cb::gfx::TBrushStyle(row));
        brush->SetImage(nullptr);
        brush->EndUpdate();
    } else if (auto bitmap = MakeBrushBitmap(row - kBrushStyleEntries)) {
        brush->SetImage(bitmap.get());
    }
    UpdateImageButton();
    UpdateColorButton();
}

void TBrushDialog::ImageClicked() {
    TChartBrush* brush = Brush();
    if (!brush) return;
    // UpdateImageButton sets Tag to 1 when the brush shows a picture; in that case the button
    // reads Clear and removes the picture instead of browsing.
    if (Button1->property("Tag").toInt() == 1) {
        brush->SetImage(nullptr);
    } else {
        const cb::desktop::TWidgetAlive<TBrushDialog> alive(this);
        // The file dialog runs its own event loop, so the brush is fetched again afterwards
        // instead of trusting the earlier pointer.
        const std::string file = ChoosePictureFile(this);
        // The brush (with its owner) may go while the file is chosen.
        if (!alive) return;
        brush = Brush();
        if (!brush) return;
        // An empty name means the choice was cancelled and the brush is left as it was. A load
        // failure shows the error and also leaves the brush unchanged.
        if (!file.empty()) {
            try {
                std::unique_ptr<cb::gfx::TBitmap> bitmap = LoadPictureBitmap(file);
                brush->SetImage(bitmap.get());
            } catch (const cb::rtl::Exception& e) {
                ShowPictureError(this, e.what());
            }
        }
    }
    // The list shows the brush's style again, or nothing over a picture.
    SelectStyleEntry();
    UpdateImageButton();
    UpdateColorButton();
}

void TBrushDialog::UpdateImageButton() {
    TChartBrush* brush = Brush();
    // A picture counts only when the brush has one and it is not empty; with nothing bound, the
    // button offers Browse.
    const bool picture = brush && brush->HasImage() && !brush->Image().Empty();
    Button1->setProperty("Tag", picture ? 1 : 0);
    if (picture) {
        Button1->setText(QString::fromStdString(cb::chart::PlotText(cb::chart::TPlotText::txtClear)));
        // The preview is scaled to the label's size less 4 pixels each way, keeping its aspect
        // ratio, so it stays inside the frame.
        Image1->setPixmap(
            QPixmap::fromImage(brush->Image().Image().scaled(Image1->size() - QSize(4, 4), Qt::KeepAspectRatio)));
    } else {
        Button1->setText(QString::fromStdString(cb::chart::PlotText(cb::chart::TPlotText::txtBrowse)));
        Image1->clear();
    }
}

void TBrushDialog::UpdateColorButton() {
    TChartBrush* brush = Brush();
    // A clear brush draws no colour, so the colour button is disabled for it, and also when
    // nothing is bound.
    BColor->setEnabled(brush && brush->Style() != cb::gfx::bsClear);
}

// Binds the brush before the dialog runs, so FormShow finds it; the result is whatever the
// dialog's Exec reports.
bool EditChartBrush(QWidget* form, const TEditedObject& brush) {
    auto dialog = CreateEditorDialog<TBrushDialog>(form);
    dialog->BindObject(brush);
    return dialog.Exec(form);
}

}  // namespace cb::charteditors
