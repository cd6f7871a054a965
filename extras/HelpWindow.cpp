/*
 * The program's own help viewer: a topic list beside a page view whose pages, style sheets and
 * pictures are read out of an open compiled help file through "chm:" addresses. ShowTopic shows
 * the window, opens the file (kept open while the name stays the same), splits a "#part" off the
 * topic and hands both to Navigate, which checks that the topic exists before setting the
 * browser's source. Any failure puts a message in place of the page; a non-empty FMessage marks
 * that state, and CurrentTopic and FollowLink read it. Link clicks, list items and the Home button
 * all go through Navigate, while every source change resyncs the list selection and the buttons.
 */
#include "extras/HelpWindow.h"

#include "extras/ChmFile.h"
#include "platform/desktop/Shell.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace cb::extras {

namespace {

const char* const kScheme = "chm";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Gives "chm:<object path>#fragment"; the path goes through ChmObjectPath, the same form
// FillTopics stores in the list, so SyncTopicList can match the two.
QUrl TopicUrl(const std::string& path, const std::string& fragment) {
    QUrl u;
    u.setScheme(kScheme);
    u.setPath(Q(ChmObjectPath(path)));
    if (!fragment.empty()) u.setFragment(Q(fragment));
    return u;
}

std::string TitleOf(const std::string& html, const std::string& fallback) {
    static const QRegularExpression kPattern("<title>(.*?)</title>",
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    // Only the first 4096 bytes are searched, and the non-greedy match takes the first title; a
    // title that is empty or only blanks after simplified() also gives the fallback.
    const auto m = kPattern.match(QString::fromUtf8(html.data(), qsizetype(std::min<std::size_t>(html.size(), 4096))));
    const QString t = m.hasMatch() ? m.captured(1).simplified() : QString();
    return t.isEmpty() ? fallback : t.toStdString();
}

QString Escaped(const std::string& s) {
    return Q(s).toHtmlEscaped();
}

}  // namespace

// The page view: pages, style sheets and pictures come out of the help file.
class THelpBrowser : public QTextBrowser {
public:
    explicit THelpBrowser(THelpWindow* owner) : QTextBrowser(owner), FOwner(owner) {}

    // Only "chm:" addresses are served from the file, and only while one is open; other addresses
    // go to the default loader. A missing object or a read error gives an empty result, so nothing
    // is shown for it and no exception leaves the loader. Pages and style sheets come back as
    // UTF-8 text, everything else (pictures) as raw bytes.
    QVariant loadResource(int type, const QUrl& url) override {
        if (url.scheme() != kScheme || !FOwner->FChm) return QTextBrowser::loadResource(type, url);
        try {
            auto data = FOwner->FChm->Read(url.path().toStdString());
            if (!data) return {};
            if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
                return QString::fromUtf8(data->data(), qsizetype(data->size()));
            return QByteArray(data->data(), qsizetype(data->size()));
        } catch (const EChmError&) {
            return {};
        }
    }

private:
    THelpWindow* FOwner;  // owner
};

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Help");
    resize(820, 560);
    FBrowser = new THelpBrowser(this);
    // Clicks then only raise anchorClicked, so every page change goes through Navigate and its
    // check that the topic exists.
    FBrowser->setOpenLinks(false);
    FTopics = new QListWidget(this);
    auto makeButton = [this](const char* text, const char* tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        return b;
    };
    FBack = makeButton("Back", "Back (Alt+Left)");
    FForward = makeButton("Forward", "Forward (Alt+Right)");
    FHome = makeButton("Home", "The first topic of the help");
    FBack->setShortcut(QKeySequence::Back);
    FForward->setShortcut(QKeySequence::Forward);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FBack);
    buttons->addWidget(FForward);
    buttons->addWidget(FHome);
    buttons->addStretch();
    auto* split = new QSplitter(this);
    split->addWidget(FTopics);
    split->addWidget(FBrowser);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 620});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);

    connect(FBack, &QToolButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(FForward, &QToolButton::clicked, FBrowser, &QTextBrowser::forward);
    // Does nothing until a file is open.
    connect(FHome, &QToolButton::clicked, this, [this] {
        if (FChm) Navigate(FChm->DefaultTopic(), {});
    });
    connect(FBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // A link with no scheme at all is ignored.
        if (url.scheme() == kScheme)
            Navigate(url.path().toStdString(), url.fragment().toStdString());
        else if (!url.scheme().isEmpty())
            cb::os::OpenWebOrMailAddress(url.toString().toStdString());
    });
    // Back and Forward change the source without going through Navigate, so the list and the
    // buttons are resynced here as well.
    connect(FBrowser, &QTextBrowser::sourceChanged, this, [this] {
        SyncTopicList();
        UpdateButtons();
    });
    connect(FBrowser, &QTextBrowser::historyChanged, this, [this] { UpdateButtons(); });
    // Each item's UserRole holds the object path set in FillTopics.
    connect(FTopics, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Navigate(item->data(Qt::UserRole).toString().toStdString(), {}); });
    connect(FTopics, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Navigate(item->data(Qt::UserRole).toString().toStdString(), {}); });
    UpdateButtons();
}

THelpWindow::~THelpWindow() = default;

