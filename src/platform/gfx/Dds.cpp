/*
 * Reads DDS images into RGBA8 pixels or hands out their compressed blocks, and writes DDS files
 * from pixels. For reading, ParseHeader and ChooseFormat check the header, ReadLayout checks that
 * the surfaces it promises fit in the data, and only then are surfaces walked. Surfaces are stored
 * face by face, each with its levels from largest to smallest, and the reading loops keep that
 * order. Both encoders start from BaseHeader and append the surface bytes after it.
 */
#include "platform/gfx/Dds.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;

// Assembles the bytes lowest first, whatever the machine's own order. The top byte is widened
// before the shift because it would otherwise run into the sign bit of an int.
uint32_t Rd32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
// Overwrites four bytes that must already exist; the vector is not grown.
void Wr32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}
uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// Holds picked fields in an order of its own, so it must be filled through ParseHeader and cannot
// be copied straight from the file.
struct Header {
    uint32_t flags, height, width, mipCount;
    uint32_t pfFlags, fourCC, bitCount, rMask, gMask, bMask, aMask;
    uint32_t caps2;
};

enum class Kind { Dxt1, Dxt3, Dxt5, Masks };

struct Format {
    Kind kind;
    int bytesPerPixel;  // Masks only
};

bool ParseHeader(const uint8_t* d, size_t size, Header& h, std::string& error) {
    // The length is tested first, which keeps this and the fixed-offset reads below inside the
    // buffer.
    if (size < 4 + kHeaderSize || Rd32(d) != kMagic) {
        error = "not a DDS file";
        return false;
    }
    // Offsets from here on start after the magic, so they are 4 less than those the encoders use:
    // the height is at 8 here and at 12 in BaseHeader.
    const uint8_t* p = d + 4;
    if (Rd32(p) != kHeaderSize || Rd32(p + 72) != 32) {
        error = "DDS header size";
        return false;
    }
    h.flags = Rd32(p + 4);
    h.height = Rd32(p + 8);
    h.width = Rd32(p + 12);
    h.mipCount = Rd32(p + 24);
    h.pfFlags = Rd32(p + 76);
    h.fourCC = Rd32(p + 80);
    h.bitCount = Rd32(p + 84);
    h.rMask = Rd32(p + 88);
    h.gMask = Rd32(p + 92);
    h.bMask = Rd32(p + 96);
    h.aMask = Rd32(p + 100);
    h.caps2 = Rd32(p + 108);
    // These limits also bound the level sizes and buffers worked out from the header later.
    if (h.width == 0 || h.height == 0 || h.width > kDdsMaxSize || h.height > kDdsMaxSize) {
        error = "DDS size out of range";
        return false;
    }
    return true;
}

// A four-character code takes precedence over the masks. DXT2 shares the block layout of DXT3, and
// DXT4 that of DXT5, so each pair has one decoder.
bool ChooseFormat(const Header& h, Format& f, std::string& error) {
    if (h.pfFlags & kPfFourCC) {
        if (h.fourCC == FourCC('D', 'X', 'T', '1'))
            f = {Kind::Dxt1, 0};
        else if (h.fourCC == FourCC('D', 'X', 'T', '2') || h.fourCC == FourCC('D', 'X', 'T', '3'))
            f = {Kind::Dxt3, 0};
        else if (h.fourCC == FourCC('D', 'X', 'T', '4') || h.fourCC == FourCC('D', 'X', 'T', '5'))
            f = {Kind::Dxt5, 0};
        else {
            error = "unsupported DDS compression";
            return false;
        }
        return true;
    }
    if ((h.pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)) &&
        (h.bitCount == 8 || h.bitCount == 16 || h.bitCount == 24 || h.bitCount == 32)) {
        f = {Kind::Masks, int(h.bitCount / 8)};
        return true;
    }
    error = "unsupported DDS pixel format";
    return false;
}

