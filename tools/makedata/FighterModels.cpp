/*
 * Builds fourteen skinned fighters with their textures from a table of outfits, and writes them to
 * disk. For each outfit, AddBody sweeps tubes of elliptical rings into a Builder, which keeps a
 * bone weight beside every vertex, and PaintTexture colours the texture region by region. Tubes
 * and paint share the same region rectangles and the same reading of u and v, so a change to one
 * usually needs a change to the other. BuildFighterModels then turns the vertex weights into
 * per-bone lists with inverse bind offsets, and PoseModel combines those with a pose to deform the
 * mesh.
 */
#include "makedata/FighterModels.h"

#include "makedata/MakeData.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

struct Rgb {
    float r, g, b;
};
// Splits 0xRRGGBB into channels of 0..1: 0xff8000 gives 1, 0.502 and 0. Bits above the low 24 are
// ignored.
Rgb Hex(uint32_t c) {
    return {float((c >> 16) & 255) / 255, float((c >> 8) & 255) / 255, float(c & 255) / 255};
}
// Gives a at t = 0 and b at t = 1. Nothing is clamped here; Painter::Put cuts the channels to
// range when it stores them.
Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}

// The garment changes the shape as well as the paint: Hoodie and Coat widen the torso and long
// sleeves by 1.1, Jacket by 1.06, and Hoodie adds a hood.
enum class Top { Tee, Tank, Tracksuit, Hoodie, Jacket, Jersey, Flannel, Coat, Vest };
// Only chooses paint. How wide the trouser legs are cut comes from Outfit::thighs, so Baggy by
// itself does not widen anything.
enum class Legs { Jeans, Tracksuit, Camo, Plaid, Leather, Baggy, Overalls, Worn };
// Bald and Short exist only as paint on the head. Long and Mohawk add a tube of hair, and the last
// four share one dome of headgear.
enum class Hair { Bald, Short, Long, Mohawk, Cap, CapBack, Beanie, Bandana };

// The rows of kOutfits are filled by position, so the order of these fields is the order of the
// values there; a field added in the middle shifts everything after it.
struct Outfit {
    const char* folder;
    // Must end in a two-character extension: BuildFighterModels cuts off the last two characters
    // to name the texture.
    const char* file;
    const char* portrait;
    // Build: chest, belly, arms, legs, neck, head; 1 is an average man.
    float chest, belly, arms, thighs, neck, head;
    Rgb skin;
    Top top;
    Rgb topColour, topTrim;
    // Also read against thresholds: above 0.5 the arm takes the garment's looseness, and above 0.9
    // it is painted as sleeve down its whole length.
    float sleeve;  // 0 bare arms .. 1 to the wrist
    Legs legs;
    Rgb legColour, legTrim;
    Rgb shoes, shoeTrim;
    Hair hair;
    Rgb hairColour;
    bool beard, moustache, braces;
};

// Models come out in this order, and the row number also seeds the texture's grain, so moving a
// row changes its picture slightly. Rows may share a file name, as both skin.x rows do, because
// their folders differ.
const Outfit kOutfits[14] = {
    // skin: bomber jacket, rolled jeans, braces, high boots.
    {"skin",        "skin.x",   "skin1",       1.12f,         0.95f,         1.15f,
     1.05f,         1.2f,       1.0f,          Hex(0xe0b59a), Top::Jacket,   Hex(0x2f3a26),
     Hex(0xd96a1e), 1,          Legs::Jeans,   Hex(0x34507a), Hex(0x24354f), Hex(0x2a1a14),
     Hex(0xd9c9a0), Hair::Bald, Hex(0x5a4030), false,         false,         false},
    // dres: navy tracksuit with white stripes, white trainers.
    {"dres",
     "dres.x",
     "dres1",
     1.0f,
     1.05f,
     1.0f,
     1.0f,
     1.05f,
     1.0f,
     Hex(0xdcae90),
     Top::Tracksuit,
     Hex(0x1d2c5e),
     Hex(0xf2f2f2),
     1,
     Legs::Tracksuit,
     Hex(0x1d2c5e),
     Hex(0xf2f2f2),
     Hex(0xf0f0f0),
     Hex(0x2050b0),
     Hair::Short,
     Hex(0x2a1e16),
     false,
     false,
     false},
    // metalowiec: black band shirt, long black hair, leather trousers.
    {"metal",       "metalowiec.x", "metal1",      1.05f,         1.1f,          1.05f,
     1.0f,          1.0f,           1.0f,          Hex(0xe6c3aa), Top::Tee,      Hex(0x18181a),
     Hex(0xb0b0b8), 0.4f,           Legs::Leather, Hex(0x141414), Hex(0x3a3a3a), Hex(0x101010),
     Hex(0x808080), Hair::Long,     Hex(0x141010), true,          false,         false},
    // kibol: green-and-white striped club shirt, jeans, shaved head.
    {"kibol",       "kibol.x",   "kibol1",      1.1f,          1.15f,         1.1f,
     1.05f,         1.15f,       1.05f,         Hex(0xd9a688), Top::Jersey,   Hex(0x1f7a35),
     Hex(0xf0f0f0), 0.4f,        Legs::Jeans,   Hex(0x46628a), Hex(0x2a3c58), Hex(0x202020),
     Hex(0xe0e0e0), Hair::Short, Hex(0x8a6a48), false,         false,         false},
    // ziomal: oversized hoodie, baggy jeans, cap.
    {"ziomal",      "ziomal.x", "ziom1",       0.95f,         1.0f,          0.95f,
     1.12f,         0.95f,      1.0f,          Hex(0xb98a6c), Top::Hoodie,   Hex(0x8a8f96),
     Hex(0x3a3f46), 1,          Legs::Baggy,   Hex(0x3e5f8f), Hex(0x2a4066), Hex(0xe8e8e8),
     Hex(0xc02020), Hair::Cap,  Hex(0x202020), false,         false,         false},
    // punk: leather jacket, green mohawk, plaid trousers.
    {"punk",        "punk.x",
     "punk1",       0.92f,
     0.9f,          0.9f,
     0.95f,         0.9f,
     0.98f,         Hex(0xeacdb8),
     Top::Jacket,   Hex(0x1a1a1a),
     Hex(0xc0c0c0), 1,
     Legs::Plaid,   Hex(0xa01818),
     Hex(0x151515), Hex(0x151515),
     Hex(0xa0a0a0), Hair::Mohawk,
     Hex(0x30d040), false,
     false,         false},
    // skin, second: white vest and braces, camouflage trousers.
    {"skin2",       "skin.x",   "skin2",       1.18f,         1.0f,          1.2f,
     1.05f,         1.25f,      1.02f,         Hex(0xd8a488), Top::Tank,     Hex(0xf0f0ea),
     Hex(0xb01818), 0,          Legs::Camo,    Hex(0x55603a), Hex(0x2e3520), Hex(0x6a1010),
     Hex(0xe0e0e0), Hair::Bald, Hex(0x5a4030), true,          false,         true},
    // dres, second: red tracksuit top, black trousers, cap.
    {"dres2",
     "dres.x",
     "dres2",
     1.02f,
     1.1f,
     1.02f,
     1.0f,
     1.1f,
     1.0f,
     Hex(0xd0a080),
     Top::Tracksuit,
     Hex(0xb01c1c),
     Hex(0x111111),
     1,
     Legs::Tracksuit,
     Hex(0x161616),
     Hex(0xb01c1c),
     Hex(0x181818),
     Hex(0xf0f0f0),
     Hair::CapBack,
     Hex(0x111111),
     false,
     false,
     false},
    // metalowiec, second: denim vest over a black shirt, blond hair.
    {"metal2",      "metalowiec.x", "metal2",      1.08f,         1.2f,          1.1f,
     1.05f,         1.05f,          1.02f,         Hex(0xe8c8b0), Top::Vest,     Hex(0x4a6a96),
     Hex(0x151515), 0.4f,           Legs::Jeans,   Hex(0x222228), Hex(0x101014), Hex(0x3a2a1a),
     Hex(0x909090), Hair::Long,     Hex(0xd8c070), true,          false,         false},
    // kibol, second: red-and-white jersey, black tracksuit trousers, beanie.
    {"kibol2",
     "kibol.x",
     "kibol2",
     1.12f,
     1.2f,
     1.15f,
     1.1f,
     1.2f,
     1.05f,
     Hex(0xe0b090),
     Top::Jersey,
     Hex(0xc01818),
     Hex(0xf4f4f4),
     1,
     Legs::Tracksuit,
     Hex(0x111111),
     Hex(0xc01818),
     Hex(0xf0f0f0),
     Hex(0x202020),
     Hair::Beanie,
     Hex(0xc01818),
     false,
     false,
     false},
    // ziomal, second: yellow basketball shirt, bandana, black baggy trousers.
    {"ziomal2",     "ziomal.x",
     "ziom2",       0.95f,
     0.95f,         0.95f,
     1.12f,         0.95f,
     1.0f,          Hex(0x8a5a3c),
     Top::Tank,     Hex(0xf0c020),
     Hex(0x6a2a8a), 0,
     Legs::Baggy,   Hex(0x1a1a1e),
     Hex(0x333338), Hex(0x202020),
     Hex(0xf0c020), Hair::Bandana,
     Hex(0x2040a0), false,
     false,         false},
    // punk, second: torn white shirt, red mohawk, black jeans.
    {"punk2",       "punk.x",     "punk2",       0.9f,          0.88f,         0.9f,
     0.95f,         0.9f,         0.98f,         Hex(0xf0d8c8), Top::Tee,      Hex(0xe8e4dc),
     Hex(0x202020), 0.4f,         Legs::Leather, Hex(0x1a1a22), Hex(0x8a8a8a), Hex(0x601a60),
     Hex(0xd0d0d0), Hair::Mohawk, Hex(0xe02020), false,         false,         false},
    // zul: worn brown coat, grey trousers, beanie, grey beard.
    {"zul",         "zul.x",
     "zul",         1.0f,
     1.25f,         0.95f,
     0.95f,         1.0f,
     1.02f,         Hex(0xc88e78),
     Top::Coat,     Hex(0x5a4430),
     Hex(0x3a2a1c), 1,
     Legs::Worn,    Hex(0x5e5a52),
     Hex(0x403c36), Hex(0x3a2c22),
     Hex(0x2a2018), Hair::Beanie,
     Hex(0x4a4a3a), true,
     false,         false},
    // kmiot: checked flannel shirt, dungarees, wellingtons, moustache.
    {"kmiot",       "kmiot.x",   "kmiot",        1.1f,          1.2f,          1.15f,
     1.1f,          1.15f,       1.05f,          Hex(0xe0a080), Top::Flannel,  Hex(0xa82020),
     Hex(0x222222), 1,           Legs::Overalls, Hex(0x2a4a7a), Hex(0x1a3050), Hex(0x1e4a1e),
     Hex(0x153015), Hair::Short, Hex(0x7a5030),  false,         true,          false},
};

