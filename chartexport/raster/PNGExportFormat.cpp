/*
 * Encodes a QImage as an 8-bit RGB PNG in memory and serves as the PNG export format of a chart
 * panel. EncodePNG converts the image to RGB32 and fills a PngJob. RunPng sets up libpng and its
 * error jump. WritePng has libpng write the signature and header, then writes the IDAT chunks from
 * CompressPNGImageData and an IEND chunk. Every byte goes through OnPngWrite into a realloc-grown
 * buffer, which EncodePNG copies out and frees, or whose failure message it raises.
 */
#include "chartexport/raster/PNGExportFormat.h"

#include "chartexport/raster/RasterOptions.h"

#include "chart/core/DrawDeadline.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/PNGImageData.h"
#include "platform/rtl/Streams.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace cb::chartexport {

namespace {

// State shared between EncodePNG and the libpng callbacks, reached through libpng's error and io
// pointers; out and size stay null and zero until the first write.
struct PngJob {
    const QImage* image;  // local: RGB32
    int level, threads;
    std::string* imageData;  // local: the compressed rows, made once the header is accepted
    int width, height;
    unsigned char* out;  // grown with realloc
    std::size_t size, capacity;
    // Filled by OnPngError or CompressRows, and read by EncodePNG after a failure.
    char message[256];
};

// Keeps libpng's text and jumps back to the setjmp in RunPng; a libpng error handler must not
// return.
void OnPngError(png_structp png, png_const_charp msg) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", msg ? msg : "unknown error");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // The buffer at least doubles and gains 64 KiB of room: from empty, an 8-byte write gets 65544
    // bytes.
    if (job->size + length > job->capacity) {
        std::size_t cap = std::max<std::size_t>(job->capacity * 2, job->size + length + 65536);
        auto* grown = static_cast<unsigned char*>(std::realloc(job->out, cap));
        // The old buffer stays in job->out, and EncodePNG frees it after the jump.
        if (!grown) png_error(png, "out of memory");
        job->out = grown;
        job->capacity = cap;
    }
    std::memcpy(job->out + job->size, data, length);
    job->size += length;
}

void OnPngFlush(png_structp) {}

// Compresses the rows; false with the message on a failure.
bool CompressRows(PngJob* job) {
    // No exception may cross libpng's C frames or the setjmp frame, so it becomes a message here.
    try {
        *job->imageData = CompressPNGImageData(*job->image, job->level, job->threads);
        return true;
    } catch (const std::exception& e) {
        std::snprintf(job->message, sizeof job->message, "%s", e.what());
        return false;
    }
}

// The library writes the signature, the header and the chunks around the
// image data, which is compressed once the header is accepted. Apart from
// RunPng, so that nothing it holds lives in the frame setjmp returns to.
[[gnu::noinline]] void WritePng(png_structp png, png_infop info, PngJob* job) {
    png_set_write_fn(png, job, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // png_error does not return; it jumps through OnPngError back to RunPng.
    if (!CompressRows(job)) png_error(png, job->message);
    static const png_byte kIDAT[5] = "IDAT", kIEND[5] = "IEND";
    // IDAT chunks hold at most 262144 bytes: 600000 bytes of data give chunks of 262144, 262144
    // and 75712.
    constexpr std::size_t kChunk = 1u << 18;
    const auto* data = reinterpret_cast<const png_byte*>(job->imageData->data());
    const std::size_t size = job->imageData->size();
    for (std::size_t at = 0; at < size; at += kChunk)
        png_write_chunk(png, kIDAT, data + at, std::min(kChunk, size - at));
    png_write_chunk(png, kIEND, nullptr, 0);
    png_write_flush(png);
}

// Plain C-style frame: no object with a destructor lives across setjmp.
bool RunPng(PngJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, OnPngError, OnPngWarning);
    if (!png) {
        std::snprintf(job->message, sizeof job->message, "cannot create the writer");
        return false;
    }
    // Both made before the frame: nothing changes after setjmp.
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(job->message, sizeof job->message, "cannot create the header");
        return false;
    }
    // Nonzero when OnPngError jumps back; the message is already in the job.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    WritePng(png, info, job);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string EncodePNG(const QImage& image, int compressionLevel, int threads) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw EExportError("PNG error: the picture is empty");
    // RGB32 lets FilterRow read each pixel as one QRgb, whatever the input format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::string imageData;
    PngJob job{};
    job.image = &rgb;
    // Out-of-range levels are clamped: 12 becomes 9 and -1 becomes 0.
    job.level = std::clamp(compressionLevel, 0, 9);
    job.threads = threads;
    job.imageData = &imageData;
    job.width = rgb.width();
    job.height = rgb.height();
    const bool ok = RunPng(&job);
    std::string data;
    if (ok) data.assign(reinterpret_cast<const char*>(job.out), job.size);
    // Freed on both paths, including after a partial write.
    std::free(job.out);
    if (!ok) throw EExportError(std::string("PNG error: ") + job.message);
    return data;
}

void TPNGExportFormat::SaveToStream(cb::rtl::TStream& stream) {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingWritten);
    CheckPanel();
    CheckSize();
    // No thread count is passed, so compression uses one thread per processor.
    stream.WriteBuffer(EncodePNG(DrawChartImage(*Panel, 0, 0, Width, Height), CompressionLevel));
}

void TPNGExportFormat::DoCopyToClipboard() {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingCopied);
    QGuiApplication::clipboard()->setImage(DrawChartImage(*Panel, 0, 0, Width, Height));
}

QWidget* TPNGExportFormat::Options(bool create) {
    // The form is made once, on the first call that asks for it, and kept by the format.
    if (!OptionsForm() && create) KeepOptions(std::make_unique<TPlotPNGOptions>(*this));
    return OptionsForm();
}

}  // namespace cb::chartexport
