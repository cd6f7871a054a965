// What the block codec reports while it saves, loads, converts and copies:
// stage, percent, redraw flag and text, in order.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace cb::gif;

namespace {

struct TReport {
    TProgressStage Stage;
    int Percent;
    bool Redraw;
    std::string Text;
    bool operator==(const TReport&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TReport& r) {
    return os << int(r.Stage) << "/" << r.Percent << "/" << r.Redraw << "/" << r.Text;
}

void listen(TGIFImage& img, std::vector<TReport>& reports) {
    img.OnProgress = [&reports](const void*, TProgressStage s, int p, bool redraw, const std::string& t) {
        reports.push_back({s, p, redraw, t});
    };
}

constexpr auto kStart = TProgressStage::psStarting;
constexpr auto kRun = TProgressStage::psRunning;
constexpr auto kEnd = TProgressStage::psEnding;

}  // namespace

TEST(GifProgress, SavingLoadingConvertingAndCopying) {
    TGIFImage img;
    std::vector<TReport> reports;
    listen(img, reports);
    // A true-colour picture of 70 rows: a report every 32 rows, row 0 included.
    QImage chart(3, 70, QImage::Format_RGB32);
    chart.fill(qRgb(10, 20, 30));
    img.ReductionKind = rkNone;
    img.AddFrame(chart);
    EXPECT_EQ(reports, (std::vector<TReport>{{kStart, 0, false, "Converting..."},
                                             {kRun, 0, false, "Converting..."},
                                             {kRun, 45, false, "Converting..."},
                                             {kRun, 91, false, "Converting..."},
                                             {kEnd, 100, false, "Converting..."}}));
    // The conversion's end asks for a redraw while the palette is modified.
    img.SetPaletteModified(true);
    img.AddFrame(chart);
    EXPECT_EQ(reports.back(), (TReport{kEnd, 100, true, "Converting..."}));
    reports.clear();
    cb::rtl::TMemoryStream out;
    img.SaveToStream(out);
    EXPECT_EQ(reports, (std::vector<TReport>{{kStart, 0, false, "Saving..."},
                                             {kRun, 50, false, "Saving..."},
                                             {kRun, 100, false, "Saving..."},
                                             {kEnd, 100, true, "Saving..."}}));
    TGIFImage back;
    std::vector<TReport> loaded;
    listen(back, loaded);
    out.SetPosition(0);
    back.LoadFromStream(out);
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded.front(), (TReport{kStart, 0, false, "Loading..."}));
    EXPECT_EQ(loaded[1].Stage, kRun);
    EXPECT_GT(loaded[2].Percent, loaded[1].Percent);
    EXPECT_EQ(loaded[2].Percent, int((out.Size() - 1) * 100 / out.Size()));  // the trailer is left
    EXPECT_EQ(loaded.back(), (TReport{kEnd, 100, true, "Loading..."}));
    // A copy reports per frame to the destination's handler.
    TGIFImage copy;
    std::vector<TReport> copied;
    listen(copy, copied);
    copy.Assign(back);
    EXPECT_EQ(copied, (std::vector<TReport>{{kStart, 0, false, "Copying..."},
                                            {kRun, 50, false, "Copying..."},
                                            {kRun, 100, false, "Copying..."},
                                            {kEnd, 100, false, "Copying..."}}));
    // A failed load ends at 0 and leaves the stream where it was.
    std::vector<TReport> failed;
    TGIFImage bad;
    listen(bad, failed);
    cb::rtl::TStringStream junk("abcdefGIF89a");
    EXPECT_THROW(bad.LoadFromStream(junk), GIFException);
    EXPECT_EQ(junk.Position(), 0);
    EXPECT_EQ(failed.back(), (TReport{kEnd, 0, true, "Loading..."}));
}