// Texture regions (u0, v0, width, height) of the 256 x 256 texture.
struct Region {
    float u0, v0, w, h;
};
// The regions don't overlap. Both legs share one, as do both shoes and both fists, so left and
// right can't be painted differently there. The arms have one each, though PaintTexture fills them
// alike.
const Region kTxTorso{0, 0, 0.5f, 0.5f}, kTxArmL{0.5f, 0, 0.25f, 0.5f},
    kTxArmR{0.75f, 0, 0.25f, 0.5f}, kTxLeg{0, 0.5f, 0.25f, 0.5f},
    kTxShoe{0.25f, 0.5f, 0.125f, 0.25f}, kTxHand{0.375f, 0.5f, 0.125f, 0.25f},
    kTxNeck{0.25f, 0.75f, 0.125f, 0.25f}, kTxHead{0.5f, 0.5f, 0.25f, 0.5f},
    kTxHair{0.75f, 0.5f, 0.25f, 0.25f}, kTxGear{0.75f, 0.75f, 0.25f, 0.25f};
// Side of the square texture in pixels. Regions are fractions of it: the torso gets 256 x 256
// pixels and a shoe 64 x 128. The region edges are multiples of an eighth, so they fall on whole
// pixels.
constexpr int kTex = 512;
// Where the eyes sit on the face: across it (-1..1 either side of the nose) and down the head
// region from the crown.
constexpr float kEyeX = 0.36f, kEyeY = 0.455f;

// bone[0] takes the rest, 1 - w1. If both entries name the same bone, that bone counts once with
// full weight.
struct Weight {
    int bone[2];
    float w1;  // weight of bone[1]
};
Weight On(int b) {
    return {{b, b}, 0};
}
// wb is the share of b: Blend(kPelvis, kSpine, 0.2f) follows the pelvis by 0.8 and the spine by
// 0.2.
Weight Blend(int a, int b, float wb) {
    return {{a, b}, wb};
}

// One elliptical cross-section of a tube. a1 and a2 are the directions of its two axes, at right
// angles and about unit length, so that r1 and r2 are half-widths in metres.
struct Ring {
    Vec3 centre, a1, a2;  // model metres in the calibration pose
    float r1, r2;
    Weight weight;
};

// Collects one fighter's mesh. weights runs parallel to mesh.positions, so vertices have to be
// added through Vertex to keep the two in step.
struct Builder {
    XMeshData mesh;
    std::vector<Weight> weights;

