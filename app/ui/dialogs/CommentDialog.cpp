/*
 * Builds and runs the "Contact Us" dialog, which checks a name, an e-mail address and a comment,
 * then posts them as a form to the comment endpoint of the settings. btnSubmitClick validates the
 * fields, builds a TNetHTTP request and starts it. The request's event handlers report success or
 * failure through the application context and record in local flags whether any answer came.
 * FPosting is the shared state: it blocks a second submit, Escape and closing while a post runs,
 * and the form is disabled meanwhile. Every way of closing ends the dialog with OK through the
 * done override. ShowCommentDialog refuses to open the dialog at all when no endpoint can be
 * built.
 */
#include "app/ui/dialogs/CommentDialog.h"
#include "app/ui/widgets/CharacterLimit.h"

#include "app/core/base/AppInfo.h"
#include "app/core/publish/CommentForm.h"
#include "app/core/settings/Config.h"
#include "app/ui/dialogs/Features.h"
#include "app/ui/widgets/OwnerPlacement.h"
#include "app/ui/widgets/WidgetColor.h"
#include "grid/markup/MarkupLabel.h"
#include "grid/markup/MarkupText.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/Shell.h"
#include "upgrade/NetHTTP.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace cb::app {

namespace {

// The texts the user sees for each outcome of a post.
const char* const kSentText = "Comment sent successfully. Thank-you for your input.";
const char* const kConnLostText = "The connection with the remote server was lost. Please try again";
const char* const kUnreachableText = "The Tavo Browser Server could not be reached. Please try again. If the problem "
                                     "persists please contact the email address found above.";
const char* const kHTTPErrorText = "Unable to process your request. Please try again.";
const char* const kNoHostText = "Comments cannot be sent: no address is set for them. Set CommentHost in the "
                                "AppSettings section of app.ini.";

// A speech balloon, the header picture.
QPixmap HeaderPicture() {
    // The header picture is 48 by 48 on a transparent background, matching the 48 by 48 label that
    // shows it.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x60), 1.5));
    p.setBrush(QColor(0x9F, 0xC5, 0xE8));
    // The balloon body: a rounded rectangle from (3, 5) to (45, 33).
    p.drawRoundedRect(QRectF(3, 5, 42, 28), 7, 7);
    // The tail points down from the balloon's bottom edge to (10, 43).
    const QPointF tail[] = {{12, 32}, {10, 43}, {22, 32}};
    p.drawPolygon(tail, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9F, 0xC5, 0xE8));
    // Painted with no pen in the balloon colour over x 12.5 to 21.5, y 30 to 33, this covers the
    // stretch of the balloon's outline where the tail joins, so body and tail read as one shape.
    p.drawRect(QRectF(12.5, 30, 9, 3));
    p.setBrush(QColor(0x1F, 0x3A, 0x60));
    // Three dots at x 14, 24 and 34 on the balloon's middle line.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(14 + i * 10, 19), 2.6, 2.6);
    return pixmap;
}

}  // namespace

