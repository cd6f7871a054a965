// The upgrade question, the progress wizard and the password dialog.
#include "platform/desktop/FreeableWidget.h"
#include "platform/desktop/PlainMessageBox.h"
#include "upgrade/NetUpgrader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <tuple>

namespace cb::upgrade {

namespace {

// A question's window: a title and a close button, no minimise or maximise.
const Qt::WindowFlags kQuestionFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A text that may be long (a server's message, a file's name) wrapped to
// width, in an area that scrolls past half the screen, so that the window
// and its buttons stay on the screen.
QWidget* Scrolled(QLabel* label, int width, QWidget* window) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(label);
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const int maxWidth = std::max(width, available.width() / 2), maxHeight = std::max(48, available.height() / 2);
    // As wide as its longest word, up to the limit; as tall as the text at that width.
    const int inner = std::max(width, label->minimumSizeHint().width());
    const int shown = std::min(inner, maxWidth);
    const int height = std::max(label->heightForWidth(inner), label->fontMetrics().height());
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool across = inner > shown;
    const bool down = height + (across ? bar : 0) > maxHeight;
    area->setFixedSize(shown + (down ? bar : 0), std::min(height + (across ? bar : 0), maxHeight));
    return area;
}

// Message texts break lines with CR; the widgets want LF.
QString Lines(std::string s) {
    for (auto& c : s)
        if (c == '\r') c = '\n';
    return Q(s);
}

// The progress wizard. Closing it (its close button, Escape, Cancel) asks
// message 27 from the event loop, never inside the close itself, so that
// the answer can close it whatever happened meanwhile: Yes ends the upgrade
// (on the last page as well), No keeps the wizard, on the last page if the
// download ended while the question was up. A kit widget: freed from its
// own buttons' work (the upgrade's handlers they run), it waits until that
// is over.
class TNetUpgraderWizardForm : public QDialog, public cb::desktop::TFreeableWidget {
public:
    TNetUpgraderWizardForm(TNetUpgrader& upgrader, QWidget* parent)
        : QDialog(parent), TFreeableWidget(this), FUpgrader(upgrader), FAlive(upgrader.AliveToken()) {
        setObjectName("NetUpgraderWizardForm");
        setFont(QFont("MS Sans Serif"));
        setWindowTitle(Q(LoadMessage(0)));
        setFixedSize(570, 346);
        if (upgrader.Wizard.StayOnTop) setWindowFlag(Qt::WindowStaysOnTopHint);
        auto* side = new QLabel(this);
        side->setObjectName("Image1");
        side->setGeometry(12, 12, 148, 271);
        side->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        side->setScaledContents(true);
        QPixmap pic;
        if (!upgrader.Wizard.Pic118x218.empty() && pic.load(Q(upgrader.Wizard.Pic118x218))) {
            side->setPixmap(pic);
        } else {
            side->setStyleSheet("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2b5797, stop:1 #9fc5e8);");
        }
        FTitle = new QLabel(Q(LoadMessage(1)), this);
        FTitle->setObjectName("WizardTitle");
        FTitle->setGeometry(167, 12, 393, 30);
        QFont f("Times New Roman");
        f.setPixelSize(23);
        f.setBold(true);
        f.setItalic(true);
        FTitle->setFont(f);
        FAfterNote = cb::os::PlainLabel(new QLabel(this));
        FAfterNote->setObjectName("AfterNote");
        FAfterNote->setGeometry(167, 54, 393, 120);
        FAfterNote->setWordWrap(true);
        FAfterNote->hide();
        FCurrent = new QGroupBox(Q(" " + LoadMessage(3) + " "), this);
        FCurrent->setObjectName("LCurrentFile");
        FCurrent->setGeometry(167, 42, 393, 154);
        auto* from = new QLabel(Q(LoadMessage(5)), FCurrent);
        from->setObjectName("LDownloadingFileFrom");
        from->setGeometry(10, 20, 370, 16);
        FFileURL = new QLineEdit(FCurrent);
        FFileURL->setObjectName("FileURL");
        FFileURL->setGeometry(10, 38, 370, 18);
        FFileURL->setReadOnly(true);
        FFileURL->setFrame(false);
        FFileURL->setFocusPolicy(Qt::NoFocus);
        {
            // in the button face, its text in the highlight colour
            QPalette colours = FFileURL->palette();
            colours.setColor(QPalette::Base, colours.color(QPalette::Button));
            colours.setColor(QPalette::Text, colours.color(QPalette::Highlight));
            FFileURL->setPalette(colours);
        }
        FSize = new QLabel(FCurrent);
        FSize->setObjectName("FileSizeLab");
        FSize->setGeometry(10, 62, 370, 16);
        FRate = new QLabel(FCurrent);
        FRate->setObjectName("TransferRateLab");
        FRate->setGeometry(10, 80, 370, 16);
        FTime = new QLabel(Q(LoadMessage(22)), FCurrent);
        FTime->setObjectName("EstimatedTimeLeftLab");
        FTime->setGeometry(10, 98, 370, 16);
        FBarFile = new QProgressBar(FCurrent);
        FBarFile->setObjectName("ProgressCurrentFile");
        FBarFile->setGeometry(10, 122, 370, 18);
        FBarFile->setRange(0, 100);
        FAll = new QGroupBox(Q(" " + LoadMessage(4) + " "), this);
        FAll->setObjectName("LAllFiles");
        FAll->setGeometry(167, 199, 393, 83);
        FCounter = new QLabel(FAll);
        FCounter->setObjectName("AllDownloading");
        FCounter->setGeometry(10, 22, 370, 16);
        FBarAll = new QProgressBar(FAll);
        FBarAll->setObjectName("ProgressAllFiles");
        FBarAll->setGeometry(10, 48, 370, 18);
        FBarAll->setRange(0, 100);
        auto* line = new QFrame(this);
        line->setObjectName("Bevel1");
        line->setGeometry(12, 293, 550, 2);
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        // An engraved banner: the text in the shadow colour over its copy
        // in the highlight colour, one pixel down and right.
        for (const auto& [x, y, role, name] :
             {std::tuple{38, 288, QPalette::Light, "AboutShadow"}, std::tuple{37, 287, QPalette::Dark, "AboutLabel"}}) {
            auto* banner = new QLabel(Q(" " + UpgraderBanner() + " "), this);
            banner->setObjectName(name);
            banner->setGeometry(x, y, 100, 14);
            QPalette colours = banner->palette();
            colours.setColor(QPalette::WindowText, colours.color(role));
            banner->setPalette(colours);
        }
        FFinish = new QPushButton(Q(LoadMessage(18)), this);
        FFinish->setObjectName("FinishBtn");
        FFinish->setGeometry(364, 305, 93, 31);
        FFinish->setEnabled(false);
        FCancel = new QPushButton(Q(LoadMessage(17)), this);
        FCancel->setObjectName("CancelBtn");
        FCancel->setGeometry(468, 305, 92, 31);
        FCancel->setDefault(true);
        connect(FFinish, &QPushButton::clicked, this, [this] {
            const cb::desktop::TWidgetBusy busy(*this);
            if (FOnClosed) End(true);
        });
        connect(FCancel, &QPushButton::clicked, this, [this] {
            const cb::desktop::TWidgetBusy busy(*this);
            close();
        });
    }