    // Takes metres and stores model units. The normal may have any length but zero, since it is
    // normalised here. Returns the new vertex's index.
    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv, Weight w) {
        mesh.positions.push_back(p * kUnitsPerMetre);
        mesh.normals.push_back(Vec3Normalize(n));
        mesh.tex[0].push_back(uv);
        weights.push_back(w);
        return uint32_t(mesh.positions.size() - 1);
    }
    // Front faces are wound clockwise seen from outside.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 pa = mesh.positions[a], pb = mesh.positions[b], pc = mesh.positions[c];
        // Callers may pass the corners in either order. The face's normal is compared with the sum
        // of the corners' normals, and two corners are swapped if they disagree, so vertex normals
        // must already point outwards.
        Vec3 n = Vec3Cross(pb - pa, pc - pa);
        Vec3 out = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        // A triangle with almost no area has no usable direction, so it is dropped before the
        // winding test.
        if (Vec3LengthSq(n) < 1e-12f) return;
        if (Vec3Dot(n, out) < 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
        // One entry per triangle, in step with the indices; 0 is the single material that
        // BuildFighterModels adds.
        mesh.faceAttributes.push_back(0);
    }
    // A closed tube through the rings, sides around each; ends capped.
    void Tube(const std::vector<Ring>& rings, int sides, Region reg, bool capStart, bool capEnd) {
        // Index of each ring's first vertex; the ring's other vertices follow it directly. At
        // least two rings are needed, because the texture coordinate divides by rings.size() - 1
        // and a cap looks at the neighbouring ring.
        std::vector<uint32_t> first(rings.size());
        for (size_t i = 0; i < rings.size(); ++i) {
            const Ring& r = rings[i];
            // Runs one step past the last side: the extra vertex repeats the first position but
            // carries the region's far edge as u. Without it the last strip would squeeze the
            // whole picture backwards into one side.
            for (int k = 0; k <= sides; ++k) {
                // Angle 0 points along a1 and a quarter turn along a2. With a1 = X and a2 = Z, u =
                // 0.25 is the back (+z) and u = 0.75 the front (-z), which is why the face and the
                // zips are painted around 0.75.
                float th = 2 * kPi * float(k) / float(sides);
                float c = std::cos(th), s = std::sin(th);
                Vec3 p = r.centre + r.a1 * (r.r1 * c) + r.a2 * (r.r2 * s);
                // The normal of an ellipse, not the direction from its centre: each part is
                // divided by its radius, so flat tubes are lit as flat. The floor of 1e-4 prevents
                // a division by zero.
                Vec3 n = r.a1 * (c / std::max(r.r1, 1e-4f)) + r.a2 * (s / std::max(r.r2, 1e-4f));
                // Ring 0 lands on the region's bottom edge and the last ring on its top. v follows
                // the ring's number, not its distance: with the torso's nine rings, ring 1 is at
                // 0.875 and ring 2 at 0.75. Adding or removing a ring therefore moves the paint
                // along the body.
                uint32_t v = Vertex(p, n,
                                    {reg.u0 + reg.w * float(k) / float(sides),
                                     reg.v0 + reg.h * (1 - float(i) / float(rings.size() - 1))},
                                    r.weight);
                if (k == 0) first[i] = v;
            }
        }
        for (size_t i = 0; i + 1 < rings.size(); ++i)
            for (int k = 0; k < sides; ++k) {
                // The four corners of one side between two rings, split into two triangles along
                // b-c.
                uint32_t a = first[i] + k, b = first[i] + k + 1, c = first[i + 1] + k,
                         d = first[i + 1] + k + 1;
                Triangle(a, c, b);
                Triangle(b, c, d);
            }
        // Closes an end with a low cone whose tip stands out by half the smaller radius. dir only
        // picks the tip's texture row, close to the edge where that end ring's own v lies.
        auto cap = [&](size_t i, float dir) {
            const Ring& r = rings[i];
            // The neighbour is ring 1 for the first ring and the ring before for the last, so the
            // axis points out of the tube at either end.
            size_t j = i == 0 ? 1 : i - 1;
            Vec3 axis = Vec3Normalize(r.centre - rings[j].centre);
            Vec3 tip = r.centre + axis * (std::min(r.r1, r.r2) * 0.5f);
            uint32_t t = Vertex(tip, axis,
                                {reg.u0 + reg.w * 0.5f, reg.v0 + reg.h * (dir > 0 ? 0.02f : 0.98f)},
                                r.weight);
            // The rim again, with normals leaning out along the axis.
            uint32_t base = 0;
            // A vertex holds a single normal, so the cap needs a rim of its own; the side's
            // vertices keep their normals and the edge stays visible in the light.
            for (int k = 0; k <= sides; ++k) {
                float th = 2 * kPi * float(k) / float(sides);
                Vec3 p = r.centre + r.a1 * (r.r1 * std::cos(th)) + r.a2 * (r.r2 * std::sin(th));
                uint32_t v = Vertex(p, Vec3Normalize(p - r.centre) + axis,
                                    mesh.tex[0][first[i] + k], r.weight);
                if (k == 0) base = v;
            }
            for (int k = 0; k < sides; ++k) Triangle(t, base + k, base + k + 1);
        };
        if (capStart) cap(0, -1);
        if (capEnd) cap(rings.size() - 1, 1);
    }
};

const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// Limbs take their joints from the rig through this, while the heights of torso, neck, head and
// arms are written out as numbers in AddBody. A change to the rig's proportions has to be carried
// over there by hand.
Vec3 RestAt(int b) {
    return kRigBones[b].rest;
}