TfrmSendComments::TfrmSendComments(const TAppContext& context, const std::string& supportAddress, QWidget* owner)
    : TContentForm(nullptr), FContext(context), FOwner(owner) {
    // Single border with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Passing the current flags keeps the dialog a top-level window with its own frame while it
    // stays tied to its owner.
    if (owner) setParent(owner, windowFlags());
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("Contact Us"));

    imgHeaderIcon = new QLabel(this);
    imgHeaderIcon->setGeometry(12, 12, 48, 48);
    imgHeaderIcon->setPixmap(HeaderPicture());

    lblInstructions = new cb::grid::TMarkupLabel(this);
    lblInstructions->setGeometry(72, 10, kClientWidth - 84, 60);
    lblInstructions->Color = cb::gfx::clNone;
    // The instructions come first; a contact line is appended after them only when there is an
    // address.
    std::string text = kInstructions;
    // A link only to what is a mail address; anything else is shown as text.
    if (cb::os::IsMailAddress("mailto:" + supportAddress)) {
        const std::string address = cb::grid::EscapeHTML(supportAddress);
        text += " You can also send your comments by email to: <a href=\"mailto:" + address + "\">" + address + "</a>";
    } else if (!supportAddress.empty()) {
        text += " You can also send your comments by email to: " + cb::grid::EscapeHTML(supportAddress);
    }
    lblInstructions->SetHTMLText(text);

    lblName = new QLabel(QStringLiteral("Your Name:"), this);
    lblName->setGeometry(12, 80, 120, 22);
    editName = new QLineEdit(this);
    editName->setGeometry(140, 80, kClientWidth - 152, 22);
    // The field lengths are capped here: 200 characters for the name and 100 for the address.
    LimitCharacters(editName, 200);
    lblName->setBuddy(editName);

    lblEmail = new QLabel(QStringLiteral("Your Email Address:"), this);
    lblEmail->setGeometry(12, 108, 124, 22);
    editEmail = new QLineEdit(this);
    editEmail->setGeometry(140, 108, kClientWidth - 152, 22);
    LimitCharacters(editEmail, 100);
    lblEmail->setBuddy(editEmail);

    lblComments = new QLabel(QStringLiteral("Comments:"), this);
    lblComments->setGeometry(12, 136, 120, 18);
    memComments = new QPlainTextEdit(this);
    memComments->setGeometry(12, 156, kClientWidth - 24, 78);
    memComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab then moves the focus on instead of typing a tab into the comment.
    memComments->setTabChangesFocus(true);

    btnSubmit = new QPushButton(QStringLiteral("&Submit"), this);
    btnSubmit->setGeometry(kClientWidth - 184, 244, 80, 25);
    // Submit is the default button, so Enter in a line edit submits.
    btnSubmit->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setGeometry(kClientWidth - 92, 244, 80, 25);
    // Cancel never becomes default, so Enter does not trigger it when it has the focus.
    btnCancel->setAutoDefault(false);

    setTabOrder(editName, editEmail);
    setTabOrder(editEmail, memComments);
    setTabOrder(memComments, btnSubmit);
    setTabOrder(btnSubmit, btnCancel);

    connect(btnSubmit, &QPushButton::clicked, this, [this] { btnSubmitClick(); });
    // Cancel closes with Accepted too; done forces that result whatever is passed.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

bool TfrmSendComments::btnSubmitClick() {
    // A post runs the event loop while it waits, so a second click or Enter could come back in
    // here; it is refused.
    if (FPosting) return false;
    const std::string name = editName->text().toStdString();
    const std::string email = editEmail->text().toStdString();
    const std::string comments = memComments->toPlainText().toStdString();
    // A non-empty result is the message about what is missing; nothing is posted then.
    const std::string missing = CheckCommentFields(name, email, comments);
    if (!missing.empty()) {
        FContext.ShowError(missing);
        return false;
    }
    // Checked again here as well as before the dialog opened, because missing settings give an
    // empty endpoint.
    const std::string endpoint = CommentEndpoint(FContext.Config ? FContext.Config->CommentHost : std::string());
    if (endpoint.empty()) {
        FContext.ShowError(kNoHostText);
        return false;
    }

    // The handlers and the wait can run the event loop, and the dialog may be destroyed meanwhile;
    // every use of the form after that point is guarded by alive.
    QPointer<TfrmSendComments> alive(this);
    bool sent = false;
    bool answered = false;
    // fail sets answered before it checks alive, so the fallback errors below are not raised again
    // for a request that has already been reported.
    auto fail = [&](const std::string& text) {
        answered = true;
        if (!alive) return;
        setEnabled(true);
        FContext.ShowError(text);
    };
    // The form is disabled, with FPosting set, for the whole post; every outcome below turns it
    // back on.
    setEnabled(false);
    FPosting = true;
    try {
        auto http = std::make_unique<cb::upgrade::TNetHTTP>();
        http->AcceptTypes = "text/html, */*";
        http->Agent = kProductName;
        http->HideOutputFile = true;
        // No output file is written, and the empty user name and password send no credentials.
        http->OutputFileName.clear();
        http->SetPassword("");
        http->SetUsername("");
        http->POSTData = CommentFormBody(name, email, comments);
        http->Referer = kProductName;
        http->RequestMethod = cb::upgrade::TNetHTTPRequestMethod::rmAutoDetect;
        http->SetThreadPriority(cb::upgrade::TThreadPriority::tpNormal);
        http->SetTransferBufferSize(256);
        http->URL = endpoint;
        http->UseCache = false;
        http->UseCookies = false;
        http->SetWaitThread(true);
        http->WorkOffline = false;
        http->MaxMemorySize = 1024 * 1024;  // the answer is not used
        // The whole request is limited to PostDeadlineSeconds, and the low-speed limit is lowered
        // to at most the same value. With the default of 60 and a larger library default, a server
        // that stalls is given up on after 60 seconds.
        http->TotalTimeoutSeconds = PostDeadlineSeconds;
        http->LowSpeedTimeSeconds = std::min(http->LowSpeedTimeSeconds, PostDeadlineSeconds);
        // local: http and what its events take live within this call, which waits for the request.
        http->OnDone = [&](cb::upgrade::TNetCustomHTTP&, const std::string&, std::int64_t, cb::rtl::TStream*) {
            answered = true;
            sent = true;
            if (!alive) return;
            setEnabled(true);
            FContext.ShowInformation(kSentText);
        };
        // A stall is said as one, with its time.
        // local: as above
        http->OnConnLost = [&](cb::upgrade::TNetCustomHTTP& sender, const std::string&, std::int64_t, std::int64_t,
                               cb::rtl::TStream*) {
            // The error text is checked for a stall prefix (rfind at position 0 means "starts
            // with"). A stall gets the connection-lost text, a blank paragraph and the stall's own
            // message; any other lost connection gets only the connection-lost text.
            const std::string& why = sender.LastError();
            fail(why.rfind("The transfer stalled", 0) == 0 ? std::string(kConnLostText) + ".\r\r" + why + "."
                                                           : std::string(kConnLostText));
        };
        http->OnHostUnreachable = [&](cb::upgrade::TNetCustomHTTP&) { fail(kUnreachableText); };  // local
        // local: as above
        http->OnHTTPError = [&](cb::upgrade::TNetCustomHTTP&, int, cb::rtl::TStream*) { fail(kHTTPErrorText); };
        // With SetWaitThread(true) this call returns only after the request ends, so the handlers
        // above have run by the next line.
        http->StartRequest();
        // A request that ended without any of the events above (a refused
        // redirect, a local failure) was not sent either.
        if (!answered) fail(kHTTPErrorText);
    } catch (const std::exception& e) {
        // An exception is only logged; the user sees the generic error unless a handler already
        // reported something.
        FContext.WriteLog(std::string("Unable to send the comment. With error: ") + e.what());
        if (!answered) fail(kHTTPErrorText);
    }
    // If the dialog is gone, nothing of it is touched; only the result is returned.
    if (!alive) return sent;
    FPosting = false;
    setEnabled(true);
    // Only a sent comment closes the dialog; after a failure the fields stay so the user can try
    // again.
    if (sent) done(QDialog::Accepted);
    return sent;
}