    void File(const std::string& url, const std::string& counter) {
        FFileURL->setText(Q(url));
        FCounter->setText(Q(counter));
    }
    void Size(const std::string& text) { FSize->setText(Q(text)); }
    void Progress(int current, int total, const std::string& rate, const std::string& time) {
        // A bar ignores a value outside its range: held to it instead.
        FBarFile->setValue(std::clamp(current, 0, 100));
        FBarAll->setValue(std::clamp(total, 0, 100));
        FRate->setText(Q(rate));
        FTime->setText(Q(time));
    }
    // The last page with its note; closed runs once the wizard closes (true: OK).
    void SetFinishedState(const std::string& note, std::function<void(bool install)> closed) {
        FOnClosed = std::move(closed);
        FTitle->setText(Q(LoadMessage(2)));
        FAfterNote->setText(Lines(note));
        // As tall as its text, down to the line above the buttons.
        FAfterNote->setFixedHeight(std::min(FAfterNote->heightForWidth(FAfterNote->width()), 293 - 54 - 4));
        FAfterNote->show();
        FCurrent->hide();
        FAll->hide();
        FCancel->setEnabled(false);
        FFinish->setText(Q(LoadMessage(16)));
        FFinish->setEnabled(true);
        FFinish->setDefault(true);
        FFinish->setFocus();
    }
    // Closes without a question or a call back (the upgrade stopped it).
    // The upgrader it ends (its address only: it may be gone).
    const TNetUpgrader* Upgrader() const { return &FUpgrader; }

    void CloseQuietly() {
        FOnClosed = nullptr;
        FDone = true;
        close();
    }

protected:
    bool event(QEvent* e) override {
        return TakeEvent(e, [&] { return QDialog::event(e); });
    }
    // Escape closes as Cancel and the close button do: with the question.
    void reject() override { close(); }