// The body is a set of separate tubes pushed into each other, not one welded skin. The neck starts
// at 1.55 m, below the torso's top ring at 1.575 m, and the arms start inside the chest, which
// hides their open ends. Positions are metres in the calibration pose, with y up, the front toward
// -z and the left side at +x.
void AddBody(Builder& B, const Outfit& o) {
    const float ch = o.chest, be = o.belly;
    const bool baggyTop = o.top == Top::Hoodie || o.top == Top::Coat;
    // Looseness multiplies the build: a hoodie on a chest of 0.95 makes the ring at 1.38 m 0.19 *
    // 0.95 * 1.1, about 0.199 m, to each side.
    const float loose = baggyTop ? 1.1f : o.top == Top::Jacket ? 1.06f : 1.0f;
    // Torso, hips to neck.
    struct T {
        float y, w, d, z;
        Weight wt;
    };
    // The rings must run from the hips upwards, since PaintTexture expects the neck at the
    // region's top. At 1.08 m a large belly widens the body but a small one doesn't narrow it: 1.2
    // gives a factor of 1.14, while 0.9 stays at 1 and only loses depth. The weights pass
    // gradually from pelvis to upper spine so that the waist bends instead of creasing.
    const T torso[] = {
        {0.9f, 0.15f, 0.11f, 0.0f, On(kPelvis)},
        {0.98f, 0.175f, 0.125f, 0.0f, On(kPelvis)},
        {1.08f, 0.18f * std::max(1.0f, be * 0.95f), 0.125f * be, -0.005f,
         Blend(kPelvis, kSpine, 0.2f)},
        {1.17f, 0.162f * be * loose, 0.12f * be * loose, -0.01f * be, Blend(kPelvis, kSpine, 0.6f)},
        {1.27f, 0.17f * ch * loose, 0.12f * std::max(ch, be * 0.95f) * loose, -0.01f,
         Blend(kSpine, kSpine1, 0.5f)},
        {1.38f, 0.19f * ch * loose, 0.13f * ch * loose, -0.01f, On(kSpine1)},
        {1.47f, 0.2f * ch * loose, 0.125f * ch, 0.0f, On(kSpine1)},
        {1.535f, 0.17f * ch, 0.1f * ch, 0.01f, On(kSpine1)},
        {1.575f, 0.07f * o.neck, 0.065f * o.neck, 0.01f, Blend(kSpine1, kNeck, 0.5f)},
    };
    std::vector<Ring> rings;
    for (const T& t : torso) rings.push_back({{0, t.y, t.z}, X, Z, t.w, t.d, t.wt});
    B.Tube(rings, 12, kTxTorso, true, false);
    // Neck.
    B.Tube(
        {{{0, 1.55f, 0.01f}, X, Z, 0.058f * o.neck, 0.055f * o.neck, Blend(kSpine1, kNeck, 0.5f)},
         {{0, 1.62f, 0.0f}, X, Z, 0.052f * o.neck, 0.05f * o.neck, On(kNeck)},
         {{0, 1.68f, 0.0f}, X, Z, 0.05f * o.neck, 0.05f * o.neck, Blend(kNeck, kHead, 0.7f)}},
        8, kTxNeck, false, false);
    // Head, chin to crown; the face looks along -z.
    const float hs = o.head;
    struct H {
        float y, w, d, z;
    };
    const H head[] = {{1.63f, 0.035f, 0.04f, -0.05f},   {1.655f, 0.06f, 0.07f, -0.03f},
                      {1.70f, 0.078f, 0.095f, -0.015f}, {1.76f, 0.086f, 0.102f, -0.01f},
                      {1.82f, 0.082f, 0.097f, 0.0f},    {1.86f, 0.06f, 0.075f, 0.005f},
                      {1.885f, 0.03f, 0.04f, 0.005f}};
    rings.clear();
    // Scales the head about y = 1.646, low on the chin, so a bigger head grows almost wholly
    // upwards. With a head of 1.05 the top ring rises from 1.885 to about 1.897 m.
    for (const H& h : head)
        rings.push_back(
            {{0, 1.646f + (h.y - 1.646f) * hs, h.z * hs}, X, Z, h.w * hs, h.d * hs, On(kHead)});
    // Seven rings put v in steps of a sixth from chin to crown. The eye line at 0.455 lies between
    // the ring at 1.76 m (v = 0.5) and the one at 1.82 m (v = 0.333), at about 1.776 m for a head
    // of size 1. Moving these rings moves the face.
    B.Tube(rings, 16, kTxHead, true, true);
    // Nose.
    B.Tube({{{0, 1.745f * 1.0f, -0.1f * hs}, X, Y, 0.014f, 0.02f, On(kHead)},
            {{0, 1.735f, -0.118f * hs}, X, Y, 0.008f, 0.012f, On(kHead)}},
           5, {kTxHead.u0 + kTxHead.w * 0.7f, kTxHead.v0 + kTxHead.h * 0.5f, 0.01f, 0.01f}, false,
           true);
    // Ears.
    for (float sx : {1.0f, -1.0f})
        B.Tube({{{sx * 0.08f * hs, 1.74f, 0.005f}, Z, Y, 0.014f, 0.03f, On(kHead)},
                {{sx * 0.095f * hs, 1.74f, 0.01f}, Z, Y, 0.01f, 0.022f, On(kHead)}},
               5, {kTxHead.u0 + kTxHead.w * 0.02f, kTxHead.v0 + kTxHead.h * 0.5f, 0.01f, 0.01f},
               false, true);

    // Arms out along x in the calibration pose.
    for (int s = 0; s < 2; ++s) {
        // The left arm lies toward +x; multiplying by sx mirrors the offsets along the arm for the
        // right one.
        float sx = s == 0 ? 1.0f : -1.0f;
        int clav = s == 0 ? kLClavicle : kRClavicle, up = s == 0 ? kLUpperArm : kRUpperArm;
        int fore = s == 0 ? kLForeArm : kRForeArm, hand = s == 0 ? kLHand : kRHand;
        float sh = RestAt(up).x, el = RestAt(fore).x, wr = RestAt(hand).x;
        // The garment's looseness reaches the arm only with long sleeves. The wrist ring uses
        // o.arms instead, so a wide sleeve still closes to the wrist.
        float a = o.arms * (o.sleeve > 0.5f ? loose : 1.0f), y = 1.544f;
        // With Y as the first axis, u = 0 is the top of the outstretched arm and u = 0.25 its
        // back.
        auto ring = [&](float x, float r, Weight w) {
            return Ring{{x, y - 0.005f, 0}, Y, Z, r * 1.05f, r, w};
        };
        // The share of the upper arm grows from 0.3 to 0.6 to 1 over the first three rings, so a
        // raised arm draws the shoulder along instead of tearing away from it. The elbow and wrist
        // rings are split evenly for the same reason.
        B.Tube({ring(sx * 0.1f, 0.07f * ch, Blend(clav, up, 0.3f)),
                ring(sh + sx * 0.01f, 0.066f * a, Blend(clav, up, 0.6f)),
                ring(sh + sx * 0.09f, 0.058f * a, On(up)), ring(sh + sx * 0.2f, 0.05f * a, On(up)),
                ring(el, 0.043f * a, Blend(up, fore, 0.5f)),
                ring(el + sx * 0.07f, 0.045f * a, On(fore)),
                ring(el + sx * 0.2f, 0.037f * a, On(fore)),
                ring(wr, 0.03f * o.arms, Blend(fore, hand, 0.5f))},
               8, s == 0 ? kTxArmL : kTxArmR, false, false);
        // The fist.
        B.Tube({{{wr - sx * 0.005f, y, 0}, Y, Z, 0.033f, 0.04f, Blend(fore, hand, 0.5f)},
                {{wr + sx * 0.04f, y, -0.003f}, Y, Z, 0.045f, 0.05f, On(hand)},
                {{wr + sx * 0.09f, y, -0.005f}, Y, Z, 0.045f, 0.048f, On(hand)},
                {{wr + sx * 0.11f, y, -0.005f}, Y, Z, 0.03f, 0.035f, On(hand)}},
               8, kTxHand, false, true);
    }
    // Legs: thigh and calf along the spread of the calibration pose.
    for (int s = 0; s < 2; ++s) {
        int thigh = s == 0 ? kLThigh : kRThigh, calf = s == 0 ? kLCalf : kRCalf;
        int foot = s == 0 ? kLFoot : kRFoot, toe = s == 0 ? kLToe : kRToe;
        Vec3 hip = RestAt(thigh), knee = RestAt(calf), ankle = RestAt(foot);
        Vec3 d1 = Vec3Normalize(knee - hip), d2 = Vec3Normalize(ankle - knee);
        // Perpendicular to the bone, so rings cut a slanted leg squarely. For a leg pointing
        // straight down this is +x on both sides, which keeps the front at u = 0.75.
        Vec3 side1 = Vec3Normalize(Vec3Cross(Z, d1)), side2 = Vec3Normalize(Vec3Cross(Z, d2));
        float l = o.thighs * 1.12f;
        // Wide trousers hang on the thigh value, not on the style: 1.1 and 1.12 pass, 1.05
        // doesn't. At the knee, 1.12 gives a half-width of 0.056 * 1.12 * 1.12 * 1.25, about 0.088
        // m, against 0.066 m for 1.05.
        float bag = o.thighs > 1.08f ? 1.25f : 1.0f;
        auto at = [](Vec3 a, Vec3 b, float t) { return a + (b - a) * t; };
        // The leg begins 4 cm above the joint, and half of that ring follows the pelvis, so the
        // top of the thigh stays with the hips when the leg swings.
        Vec3 top = hip + Vec3{0, 0.04f, 0};
        // The knee ring uses the average of the two side directions, which cuts the joint at the
        // angle between thigh and calf. The last two rings leave out l, so the ankles don't grow
        // with the build, only with bag.
        B.Tube(
            {{top - Vec3{(s == 0 ? 1 : -1) * 0.01f, 0, 0}, side1, Z, 0.09f * l, 0.1f * l,
              Blend(kPelvis, thigh, 0.5f)},
             {at(hip, knee, 0.15f), side1, Z, 0.088f * l, 0.092f * l, Blend(kPelvis, thigh, 0.85f)},
             {at(hip, knee, 0.45f), side1, Z, 0.078f * l, 0.08f * l, On(thigh)},
             {at(hip, knee, 0.8f), side1, Z, 0.062f * l * bag, 0.064f * l * bag, On(thigh)},
             {knee, (side1 + side2) * 0.5f, Z, 0.056f * l * bag, 0.06f * l * bag,
              Blend(thigh, calf, 0.5f)},
             {at(knee, ankle, 0.2f), side2, Z, 0.058f * l * bag, 0.064f * l * bag, On(calf)},
             {at(knee, ankle, 0.55f), side2, Z, 0.05f * l * bag, 0.054f * l * bag, On(calf)},
             {at(knee, ankle, 0.85f), side2, Z, 0.042f * bag, 0.045f * bag, On(calf)},
             {ankle + Vec3{0, 0.02f, 0}, side2, Z, 0.042f * bag, 0.046f * bag,
              Blend(calf, foot, 0.5f)}},
            8, kTxLeg, false, false);
        // The shoe, heel to toe along -z.
        float x = ankle.x, boot = (o.shoes.r + o.shoes.g + o.shoes.b) < 0.5f ? 1.05f : 1.0f;
        // Only x comes from the rig; the heights are fixed so that the sole stays near y = 0. Dark
        // footwear counts as boots and is 5% wider: 0x101010 has a channel sum of 0.19 and passes
        // the limit of 0.5, while 0x6a1010 has 0.54 and doesn't.
        B.Tube({{{x, 0.065f, 0.075f}, X, Y, 0.042f * boot, 0.055f, On(foot)},
                {{x, 0.07f, 0.02f}, X, Y, 0.05f * boot, 0.07f, On(foot)},
                {{x, 0.055f, -0.06f}, X, Y, 0.052f * boot, 0.05f, Blend(foot, toe, 0.3f)},
                {{x, 0.04f, -0.13f}, X, Y, 0.05f * boot, 0.038f, On(toe)},
                {{x, 0.035f, -0.175f}, X, Y, 0.038f * boot, 0.03f, On(toe)}},
               8, kTxShoe, true, true);
    }

    // Hair and headgear.
    const float hy = 1.646f;
    // Gives a height on an average head its place on this one. hy has to stay equal to the pivot
    // used for the head's rings, or hair and hats come loose from heads of other sizes.
    auto onHead = [&](float y) { return hy + (y - hy) * hs; };
    switch (o.hair) {
        case Hair::Long:
            // The two lowest rings pass from head to neck to upper spine, so the hair lies on the
            // back and bends when the head turns instead of swinging round as one stiff piece.
            B.Tube({{{0, onHead(1.88f), 0.01f * hs}, X, Z, 0.05f * hs, 0.06f * hs, On(kHead)},
                    {{0, onHead(1.82f), 0.02f * hs}, X, Z, 0.095f * hs, 0.11f * hs, On(kHead)},
                    {{0, onHead(1.72f), 0.04f * hs}, X, Z, 0.1f * hs, 0.095f * hs, On(kHead)},
                    {{0, 1.62f, 0.07f}, X, Z, 0.11f, 0.06f, Blend(kHead, kNeck, 0.5f)},
                    {{0, 1.5f, 0.1f}, X, Z, 0.12f, 0.035f, Blend(kNeck, kSpine1, 0.7f)}},
                   10, kTxHair, true, false);
            break;
        case Hair::Mohawk: {
            std::vector<Ring> fin;
            for (int i = 0; i <= 6; ++i) {
                float a =
                    -1.2f + 2.6f * float(i) / 6;  // from the forehead over the crown to the nape
                float r = 0.1f * hs;
                Vec3 c{0, onHead(1.75f) + std::cos(a) * r * 1.1f, -std::sin(a) * r * 0.95f - 0.0f};
                // The sine makes the crest uneven: the first rings get 0.06, 0.089, 0.075 and
                // 0.039. The ring's centre stands h / 2 out and its half-height is 0.6 h, so the
                // fin also reaches 0.1 h below its base curve and stays rooted in the head.
                float h = 0.06f + 0.03f * std::sin(float(i) * 1.3f);
                fin.push_back({c + Vec3{0, std::cos(a), -std::sin(a)} * (h * 0.5f), X,
                               Vec3{0, std::cos(a), -std::sin(a)}, 0.014f, h * 0.6f, On(kHead)});
            }
            B.Tube(fin, 6, kTxHair, true, true);
            break;
        }
        case Hair::Cap:
        case Hair::CapBack:
        case Hair::Beanie:
        case Hair::Bandana: {
            bool beanie = o.hair == Hair::Beanie, bandana = o.hair == Hair::Bandana;
            // Raises the two upper rings, so a beanie stands higher than a cap while its rim stays
            // in place.
            float lift = beanie ? 0.03f : 0.0f;
            // The dome has to clear the skull: at the rim its half-width is 0.09, against about
            // 0.083 for the head at that height. The bottom is left open, since the head fills it.
            B.Tube(
                {{{0, onHead(1.805f), -0.005f * hs}, X, Z, 0.09f * hs, 0.106f * hs, On(kHead)},
                 {{0, onHead(1.84f), 0.0f}, X, Z, 0.085f * hs, 0.1f * hs, On(kHead)},
                 {{0, onHead(1.875f + lift), 0.005f * hs},
                  X,
                  Z,
                  0.06f * hs,
                  0.075f * hs,
                  On(kHead)},
                 {{0, onHead(1.9f + lift), 0.005f * hs}, X, Z, 0.02f * hs, 0.025f * hs, On(kHead)}},
                12, kTxGear, false, true);
            if (!beanie && !bandana) {
                // The peak is a flat tube, 6 mm to either side of its middle. The face looks along
                // -z, so -1 puts it over the brow and 1 over the nape.
                float dir = o.hair == Hair::Cap ? -1.0f : 1.0f;
                B.Tube(
                    {{{0, onHead(1.815f), dir * 0.09f * hs}, X, Y, 0.08f * hs, 0.006f, On(kHead)},
                     {{0, onHead(1.805f), dir * 0.16f * hs}, X, Y, 0.07f * hs, 0.005f, On(kHead)}},
                    8, kTxGear, true, true);
            }
            if (bandana)
                B.Tube({{{0, onHead(1.78f), 0.1f * hs}, X, Z, 0.02f, 0.01f, On(kHead)},
                        {{0, onHead(1.7f), 0.14f * hs}, X, Z, 0.03f, 0.008f, On(kHead)}},
                       6, kTxGear, true, true);
            break;
        }
        default:
            break;
    }
    // The hood lies folded behind the neck and follows the spine and neck, not the head. It takes
    // its paint from the same region as the headgear.
    if (o.top == Top::Hoodie)
        B.Tube({{{0, 1.5f, 0.08f}, X, Z, 0.13f, 0.06f, On(kSpine1)},
                {{0, 1.58f, 0.1f}, X, Z, 0.12f, 0.05f, Blend(kSpine1, kNeck, 0.5f)},
                {{0, 1.63f, 0.1f}, X, Z, 0.1f, 0.035f, On(kNeck)}},
               8, kTxGear, true, true);
}