// Compressed levels occupy whole 4x4 blocks: 10x6 in DXT5 is 3x2 blocks, 96 bytes, and a 1x1 level
// in DXT1 still takes 8.
uint64_t LevelBytes(const Format& f, int w, int h) {
    if (f.kind == Kind::Masks) return uint64_t(w) * h * f.bytesPerPixel;
    uint64_t blocks = uint64_t(std::max(1, (w + 3) / 4)) * std::max(1, (h + 3) / 4);
    return blocks * (f.kind == Kind::Dxt1 ? 8 : 16);
}

int Levels(const Header& h) {
    int full = DdsFullChain(int(h.width), int(h.height));
    // Capped while still unsigned, because a huge count could turn negative as an int. A count of
    // zero is then read as one level, and a count beyond the full chain is cut to it.
    int n = int(std::min<uint32_t>(h.mipCount, 64));
    if (n <= 0) n = 1;
    return std::min(n, full);
}

// Stretches each field to the full byte range, so 31 becomes 255 and 16 becomes 131.
void Colour565(uint16_t c, uint8_t out[3]) {
    out[0] = uint8_t(((c >> 11) & 31) * 255 / 31);
    out[1] = uint8_t(((c >> 5) & 63) * 255 / 63);
    out[2] = uint8_t((c & 31) * 255 / 31);
}

// Decodes one block's colours into 16 RGBA pixels (alpha 255, or 0 for DXT1's transparent).
void DecodeColourBlock(const uint8_t* b, bool dxt1, uint8_t px[16][4]) {
    uint16_t c0 = uint16_t(b[0] | (b[1] << 8)), c1 = uint16_t(b[2] | (b[3] << 8));
    uint8_t pal[4][4];
    Colour565(c0, pal[0]);
    Colour565(c1, pal[1]);
    pal[0][3] = pal[1][3] = 255;
    // The order of the two raw colours selects the palette in DXT1: the first larger means four
    // colours, otherwise three and a transparent black. Blocks with their own alpha use four
    // colours in either order.
    if (c0 > c1 || !dxt1) {
        for (int i = 0; i < 3; ++i) {
            pal[2][i] = uint8_t((2 * pal[0][i] + pal[1][i]) / 3);
            pal[3][i] = uint8_t((pal[0][i] + 2 * pal[1][i]) / 3);
        }
        pal[2][3] = pal[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) {
            pal[2][i] = uint8_t((pal[0][i] + pal[1][i]) / 2);
            pal[3][i] = 0;
        }
        pal[2][3] = 255;
        pal[3][3] = 0;
    }
    // Two bits pick the colour of each pixel, starting with the lowest bits at the top left and
    // going row by row.
    uint32_t bits = Rd32(b + 4);
    for (int i = 0; i < 16; ++i) std::memcpy(px[i], pal[(bits >> (2 * i)) & 3], 4);
}