    void closeEvent(QCloseEvent* e) override {
        if (FDone) {
            e->accept();
            return;
        }
        e->ignore();
        if (!FAsking)
            QMetaObject::invokeMethod(
                this, [this] { AskToAbort(); }, Qt::QueuedConnection);
    }

private:
    void AskToAbort() {
        if (FDone || FAsking) return;
        FAsking = true;
        const cb::desktop::TWidgetAlive<TNetUpgraderWizardForm> self(this);
        const QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Question, Q(FUpgrader.Title()), Lines(LoadMessage(27)),
                            QMessageBox::Yes | QMessageBox::No, this);
        cb::os::StayOnTopWith(box.data(), this);
        const int answer = box->exec();
        delete box.data();
        // The upgrade may have closed the wizard meanwhile (a lost connection),
        // or a handler freed it.
        if (!self) return;
        FAsking = false;
        if (FDone) return;
        if (answer == QMessageBox::Yes)
            End(false);
        else if (FOnClosed)
            FFinish->setFocus();
    }

    // Closes and ends the upgrade: installs (OK) or stops it.
    void End(bool install) {
        FDone = true;
        auto closed = std::move(FOnClosed);
        FOnClosed = nullptr;
        close();
        if (closed) {
            closed(install);
        } else if (auto a = FAlive.lock(); a && *a) {
            FUpgrader.Abort();  // while downloading
        }
    }

    TNetUpgrader& FUpgrader;     // owner: the upgrader runs the wizard; FAlive tells when it went
    std::weak_ptr<bool> FAlive;  // FUpgrader's
    QLabel *FTitle, *FAfterNote, *FSize, *FRate, *FTime, *FCounter;  // part
    QLineEdit* FFileURL;                                             // part
    QGroupBox *FCurrent, *FAll;                                      // part
    QProgressBar *FBarFile, *FBarAll;                                // part
    QPushButton *FFinish, *FCancel;                                  // part
    std::function<void(bool install)> FOnClosed;                     // on the last page
    bool FAsking = false;                                            // message 27 is up
    bool FDone = false;                                              // closing for good
};

class TUpgraderDialogs : public TNetUpgraderUI {
public:
    ~TUpgraderDialogs() override { CloseWindows(); }

    bool AskUpgrade(TNetUpgrader& upgrader, const std::string& upgradeMsg) override {
        // On the heap: its owner window may go while it is up, and take it along.
        const QPointer<QDialog> dialog = new QDialog(upgrader.ParentWindow);
        dialog->setObjectName("NetUpgraderUpgradeMessageForm");
        dialog->setWindowFlags(kQuestionFlags | Qt::WindowStaysOnTopHint);
        dialog->setWindowTitle(Q(LoadMessage(0)));
        auto* layout = new QVBoxLayout(dialog.data());
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setObjectName("Icon");
        icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
        row->addWidget(icon, 0, Qt::AlignTop);
        std::string message = upgradeMsg.empty() ? "" : "\n" + upgradeMsg + "\n";
        auto* label =
            cb::os::PlainLabel(new QLabel(Lines(FormatMessage(23, upgrader.Title().c_str(), message.c_str()))));
        label->setObjectName("Label1");
        row->addWidget(Scrolled(label, 318 - 45 - 11, dialog.data()), 1);
        layout->addLayout(row);
        auto* buttons = new QDialogButtonBox;
        buttons->setObjectName("BottomPanel");
        auto* yes = buttons->addButton(Q(LoadMessage(14)), QDialogButtonBox::YesRole);
        yes->setObjectName("YesBtn");
        auto* later = buttons->addButton(Q(LoadMessage(19)), QDialogButtonBox::NoRole);
        later->setObjectName("LaterBtn");
        yes->setDefault(true);
        QObject::connect(yes, &QPushButton::clicked, dialog.data(), &QDialog::accept);
        QObject::connect(later, &QPushButton::clicked, dialog.data(), &QDialog::reject);
        layout->addWidget(buttons);
        // Nothing of this object is touched after the loop: the upgrader
        // (and with it these dialogs) may go meanwhile.
        FQuestion = dialog.data();
        const bool accepted = dialog->exec() == QDialog::Accepted;
        delete dialog.data();
        return accepted;
    }

    void ShowWizard(TNetUpgrader& upgrader) override {
        // A wizard of another upgrader would end that one: it goes.
        if (Wizard() && FWizard->Upgrader() != &upgrader) {
            FWizard->CloseQuietly();
            FWizard = nullptr;
        }
        if (!Wizard()) FWizard = new TNetUpgraderWizardForm(upgrader, upgrader.ParentWindow);
        FWizard->setAttribute(Qt::WA_DeleteOnClose);
        FWizard->show();
    }
    void WizardFile(const std::string& url, const std::string& counter) override {
        if (Wizard()) FWizard->File(url, counter);
    }
    void WizardSize(const std::string& text) override {
        if (Wizard()) FWizard->Size(text);
    }
    void WizardProgress(int current, int total, const std::string& rate, const std::string& time) override {
        if (Wizard()) FWizard->Progress(current, total, rate, time);
    }
    void WizardFinished(TNetUpgrader& upgrader, std::function<void(bool install)> closed) override {
        // A wizard that is gone was closed: the upgrade was cancelled.
        if (!Wizard()) {
            QMetaObject::invokeMethod(
                qApp, [closed] { closed(false); }, Qt::QueuedConnection);
            return;
        }
        FWizard->SetFinishedState(upgrader.FinishedNote(), std::move(closed));
        FWizard->raise();
        FWizard->activateWindow();
    }
    // The wizard, and the question when it is up (answered Later).
    void CloseWindows() override {
        if (Wizard()) FWizard->CloseQuietly();
        FWizard = nullptr;
        if (FQuestion) FQuestion->reject();
    }

