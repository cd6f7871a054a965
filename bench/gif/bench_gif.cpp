// Encoding a 1920 x 1080 8-bit picture and decoding it again, beside giflib
// on the same pixels. Two pictures: a chart (flat areas, lines, text-like
// noise) and a photo-like one (gradients with noise). The byte counters give
// the output sizes.
#include "gif/GIFImage.h"
#include "gif/GIFLzwDecoder.h"
#include "gif/GIFLzwEncoder.h"
#include "gif/GIFReduction.h"
#include "gif/GIFSubBlocks.h"
#include "platform/rtl/Streams.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QImage>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Every picture is kW x kH bytes, one byte per pixel, stored row by row, so pixel (x, y) sits at y
// * kW + x.
constexpr int kW = 1920, kH = 1080;

// Builds 8-bit index pixels. For the chart, the value comes from the column band x / 160 and the
// row band y / 90, as (x/160)*7 + (y/90)*3 mod 40: at x = 500, y = 200 that is 3*7 + 2*3 = 27. The
// photo is x/8 + y/5 plus noise of 0 to 23, masked to 8 bits, so its gradient wraps around.
std::vector<std::uint8_t> picture(bool photo) {
    std::vector<std::uint8_t> px(std::size_t(kW) * kH);
    // A fixed seed gives the same pixels on every run, and to both coders.
    std::mt19937 rng(5);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t v;
            if (photo) {
                v = std::uint8_t((x / 8 + y / 5 + int(rng() % 24)) & 255);
            } else {
                v = std::uint8_t(((x / 160) * 7 + (y / 90) * 3) % 40);                // bars and bands
                if (y % 97 == 0 || x % 211 == 0) v = 250;                             // grid lines
                // Rows below 1000 get a label value of 200 to 207 in about a third of their
                // pixels.
                if (y > 1000 && (rng() % 3 == 0)) v = std::uint8_t(200 + rng() % 8);  // labels
            }
            px[std::size_t(y) * kW + x] = v;
        }
    return px;
}

const std::vector<std::uint8_t>& pixels(int kind) {
    // The statics are built once, on the first call, outside any timing loop. Kind 0 is the chart;
    // any other kind is the photo.
    static const std::vector<std::uint8_t> kChart = picture(false), kPhoto = picture(true);
    return kind == 0 ? kChart : kPhoto;
}