// Expects LevelBytes bytes at src and room for w * h RGBA pixels at dst.
void DecodeDxt(const uint8_t* src, const Format& f, int w, int h, uint8_t* dst) {
    int bw = std::max(1, (w + 3) / 4), bh = std::max(1, (h + 3) / 4);
    int blockBytes = f.kind == Kind::Dxt1 ? 8 : 16;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const uint8_t* b = src + (size_t(by) * bw + bx) * blockBytes;
            uint8_t px[16][4];
            uint8_t alpha[16];
            bool hasAlpha = f.kind != Kind::Dxt1;
            if (f.kind == Kind::Dxt3) {
                for (int i = 0; i < 16; ++i) {
                    // Two pixels share a byte, the earlier one in its low half.
                    int nib = (b[i / 2] >> ((i & 1) * 4)) & 0xF;
                    // Multiplying by 17 spreads 0 to 15 evenly over 0 to 255: 8 becomes 136 and 15
                    // becomes 255.
                    alpha[i] = uint8_t(nib * 17);
                }
            } else if (f.kind == Kind::Dxt5) {
                uint8_t a0 = b[0], a1 = b[1];
                uint8_t pal[8] = {a0, a1};
                // The order of the end values selects the table: six steps between them, or four
                // steps plus fixed 0 and 255. With 255 and 0, entry 2 is 6 * 255 / 7 = 218.
                if (a0 > a1) {
                    for (int i = 1; i < 7; ++i) pal[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
                } else {
                    for (int i = 1; i < 5; ++i) pal[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
                    pal[6] = 0;
                    pal[7] = 255;
                }
                uint64_t bits = 0;
                // Sixteen indices of three bits fill 48 bits and cross byte borders, so they are
                // gathered into one 64-bit number first.
                for (int i = 0; i < 6; ++i) bits |= uint64_t(b[2 + i]) << (8 * i);
                for (int i = 0; i < 16; ++i) alpha[i] = pal[(bits >> (3 * i)) & 7];
            }
            // With separate alpha, the first 8 bytes of the block hold it and the colours follow.
            DecodeColourBlock(b + (hasAlpha ? 8 : 0), f.kind == Kind::Dxt1, px);
            for (int i = 0; i < 16; ++i) {
                int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Blocks at the right and bottom edges may reach past the image; a 2x2 level keeps
                // only 4 of its 16 pixels.
                if (x >= w || y >= h) continue;
                uint8_t* o = dst + (size_t(y) * w + x) * 4;
                std::memcpy(o, px[i], 4);
                if (hasAlpha) o[3] = alpha[i];
            }
        }
}

// Moves the masked field down to bit 0 and scales it to 0..255. For mask 0x7C00 and value 0x4000
// the shift is 10, the field is 16 of 31, and the result is 131. A zero mask has to return early,
// as the search for its lowest set bit would find none.
uint8_t Extract(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t m = mask >> shift;
    // A full 32-bit mask times 255 does not fit in 32 bits, hence the 64-bit product.
    return uint8_t(uint64_t((v >> shift) & m) * 255 / m);
}

void DecodeMasks(const uint8_t* src, const Header& hd, const Format& f, int w, int h,
                 uint8_t* dst) {
    bool lum = (hd.pfFlags & kPfLuminance) != 0;
    bool alphaOnly = (hd.pfFlags & kPfAlpha) && !(hd.pfFlags & (kPfRgb | kPfLuminance));
    // Alpha is read only if a flag announces it and its mask is not zero; otherwise the pixel is
    // opaque.
    bool hasAlpha = (hd.pfFlags & (kPfAlphaPixels | kPfAlpha)) && hd.aMask;
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
        const uint8_t* p = src + i * f.bytesPerPixel;
        uint32_t v = 0;
        for (int k = 0; k < f.bytesPerPixel; ++k) v |= uint32_t(p[k]) << (8 * k);
        uint8_t* o = dst + i * 4;
        if (alphaOnly) {
            o[0] = o[1] = o[2] = 0;
        } else if (lum) {
            // Luminance is taken through the red mask and repeated in all three channels.
            o[0] = o[1] = o[2] = Extract(v, hd.rMask);
        } else {
            o[0] = Extract(v, hd.rMask);
            o[1] = Extract(v, hd.gMask);
            o[2] = Extract(v, hd.bMask);
        }
        o[3] = hasAlpha ? Extract(v, hd.aMask) : 255;
    }
}

}  // namespace

// Each side halves, rounding down, and stays at 1 once there: 8x2, 4x1, 2x1, 1x1 makes 4 levels.
int DdsFullChain(int w, int h) {
    int n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++n;
    }
    return n;
}

bool DdsIsDds(const uint8_t* data, size_t size) {
    return size >= 4 && Rd32(data) == kMagic;
}

// Looks only at the header, so success does not mean that the pixel data is complete. The outputs
// are set only on success; on failure just the error text is.
bool DdsReadInfo(const uint8_t* data, size_t size, int& width, int& height, int& levels, bool& cube,
                 std::string& error) {
    Header h;
    Format f;
    if (!ParseHeader(data, size, h, error) || !ChooseFormat(h, f, error)) return false;
    width = int(h.width);
    height = int(h.height);
    levels = Levels(h);
    cube = (h.caps2 & kCaps2Cube) != 0;
    return true;
}

