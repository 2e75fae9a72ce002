/*
 * Creates GL textures, empty or from image files, and keeps track of those alive. A file load
 * first tries to send stored DXT blocks to the driver unchanged; where that is not possible or is
 * refused, the file is decoded to RGBA8 and uploaded, for 2D textures with resampling or mipmap
 * generation as needed. The pool flag, the upload mode and the set of live textures are shared by
 * the whole program without a lock. Apart from reading image information, the work needs a current
 * GL context.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/fs/Path.h"
#include "platform/gfx/Dds.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImageFile.h"

namespace {

// While set, NewTexture refuses Pool::Default with kOutOfMemory. Cube textures do not pass through
// NewTexture and are unaffected.
bool g_defaultPoolFull = false;
std::unordered_set<const GfxTexture*> g_liveTextures;

// Area-average resampling of an RGBA8 image.
std::vector<uint8_t> Resample(const uint8_t* src, int sw, int sh, int dw, int dh) {
    std::vector<uint8_t> out(size_t(dw) * dh * 4);
    for (int y = 0; y < dh; ++y) {
        // The source rows averaged into row y. Reducing 4 rows to 2 gives 0..2 and 2..4. When
        // enlarging 2 rows to 4 the range would be empty for y = 0, so max keeps at least one row,
        // which also keeps the divisor below from being zero. The products are 64-bit so that
        // large sizes do not overflow.
        int y0 = int(int64_t(y) * sh / dh), y1 = std::max(y0 + 1, int(int64_t(y + 1) * sh / dh));
        for (int x = 0; x < dw; ++x) {
            int x0 = int(int64_t(x) * sw / dw),
                x1 = std::max(x0 + 1, int(int64_t(x + 1) * sw / dw));
            uint32_t sum[4] = {};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx)
                    for (int c = 0; c < 4; ++c) sum[c] += src[(size_t(yy) * sw + xx) * 4 + c];
            uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
            // Each channel is averaged by itself and rounded down: 0, 255, 255 and 255 give 765 /
            // 4 = 191.
            for (int c = 0; c < 4; ++c) out[(size_t(y) * dw + x) * 4 + c] = uint8_t(sum[c] / n);
        }
    }
    return out;
}

// The largest side a texture of this device can have.
int MaxSide(const GfxDevice* device) {
    int side = kDdsMaxSize;
    // Only the width limit is used here; NewTexture checks the height against its own. Without a
    // device just the DDS limit holds.
    if (device) side = std::min<int64_t>(side, device->GetCaps().maxTextureWidth);
    return side;
}

bool ReadImageFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    if (FsReadFile(path, bytes, FileKind::Image)) return true;
    error = "cannot read";
    return false;
}

void SetLevelRange(GLenum target, int levels) {
    // GL's default maximum level is far beyond the levels stored here, and a mipmapping filter
    // would then treat the texture as incomplete.
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
}

// Auto sends blocks as they are except on a software renderer; Always does so there too. Both
// still need DXT support from the device.
CompressedUpload g_compressedUpload = CompressedUpload::Auto;

// A texture object with no storage yet: its upload gives it its levels.
HResult NewTexture(const GfxDevice* device, int width, int height, int levels, Pool pool,
                   GfxTexture** out) {
    *out = nullptr;
    const Caps& caps = device->GetCaps();
    if (width <= 0 || height <= 0 || width > int(caps.maxTextureWidth) ||
        height > int(caps.maxTextureHeight))
        return kFail;
    if (pool == Pool::Default && g_defaultPoolFull) return kOutOfMemory;
    auto* t = new GfxTexture;
    glGenTextures(1, &t->gl);
    t->width = width;
    t->height = height;
    // Zero or a negative count asks for the full chain, and a larger count is cut to it, so no
    // level is defined past the last one.
    t->levels =
        levels <= 0 ? DdsFullChain(width, height) : std::min(levels, DdsFullChain(width, height));
    t->pool = pool;
    *out = t;
    return kOk;
}

// So that the next glGetError tells of what follows.
void ClearGlErrors() {
    // GL may hold several error flags and returns one per call. The bound ends the loop even if
    // the calls keep returning an error.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// The stored level that is exactly w x h, or -1.
int StoredLevel(int fileWidth, int fileHeight, int fileLevels, int w, int h) {
    int start = -1;
    // For a 256 x 128 file, 64 x 32 is level 2. Sides stop at 1, so levels past the end of the
    // chain repeat 1 x 1, and the last match wins.
    for (int l = 0; l < fileLevels; ++l)
        if (std::max(1, fileWidth >> l) == w && std::max(1, fileHeight >> l) == h) start = l;
    return start;
}

// Sends `levels` stored DXT levels from `first` (the file's level `start`) to a bound
// texture's target; false where the driver refused them.
bool UploadBlocks(GLenum target, const DdsBlocks& b, size_t first, int start, int levels) {
    const GLenum formats[] = {0x83F1 /* RGBA DXT1 */, 0x83F2 /* DXT3 */, 0x83F3 /* DXT5 */};
    // DXT1 goes up in its RGBA form, which keeps its one-bit alpha; anything but 1 or 3 is taken
    // as DXT5.
    GLenum format = formats[b.dxt == 1 ? 0 : b.dxt == 3 ? 1 : 2];
    ClearGlErrors();
    for (int l = 0; l < levels; ++l) {
        const DdsBlocks::Surface& s = b.surfaces[first + l];
        // GL numbers the levels from 0 while the size comes from the file's level: with start 2,
        // level 0 of a 256-wide file is sent 64 wide.
        glCompressedTexImage2D(target, l, format, std::max(1, b.width >> (start + l)),
                               std::max(1, b.height >> (start + l)), 0, GLsizei(s.size), s.data);
    }
    // On false some levels may already be defined, so the callers drop the texture object and
    // start a new one.
    return glGetError() == GL_NO_ERROR;
}

