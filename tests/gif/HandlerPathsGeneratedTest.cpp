// Every event of the two GIF image classes, reached the way a program that
// shows a picture reaches it. A shown window holds a plain viewer that owns
// an animated image of each class and draws them in its paint, as a
// control does. Each gesture below (paints of a still picture and of an
// animation, composed or on the viewer, at once or from the painter's
// timer; a load, a damaged load, a save, a palette, a frame added) is
// driven once with every event recording that it ran; then, for each event
// the gesture reached, the gesture is driven again with that event freeing,
// at its first call, in turn: the image that sends it, its owner (the plain
// viewer, by deleteLater as Qt's rule has it for a plain widget), a frame
// of the image and the painter it was handed (stopped, which ends it). The
// gesture runs to its end (a call on an image that went ends with a silent
// abort), what was freed goes once the calls are over, and the window goes
// on working. Under the sanitizers a read of what went shows as a use after
// free. CB_LIFETIME_CASES runs the cases whose name holds its text;
// CB_LIFETIME_TRACE names each case on the error output as it starts.
#include "gif/GIFImage.h"
#include "gif/GIFPainter.h"
#include "gif/KitGIFImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Streams.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace cb::gif;

namespace {

enum TWho {
    wImage,
    wKit
};

struct TFired {
    std::string name;
    TWho who;
    TGIFPainter* painter = nullptr;
};
using TRecord = std::function<void(const TFired&)>;

template <class T>
void Take(const T& arg, TFired& f) {
    if constexpr (std::is_same_v<T, TGIFPainter*>) f.painter = arg;
}

// Sets handler to record its call (with the painter it was handed); it
// works on a copy of its record, which may free the image and the handler
// with it.
template <class... A>
void Arm(std::function<void(A...)>& handler, std::string name, TWho who, TRecord record) {
    handler = [name = std::move(name), who, record = std::move(record)](A... args) {
        TFired f{name, who};
        (Take(args, f), ...);
        const TRecord recordNow = record;
        recordNow(f);
    };
}

// Every event the table drives (a test below keeps the list whole against
// the headers).
#define CB_GIF_HANDLERS(X)                                                                                             \
    X(TGIFImage, OnBlockWarning)                                                                                       \
    X(TGIFImage, OnProgress)                                                                                           \
    X(TGIFImage, OnChange)                                                                                             \
    X(TGIFImage, OnPaintStart)                                                                                         \
    X(TGIFImage, OnFramePaint)                                                                                         \
    X(TGIFImage, OnFramePainted)                                                                                       \
    X(TGIFImage, OnLoopStart)                                                                                          \
    X(TGIFImage, OnPaintEnd)                                                                                           \
    X(TKitGIFImage, OnProgress)                                                                                        \
    X(TKitGIFImage, OnChange)

std::vector<std::string> HandlerNames() {
    std::vector<std::string> names;
#define CB_NAME(cls, name) names.push_back(#cls "::" #name);
    CB_GIF_HANDLERS(CB_NAME)
#undef CB_NAME
    return names;
}

const std::vector<TGIFColor> kColours{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Three frames of 8 x 8 with short delays; the second restores the
// background; a loop block plays it twice.
void FillAnimation(TGIFImage& image) {
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_unique<TGIFSubImage>(&image);
        f->SetBounds(0, 0, 8, 8);
        f->Pixels().assign(64, std::uint8_t(i));
        f->ColorMap().FromColorTable(kColours.data(), int(kColours.size()));
        auto* g = static_cast<TGIFGraphicControlExtension*>(
            f->AddExtension(std::make_unique<TGIFGraphicControlExtension>(f.get())));
        g->SetDelay(1);
        if (i == 1) g->SetDisposal(2);
        if (i == 0)
            static_cast<TGIFAppExtNSLoop*>(f->AddExtension(std::make_unique<TGIFAppExtNSLoop>(f.get())))->Loops = 2;
        image.AddFrame(std::move(f));
    }
    image.SpeedPercent = 1000;
}

std::vector<std::uint8_t> BytesOf(TGIFImage& image) {
    cb::rtl::TMemoryStream m;
    image.SaveToStream(m);
    return {m.Memory(), m.Memory() + m.DataSize()};
}

// A plain widget that owns the two images and draws them in its paint (a
// picture that cannot be drawn, or that went, leaves the background).
class TViewer : public QWidget {
public:
    using QWidget::QWidget;
    std::unique_ptr<TGIFImage> Image = std::make_unique<TGIFImage>();
    std::unique_ptr<TKitGIFImage> Kit = std::make_unique<TKitGIFImage>();

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        cb::gfx::TCanvas canvas(&p);
        const QPointer<TViewer> alive(this);
        try {
            if (Image) Image->Draw(canvas, {0, 0, 40, 40});
            if (alive && Kit) Kit->Draw(canvas, {50, 0, 90, 40});
        } catch (const std::exception&) {}
    }
};