void TfrmSendComments::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    // A null theme leaves the colours as they were; only the base form's handling runs.
    if (!theme) return;
    SetColor(theme->BackgroundColor);
    SetTextColor(lblName, theme->TextColor);
    SetTextColor(lblEmail, theme->TextColor);
    lblInstructions->Font().SetColor(theme->TextColor);
    // The markup label is told its font changed, so it lays out and paints again with the new
    // colour.
    lblInstructions->Changed();
}

void TfrmSendComments::showEvent(QShowEvent* event) {
    // Centred before the base show, and the focus goes to the name field once the form is visible.
    CenterOnOwner(this, FOwner);
    TContentForm::showEvent(event);
    editName->setFocus();
}

void TfrmSendComments::done(int) {
    // The result argument is ignored: Submit, Cancel, Escape and the close button all end with
    // Accepted.
    TContentForm::done(QDialog::Accepted);
}

void TfrmSendComments::closeEvent(QCloseEvent* event) {
    // The post finishes first: the dialog is disabled meanwhile.
    if (FPosting) {
        // Ignoring the close keeps the dialog open until the request ends, because the handlers
        // still use it.
        event->ignore();
        return;
    }
    TContentForm::closeEvent(event);
}

void TfrmSendComments::keyPressEvent(QKeyEvent* event) {
    // Only a plain Escape is handled; during a post it does nothing. Escape with a modifier goes
    // to the base form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!FPosting) btnCancel->click();
        return;
    }
    TContentForm::keyPressEvent(event);
}

void ShowCommentDialog(const TFeatureContext& context) {
    // Without a usable endpoint the dialog is never shown, only the explanation.
    if (CommentEndpoint(context.App.Config ? context.App.Config->CommentHost : std::string()).empty()) {
        context.App.ShowInformation(kNoHostText);
        return;
    }
    cb::os::TModalDialog<TfrmSendComments> dialog(
        context.App, context.App.Config ? context.App.Config->SupportMail : std::string(), context.Owner);
    dialog->ApplyTheme(context.Theme);
    dialog.Run();
}

}  // namespace cb::app