// Painting the texture.
struct Painter {
    Image img{kTex, kTex};
    // Has no default value, so it must be set before the first Fill.
    uint32_t seed;
    // Positions outside the picture land on its border. Channels are clamped before the conversion
    // because the grain in Fill may brighten a colour past 1, which would not fit in a byte.
    void Put(int x, int y, Rgb c) {
        x = std::clamp(x, 0, kTex - 1);
        y = std::clamp(y, 0, kTex - 1);
        auto q = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
        img.at(x, y) = {q(c.r), q(c.g), q(c.b), 255};
    }
    // Fills a region with f(u, v), u and v in 0..1 across it (v = 0 at the region's top).
    template <typename F>
    void Fill(Region r, F f) {
        int x0 = int(r.u0 * kTex), y0 = int(r.v0 * kTex), w = int(r.w * kTex), h = int(r.h * kTex);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Samples at pixel centres, so u and v never reach 0 or 1 exactly; conditions on
                // the region's edges need a width, not an equality.
                float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
                // A grain laid over every region, in coordinates local to it. The noise moves a
                // quarter step per pixel, which makes the specks a few pixels wide.
                float n = 0.92f + 0.16f * TileNoise(float(x) * 0.25f, float(y) * 0.25f, 64, seed);
                Put(x0 + x, y0 + y, Scale(f(u, v), n));
            }
    }
};