struct TWorld {
    QWidget Top;
    TViewer* Viewer = new TViewer(&Top);
    QLineEdit* Other = new QLineEdit(&Top);
    QPointer<TViewer> V{Viewer};

    TWorld() {
        Top.resize(200, 120);
        Viewer->setGeometry(0, 0, 100, 50);
        Other->setGeometry(10, 80, 150, 24);
        FillAnimation(*Viewer->Image);
        Viewer->Image->PaintOptions = gpTransparent;  // each gesture sets its own
        {
            TGIFImage source;
            FillAnimation(source);
            const std::vector<std::uint8_t> bytes = BytesOf(source);
            Viewer->Kit->ReadGIF(bytes.data(), bytes.size(), false);
        }
        Top.show();
        if (!QTest::qWaitForWindowExposed(&Top)) ADD_FAILURE() << "the window shows";
        QCoreApplication::processEvents();
    }
    ~TWorld() {
        if (V && V->Image) V->Image->StopAllPainters();
        delete V.data();
        cbtest::RunDeferredDeletes();
    }
    TGIFImage* Image() const { return V ? V->Image.get() : nullptr; }
    TKitGIFImage* Kit() const { return V ? V->Kit.get() : nullptr; }
};

void ArmEvery(TWorld& w, const TRecord& record) {
    TGIFImage& i = *w.Image();
    Arm(i.OnBlockWarning, "TGIFImage::OnBlockWarning", wImage, record);
    Arm(i.OnProgress, "TGIFImage::OnProgress", wImage, record);
    Arm(i.OnChange, "TGIFImage::OnChange", wImage, record);
    Arm(i.OnPaintStart, "TGIFImage::OnPaintStart", wImage, record);
    Arm(i.OnFramePaint, "TGIFImage::OnFramePaint", wImage, record);
    Arm(i.OnFramePainted, "TGIFImage::OnFramePainted", wImage, record);
    Arm(i.OnLoopStart, "TGIFImage::OnLoopStart", wImage, record);
    Arm(i.OnPaintEnd, "TGIFImage::OnPaintEnd", wImage, record);
    Arm(w.Kit()->OnProgress, "TKitGIFImage::OnProgress", wKit, record);
    Arm(w.Kit()->OnChange, "TKitGIFImage::OnChange", wKit, record);
}

struct TGesture {
    const char* name;
    std::function<void(TWorld&)> drive;
};

// Runs a call on an image as its caller does: one that ends with a silent
// abort (what it worked on went) is over.
template <class F>
void Call(const F& call) {
    try {
        call();
    } catch (const cb::rtl::EAbort&) {}
}

void Paint(TWorld& w, TGIFPaintOptions options) {
    w.Image()->PaintOptions = options;
    w.Viewer->repaint();
}

