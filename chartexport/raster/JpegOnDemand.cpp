// The libjpeg functions the JPEG writer calls, opening libjpeg at the first
// call rather than at start (only a JPEG export needs it). The writer asks
// JpegLibraryPresent first; without libjpeg the calls do nothing.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "platform/os/OnDemandLibrary.h"

namespace {

// Looks name up in the libjpeg shared object through OnDemandFunction and returns it as F; every
// wrapper below tests the result for null before calling it.
template <class F>
F Jpeg(const char* name) {
    return cb::os::OnDemandFunction<F>("libjpeg.so.62", name);
}

}  // namespace

extern "C" {

// Each wrapper keeps its pointer in a function-local static, so the lookup happens once, at the
// first call, and the language runs that initialisation once even when threads race. Without the
// library, the caller's error manager is handed back unchanged.
struct jpeg_error_mgr* jpeg_std_error(struct jpeg_error_mgr* err) {
    static const auto kFunction = Jpeg<jpeg_error_mgr* (*)(jpeg_error_mgr*)>("jpeg_std_error");
    return kFunction ? kFunction(err) : err;
}

// Without the library, this and the other wrappers returning void simply return, leaving cinfo as
// the caller set it.
void jpeg_CreateCompress(j_compress_ptr cinfo, int version, size_t structsize) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr, int, size_t)>("jpeg_CreateCompress");
    if (kFunction) kFunction(cinfo, version, structsize);
}

void jpeg_destroy_compress(j_compress_ptr cinfo) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr)>("jpeg_destroy_compress");
    if (kFunction) kFunction(cinfo);
}

// Without the library, outbuffer and outsize keep whatever the caller put in them.
void jpeg_mem_dest(j_compress_ptr cinfo, unsigned char** outbuffer, unsigned long* outsize) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr, unsigned char**, unsigned long*)>("jpeg_mem_dest");
    if (kFunction) kFunction(cinfo, outbuffer, outsize);
}

void jpeg_set_defaults(j_compress_ptr cinfo) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr)>("jpeg_set_defaults");
    if (kFunction) kFunction(cinfo);
}

void jpeg_set_colorspace(j_compress_ptr cinfo, J_COLOR_SPACE colorspace) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr, J_COLOR_SPACE)>("jpeg_set_colorspace");
    if (kFunction) kFunction(cinfo, colorspace);
}

void jpeg_set_quality(j_compress_ptr cinfo, int quality, boolean forceBaseline) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr, int, boolean)>("jpeg_set_quality");
    if (kFunction) kFunction(cinfo, quality, forceBaseline);
}

void jpeg_simple_progression(j_compress_ptr cinfo) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr)>("jpeg_simple_progression");
    if (kFunction) kFunction(cinfo);
}

void jpeg_start_compress(j_compress_ptr cinfo, boolean writeAllTables) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr, boolean)>("jpeg_start_compress");
    if (kFunction) kFunction(cinfo, writeAllTables);
}

// Without the library, this reports that none of numLines was written.
JDIMENSION jpeg_write_scanlines(j_compress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION numLines) {
    static const auto kFunction = Jpeg<JDIMENSION (*)(j_compress_ptr, JSAMPARRAY, JDIMENSION)>("jpeg_write_scanlines");
    return kFunction ? kFunction(cinfo, scanlines, numLines) : 0;
}

void jpeg_finish_compress(j_compress_ptr cinfo) {
    static const auto kFunction = Jpeg<void (*)(j_compress_ptr)>("jpeg_finish_compress");
    if (kFunction) kFunction(cinfo);
}

}  // extern "C"

namespace cb::chartexport {

// Asks for jpeg_std_error as a plain pointer and tests it for null; unlike the wrappers, nothing
// is kept in a static, so OnDemandFunction is called again each time.
bool JpegLibraryPresent() {
    return Jpeg<void*>("jpeg_std_error") != nullptr;
}

}  // namespace cb::chartexport