namespace {
// The header's image checked against the bytes that follow it.
struct Layout {
    Header h;
    Format f;
    int width, height, levels, faces;
    // Points into the caller's buffer, which must outlive the layout.
    const uint8_t* first;  // the first surface's bytes
};

bool ReadLayout(const uint8_t* data, size_t size, Layout& out, std::string& error) {
    Header& h = out.h;
    if (!ParseHeader(data, size, h, error) || !ChooseFormat(h, out.f, error)) return false;
    bool cube = (h.caps2 & kCaps2Cube) != 0;
    // A cube map needs all six face bits, since the reading loops count on six surfaces per level,
    // and one width and height serve every face.
    if (cube && ((h.caps2 & kCaps2AllFaces) != kCaps2AllFaces || h.width != h.height)) {
        error = "DDS cube map without all six square faces";
        return false;
    }
    out.width = int(h.width);
    out.height = int(h.height);
    out.faces = cube ? 6 : 1;
    out.levels = Levels(h);
    // Summed in 64 bits so that large sizes from the header do not wrap round and pass the check.
    uint64_t need = 0;
    for (int l = 0; l < out.levels; ++l)
        need += LevelBytes(out.f, std::max(1, out.width >> l), std::max(1, out.height >> l));
    need *= out.faces;
    // The subtraction cannot go below zero, because ParseHeader has already required that many
    // bytes. Extra bytes at the end are accepted.
    if (need > size - (4 + kHeaderSize)) {
        error = "DDS file is shorter than its header says";
        return false;
    }
    out.first = data + 4 + kHeaderSize;
    return true;
}
}  // namespace

bool DdsDecode(const uint8_t* data, size_t size, DdsImage& out, std::string& error) {
    Layout lay;
    if (!ReadLayout(data, size, lay, error)) return false;
    // Reset only after the checks, so a rejected file leaves the caller's image as it was.
    out = {};
    out.width = lay.width;
    out.height = lay.height;
    out.levels = lay.levels;
    out.cube = lay.faces == 6;
    const uint8_t* src = lay.first;
    // The surface for a face and level ends up at index face * levels + level.
    for (int face = 0; face < lay.faces; ++face)
        for (int l = 0; l < lay.levels; ++l) {
            int w = std::max(1, out.width >> l), hh = std::max(1, out.height >> l);
            std::vector<uint8_t> rgba(size_t(w) * hh * 4);
            if (lay.f.kind == Kind::Masks)
                DecodeMasks(src, lay.h, lay.f, w, hh, rgba.data());
            else
                DecodeDxt(src, lay.f, w, hh, rgba.data());
            // Advances by the stored size, which for compressed data differs from the size of the
            // decoded pixels.
            src += LevelBytes(lay.f, w, hh);
            out.surfaces.push_back(std::move(rgba));
        }
    return true;
}

bool DdsReadBlocks(const uint8_t* data, size_t size, DdsBlocks& out, std::string& error) {
    Layout lay;
    if (!ReadLayout(data, size, lay, error)) return false;
    if (lay.f.kind == Kind::Masks) {
        error = "DDS file is not block-compressed";
        return false;
    }
    out = {};
    out.width = lay.width;
    out.height = lay.height;
    out.levels = lay.levels;
    out.cube = lay.faces == 6;
    // Gives the number of the block layout, so a DXT2 file reports 3 and a DXT4 file reports 5.
    out.dxt = lay.f.kind == Kind::Dxt1 ? 1 : lay.f.kind == Kind::Dxt3 ? 3 : 5;
    const uint8_t* src = lay.first;
    for (int face = 0; face < lay.faces; ++face)
        for (int l = 0; l < lay.levels; ++l) {
            size_t bytes = size_t(
                LevelBytes(lay.f, std::max(1, lay.width >> l), std::max(1, lay.height >> l)));
            out.surfaces.push_back({src, bytes});
            src += bytes;
        }
    return true;
}

