/*
 * Checks image bytes in memory and turns them into RGBA8 surfaces. ImageDecode passes the bytes
 * through ImageReadInfo, then hands them again to DdsDecode, JpegRead or PngRead for the pixels.
 * The JPEG and PNG readers serve both steps: with a null pixel vector they stop after the header.
 * Errors raised inside libjpeg or libpng come back by longjmp to the reader that started the
 * decoder, which frees it and returns false with a message.
 */
#include "platform/gfx/ImageFile.h"

#include "platform/gfx/Dds.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}
bool IsJpeg(const uint8_t* data, size_t size) {
    return StartsWith(data, size, "\xFF\xD8\xFF", 3);
}
bool IsPng(const uint8_t* data, size_t size) {
    return StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8);
}

// The most pixels one byte of the file can stand for: at least one bit per 8 x 8 block in a
// JPEG, deflate's 1032:1 over one-bit rows in a PNG.
uint64_t MaxPixelsPerByte(const uint8_t* data, size_t size) {
    // For JPEG, 8 bits times 64 pixels a block gives 512; a 1000-byte JPEG may thus claim 800 x
    // 640 pixels (512000) but not 800 x 641.
    return IsJpeg(data, size) ? 512 : 8 * 1032;
}

// Every chunk of a PNG lies inside the file.
bool PngChunksFit(const uint8_t* data, size_t size) {
    // Starts after the 8-byte signature, which the caller has already matched, so `size - at`
    // cannot wrap.
    size_t at = 8;
    while (at + 8 <= size) {
        uint64_t length = (uint64_t(data[at]) << 24) | (uint64_t(data[at + 1]) << 16) |
                          (uint64_t(data[at + 2]) << 8) | uint64_t(data[at + 3]);
        // The 12 bytes are the length field, the type and the CRC. A 13-byte IHDR at offset 8
        // therefore puts the next chunk at 33. The sum is done in 64 bits, so a huge length cannot
        // wrap round and pass.
        if (length + 12 > size - at) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += size_t(length) + 12;
    }
    // Without an IEND the last chunk must end exactly at the end of the file; a few stray bytes
    // fail.
    return at == size;
}

// JPEG through libjpeg-turbo; its errors come back here instead of ending the program.
struct JpegError {
    // Must stay the first member: the callbacks get a pointer to this manager and cast it back to
    // the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg expects error_exit not to return. The text is formatted before the jump, because the
// handler in JpegRead destroys the decoder.
void JpegFail(j_common_ptr cinfo) {
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, e->message);
    std::longjmp(e->jump, 1);
}
// A warning means damaged data (a cut file, a broken stream): it fails as an error does,
// instead of giving a picture filled out with grey.
void JpegWarning(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for a warning and 0 or more for trace messages, which are dropped here.
    if (level < 0) JpegFail(cinfo);
}

// A progressive file may hold any number of scans, each a pass over the whole image.
constexpr int kJpegMaxScans = 256;
// What the decoder may hold beyond the picture itself (a progressive file's coefficients).
constexpr long kJpegMaxMemory = 1536L << 20;

// libjpeg calls this repeatedly while it works, so a file with endless scans is stopped during the
// decode: scan 256 still passes, scan 257 jumps out to JpegRead.
void JpegProgress(j_common_ptr cinfo) {
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kJpegMaxScans) {
        JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(e->message, sizeof e->message, "too many scans");
        std::longjmp(e->jump, 1);
    }
}