// giflib writes into memory.
int writeMem(GifFileType* gif, const GifByteType* data, int n) {
    // UserData is the vector given to EGifOpen. Each write appends to it, and returning n reports
    // every byte as written.
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

struct TMemIn {
    const std::vector<std::uint8_t>* Data;
    std::size_t Pos;
};

int readMem(GifFileType* gif, GifByteType* buf, int n) {
    auto* in = static_cast<TMemIn*>(gif->UserData);
    // Clamps the read to the bytes left, so a read near the end returns fewer than n bytes, and 0
    // once Pos reaches the end.
    const std::size_t take = std::min<std::size_t>(std::size_t(n), in->Data->size() - in->Pos);
    std::memcpy(buf, in->Data->data() + in->Pos, take);
    in->Pos += take;
    return int(take);
}

std::vector<std::uint8_t> giflibEncode(const std::vector<std::uint8_t>& px) {
    std::vector<std::uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, writeMem, &err);
    GifColorType colours[256];
    // A grey ramp: index i maps to (i, i, i), so the 8-bit values pass through unchanged.
    for (int i = 0; i < 256; ++i) colours[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, kW, kH, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, kW, kH, false, nullptr);
    // One EGifPutLine call per row of kW pixels, reading straight from the shared buffer.
    for (int y = 0; y < kH; ++y) EGifPutLine(gif, const_cast<GifPixelType*>(px.data() + std::size_t(y) * kW), kW);
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

std::vector<std::uint8_t> ourEncode(const std::vector<std::uint8_t>& px) {
    std::vector<std::uint8_t> out;
    cb::gif::LZWEncode(px.data(), px.size(), kW, kH, false, 256, {8, cb::gif::TLZWClearTiming::OnNextMiss, false}, out);
    return out;
}

void BM_EncodeOurs(benchmark::State& state) {
    const auto& px = pixels(int(state.range(0)));
    std::size_t size = 0;
    // The input is fixed, so every pass gives the same size, and the last one is reported.
    for (auto _ : state) {
        const auto out = ourEncode(px);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Reports the encoded size as the "bytes" counter beside the time.
    state.counters["bytes"] = double(size);
}

void BM_EncodeGiflib(benchmark::State& state) {
    const auto& px = pixels(int(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        const auto out = giflibEncode(px);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(size);
}

void BM_DecodeOurs(benchmark::State& state) {
    // Encodes once before the loop, so only decoding is timed. The output's first byte goes to
    // LZWDecode, and its sub-blocks start at offset 1.
    const auto data = ourEncode(pixels(int(state.range(0))));
    std::vector<std::uint8_t> px(std::size_t(kW) * kH);
    std::vector<std::uint8_t> joined;
    for (auto _ : state) {
        // Clearing keeps the capacity, so after the first pass the join does not allocate again.
        joined.clear();
        cb::gif::JoinSubBlocks(data.data(), data.size(), 1, joined);
        const auto r = cb::gif::LZWDecode(data[0], joined.data(), joined.size(), px.data(), px.size(), kW, kH, false);
        benchmark::DoNotOptimize(r.Pixels);
    }
    // Checks the last decode against the source; a mismatch marks the benchmark as errored instead
    // of reporting a time.
    if (px != pixels(int(state.range(0)))) state.SkipWithError("decoded pixels differ");
}

void BM_DecodeGiflib(benchmark::State& state) {
    const auto file = giflibEncode(pixels(int(state.range(0))));
    std::vector<std::uint8_t> px(std::size_t(kW) * kH);
    for (auto _ : state) {
        // Reset on each pass, so every decode reads the file from its start.
        TMemIn in{&file, 0};
        int err = 0;
        GifFileType* gif = DGifOpen(&in, readMem, &err);
        GifRecordType rec;
        do {
            DGifGetRecordType(gif, &rec);
            if (rec == IMAGE_DESC_RECORD_TYPE) {
                DGifGetImageDesc(gif);
                for (int y = 0; y < kH; ++y) DGifGetLine(gif, px.data() + std::size_t(y) * kW, kW);
            } else if (rec == EXTENSION_RECORD_TYPE) {
                int code;
                GifByteType* ext;
                // Extension data is read one sub-block at a time until ext comes back null.
                DGifGetExtension(gif, &code, &ext);
                while (ext) DGifGetExtensionNext(gif, &ext);
            }
        } while (rec != TERMINATE_RECORD_TYPE);
        DGifCloseFile(gif, &err);
        benchmark::DoNotOptimize(px.data());
    }
    if (px != pixels(int(state.range(0)))) state.SkipWithError("decoded pixels differ");
}

// The whole file through the block codec (table, descriptor, data).
void BM_FileRoundTripOurs(benchmark::State& state) {
    // The image is built once: one full-size frame with a copy of the pixels and a 256-entry grey
    // global map. Only the save to memory and the load back are timed.
    const auto& px = pixels(int(state.range(0)));
    cb::gif::TGIFImage img;
    auto frame = std::make_unique<cb::gif::TGIFSubImage>(&img);
    frame->SetBounds(0, 0, kW, kH);
    frame->Pixels() = px;
    std::vector<cb::gif::TGIFColor> grey(256);
    for (int i = 0; i < 256; ++i) grey[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    img.GlobalColorMap().FromColorTable(grey.data(), 256);
    img.AddFrame(std::move(frame));
    for (auto _ : state) {
        cb::rtl::TMemoryStream s;
        img.SaveToStream(s);
        // Rewinds the stream so the load reads what was just saved.
        s.SetPosition(0);
        cb::gif::TGIFImage back;
        back.LoadFromStream(s);
        benchmark::DoNotOptimize(back.FrameCount());
    }
}

// A chart as 24-bit pixels: background, three bar colours, axes and grid,
// and text. Arg 0: plain text (9 colours); arg 1: smoothed text, whose
// edges add shades (about 500 colours, as the chart view draws).
const QImage& chartPicture(int smoothed) {
    static const auto make = [](bool smooth) {
        QImage img(kW, kH, QImage::Format_RGB32);
        const QRgb bars[] = {qRgb(192, 64, 48), qRgb(64, 160, 48), qRgb(32, 112, 192)};
        std::mt19937 rng(3);
        for (int y = 0; y < kH; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < kW; ++x) {
                QRgb c = qRgb(212, 208, 200);
                // Bars start at x = 80, one every 14 px, each 12 px wide. Bar b fills y > 1000 -
                // (b*97 % 800): bar 5 covers x 150 to 161 and y 516 to 1000, in bars[2].
                const int bar = (x - 80) / 14, slot = (x - 80) % 14;
                if (x >= 80 && bar < 120 && slot < 12 && y > 1000 - (bar * 97 % 800)) c = bars[bar % 3];
                // Grid rows every 100 px right of the axis; the axes are drawn last and so lie on
                // top.
                if (y % 100 == 0 && x > 80) c = qRgb(128, 128, 128);
                if (x == 80 || y == 1000) c = qRgb(0, 0, 0);
                row[x] = c;
            }
        }
        // Text: glyph-sized patches below the axis and left of it.
        for (int t = 0; t < 4000; ++t) {
            // Odd t places a patch below the axis (y0 from 1005); even t places one above it, kept
            // only when x0 <= 70, that is, left of the axis.
            const int x0 = int(rng() % (kW - 8)), y0 = t % 2 ? 1005 + int(rng() % 70) : int(rng() % 1000);
            if (t % 2 == 0 && x0 > 70) continue;
            for (int y = y0; y < y0 + 7; ++y)
                for (int x = x0; x < x0 + 5; ++x) {
                    // Each pixel of a 5 x 7 patch is set with a chance of one in three.
                    if (rng() % 3) continue;
                    // Plain text is black. Smoothed text takes v from 0 to 249 plus a blue tone of
                    // 0 or 4, which gives many shades.
                    const int v = smooth ? int(rng() % 250) : 0, tone = smooth ? int(rng() % 2) * 4 : 0;
                    img.setPixel(x, y, qRgb(v, v * 98 / 100, v * 94 / 100 + tone));
                }
        }
        return img;
    };
    static const QImage kPlain = make(false), kSmooth = make(true);
    return smoothed ? kSmooth : kPlain;
}

// The octree palette of 256 colours (exact for the plain chart).
void BM_ChartPalette(benchmark::State& state) {
    const QImage& img = chartPicture(int(state.range(0)));
    // Arg 0 uses the plain picture and arg 1 the smoothed one.
    for (auto _ : state) benchmark::DoNotOptimize(cb::gif::OptimizedPalette(img, 256, 8, false).data());
}

// The floor: one pass that reads every pixel.
void BM_ChartReadPixels(benchmark::State& state) {
    const QImage& img = chartPicture(int(state.range(0)));
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (int y = 0; y < kH; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            // Unsigned sum, which wraps on overflow; it exists only so that every pixel is read.
            for (int x = 0; x < kW; ++x) sum += row[x];
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

// Arg 0 and arg 1 select the chart and photo pictures, or the plain and smoothed chart pictures.
// Times are shown in milliseconds.
BENCHMARK(BM_ChartPalette)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartReadPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeGiflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGiflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRoundTripOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