namespace {
// Fills in what both encoders share and leaves the other fields zero. Offsets here count from the
// start of the file, magic included.
std::vector<uint8_t> BaseHeader(int w, int h, int levels) {
    std::vector<uint8_t> v(4 + kHeaderSize, 0);
    Wr32(v, 0, kMagic);
    Wr32(v, 4, kHeaderSize);
    // The mipmap bits here and in the caps field are set only when there is more than one level.
    Wr32(v, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (levels > 1 ? 0x20000 : 0));
    Wr32(v, 12, uint32_t(h));
    Wr32(v, 16, uint32_t(w));
    Wr32(v, 28, uint32_t(levels));
    Wr32(v, 76, 32);
    Wr32(v, 108, 0x1000 | (levels > 1 ? 0x400008 : 0));
    return v;
}
}  // namespace

// The surfaces must already be in file order, as DdsDecode leaves them, because they are written
// one after another without being checked against the header.
std::vector<uint8_t> DdsEncodeArgb(const DdsImage& image) {
    std::vector<uint8_t> v = BaseHeader(image.width, image.height, image.levels);
    Wr32(v, 20, uint32_t(image.width) * 4);
    Wr32(v, 80, kPfRgb | kPfAlphaPixels);
    Wr32(v, 88, 32);
    Wr32(v, 92, 0x00FF0000);
    Wr32(v, 96, 0x0000FF00);
    Wr32(v, 100, 0x000000FF);
    Wr32(v, 104, 0xFF000000);
    if (image.cube) Wr32(v, 112, kCaps2Cube | kCaps2AllFaces);
    for (const auto& s : image.surfaces)
        for (size_t i = 0; i + 3 < s.size(); i += 4) {
            // The masks above put blue in the lowest byte, so RGBA pixels go out as B, G, R, A.
            v.push_back(s[i + 2]);
            v.push_back(s[i + 1]);
            v.push_back(s[i]);
            v.push_back(s[i + 3]);
        }
    return v;
}

// Each entry of levels must hold the RGBA pixels of its halved size, at least 1x1. The value of
// dxt should be 1, 3 or 5: it supplies the digit of the format code and selects how alpha is
// stored.
std::vector<uint8_t> DdsEncodeDxt(const std::vector<std::vector<uint8_t>>& levels, int width,
                                  int height, int dxt) {
    std::vector<uint8_t> v = BaseHeader(width, height, int(levels.size()));
    Wr32(v, 80, kPfFourCC);
    Wr32(v, 84, FourCC('D', 'X', 'T', char('0' + dxt)));
    for (size_t l = 0; l < levels.size(); ++l) {
        int w = std::max(1, width >> l), h = std::max(1, height >> l);
        for (int by = 0; by < (h + 3) / 4; ++by)
            for (int bx = 0; bx < (w + 3) / 4; ++bx) {
                uint8_t block[64];
                for (int i = 0; i < 16; ++i) {
                    // Pixels past the edge repeat the last column or row, so a level 2 wide fills
                    // its block from columns 0, 1, 1, 1 and no stray colour affects the
                    // compression.
                    int x = std::min(w - 1, bx * 4 + (i & 3)),
                        y = std::min(h - 1, by * 4 + (i >> 2));
                    std::memcpy(block + i * 4, &levels[l][(size_t(y) * w + x) * 4], 4);
                }
                uint8_t outBlock[16];
                if (dxt == 3) {
                    // Starts at zero because the halves are ORed in. Only the top four bits of
                    // alpha survive: 200 is stored as 12 and decodes to 204.
                    uint8_t alpha[8] = {};
                    for (int i = 0; i < 16; ++i)
                        alpha[i / 2] |= uint8_t((block[i * 4 + 3] >> 4) << ((i & 1) * 4));
                    v.insert(v.end(), alpha, alpha + 8);
                    // Without the alpha option stb writes only the 8 colour bytes, which follow
                    // the alpha bytes added above.
                    stb_compress_dxt_block(outBlock, block, 0, 0);
                    v.insert(v.end(), outBlock, outBlock + 8);
                } else {
                    stb_compress_dxt_block(outBlock, block, dxt == 5 ? 1 : 0, 0);
                    // For DXT5 stb puts 8 alpha bytes before the colours, 16 in all; for DXT1
                    // there are 8 and the alpha is dropped.
                    v.insert(v.end(), outBlock, outBlock + (dxt == 5 ? 16 : 8));
                }
            }
    }
    return v;
}