// The file's DXT blocks, where they can be sampled as they are.
bool CompressedBlocks(const GfxDevice* device, const std::vector<uint8_t>& bytes,
                      DdsBlocks& blocks) {
    std::string error;
    ImageFileInfo info;
    const Caps& caps = device->GetCaps();
    bool wanted = g_compressedUpload == CompressedUpload::Always ||
                  (g_compressedUpload == CompressedUpload::Auto && !caps.softwareRenderer);
    // The order matters: the header and side limit are checked before any blocks are read. The
    // error text is dropped because false only sends the caller to ImageDecode, which reports its
    // own.
    return wanted && caps.dxtTextures && DdsIsDds(bytes.data(), bytes.size()) &&
           ImageReadInfo(bytes.data(), bytes.size(), MaxSide(device), info, error) &&
           DdsReadBlocks(bytes.data(), bytes.size(), blocks, error);
}

}  // namespace

void GfxSetDefaultPoolFull(bool full) {
    // Affects later creations only; textures already made stay.
    g_defaultPoolFull = full;
}

void GfxSetCompressedUpload(CompressedUpload mode) {
    g_compressedUpload = mode;
}

GfxTexture::GfxTexture() {
    g_liveTextures.insert(this);
}

bool GfxTexture::Alive(const GfxTexture* t) {
    // Looks up the address without following it, so a pointer to a deleted texture may be asked
    // about.
    return t && g_liveTextures.count(t) != 0;
}

size_t GfxTexture::LiveCount() {
    return g_liveTextures.size();
}

GfxTexture::~GfxTexture() {
    g_liveTextures.erase(this);
    // Once the context is gone its texture names are gone too, and no GL call may be made.
    // GfxForgetTexture comes before the deletion because GL can hand out the same name again.
    if (gl && GfxContextLive()) {
        GfxForgetTexture(gl);
        glDeleteTextures(1, &gl);
    }
}