// Colours one point of the trousers. It serves both the leg region and the strip of trousers at
// the bottom of the torso. Styles without a pattern here return the plain base, and some get their
// details in PaintTexture.
Rgb Cloth(Rgb base, float u, float v, Legs style, Rgb trim) {
    switch (style) {
        case Legs::Camo: {
            float n = TileNoise(u * 9, v * 14, 9, 7) + 0.5f * TileNoise(u * 19, v * 27, 19, 3);
            // The higher limit must be tested first, since values above 1.0 also pass 0.75.
            return n > 1.0f ? trim : n > 0.75f ? Mix(base, Hex(0x7a6a48), 0.6f) : base;
        }
        case Legs::Plaid: {
            // Stripes a sixteenth of the way round and a twentieth of the way down, four of each:
            // cells 0, 4, 8 and 12 around, and 0, 5, 10 and 15 down.
            bool a = int(u * 16) % 4 == 0, b = int(v * 20) % 5 == 0;
            return a || b ? trim : base;
        }
        case Legs::Jeans:
            return Mix(base, Hex(0x8aa0c0), 0.12f * std::fabs(std::sin(v * 60 + u * 20)));
        case Legs::Worn:
            return Mix(base, Hex(0x3a3024), TileNoise(u * 7, v * 9, 7, 11) * 0.45f);
        default:
            return base;
    }
}