    bool AskPassword(TNetUpgrader& upgrader, const std::string& fileName) override {
        // Over the wizard while it shows, and on top with it.
        const QPointer<QDialog> dialog = new QDialog(Over(upgrader));
        dialog->setObjectName("NetUpgraderPasswordForm");
        dialog->setWindowFlags(kQuestionFlags);
        cb::os::StayOnTopWith(dialog.data(), dialog->parentWidget());
        dialog->setWindowTitle(Q(LoadMessage(11)));
        auto* layout = new QVBoxLayout(dialog.data());
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* top = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setObjectName("Image1");
        icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
        top->addWidget(icon, 0, Qt::AlignTop);
        auto* text = cb::os::PlainLabel(new QLabel(Lines(FormatMessage(29, fileName.c_str()))));
        text->setObjectName("Label1");
        top->addWidget(Scrolled(text, 246, dialog.data()), 1);
        layout->addLayout(top);
        auto* user = new QLineEdit(Q(upgrader.HTTPUsername()));
        user->setObjectName("UsernameEdit");
        auto* pass = new QLineEdit;
        pass->setObjectName("PasswordEdit");
        pass->setEchoMode(QLineEdit::Password);
        // Each typed character shows as "*", whatever the style's own mask.
        pass->setStyleSheet("lineedit-password-character: 42");
        for (auto [caption, edit, name] : {std::tuple{12, user, "UsernameLab"}, std::tuple{13, pass, "PasswordLab"}}) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(Q(LoadMessage(caption)));
            label->setObjectName(name);
            row->addWidget(label);
            row->addWidget(edit);
            layout->addLayout(row);
        }
        auto* buttons = new QDialogButtonBox;
        buttons->setObjectName("BottomPanel");
        auto* ok = buttons->addButton(Q(LoadMessage(16)), QDialogButtonBox::AcceptRole);
        ok->setObjectName("OKBtn");
        auto* cancel = buttons->addButton(Q(LoadMessage(17)), QDialogButtonBox::RejectRole);
        cancel->setObjectName("CancelBtn");
        ok->setDefault(true);
        // The upgrader may have gone while the dialog was up: then there is none to tell.
        const std::weak_ptr<bool> alive = upgrader.AliveToken();
        QObject::connect(ok, &QPushButton::clicked, dialog.data(), [&upgrader, alive, user, pass, &dialog] {
            if (auto a = alive.lock(); a && *a) {
                upgrader.SetHTTPUsername(user->text().toStdString());
                upgrader.SetHTTPPassword(pass->text().toStdString());
            }
            dialog->accept();
        });
        QObject::connect(cancel, &QPushButton::clicked, dialog.data(), &QDialog::reject);
        layout->addWidget(buttons);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        delete dialog.data();
        return accepted;
    }

    void ShowError(TNetUpgrader& upgrader, const std::string& text) override {
        cb::os::PlainMessageBox(Over(upgrader), QMessageBox::Critical, Q(LoadMessage(0)), Lines(text));
    }
    bool AskYesNo(TNetUpgrader& upgrader, const std::string& caption, const std::string& text) override {
        return cb::os::PlainMessageBox(Over(upgrader), QMessageBox::Warning, Q(caption), Lines(text),
                                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }

private:
    // A message stands over the wizard while it shows (which stays on top),
    // else over the upgrader's window.
    QWidget* Over(TNetUpgrader& upgrader) const {
        if (Wizard() && FWizard->isVisible()) return FWizard.data();
        return upgrader.ParentWindow.data();
    }

    // The wizard while it is there: one freed (its deletion waiting) is none.
    TNetUpgraderWizardForm* Wizard() const { return cb::desktop::IsGone(FWizard.data()) ? nullptr : FWizard.data(); }

    QPointer<TNetUpgraderWizardForm> FWizard;
    QPointer<QDialog> FQuestion;  // while the upgrade question is up
};

}  // namespace

std::unique_ptr<TNetUpgraderUI> MakeUpgraderDialogs() {
    return std::make_unique<TUpgraderDialogs>();
}

}  // namespace cb::upgrade