const std::vector<TGesture>& Gestures() {
    static const std::vector<TGesture> gestures = {
        {"paint an animation to its end", [](TWorld& w) { Paint(w, gpAnimate | gpTransparent); }},
        {"paint an animation from the painter's timer",
         [](TWorld& w) {
             Paint(w, gpAsync | gpAnimate | gpLoop | gpTransparent);
             QTest::qWait(120);
             if (w.Image()) w.Image()->StopAllPainters();
         }},
        {"paint an animation on the viewer from the painter's timer",
         [](TWorld& w) {
             Paint(w, gpAsync | gpAnimate | gpLoop | gpDirectDraw);
             QTest::qWait(60);
             if (w.Image()) w.Image()->StopAllPainters();
         }},
        {"load",
         [](TWorld& w) {
             TGIFImage source;
             FillAnimation(source);
             const std::vector<std::uint8_t> bytes = BytesOf(source);
             cb::rtl::TMemoryStream m;
             m.WriteBuffer(bytes.data(), bytes.size());
             m.SetPosition(0);
             Call([&] { w.Image()->LoadFromStream(m); });
         }},
        {"load a file whose frame's control block is cut short",
         [](TWorld& w) {
             cb::rtl::TStringStream s(std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19) +
                                      std::string("!\xf9\x04\x01\x02", 5));
             Call([&] { w.Image()->LoadFromStream(s); });
         }},
        {"save",
         [](TWorld& w) {
             cb::rtl::TMemoryStream m;
             Call([&] { w.Image()->SaveToStream(m); });
         }},
        {"set a palette on a composed picture",
         [](TWorld& w) {
             Call([&] { (void)w.Image()->Bitmap(); });
             if (w.Image()) Call([&] { w.Image()->SetPalette(kColours); });
         }},
        {"add a frame",
         [](TWorld& w) {
             QImage picture(8, 8, QImage::Format_RGB32);
             picture.fill(qRgb(1, 2, 3));
             Call([&] { w.Image()->AddFrame(picture); });
         }},
        {"paint the other image's frame not yet decoded",
         [](TWorld& w) {
             w.Image()->PaintOptions = gpTransparent;
             w.Kit()->SetActiveFrame(2);
             w.Viewer->repaint();
         }},
        {"read the other image",
         [](TWorld& w) {
             TGIFImage source;
             FillAnimation(source);
             const std::vector<std::uint8_t> bytes = BytesOf(source);
             Call([&] { w.Kit()->ReadGIF(bytes.data(), bytes.size(), true); });
         }},
        {"write the other image with a frame added",
         [](TWorld& w) {
             QImage picture(8, 8, QImage::Format_RGB32);
             picture.fill(qRgb(9, 8, 7));
             Call([&] {
                 w.Kit()->AppendFrame(picture);
                 cb::rtl::TMemoryStream m;
                 if (w.Kit()) w.Kit()->WriteGIF(m, false);
             });
         }},
    };
    return gestures;
}

bool Chosen(const std::string& name) {
    const QString only = qEnvironmentVariable("CB_LIFETIME_CASES");
    return only.isEmpty() || QString::fromStdString(name).contains(only);
}

void Drive(TWorld& w, const TGesture& gesture) {
    gesture.drive(w);
    QCoreApplication::processEvents();
}

struct TReachedBy {
    std::set<TWho> who;
    bool handed = false;
};
using TReached = std::map<std::string, TReachedBy>;

std::map<std::string, TReached> Reached() {
    std::map<std::string, TReached> reached;
    for (const TGesture& gesture : Gestures()) {
        TReached& names = reached[gesture.name];
        bool driving = false;  // what the arming and the world's end reach is no gesture's
        TWorld w;
        ArmEvery(w, [&names, &driving](const TFired& f) {
            if (!driving) return;
            names[f.name].who.insert(f.who);
            names[f.name].handed |= f.painter != nullptr;
        });
        driving = true;
        Drive(w, gesture);
        driving = false;
    }
    return reached;
}

enum TVictim {
    vSender,
    vOwner,
    vSibling,
    vHanded
};
const char* const kVictimNames[] = {" frees the sender", " frees the owner", " frees a frame",
                                    " stops the painter it was handed"};

// Frees the victim of a call; false when the call has none of that kind.
bool Free(TWorld& w, const TFired& f, TVictim victim, bool& ownerGoes) {
    switch (victim) {
    case vSender:
        if (f.who == wImage)
            w.V->Image.reset();
        else
            w.V->Kit.reset();
        return true;
    case vOwner:
        // The viewer is a plain toolkit widget: Qt's rule frees it from
        // inside events by deleteLater, and its images go with it.
        ownerGoes = true;
        w.V->deleteLater();
        return true;
    case vSibling:
        if (f.who == wImage) {
            if (w.Image()->FrameCount() == 0) return false;
            w.Image()->DeleteFrame(w.Image()->FrameCount() - 1);
        } else {
            w.Kit()->ResetImage();
        }
        return true;
    case vHanded:
        if (!f.painter) return false;
        f.painter->Stop();
        return true;
    }
    return false;
}

}  // namespace