// Within a region the conditions work as layers: a later one paints over what an earlier one left,
// so their order decides what is on top.
Image PaintTexture(const Outfit& o, uint32_t seed) {
    Painter p;
    p.seed = seed;
    Rgb skin = o.skin, dark = Scale(o.skin, 0.7f);
    const bool longTop = o.top == Top::Coat;
    // Torso: v = 0 at the neck (top of the region), 1 at the hips; the front is at u = 0.75.
    p.Fill(kTxTorso, [&](float u, float v) {
        // Distances from the centre lines of chest and back, as fractions of the way round the
        // body; 0.25 reaches the side.
        float front = std::fabs(u - 0.75f), back = std::fabs(u - 0.25f);
        Rgb c = o.topColour;
        switch (o.top) {
            case Top::Tank:
                // The neckline narrows as it goes down, from 0.12 to either side at the collar to
                // 0.09 at v = 0.3. The second condition cuts the armholes, at u = 0.5 and around
                // the seam, where one hole is split between u < 0.07 and u > 0.93.
                if (v < 0.3f && (front < 0.12f - v * 0.1f || back < 0.1f))
                    c = skin;
                else if (v < 0.55f && (std::fabs(u - 0.5f) < 0.07f || u < 0.07f || u > 0.93f))
                    c = skin;
                break;
            case Top::Tee:
                if (v < 0.12f && front < 0.08f) c = skin;
                if (front < 0.1f && v > 0.25f && v < 0.55f)
                    c = Mix(c, o.topTrim, 0.9f * (0.5f + 0.5f * std::sin(u * 200 + v * 40)));
                break;
            case Top::Tracksuit:
                // The side stripes sit at u = 0 and u = 0.5. The first lies on the seam, so it has
                // to be painted at both ends of the region.
                if (std::fabs(u - 0.0f) < 0.02f || std::fabs(u - 0.5f) < 0.02f || u > 0.98f)
                    c = o.topTrim;
                if (front < 0.006f) c = Hex(0xb0b0b0);
                if (v > 0.9f) c = Scale(c, 0.8f);
                if (v < 0.06f) c = Scale(c, 0.8f);
                break;
            case Top::Hoodie:
                if (front < 0.12f && v > 0.55f && v < 0.8f) c = Scale(c, 0.85f);
                if (front < 0.004f && v < 0.2f) c = o.topTrim;
                break;
            case Top::Jacket:
                if (front < 0.012f) c = Hex(0x909090);
                // The collar facing covers the zip painted just before, which therefore shows only
                // from v = 0.25 downwards.
                if (front < 0.05f && v < 0.25f)
                    c = o.top == Top::Jacket ? Scale(o.topTrim, 0.8f) : c;
                if (v > 0.88f) c = Scale(c, 0.7f);
                break;
            case Top::Jersey:
                if (int(v * 10) % 2 == 0) c = o.topTrim;
                if (v < 0.07f) c = Scale(o.topColour, 0.8f);
                break;
            case Top::Flannel: {
                bool a = int(u * 24) % 3 == 0, b = int(v * 18) % 3 == 0;
                // Where two stripes cross the trim is at full strength, and a single stripe gets
                // 45% of it, which reads as woven cloth.
                c = a && b ? o.topTrim : a || b ? Mix(o.topColour, o.topTrim, 0.45f) : o.topColour;
                if (front < 0.01f) c = Hex(0xd0d0c0);
                break;
            }
            case Top::Coat:
                if (front < 0.015f) c = o.topTrim;
                if (std::fabs(front - 0.05f) < 0.006f && int(v * 8) % 2 == 0) c = Hex(0x201810);
                c = Mix(c, Hex(0x2a2218), TileNoise(u * 11, v * 9, 11, 5) * 0.4f);
                break;
            case Top::Vest:
                c = front < 0.1f ? o.topTrim : o.topColour;
                if (std::fabs(front - 0.1f) < 0.008f) c = Hex(0xc0a060);
                if (v < 0.1f && front < 0.1f) c = skin;
                break;
        }
        if (o.braces && v < 0.8f &&
            (std::fabs(front - 0.07f) < 0.008f || std::fabs(back - 0.03f) < 0.008f))
            c = Hex(0x701010);
        // Trousers and belt go over whatever the garment painted. Between the rings at 0.98 m (v =
        // 0.875) and 1.08 m (v = 0.75), the belt from v = 0.86 to 0.8 runs from about 0.99 to 1.04
        // m. A coat has no belt.
        if (v > 0.86f || (longTop && v > 0.95f)) {
            c = Cloth(o.legColour, u, v, o.legs, o.legTrim);  // trousers up to the belt
        } else if (v > 0.8f && !longTop) {
            c = o.legs == Legs::Tracksuit ? o.legColour : Hex(0x1a120c);
            if (front < 0.02f && o.legs != Legs::Tracksuit) c = Hex(0xc0b080);
        }
        // Comes after the belt so that the bib covers it in front.
        if (o.legs == Legs::Overalls && v > 0.45f && front < 0.13f) c = o.legColour;  // the bib
        if (o.legs == Legs::Overalls && v > 0.45f && v < 0.8f && std::fabs(front - 0.1f) < 0.012f)
            c = Scale(o.legColour, 0.7f);
        return c;
    });
    // Arms: v = 0 at the shoulder, 1 at the wrist.
    for (Region r : {kTxArmL, kTxArmR})
        p.Fill(r, [&](float u, float flipped) {
            // Tube puts ring 0, the shoulder, on the region's bottom edge, so v is turned round to
            // count from the shoulder.
            float v = 1 - flipped;
            // A sleeve of 0.4 ends at v = 0.392, between the third and fourth of the arm's eight
            // rings, about 17 cm past the shoulder joint.
            Rgb c = v < o.sleeve * 0.98f || (o.sleeve > 0.9f) ? o.topColour : skin;
            if (o.top == Top::Tracksuit && std::fabs(u - 0.25f) < 0.04f) c = o.topTrim;
            if (o.top == Top::Flannel && (int(u * 12) % 3 == 0 || int(v * 16) % 3 == 0))
                c = Mix(o.topColour, o.topTrim, 0.45f);
            if (o.top == Top::Jersey && o.sleeve < 0.5f && v < o.sleeve) c = o.topTrim;
            if (o.top == Top::Vest) c = v < 0.4f ? Hex(0x151515) : skin;
            if (o.sleeve > 0.9f && v > 0.9f) c = Scale(o.topColour, 0.75f);
            return c;
        });
    // The fist's first ring is at the wrist, so v above 0.8 shades the place where the hand joins
    // the arm.
    p.Fill(kTxHand, [&](float u, float v) { return v > 0.8f ? Scale(skin, 0.85f) : skin; });
    p.Fill(kTxNeck, [&](float, float) { return o.top == Top::Hoodie ? o.topColour : skin; });
    // Legs: v = 0 at the hip, 1 at the ankle.
    p.Fill(kTxLeg, [&](float u, float flipped) {
        // Turned round as for the arms, because the leg's rings run from the hip down.
        float v = 1 - flipped;
        Rgb c = Cloth(o.legColour, u, v, o.legs, o.legTrim);
        if (o.legs == Legs::Tracksuit && (std::fabs(u - 0.0f) < 0.03f || u > 0.97f)) c = o.legTrim;
        if (o.legs == Legs::Overalls && v < 0.05f) c = Scale(c, 0.8f);
        // The eighth power leaves narrow bands of shine, at the front and back of the leg where
        // the sine peaks.
        if (o.legs == Legs::Leather)
            c = Mix(c, Hex(0x505058), 0.3f * std::pow(std::fabs(std::sin(u * 6.28f)), 8.0f));
        // Turned-up hems; of the outfits above, only the first has all three.
        if (o.legs == Legs::Jeans && o.top == Top::Jacket && o.hair == Hair::Bald && v > 0.9f)
            c = Mix(c, Hex(0xb0c0e0), 0.6f);
        if (o.legs == Legs::Worn && std::fabs(v - 0.45f) < 0.04f && std::fabs(u - 0.7f) < 0.06f)
            c = Hex(0x6a5a40);
        // Footwear that is greener than it is red counts as wellingtons. v = 0.75 is the seventh
        // of the leg's nine rings, so the shaft reaches up to 55% of the way down the calf.
        if (o.legs == Legs::Overalls && o.shoes.g > o.shoes.r && v > 0.75f)
            c = o.shoes;  // wellingtons
        return c;
    });
    p.Fill(kTxShoe, [&](float u, float v) {
        Rgb c = o.shoes;
        if (v > 0.85f) c = o.shoeTrim;  // sole toward the tip region
        if (std::fabs(u - 0.5f) < 0.05f) c = o.shoeTrim;
        if (u < 0.06f || u > 0.94f) c = Scale(o.shoeTrim, 0.9f);
        return c;
    });
    // Head: v = 0 at the crown, 1 at the chin; the face is centred at u = 0.75.
    p.Fill(kTxHead, [&](float u, float v) {
        // The nose is at 0 and the sides of the head at -1 and 1. The region's left half is the
        // back of the head, where fx runs on down to -3.
        float fx = (u - 0.75f) * 4;  // -1..1 across the face
        float fy = v;
        Rgb c = skin;
        bool hairCover = o.hair == Hair::Short || o.hair == Hair::Long || o.hair == Hair::Mohawk;
        // A shaved head gets a tint of stubble, stronger beside a mohawk. Heads with a cap, beanie
        // or bandana skip both branches and stay skin-coloured under it.
        if (o.hair == Hair::Bald || o.hair == Hair::Mohawk) {
            if (fy < 0.45f) c = Mix(skin, o.hairColour, o.hair == Hair::Mohawk ? 0.35f : 0.18f);
        } else if (hairCover && (fy < 0.28f || (std::fabs(fx) > 1.1f && fy < 0.55f))) {
            c = o.hairColour;
        }
        if (o.hair == Hair::Long && std::fabs(fx) > 0.9f && fy < 0.8f) c = o.hairColour;
        // Brows, eyes, nose shadow, mouth: bold enough to read on a card.
        auto near = [](float a, float b, float r) { return std::fabs(a - b) < r; };
        if (std::fabs(fx) < 1.0f) {
            for (float ex : {-kEyeX, kEyeX}) {
                // The brow slants down toward the nose: a fighter's frown.
                float browY = kEyeY - 0.06f + 0.03f * (std::fabs(fx) - kEyeX);
                if (near(fx, ex, 0.22f) && near(fy, browY, 0.02f))
                    c = Mix(Scale(o.hairColour, 0.55f), Hex(0x1a1410), 0.5f);
                // White, iris and pupil are painted in this order, each smaller one over the last.
                // On the head's 128 x 256 pixels the white is about 5 pixels to either side of its
                // centre and 6 up and down.
                if (near(fx, ex, 0.17f) && near(fy, kEyeY, 0.024f)) c = Hex(0xf4f0ea);
                if (near(fx, ex, 0.08f) && near(fy, kEyeY, 0.024f)) c = Hex(0x3a2a1c);
                if (near(fx, ex, 0.04f) && near(fy, kEyeY, 0.016f)) c = Hex(0x0c0806);
                if (near(fx, ex, 0.18f) && near(fy, kEyeY + 0.027f, 0.006f))
                    c = Mix(c, dark, 0.6f);
            }
            if (near(fx, 0, 0.3f) && near(fy, 0.72f, 0.016f)) c = Hex(0x6a2a24);
            if (near(fx, 0, 0.22f) && near(fy, 0.745f, 0.01f)) c = Mix(c, dark, 0.5f);
            if (near(fx, 0.06f, 0.08f) && near(fy, 0.58f, 0.05f)) c = Mix(c, dark, 0.3f);
            // The beard's upper edge is at 0.64 by the ears and dips to 0.70 under the nose. It is
            // painted after the mouth, so the mouth's rectangle has to be left out or the beard
            // would cover it.
            if (o.beard && fy > 0.64f + 0.06f * (1 - std::fabs(fx)) &&
                !(near(fx, 0, 0.3f) && near(fy, 0.72f, 0.02f)))
                c = Mix(c, o.hairColour, 0.85f);
            if (o.moustache && near(fy, 0.67f, 0.03f) && std::fabs(fx) < 0.35f) c = o.hairColour;
            if (o.top == Top::Coat && near(fx, 0.05f, 0.1f) && near(fy, 0.6f, 0.04f))
                c = Hex(0xc05040);
        } else if (o.beard && fy > 0.62f && std::fabs(fx) < 1.4f) {
            c = Mix(c, o.hairColour, 0.85f);
        }
        return c;
    });
    // The sine goes round about fourteen times across the region, which draws that many light and
    // dark strands.
    p.Fill(kTxHair, [&](float u, float v) {
        return Mix(o.hairColour, Scale(o.hairColour, 0.6f), 0.5f + 0.5f * std::sin(u * 90));
    });
    // One region for headgear and hood together, so the last matching condition decides for both.
    // On a cap, v above 0.8 is the band along the rim, because the dome's first ring is the
    // lowest.
    p.Fill(kTxGear, [&](float u, float v) {
        Rgb c = o.hair == Hair::Beanie || o.hair == Hair::Bandana ? o.hairColour : o.topTrim;
        if (o.hair == Hair::Cap || o.hair == Hair::CapBack)
            c = v > 0.8f ? o.topColour : Hex(0x181818);
        if (o.hair == Hair::Beanie && int(v * 12) % 2 == 0) c = Scale(c, 0.8f);
        if (o.hair == Hair::Bandana && (int(u * 20 + v * 20) % 5 == 0)) c = Hex(0xf0f0f0);
        if (o.top == Top::Hoodie && o.hair != Hair::Cap) c = o.topColour;
        return c;
    });
    return p.img;
}

}  // namespace