// Reads the header, and with `pixels` the whole picture as RGBA8.
bool JpegRead(const uint8_t* data, size_t size, int& width, int& height,
              std::vector<uint8_t>* pixels, std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_progress_mgr progress{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegWarning;
    // An empty message lets the handler below tell whether a callback left a text.
    err.message[0] = 0;
    jpeg_create_decompress(&cinfo);
    // Failures in the calls below land here. The function keeps no local with a destructor, since
    // longjmp would not run it; the pixel vector and the error string belong to the caller.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = err.message[0] ? err.message : "decode failed";
        return false;
    }
    // Set after jpeg_create_decompress, which clears the structure and makes the memory manager;
    // set earlier, this limit and the progress hook would be lost.
    cinfo.mem->max_memory_to_use = kJpegMaxMemory;
    progress.progress_monitor = JpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        error = "not an image";
        return false;
    }
    width = int(cinfo.image_width);
    height = int(cinfo.image_height);
    if (pixels) {
        // Chosen after the header is read, because jpeg_read_header fills in a default output
        // colour space. This libjpeg-turbo format writes four bytes a pixel with alpha 255.
        cinfo.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&cinfo);
        // The row pointers below assume exactly width * 4 bytes a row, so another output layout
        // must not reach them.
        if (int(cinfo.output_width) != width || int(cinfo.output_height) != height ||
            cinfo.output_components != 4) {
            jpeg_destroy_decompress(&cinfo);
            error = "image size changed while decoding";
            return false;
        }
        pixels->assign(size_t(width) * size_t(height) * 4, 0);
        while (cinfo.output_scanline < cinfo.output_height) {
            // libjpeg advances output_scanline with each row read, which moves the pointer on and
            // ends the loop.
            JSAMPROW row = pixels->data() + size_t(cinfo.output_scanline) * size_t(width) * 4;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        // What follows the picture is not needed.
        jpeg_abort_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// PNG through libpng, read from memory; its errors come back here.
struct PngInput {
    const uint8_t* data;
    // `at` never passes `size`, so the subtraction in PngReadBytes cannot wrap.
    size_t size, at;
    char message[128];
};

void PngReadBytes(png_structp png, png_bytep out, png_size_t n) {
    PngInput* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // A short read has to be an error, as libpng has no way to accept fewer bytes; png_error does
    // not return.
    if (n > in->size - in->at) png_error(png, "file ends early");
    std::memcpy(out, in->data + in->at, n);
    in->at += n;
}
// Like JpegFail, it must not return to the library. Messages longer than the buffer are cut to 127
// characters.
void PngFail(png_structp png, png_const_charp message) {
    PngInput* in = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(in->message, sizeof in->message, "%s", message);
    png_longjmp(png, 1);
}
// Unlike JPEG warnings, those of libpng are ignored and the decode goes on.
void PngQuiet(png_structp, png_const_charp) {}

bool PngRead(const uint8_t* data, size_t size, int maxSide, int& width, int& height,
             std::vector<uint8_t>* pixels, std::string& error) {
    PngInput in{data, size, 0, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, PngFail, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    // Declared before setjmp, so a jump back does not skip its construction and the vector is
    // freed on return.
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = in.message[0] ? in.message : "decode failed";
        return false;
    }
    png_set_read_fn(png, &in, PngReadBytes);
    // ImageReadInfo passes 0x7fffffff, leaving the refusal of large sizes to its own checks;
    // ImageDecode passes the real limit.
    png_set_user_limits(png, png_uint_32(maxSide), png_uint_32(maxSide));
    png_read_info(png, info);
    width = int(png_get_image_width(png, info));
    height = int(png_get_image_height(png, info));
    if (pixels) {
        const int colour = png_get_color_type(png, info);
        // These steps bring every PNG layout to 8-bit RGBA: palettes, low bit depths and
        // transparency entries are expanded, 16-bit samples cut to 8, grey spread to three
        // channels, and an opaque alpha added where there is none. They must precede
        // png_read_update_info, which computes the resulting row size.
        png_set_expand(png);
        png_set_strip_16(png);
        if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected layout");
        pixels->assign(size_t(width) * size_t(height) * 4, 0);
        rows.resize(size_t(height));
        // png_read_image takes a pointer for each row, as an interlaced file visits the rows in
        // several passes.
        for (int y = 0; y < height; ++y) rows[size_t(y)] = pixels->data() + size_t(y) * width * 4;
        png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

const uint8_t* DecodedImage::Surface(size_t index) const {
    return index < surfaces.size() ? surfaces[index].data() : nullptr;
}

size_t DecodedImage::SurfaceCount() const {
    return surfaces.size();
}

bool ImageReadInfo(const uint8_t* data, size_t size, int maxSide, ImageFileInfo& out,
                   std::string& error) {
    // JPEG and PNG keep the defaults of one level and no cube; only the DDS branch sets these.
    out = {};
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
    if (DdsIsDds(data, size)) {
        if (!DdsReadInfo(data, size, out.width, out.height, out.levels, out.cube, error))
            return false;
    } else if (IsJpeg(data, size) || IsPng(data, size)) {
        if (IsPng(data, size) && !PngChunksFit(data, size)) {
            error = "damaged PNG chunk";
            return false;
        }
        // The side limit is the decoder's only after the size checks below.
        const bool read = IsJpeg(data, size)
                              ? JpegRead(data, size, out.width, out.height, nullptr, error)
                              : PngRead(data, size, 0x7fffffff, out.width, out.height, nullptr,
                                        error);
        if (!read) return false;
        // Sizes of zero or below skip this test and are refused by the range check at the end.
        if (out.width > 0 && out.height > 0 &&
            uint64_t(out.width) * uint64_t(out.height) > MaxPixelsPerByte(data, size) * size) {
            error = "image larger than its file can hold";
            return false;
        }
    } else {
        // The game's pictures are JPEG, PNG or DDS; other formats are not read.
        error = "not an image";
        return false;
    }
    if (out.width <= 0 || out.height <= 0 || out.width > maxSide || out.height > maxSide) {
        error = "image size out of range";
        return false;
    }
    return true;
}

bool ImageDecode(const uint8_t* data, size_t size, int maxSide, DecodedImage& out,
                 std::string& error) {
    out = {};
    ImageFileInfo info;
    if (!ImageReadInfo(data, size, maxSide, info, error)) return false;
    if (DdsIsDds(data, size)) {
        DdsImage dds;
        if (!DdsDecode(data, size, dds, error)) return false;
        out.info = {dds.width, dds.height, dds.levels, dds.cube};
        out.surfaces = std::move(dds.surfaces);
        return true;
    }
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    const bool ok = IsJpeg(data, size) ? JpegRead(data, size, w, h, &pixels, error)
                                       : PngRead(data, size, maxSide, w, h, &pixels, error);
    if (!ok) return false;
    // The reader has parsed the header a second time; this keeps the reported size in step with
    // the pixel buffer.
    if (w != info.width || h != info.height) {
        error = "image size changed while decoding";
        return false;
    }
    out.info = info;
    out.surfaces.push_back(std::move(pixels));
    return true;
}