// The list above names every event the GIF classes declare: each handler
// member (an event type or a std::function named On...) under the class
// that declares it. The encoder's row count is the image's own: its
// progress, which the list holds.
TEST(GifHandlerPathsGenerated, TheListHoldsEveryHandler) {
    static const QRegularExpression member(
        R"(^\s*(?:std::function<[^;{}]*?>|T\w*Event)\s+(On\w+(?:\s*,\s*On\w+)*)\s*(?:=\s*\{\s*\}|\{\s*\})?\s*;)",
        QRegularExpression::MultilineOption);
    static const QRegularExpression head(R"(^\s*(?:class|struct)\s+(\w+)\s*(?::[^{;]*)?\{)",
                                         QRegularExpression::MultilineOption);
    const std::set<std::string> internal = {"TLZWEncodeParams::OnRow"};
    std::multiset<std::string> declared;
    const QDir folder(QStringLiteral(CB_SOURCE_DIR "/gif"));
    for (const QString& header : folder.entryList({"*.h"}, QDir::Files)) {
        QFile file(folder.filePath(header));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << header.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const auto classAt = [&text](qsizetype offset) {
            QString name;
            for (auto it = head.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                if (m.capturedStart() > offset) break;
                name = m.captured(1);
            }
            return name.toStdString();
        };
        for (auto it = member.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            for (const QString& name : m.captured(1).split(',')) {
                const std::string full = classAt(m.capturedStart()) + "::" + name.trimmed().toStdString();
                if (!internal.count(full)) declared.insert(full);
            }
        }
    }
    const std::vector<std::string> names = HandlerNames();
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()), declared);
}

TEST(GifHandlerPathsGenerated, EveryEventAGestureReachesMayFreeWhatItWorksOn) {
    const bool tolerate = TKitGIFImage::TolerateDamage;
    TKitGIFImage::TolerateDamage = true;
    const auto reached = Reached();
    std::set<std::string> any;
    int cases = 0;
    for (const TGesture& gesture : Gestures()) {
        const TReached& names = reached.at(gesture.name);
        EXPECT_FALSE(names.empty()) << gesture.name << " reaches an event";
        for (const auto& [handler, by] : names) {
            any.insert(handler);
            for (const TWho who : by.who)
                for (const TVictim victim : {vSender, vOwner, vSibling, vHanded}) {
                    if (victim == vHanded && !by.handed) continue;
                    const std::string name = std::string(gesture.name) + ": " + handler + kVictimNames[victim];
                    if (!Chosen(name)) continue;
                    SCOPED_TRACE(name);
                    if (qEnvironmentVariableIsSet("CB_LIFETIME_TRACE"))
                        std::fprintf(stderr, "case: %s\n", name.c_str());
                    int freed = 0;
                    bool none = false, ownerGoes = false;
                    bool driving = false;  // what the arming and the world's end reach is no gesture's
                    TWorld w;
                    ArmEvery(w, [&](const TFired& f) {
                        if (!driving || f.name != handler || f.who != who || freed || none) return;
                        if (victim == vHanded && !f.painter) return;
                        ++freed;  // first: what the freeing fires may call the event again
                        if (!Free(w, f, victim, ownerGoes)) {
                            freed = 0;
                            none = true;
                        }
                    });
                    driving = true;
                    Drive(w, gesture);
                    if (!freed && !none) (void)QTest::qWaitFor([&] { return freed > 0 || none; }, 300);
                    driving = false;
                    if (none) continue;
                    ++cases;
                    EXPECT_EQ(freed, 1) << "the event ran";
                    cbtest::RunDeferredDeletes();
                    EXPECT_EQ(w.V.isNull(), ownerGoes);
                    // What is left paints, and the window goes on.
                    if (w.V) {
                        if (w.Image()) w.Image()->StopAllPainters();
                        if (w.Image()) w.Image()->PaintOptions = gpTransparent;
                        w.Viewer->repaint();
                    }
                    QCoreApplication::processEvents();
                    w.Other->setFocus();
                    w.Other->clear();
                    QTest::keyClicks(w.Other, "ok");
                    EXPECT_EQ(w.Other->text(), QStringLiteral("ok"));
                }
        }
    }
    TKitGIFImage::TolerateDamage = tolerate;
    std::string list;
    for (const std::string& name : HandlerNames())
        if (!any.count(name)) list += " " + name;
    std::printf("%d cases; events no gesture here reaches:%s\n", cases, list.c_str());
}