std::vector<FighterModel> BuildFighterModels() {
    std::vector<FighterModel> out;
    const RigMatrices& bind = CalibrationPose();
    for (int type = 0; type < 14; ++type) {
        const Outfit& o = kOutfits[type];
        Builder B;
        B.mesh.name = "body";
        B.mesh.texSets = 1;
        AddBody(B, o);
        FighterModel m;
        m.path = std::string("Meshes/Fighters/") + o.folder + "/" + o.file;
        // Drops the two characters of ".x": metalowiec.x gives metalowiec.jpg.
        m.texture = std::string(o.file).substr(0, std::string(o.file).size() - 2) + ".jpg";
        m.portrait = std::string("textures/loading/") + o.portrait + ".png";
        XMaterial mat;
        mat.diffuse[0] = mat.diffuse[1] = mat.diffuse[2] = mat.diffuse[3] = 1;
        mat.power = 12;
        mat.specular[0] = mat.specular[1] = mat.specular[2] = 0.15f;
        // A bare file name, so the texture has to lie in the mesh's own folder, where
        // WriteFighterModels puts it.
        mat.textureFilename = m.texture;
        B.mesh.materials.push_back(mat);
        // Skin: one bone record per bone that weighs anything.
        B.mesh.hasSkin = true;
        // From a bone's number in the rig to its place in mesh.bones. Records are made when a bone
        // is first needed, so a bone without weight gets none.
        std::map<int, size_t> slot;
        for (uint32_t v = 0; v < B.weights.size(); ++v) {
            const Weight& w = B.weights[v];
            float ws[2] = {1 - w.w1, w.w1};
            for (int k = 0; k < 2; ++k) {
                int b = w.bone[k];
                // On() names the same bone twice. The first entry then takes the whole weight and
                // the second becomes 0 and is skipped, so the vertex isn't listed twice under one
                // bone.
                float weight = w.bone[0] == w.bone[1] ? (k == 0 ? 1.0f : 0.0f) : ws[k];
                if (weight <= 0) continue;
                auto it = slot.find(b);
                if (it == slot.end()) {
                    XSkinBone bone;
                    bone.name = kRigBones[b].name;
                    // Takes a vertex from the model into the bone's own space. With the
                    // calibration pose itself, offset and pose cancel out and the mesh keeps its
                    // shape.
                    MatrixInverse(bind[b], bone.offset);
                    // The size is read before the record is pushed, so it is the index that the
                    // new record is about to get.
                    it = slot.emplace(b, B.mesh.bones.size()).first;
                    B.mesh.bones.push_back(bone);
                }
                B.mesh.bones[it->second].vertices.push_back(v);
                B.mesh.bones[it->second].weights.push_back(weight);
            }
        }
        B.mesh.maxWeightsPerVertex = 2;
        // Three corners with two bones each.
        B.mesh.maxWeightsPerFace = 6;
        // Leaves B.mesh moved from, so everything that reads the builder has to come before this.
        m.mesh = std::move(B.mesh);
        // Seeds run from 101 to 192 in steps of 7, so each fighter gets its own grain and gets the
        // same one on every run.
        m.image = PaintTexture(o, 101 + uint32_t(type) * 7);
        for (int e = 0; e < 2; ++e)
            m.eyes[e] = {kTxHead.u0 + kTxHead.w * (0.75f + (e ? kEyeX : -kEyeX) / 4),
                         kTxHead.v0 + kTxHead.h * kEyeY};
        out.push_back(std::move(m));
    }
    return out;
}

// Blends linearly: each vertex is moved by every bone that lists it, and the results are added by
// weight. The outputs must not be the mesh's own vectors, since they are cleared before the mesh
// is read.
void PoseModel(const XMeshData& mesh, const RigMatrices& pose, std::vector<Vec3>& positions,
               std::vector<Vec3>& normals) {
    positions.assign(mesh.positions.size(), Vec3{});
    normals.assign(mesh.positions.size(), Vec3{});
    for (const XSkinBone& bone : mesh.bones) {
        // Bones are matched by name, so the mesh may list them in any order. A bone that the rig
        // doesn't know is skipped, and its share is then missing from the vertices' sums.
        int b = 0;
        while (b < kRigBoneCount && bone.name != kRigBones[b].name) ++b;
        if (b == kRigBoneCount) continue;
        // The offset acts first, into the bone's space, and the pose then carries the vertex to
        // where the bone is now.
        Mat4 m = bone.offset * pose[b];
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            uint32_t v = bone.vertices[i];
            positions[v] += Vec3TransformCoord(mesh.positions[v], m) * bone.weights[i];
            normals[v] += Vec3TransformNormal(mesh.normals[v], m) * bone.weights[i];
        }
    }
    // Adding normals turned by different bones gives a vector shorter than 1, so the length is
    // restored at the end.
    for (Vec3& n : normals) n = Vec3Normalize(n);
}

// Stops at the first failure and returns false; files already written stay on disk.
bool WriteFighterModels(const std::string& dir) {
    for (const FighterModel& m : BuildFighterModels()) {
        XSceneData scene;
        XFrameData frame;
        frame.name = "Body";
        frame.meshes.push_back(m.mesh);
        scene.frames.push_back(std::move(frame));
        std::string folder = m.path.substr(0, m.path.find_last_of('/'));
        // Must come before both writes. The texture goes into the same folder, so creating it once
        // per model is enough.
        if (!MakeParentDirs(dir, m.path)) return false;
        if (!XSaveScene(JoinDataPath(dir, m.path), scene, true)) return false;
        if (!WriteJpg(dir, folder + "/" + m.texture, m.image, 92)) return false;
    }
    return true;
}
