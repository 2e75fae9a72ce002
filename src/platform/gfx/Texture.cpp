#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/fs/Path.h"
#include "platform/gfx/Dds.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImageFile.h"

namespace {

bool g_defaultPoolFull = false;
std::unordered_set<const GfxTexture*> g_liveTextures;

// Area-average resampling of an RGBA8 image.
std::vector<uint8_t> Resample(const uint8_t* src, int sw, int sh, int dw, int dh) {
    std::vector<uint8_t> out(size_t(dw) * dh * 4);
    for (int y = 0; y < dh; ++y) {
        int y0 = int(int64_t(y) * sh / dh), y1 = std::max(y0 + 1, int(int64_t(y + 1) * sh / dh));
        for (int x = 0; x < dw; ++x) {
            int x0 = int(int64_t(x) * sw / dw),
                x1 = std::max(x0 + 1, int(int64_t(x + 1) * sw / dw));
            uint32_t sum[4] = {};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx)
                    for (int c = 0; c < 4; ++c) sum[c] += src[(size_t(yy) * sw + xx) * 4 + c];
            uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c) out[(size_t(y) * dw + x) * 4 + c] = uint8_t(sum[c] / n);
        }
    }
    return out;
}

// The largest side a texture of this device can have.
int MaxSide(const GfxDevice* device) {
    int side = kDdsMaxSize;
    if (device) side = std::min<int64_t>(side, device->GetCaps().maxTextureWidth);
    return side;
}

bool LoadImageFile(const std::string& path, int maxSide, DecodedImage& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!FsReadFile(path, bytes)) {
        error = "cannot read";
        return false;
    }
    return ImageDecode(bytes.data(), bytes.size(), maxSide, out, error);
}

void SetLevelRange(GLenum target, int levels) {
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
}

}  // namespace

void GfxSetDefaultPoolFull(bool full) {
    g_defaultPoolFull = full;
}

GfxTexture::GfxTexture() {
    g_liveTextures.insert(this);
}

bool GfxTexture::Alive(const GfxTexture* t) {
    return t && g_liveTextures.count(t) != 0;
}

GfxTexture::~GfxTexture() {
    g_liveTextures.erase(this);
    if (gl && GfxContextLive()) {
        GfxForgetTexture(gl);
        glDeleteTextures(1, &gl);
    }
}

void GfxTexture::Upload(const uint8_t* rgba, int w, int h) {
    GLenum target = GL_TEXTURE_2D;
    GfxBindTexture(0, false, gl);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    width = w;
    height = h;
    SetLevelRange(target, levels);
    if (levels > 1) glGenerateMipmap(target);
}

HResult GfxDevice::CreateTexture(int width, int height, int levels, Pool pool, GfxTexture** out) {
    *out = nullptr;
    if (width <= 0 || height <= 0 || width > int(caps.maxTextureWidth) ||
        height > int(caps.maxTextureHeight))
        return kFail;
    if (pool == Pool::Default && g_defaultPoolFull) return kOutOfMemory;
    auto* t = new GfxTexture;
    glGenTextures(1, &t->gl);
    t->width = width;
    t->height = height;
    t->levels =
        levels <= 0 ? DdsFullChain(width, height) : std::min(levels, DdsFullChain(width, height));
    t->pool = pool;
    GfxBindTexture(0, false, t->gl);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        delete t;
        return kOutOfMemory;
    }
    SetLevelRange(GL_TEXTURE_2D, t->levels);
    if (t->levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
    *out = t;
    return kOk;
}

HResult GfxGetImageInfo(const std::string& path, ImageInfo& out) {
    std::vector<uint8_t> bytes;
    if (!FsReadFile(path, bytes)) return kFail;
    std::string error;
    ImageFileInfo info;
    if (!ImageReadInfo(bytes.data(), bytes.size(), MaxSide(nullptr), info, error)) return kFail;
    out = {info.width, info.height, info.levels, info.cube};
    return kOk;
}

HResult GfxCreateTextureFromFile(GfxDevice* device, const std::string& path, int width, int height,
                                 int levels, Pool pool, GfxTexture** out) {
    *out = nullptr;
    if (!device) return kFail;
    DecodedImage decoded;
    std::string error;
    if (!LoadImageFile(path, MaxSide(device), decoded, error)) {
        std::fprintf(stderr, "texture %s: %s\n", path.c_str(), error.c_str());
        return kFail;
    }
    const ImageFileInfo& img = decoded.info;
    if (img.cube) return kFail;
    int w = width > 0 ? width : img.width, h = height > 0 ? height : img.height;
    GfxTexture* t = nullptr;
    HResult hr = device->CreateTexture(w, h, levels, pool, &t);
    if (Failed(hr)) return hr;
    // A stored mip level of exactly the asked size is used as it is.
    int start = -1;
    for (int l = 0; l < img.levels; ++l)
        if (std::max(1, img.width >> l) == w && std::max(1, img.height >> l) == h) start = l;
    GfxBindTexture(0, false, t->gl);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (start >= 0 && img.levels - start >= t->levels) {
        for (int l = 0; l < t->levels; ++l)
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, std::max(1, w >> l), std::max(1, h >> l), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, decoded.Surface(start + l));
    } else {
        const uint8_t* base = decoded.Surface(start >= 0 ? start : 0);
        int bw = start >= 0 ? w : img.width, bh = start >= 0 ? h : img.height;
        if (bw == w && bh == h)
            t->Upload(base, w, h);
        else
            t->Upload(Resample(base, bw, bh, w, h).data(), w, h);
    }
    *out = t;
    return kOk;
}

HResult GfxCreateCubeTextureFromFile(GfxDevice* device, const std::string& path, GfxTexture** out) {
    *out = nullptr;
    if (!device) return kFail;
    DecodedImage decoded;
    std::string error;
    if (!LoadImageFile(path, MaxSide(device), decoded, error)) {
        std::fprintf(stderr, "cube texture %s: %s\n", path.c_str(), error.c_str());
        return kFail;
    }
    const ImageFileInfo& img = decoded.info;
    if (!img.cube) {
        std::fprintf(stderr, "cube texture %s: not a cube map\n", path.c_str());
        return kFail;
    }
    auto* t = new GfxTexture;
    t->cube = true;
    t->width = img.width;
    t->height = img.height;
    t->levels = img.levels;
    glGenTextures(1, &t->gl);
    GfxBindTexture(0, true, t->gl);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int face = 0; face < 6; ++face)
        for (int l = 0; l < img.levels; ++l)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, l, GL_RGBA8,
                         std::max(1, img.width >> l), std::max(1, img.height >> l), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, decoded.Surface(size_t(face) * img.levels + l));
    SetLevelRange(GL_TEXTURE_CUBE_MAP, img.levels);
    *out = t;
    return kOk;
}