namespace {

// Level 0 of a bound 2D texture from rows of `format`, sampled through `swizzle`, and the rest
// of its levels regenerated.
void DefineLevels(GfxTexture& t, GLint internal, GLenum format, const GLint swizzle[4],
                  const uint8_t* pixels, int w, int h) {
    GfxBindTexture(0, false, t.gl);
    // Rows are packed without padding. Under GL's default alignment of 4, a 5-texel R8 row would
    // be read as 8 bytes and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    t.width = w;
    t.height = h;
    // Set before glGenerateMipmap, which fills levels only up to the maximum level. The level
    // count stays as chosen at creation, even when the upload has another size.
    SetLevelRange(GL_TEXTURE_2D, t.levels);
    if (t.levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

void GfxTexture::Upload(const uint8_t* rgba, int w, int h) {
    // The plain order is set explicitly, since an earlier UploadAlpha may have left its own
    // swizzle on this texture.
    const GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    DefineLevels(*this, GL_RGBA8, GL_RGBA, swizzle, rgba, w, h);
}

void GfxTexture::UploadAlpha(const uint8_t* alpha, int w, int h) {
    // Shaders see white with the coverage as alpha, while the texture stores a single byte a
    // texel.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    DefineLevels(*this, GL_R8, GL_RED, swizzle, alpha, w, h);
}

HResult GfxDevice::CreateTexture(int width, int height, int levels, Pool pool, GfxTexture** out) {
    GfxTexture* t = nullptr;
    HResult hr = NewTexture(this, width, height, levels, pool, &t);
    if (Failed(hr)) return hr;
    // Storage for every level, left undefined until an upload fills it.
    GfxBindTexture(0, false, t->gl);
    // A null pixel pointer reserves storage without filling it.
    for (int l = 0; l < t->levels; ++l)
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, std::max(1, width >> l), std::max(1, height >> l),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        // The destructor also takes the texture out of the live set and frees its GL name.
        delete t;
        return kOutOfMemory;
    }
    SetLevelRange(GL_TEXTURE_2D, t->levels);
    *out = t;
    return kOk;
}

HResult GfxGetImageInfo(const std::string& path, ImageInfo& out) {
    std::vector<uint8_t> bytes;
    if (!FsReadFile(path, bytes, FileKind::Image)) return kFail;
    std::string error;
    ImageFileInfo info;
    // No device is given, so a picture too large for the current one can still have its size
    // reported.
    if (!ImageReadInfo(bytes.data(), bytes.size(), MaxSide(nullptr), info, error)) return kFail;
    out = {info.width, info.height, info.levels, info.cube};
    return kOk;
}

HResult GfxCreateTextureFromFile(GfxDevice* device, const std::string& path, int width, int height,
                                 int levels, Pool pool, GfxTexture** out) {
    *out = nullptr;
    if (!device) return kFail;
    std::vector<uint8_t> bytes;
    DecodedImage decoded;
    std::string error;
    if (!ReadImageFile(path, bytes, error)) {
        std::fprintf(stderr, "texture %s: %s\n", path.c_str(), error.c_str());
        return kFail;
    }
    DdsBlocks blocks;
    if (CompressedBlocks(device, bytes, blocks) && !blocks.cube) {
        // A width or height of 0 or less means the file's own, each side chosen separately.
        int w = width > 0 ? width : blocks.width, h = height > 0 ? height : blocks.height;
        GfxTexture* t = nullptr;
        HResult hr = NewTexture(device, w, h, levels, pool, &t);
        // No fallback here: the decoded path would meet the same size and pool checks.
        if (Failed(hr)) return hr;
        int start = StoredLevel(blocks.width, blocks.height, blocks.levels, w, h);
        // Blocks are neither resized nor extended with generated levels, so the file must hold the
        // asked size and enough levels below it. With 9 levels and a match at level 2, 7 remain,
        // enough for a 7-level texture.
        if (start >= 0 && blocks.levels - start >= t->levels) {
            GfxBindTexture(0, false, t->gl);
            if (UploadBlocks(GL_TEXTURE_2D, blocks, size_t(start), start, t->levels)) {
                SetLevelRange(GL_TEXTURE_2D, t->levels);
                *out = t;
                return kOk;
            }
        }
        delete t;  // decoded below
    }
    if (!ImageDecode(bytes.data(), bytes.size(), MaxSide(device), decoded, error)) {
        std::fprintf(stderr, "texture %s: %s\n", path.c_str(), error.c_str());
        return kFail;
    }
    const ImageFileInfo& img = decoded.info;
    if (img.cube) return kFail;
    int w = width > 0 ? width : img.width, h = height > 0 ? height : img.height;
    GfxTexture* t = nullptr;
    HResult hr = NewTexture(device, w, h, levels, pool, &t);
    if (Failed(hr)) return hr;
    // A stored mip level of exactly the asked size is used as it is.
    int start = StoredLevel(img.width, img.height, img.levels, w, h);
    // Errors left by a refused block upload must not be taken for a failure of this one.
    ClearGlErrors();
    if (start >= 0 && img.levels - start >= t->levels) {
        GfxBindTexture(0, false, t->gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int l = 0; l < t->levels; ++l)
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, std::max(1, w >> l), std::max(1, h >> l), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, decoded.Surface(start + l));
        SetLevelRange(GL_TEXTURE_2D, t->levels);
    } else {
        // Reached when no level matches or too few follow it. A matching level still serves as the
        // base, as with 3 stored levels, a match at level 2 and 7 wanted; otherwise the full image
        // is resampled. Upload generates the remaining levels.
        const uint8_t* base = decoded.Surface(start >= 0 ? start : 0);
        int bw = start >= 0 ? w : img.width, bh = start >= 0 ? h : img.height;
        // Resample's temporary buffer lives until the Upload call ends, long enough for GL to copy
        // from it.
        if (bw == w && bh == h)
            t->Upload(base, w, h);
        else
            t->Upload(Resample(base, bw, bh, w, h).data(), w, h);
    }
    if (glGetError() == GL_OUT_OF_MEMORY) {
        delete t;
        return kOutOfMemory;
    }
    *out = t;
    return kOk;
}

HResult GfxCreateCubeTextureFromFile(GfxDevice* device, const std::string& path, GfxTexture** out) {
    *out = nullptr;
    if (!device) return kFail;
    std::vector<uint8_t> bytes;
    DecodedImage decoded;
    std::string error;
    if (!ReadImageFile(path, bytes, error)) {
        std::fprintf(stderr, "cube texture %s: %s\n", path.c_str(), error.c_str());
        return kFail;
    }
    // Leaves the new cube texture bound on unit 0, and the face uploads and SetLevelRange calls
    // that follow rely on that binding. One side length serves for both width and height.
    auto make = [](int side, int levels) {
        auto* t = new GfxTexture;
        t->cube = true;
        t->width = t->height = side;
        t->levels = levels;
        glGenTextures(1, &t->gl);
        GfxBindTexture(0, true, t->gl);
        return t;
    };
    DdsBlocks blocks;
    if (CompressedBlocks(device, bytes, blocks) && blocks.cube) {
        GfxTexture* t = make(blocks.width, blocks.levels);
        bool ok = true;
        // Surfaces are stored face by face: with 4 levels, face 2 starts at surface 8. The loop
        // stops at the first refused face.
        for (int face = 0; face < 6 && ok; ++face)
            ok = UploadBlocks(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, blocks,
                              size_t(face) * blocks.levels, 0, blocks.levels);
        if (ok) {
            SetLevelRange(GL_TEXTURE_CUBE_MAP, blocks.levels);
            *out = t;
            return kOk;
        }
        delete t;  // decoded below
    }
    if (!ImageDecode(bytes.data(), bytes.size(), MaxSide(device), decoded, error)) {
        std::fprintf(stderr, "cube texture %s: %s\n", path.c_str(), error.c_str());
        return kFail;
    }
    const ImageFileInfo& img = decoded.info;
    // The block path passes over a flat DXT file without a message, so it is reported here, after
    // decoding.
    if (!img.cube) {
        std::fprintf(stderr, "cube texture %s: not a cube map\n", path.c_str());
        return kFail;
    }
    GfxTexture* t = make(img.width, img.levels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The GL face targets are consecutive values from positive X, so the face number is simply
    // added. The file's levels are used as stored; none are generated.
    for (int face = 0; face < 6; ++face)
        for (int l = 0; l < img.levels; ++l)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, l, GL_RGBA8,
                         std::max(1, img.width >> l), std::max(1, img.height >> l), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, decoded.Surface(size_t(face) * img.levels + l));
    SetLevelRange(GL_TEXTURE_CUBE_MAP, img.levels);
    *out = t;
    return kOk;
}
