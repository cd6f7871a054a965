/*
 * Builds and runs the borderless about box. AboutPicture paints the whole background into one
 * pixmap the size of the form, and the constructor lays the version, web site, description and
 * "Close" labels over it. The web site line depends on the settings value: it says the site is not
 * set, shows a value that is not a web address as escaped text, or makes an escaped link. Any
 * mouse press on the form, Escape, Return or Enter accepts the dialog. ShowAboutBox takes the site
 * from the context's settings, applies the theme and runs the form modally; each show refreshes
 * the version text and centres the form on its owner.
 */
#include "app/ui/dialogs/AboutBox.h"

#include "app/core/base/AppInfo.h"
#include "app/core/settings/AppContext.h"
#include "app/core/settings/Config.h"
#include "app/ui/dialogs/Features.h"
#include "app/ui/widgets/OwnerPlacement.h"
#include "app/ui/widgets/WidgetColor.h"
#include "grid/markup/MarkupLabel.h"
#include "grid/markup/MarkupText.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/Shell.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace cb::app {

namespace {

// The background: a soft gradient, the product's name and a drawn cube.
QPixmap AboutPicture() {
    // The pixmap is exactly the form's client size, so the background label placed at 0,0 covers
    // the whole form.
    QPixmap pixmap(TfrmAbout::kClientWidth, TfrmAbout::kClientHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient: it runs from y 0 to the bottom edge, so every row has one colour.
    QLinearGradient sky(0, 0, 0, TfrmAbout::kClientHeight);
    sky.setColorAt(0, QColor(0xF7, 0xF9, 0xFC));
    sky.setColorAt(1, QColor(0xD6, 0xE2, 0xF0));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(QColor(0x8A, 0x9B, 0xB0));
    // Shrinking the rectangle by one pixel keeps the outline inside the pixmap: the 441 by 250
    // rect draws its frame on columns 0 and 440 and rows 0 and 249.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));

    // An isometric cube of three shaded faces around its near corner.
    const QPointF c(382, 62);
    // k is the edge length. The two upward vectors are cos 30° and sin 30° of it, about (-29.6,
    // -17) and (29.6, -17), so from the near corner (382, 62) the top vertex lands at (382, 28)
    // and the bottom at (382, 96).
    const double k = 34;
    const QPointF leftUp(-0.87 * k, -0.5 * k), rightUp(0.87 * k, -0.5 * k), down(0, k);
    // Each face is the parallelogram spanned from the shared corner c by the vectors a and b.
    auto face = [&](QPointF a, QPointF b, QColor colour) {
        const QPointF points[] = {c, c + a, c + a + b, c + b};
        p.setBrush(colour);
        p.setPen(QPen(QColor(0x1F, 0x3A, 0x60), 1.2));
        p.drawPolygon(points, 4);
    };
    // The top face is spanned by the two upward edges; the two side faces each pair one upward
    // edge with the downward one, and all three meet at c.
    face(leftUp, rightUp, QColor(0x9F, 0xC5, 0xE8));
    face(leftUp, down, QColor(0x4F, 0x81, 0xBD));
    face(rightUp, down, QColor(0x2B, 0x57, 0x97));

    QFont title("Liberation Sans");
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x1F, 0x3A, 0x60));
    p.drawText(QRect(24, 28, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kProductName));
    p.setPen(QPen(QColor(0x4F, 0x81, 0xBD), 2));
    p.drawLine(24, 74, 300, 74);
    return pixmap;
}

}  // namespace

TfrmAbout::TfrmAbout(const std::string& webSite, QWidget* owner) : TContentForm(nullptr), FOwner(owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Qt's setParent without flags resets the window flags, so passing windowFlags() keeps the
    // form a frameless top-level dialog over its owner instead of making it a child widget.
    if (owner) setParent(owner, windowFlags());
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QString::fromUtf8(kProductName));

    imgBackground = new QLabel(this);
    imgBackground->setGeometry(0, 0, kClientWidth, kClientHeight);
    imgBackground->setPixmap(AboutPicture());

    lblVersion = new QLabel(this);
    lblVersion->setGeometry(24, 92, 300, 20);
    SetTextColor(lblVersion, 0x000000);
    // A placeholder; showEvent writes the full version text.
    lblVersion->setText(QStringLiteral("Version:"));

    lblLinktoWebsite = new cb::grid::TMarkupLabel(this);
    lblLinktoWebsite->setGeometry(24, 122, 390, 40);
    lblLinktoWebsite->Color = cb::gfx::clNone;
    // Three cases: no value, a value that is not a web address, and a web address. Only the last
    // becomes a link.
    if (webSite.empty()) {
        lblLinktoWebsite->SetHTMLText("The product web site is not set (WebSite in app.ini).");
    } else if (!cb::os::IsWebAddress(webSite)) {
        // Shown as text: only a web address is a link.
        lblLinktoWebsite->SetHTMLText("The product web site in app.ini (WebSite) is not a web address: " +
                                      cb::grid::EscapeHTML(webSite));
    } else {
        // The escaped value serves both as the link target and as the visible text, so markup
        // characters in the setting cannot change the label's HTML.
        const std::string site = cb::grid::EscapeHTML(webSite);
        lblLinktoWebsite->SetHTMLText("Visit the " + std::string(kProductName) + " web site: <a href=\"" + site +
                                      "\">" + site + "</a>");
    }
    // A click on the text closes the box too (a link opens first).
    lblLinktoWebsite->OnMouseDown = [this](cb::grid::TMarkupLabel*, int, int) { accept(); };

    lblDescription =
        new QLabel(QStringLiteral("A desktop browser for OLAP cubes: pivot grids, charts and reports."), this);
    lblDescription->setGeometry(24, 166, 390, 40);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColor(lblDescription, 0x000000);

    lblClose = new QLabel(QStringLiteral("Close"), this);
    lblClose->setGeometry(kClientWidth - 70, kClientHeight - 34, 50, 20);
    lblClose->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblClose->setCursor(Qt::PointingHandCursor);
    SetTextColor(lblClose, 0x464646);
    QFont underlined = lblClose->font();
    underlined.setUnderline(true);
    lblClose->setFont(underlined);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    // Set on every show, so the label always carries kProductVersion after "Version:" and two
    // spaces.
    lblVersion->setText(QStringLiteral("Version:") + QStringLiteral("  ") + QString::fromUtf8(kProductVersion));
    // Placed before the base show so the form appears already centred; FOwner is a QPointer, so an
    // owner deleted meanwhile reaches CenterOnOwner as null.
    CenterOnOwner(this, FOwner);
    TContentForm::showEvent(event);
}

void TfrmAbout::mousePressEvent(QMouseEvent* event) {
    // Labels and the picture pass their clicks on to the form.
    event->accept();
    // Accepting ends the modal run; the event is marked handled so it does not travel on to a
    // parent.
    accept();
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    // Escape, Return and Enter all close the box the same way; every other key goes to the base
    // form.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    TContentForm::keyPressEvent(event);
}

void ShowAboutBox(const TFeatureContext& context) {
    // Without settings the site is empty, and the box then shows the "not set" line.
    const std::string site = context.App.Config ? context.App.Config->WebSite : std::string();
    cb::os::TModalDialog<TfrmAbout> about(site, context.Owner);
    about->ApplyTheme(context.Theme);
    about.Run();
}

}  // namespace cb::app