bool THelpWindow::OpenFile(const std::string& helpFile) {
    // The same file already open keeps its list and history. A failed open leaves FChm null but
    // FHelpFile set, so the next call with that name tries again.
    if (FChm && helpFile == FHelpFile) return true;
    // The old file, list and history go first, so a failed open leaves no stale topics behind.
    FChm.reset();
    FHelpFile = helpFile;
    FTopics->clear();
    FBrowser->clearHistory();
    try {
        FChm = std::make_unique<TChmFile>(helpFile);
    } catch (const EChmError& e) {
        ShowMessage(e.what());
        return false;
    }
    // The list is filled only after a successful open; FillTopics needs FChm.
    FillTopics();
    return true;
}

void THelpWindow::FillTopics() {
    FTopics->clear();
    // The contents in their order; without them the pages by their titles.
    auto entries = FChm->Contents();
    // Without a contents list every topic gets an entry named by its page's title or by its file
    // name: "/dir/grid view.htm" without a title becomes "grid view.htm"; a path with no '/' gives
    // npos + 1 = 0 and so keeps the whole path. An unreadable page counts as empty text.
    if (entries.empty())
        for (const auto& path : FChm->Topics()) {
            std::string page;
            try {
                page = FChm->Read(path).value_or("");
            } catch (const EChmError&) {}
            entries.emplace_back(TitleOf(page, path.substr(path.find_last_of('/') + 1)), path);
        }
    for (const auto& [name, path] : entries) {
        auto* item = new QListWidgetItem(Q(name), FTopics);
        item->setData(Qt::UserRole, Q(ChmObjectPath(path)));
    }
}

void THelpWindow::keyPressEvent(QKeyEvent* event) {
    // Escape, which the page and the list pass on, closes the window as it
    // closes the program's other windows.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool THelpWindow::ShowTopic(const std::string& helpFile, const std::string& topic) {
    // The window comes up before the file is opened, so a failure message appears in a visible
    // window.
    show();
    raise();
    activateWindow();
    if (!OpenFile(helpFile)) return false;
    std::string name = topic, fragment;
    if (auto hash = name.find('#'); hash != std::string::npos) {
        fragment = name.substr(hash + 1);
        name.erase(hash);
    }
    // "/dir/page.htm#part" gives name "/dir/page.htm" and fragment "part". An empty name falls
    // back to the default topic, then to the first topic; with neither, Navigate gets "" and shows
    // the not-found message.
    if (name.empty()) name = FChm->DefaultTopic();
    if (name.empty() && !FChm->Topics().empty()) name = FChm->Topics().front();
    return Navigate(name, fragment);
}

bool THelpWindow::FollowLink(const std::string& href) {
    // The link is resolved against the page shown and sent through the same handler as a click.
    // The result only says whether a message is shown afterwards; a link to the web or mail leaves
    // FMessage as it was.
    const QUrl url = FBrowser->source().resolved(QUrl(Q(href)));
    emit FBrowser->anchorClicked(url);
    return FMessage.empty();
}

bool THelpWindow::Navigate(const std::string& topic, const std::string& fragment) {
    if (!FChm) return false;
    bool found = false;
    try {
        // The topic is read once here only to test that it exists; the browser reads it again
        // through loadResource. An empty topic counts as not found without any read.
        found = !topic.empty() && FChm->Read(topic).has_value();
    } catch (const EChmError& e) {
        ShowMessage(e.what());
        return false;
    }
    if (!found) {
        ShowMessage("The topic \"" + topic + "\" is not in the help file \"" + FHelpFile + "\".");
        return false;
    }
    // Cleared before setSource, so CurrentTopic and FollowLink report the page rather than the old
    // message.
    FMessage.clear();
    FBrowser->setSource(TopicUrl(topic, fragment), QTextDocument::HtmlResource);
    SyncTopicList();
    UpdateButtons();
    // The window title follows the page's own title.
    setWindowTitle(FBrowser->documentTitle().isEmpty() ? QString("Help") : "Help - " + FBrowser->documentTitle());
    return true;
}

void THelpWindow::ShowMessage(const std::string& text) {
    FMessage = text;
    // The text is escaped, so a file or topic name with "<" or "&" shows literally.
    FBrowser->setHtml("<h2>Help</h2><p>" + Escaped(text) + "</p>");
    setWindowTitle("Help");
    FTopics->clearSelection();
    UpdateButtons();
}

void THelpWindow::SyncTopicList() {
    // Case-insensitive comparison of the shown path with each stored path; a page that is not in
    // the list clears the selection.
    const QString path = FBrowser->source().path();
    for (int i = 0; i < FTopics->count(); ++i)
        if (FTopics->item(i)->data(Qt::UserRole).toString().compare(path, Qt::CaseInsensitive) == 0) {
            FTopics->setCurrentRow(i);
            return;
        }
    FTopics->clearSelection();
}

void THelpWindow::UpdateButtons() {
    FBack->setEnabled(FBrowser->isBackwardAvailable());
    FForward->setEnabled(FBrowser->isForwardAvailable());
    FHome->setEnabled(FChm != nullptr);
}

std::string THelpWindow::CurrentTopic() const {
    // Empty while a message is shown or no file is open.
    return FMessage.empty() && FChm ? FBrowser->source().path().toStdString() : std::string();
}

QTextBrowser* THelpWindow::Browser() const {
    return FBrowser;
}

std::string THelpWindow::PageText() const {
    return FBrowser->toPlainText().toStdString();
}

}  // namespace cb::extras
