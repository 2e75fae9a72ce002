/*
 * Writes small sample files for the readers of settings, profiles, language tables, models,
 * textures, pictures, sounds, effects, arenas and clips, sorted into subfolders of one output
 * folder. WriteFuzzSeeds runs the writers in turn, and each returns false as soon as one of its
 * files cannot be made. Most samples are built in memory from constants and simple formulas and go
 * through the program's own encoders; a few are typed out as text or bytes. Settings and profiles
 * differ: their writers save into the working folder, so SavedAs changes that folder for the whole
 * process, and the settings are varied through globals.
 */
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Config.h"
#include "game/ArenaFile.h"
#include "makedata/Audio.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "platform/gfx/Dds.h"
#include "platform/video/ClipWriter.h"
#include "platform/xfile/XData.h"
#include "platform/xfile/XScene.h"
#include "profile/Profile.h"

namespace {

// The game's settings and profile writers save into the working folder: they run in dir,
// and what they wrote moves to its seed name.
template <typename Save>
bool SavedAs(const std::string& dir, const char* written, const std::string& seed, Save save) {
    char previous[4096];
    // The folders are made while a relative dir still resolves, and chdir comes last, so a failure
    // in this test leaves the working folder as it was. getcwd also fails when the path does not
    // fit the buffer.
    if (!getcwd(previous, sizeof previous) || !MakeParentDirs(dir, seed) || chdir(dir.c_str()) != 0)
        return false;
    save();
    // With an empty dir the path is just the written name, looked up in the working folder, which
    // is now dir.
    std::vector<uint8_t> bytes = ReadDataFile("", written);
    // Settings are saved twice under the same name. Without the removal, a second save that wrote
    // nothing would pick up the first one's bytes and pass as good.
    std::remove(written);
    // Going back must come before WriteDataFile below: a relative dir would otherwise be resolved
    // inside itself.
    bool back = chdir(previous) == 0;
    return back && !bytes.empty() && WriteDataFile(dir, seed, bytes);
}

// SaveConfig is called without arguments, so the two settings seeds differ only through the
// globals set between the saves. Those globals keep the last values after the return.
bool WriteSettingsSeeds(const std::string& dir) {
    SetDefaultConfig();
    bool ok = SavedAs(dir, "config.cfg", "config/defaults.cfg", SaveConfig);
    g_VideoSettings.width = 800;
    g_VideoSettings.height = 600;
    g_VideoSettings.fullscreen = 0;
    // The 30 bytes are 14 characters and the terminating zero, 15 units of two bytes. A different
    // path needs a different count.
    std::memcpy(g_SoundSettings.musicDirectory, u"sounds\\mymusic", 30);
    ok = ok && SavedAs(dir, "config.cfg", "config/windowed.cfg", SaveConfig);

    CProfileList list;
    list.AddProfile(u"Marta", 2);
    list.AddProfile(u"Tomek", 5);
    // Fetched after both AddProfile calls, so the pointer does not depend on records staying in
    // place while the list grows.
    ProfileRecord* p = list.GetProfile(1);
    p->storyProgress = 3;
    p->points = 1200;
    p->weaponUnlocked[4] = 1;
    p->weaponUses[4] = 17;
    p->attackUses[2] = 40;
    p->gamesPerLocation[1] = 6;
    p->distance = 1534.5;
    list.SetCurrent(1);
    return ok && SavedAs(dir, "profile.prf", "profile/two.prf", [&] { list.Save(); });
}

// Puts the byte-order mark first, then two bytes for each code unit. The ś of the sample, 0x015B,
// becomes 5B 01 in little-endian order and 01 5B in big-endian.
std::vector<uint8_t> Utf16(const std::u16string& text, bool bigEndian) {
    std::vector<uint8_t> out =
        bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
    for (char16_t c : text) {
        uint8_t lo = uint8_t(c), hi = uint8_t(c >> 8);
        out.insert(out.end(), bigEndian ? std::initializer_list<uint8_t>{hi, lo}
                                        : std::initializer_list<uint8_t>{lo, hi});
    }
    return out;
}

bool WriteIniSeeds(const std::string& dir) {
    // One text covers several cases: a comment line, blanks around an equals sign, a letter
    // outside ASCII, an empty line, and a second section whose name differs from the first only in
    // case and which repeats one of its keys.
    const std::u16string text =
        u"; language\r\n[TEXTS]\r\nMP_DEFNAME = Gracz\r\nMENU_QUIT=Wyjście\r\n\r\n"
        u"[texts]\r\nMP_DEFNAME=ignored\r\n[Fonts]\r\nMenu=Arial\r\n";
    // Unlike the UTF-16 samples, this one carries no byte-order mark and ends its lines with a
    // bare LF.
    const char* utf8 = "[TEXTS]\nMP_DEFNAME=Hráč\nMENU_QUIT=Kilépés\n";
    return WriteDataFile(dir, "ini/le.ini", Utf16(text, false)) &&
           WriteDataFile(dir, "ini/be.ini", Utf16(text, true)) &&
           WriteDataFile(dir, "ini/utf8.ini", std::vector<uint8_t>(utf8, utf8 + std::strlen(utf8)));
}

// A unit cube with two materials and two bones. The bone names must match the frames SmallScene
// creates, since the skin refers to them by name.
XMeshData SkinnedBox() {
    XMeshData m;
    m.name = "Box";
    // The three low bits of i are the corner's x, y and z: corner 5, binary 101, is at (1, 0, 1).
    // The index and bone lists below rely on this numbering.
    for (int i = 0; i < 8; ++i)
        m.positions.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    // Two triangles for each side, in the order z=0, z=1, y=0, y=1, x=0, x=1.
    m.indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    // The eight corners are shared between sides, so each normal points from the cube's centre out
    // through its corner instead of straight off one side.
    for (const Vec3& p : m.positions)
        m.normals.push_back(Vec3Normalize(p - Vec3{0.5f, 0.5f, 0.5f}));
    m.texSets = 1;
    for (const Vec3& p : m.positions) m.tex[0].push_back({p.x, p.y});
    m.faceAttributes.assign(12, 0);
    // Triangles 0 to 5 keep material 0, skin; 6 to 11 take material 1, cloth. The numbers index
    // the materials list set below.
    for (int t = 6; t < 12; ++t) m.faceAttributes[t] = 1;
    XMaterial skin, cloth;
    skin.textureFilename = "skin.jpg";
    cloth.diffuse[0] = 0.3f;
    m.materials = {skin, cloth};
    m.hasSkin = true;
    m.maxWeightsPerVertex = 2;
    m.maxWeightsPerFace = 4;
    // Corner numbers and weights run in parallel. Corners 2 and 3 belong to both bones with 0.5
    // each and the others to one bone with 1, so every corner's weights add up to 1 and none
    // exceeds the two bones declared above.
    m.bones.push_back({"Bip01", {0, 1, 2, 3}, {1, 1, 0.5f, 0.5f}, MatrixIdentity()});
    m.bones.push_back(
        {"Bip01_Spine", {2, 3, 4, 5, 6, 7}, {0.5f, 0.5f, 1, 1, 1, 1}, MatrixTranslation(0, -1, 0)});
    return m;
}

XSceneData SmallScene() {
    XSceneData s;
    s.ticksPerSecond = 30;
    XFrameData root, spine;
    root.name = "Bip01";
    root.transform = MatrixTranslation(0, 1, 0);
    spine.name = "Bip01_Spine";
    spine.transform = MatrixTranslation(0, 1, 0);
    // push_back stores a copy, so spine has to be complete by now; later changes to it would not
    // reach the scene. The same goes for root and body when they enter s.frames.
    root.children.push_back(spine);
    XFrameData body;
    body.name = "Body";
    body.meshes.push_back(SkinnedBox());
    s.frames = {root, body};
    XAnimationData a;
    a.frameName = "Bip01_Spine";
    // Key times are in ticks: at 30 ticks per second the set lasts one second. This bone has
    // rotation and position keys and the other only scale keys, so tracks of unequal length and
    // missing tracks both occur.
    a.rotation = {{0, QuatIdentity()}, {30, QuatRotationAxis({0, 0, 1}, 0.5f)}};
    a.position = {{0, {0, 1, 0}}, {15, {0, 1.2f, 0}}, {30, {0, 1, 0}}};
    XAnimationData b;
    b.frameName = "Bip01";
    b.scale = {{0, {1, 1, 1}}, {30, {1, 0.9f, 1}}};
    s.animationSets = {{"bend", {a, b}}};
    return s;
}

// Frames that take their mesh and a child frame by reference; faces with normals of their own.
const char* kReferences = R"(xof 0303txt 0032
template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
Material Red { 1.0;0.0;0.0;1.0;; 5.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
Mesh Plate { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 4;0,1,2,3;, 3;0,2,1;;
  MeshNormals { 2; 0;0;-1.0;, 0;0;1;; 2; 4;0,0,0,0;, 3;1,1,1;; }
  MeshMaterialList { 1; 2; 0, 0;; {Red} } }
Frame Hand { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1.5,0,1;; } { Plate } }
Frame Arm { { Hand } Frame Elbow { } }
AnimationSet Wave { Animation { {Hand} AnimationKey { 4; 1; 0; 16; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;; } } }
)";

// The first two files hold the same document as text and as binary, so their readings can be
// compared. The third is the typed text, copied without its terminating zero.
bool WriteXSeeds(const std::string& dir) {
    XDocument doc = XSceneToDocument(SmallScene());
    std::vector<uint8_t> refs(kReferences, kReferences + std::strlen(kReferences));
    return WriteDataFile(dir, "xfile/scene_text.x", XWrite(doc, false)) &&
           WriteDataFile(dir, "xfile/scene_binary.x", XWrite(doc, true)) &&
           WriteDataFile(dir, "xfile/references.x", refs);
}

std::vector<uint8_t> Pattern(int w, int h, int seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    // The sum is cut to its low byte: byte 7 with seed 0 is 259, stored as 3. The seed shifts all
    // values, which tells surfaces of equal size apart.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37 + seed * 91);
    return px;
}

bool WriteDdsSeeds(const std::string& dir, const std::string& folder) {
    DdsImage flat;
    flat.width = flat.height = 4;
    flat.levels = 3;
    // Each level halves the side: 4, 2, 1. The number of surfaces has to agree with levels.
    for (int l = 0; l < 3; ++l) flat.surfaces.push_back(Pattern(4 >> l, 4 >> l, l));
    DdsImage cube;
    cube.width = cube.height = 2;
    cube.levels = 2;
    cube.cube = true;
    // A face's levels stay together before the next face starts, giving twelve surfaces. Seeding
    // by face makes a mixed-up face order visible.
    for (int f = 0; f < 6; ++f)
        for (int l = 0; l < 2; ++l) cube.surfaces.push_back(Pattern(2 >> l, 2 >> l, f));
    std::vector<std::vector<uint8_t>> chain;
    // The sides are 8, 4, 2 and 1, so the last two levels are smaller than the 4x4 block DXT
    // compresses.
    for (int l = 0; l < 4; ++l) chain.push_back(Pattern(8 >> l, 8 >> l, l));
    bool ok = WriteDataFile(dir, folder + "/argb_mips.dds", DdsEncodeArgb(flat)) &&
              WriteDataFile(dir, folder + "/cube.dds", DdsEncodeArgb(cube));
    for (int dxt : {1, 3, 5})
        ok = ok && WriteDataFile(dir, folder + "/dxt" + std::to_string(dxt) + ".dds",
                                 DdsEncodeDxt(chain, 8, 8, dxt));
    return ok;
}

bool WriteImageSeeds(const std::string& dir) {
    Image img(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.at(x, y) = {uint8_t(x * 32), uint8_t(y * 32), 128, uint8_t(255 - x * 8)};
    // An uncompressed and a run-length 2x2 TGA: the loader takes the format from the bytes.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    // Four pixels of three bytes follow the header; only the first byte changes, through 0, 60,
    // 120 and 180.
    for (int i = 0; i < 4; ++i) tga.insert(tga.end(), {uint8_t(i * 60), 90, 200});
    std::vector<uint8_t> rle = {0, 0, 10, 0, 0,  0, 0,    0,  0,  0,  0,  0,
                                2, 0, 2,  0, 32, 8, 0x83, 10, 20, 30, 255};
    DdsImage dds;
    dds.width = dds.height = 4;
    dds.levels = 1;
    dds.surfaces.push_back(Pattern(4, 4, 7));
    return WriteJpg(dir, "image/small.jpg", img, 80) && WritePng(dir, "image/small.png", img) &&
           WriteDataFile(dir, "image/small.tga", tga) && WriteDataFile(dir, "image/rle.tga", rle) &&
           WriteDataFile(dir, "image/small.dds", DdsEncodeArgb(dds));
}

// Samples are interleaved, so frames counts per channel: two channels and 32 frames give 64
// samples. Each channel is shifted by one radian to differ from the last, and the peak of 9000
// fits 16 bits. The rate is only recorded and does not alter the wave.
Pcm Tone(int channels, int rate, int frames) {
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm.samples.push_back(int16_t(9000 * std::sin(i * 0.3 + c)));
    return pcm;
}

bool WriteSoundSeeds(const std::string& dir) {
    std::vector<uint8_t> mono, stereo;
    // The && order matters: each Ogg buffer is filled by its encoder before the write that uses
    // it, and a failed encoding writes nothing.
    return WriteDataFile(dir, "wave/mono.wav", EncodeWave(Tone(1, 8000, 64))) &&
           WriteDataFile(dir, "wave/stereo.wav", EncodeWave(Tone(2, 22050, 32))) &&
           EncodeOgg(Tone(1, 8000, 400), -0.1f, mono) && WriteDataFile(dir, "ogg/mono.ogg", mono) &&
           EncodeOgg(Tone(2, 11025, 400), -0.1f, stereo) &&
           WriteDataFile(dir, "ogg/stereo.ogg", stereo);
}

// A clip in the intro's form, small: a few frames of moving bars and a short sound.
bool WriteClipSeeds(const std::string& dir) {
    ClipFormat f;
    f.width = 32;
    f.height = 24;
    f.fps = 10;
    f.quantizer = 8;
    // Must equal the rate given to Tone below, because WriteClip receives the bare samples without
    // their rate.
    f.sampleRate = 8000;
    f.soundQuality = -0.1f;
    // Red follows the pixel number and shifts by 40 per frame, modulo 256: pixel 10 of frame 2
    // gets 30 + 80 = 110.
    auto fill = [](int index, std::vector<uint8_t>& rgba) {
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = uint8_t(i / 4 * 3 + size_t(index) * 40);
            rgba[i + 1] = uint8_t(index * 20);
            rgba[i + 2] = 90;
            rgba[i + 3] = 255;
        }
    };
    return MakeParentDirs(dir, "clip/small.iva") &&
           WriteClip(JoinDataPath(dir, "clip/small.iva"), f, 4, fill, Tone(2, 8000, 2000).samples);
}

bool WriteEffectSeeds(const std::string& dir) {
    // The reader's target and the one that builds the programs share the seeds.
    for (const char* folder : {"effect/", "effectgl/"})
        for (const char* name : {"menu", "default"}) {
            // A name EffectSource does not know gives null, which fails the whole step instead of
            // leaving a seed out.
            const char* text = EffectSource(name);
            if (!text || !WriteDataFile(dir, std::string(folder) + name + ".fx",
                                        std::vector<uint8_t>(text, text + std::strlen(text))))
                return false;
        }
    return true;
}

}  // namespace

// A floor, a crate on it, a cart's frame on a wheel and a bat, with a light, an emitter, a sound
// and fog: one record of each kind and one joint of each kind, and an empty file's worth of
// tables.
bool WriteArenaSeeds(const std::string& dir) {
    auto object = [](uint32_t id, float y, const char* mesh, bool isStatic) {
        // Zeroing the record first keeps the fields not set here, and the unused tail of meshPath,
        // from carrying stray bytes into the file.
        ArenaObjectRecord r{};
        r.id = id;
        r.position[1] = y;
        r.orientation[3] = 1;
        r.scale[0] = r.scale[1] = r.scale[2] = 1;
        std::snprintf(r.meshPath, sizeof r.meshPath, "%s", mesh);
        r.mass = isStatic ? 0 : 10;
        r.isStatic = isStatic;
        return r;
    };
    // The ids 1 to 5 tie the tables together: shapes name their owner and joints their two objects
    // by id, so renumbering an object means changing those too.
    ArenaFile arena;
    arena.objects = {object(1, 0, "Meshes\\test\\floor.x", true),
                     object(2, 0.5f, "Meshes\\Dynamic\\skrzynka.x", false),
                     object(3, 0.5f, "Meshes\\Dynamic\\wozek_rama.x", false),
                     object(4, 0.3f, "Meshes\\Dynamic\\wozek_kolko.x", false)};
    ArenaShapeRecord box{};
    box.owner = 2;
    box.type = 1;
    box.size[0] = box.size[1] = box.size[2] = 1;
    // Copies the box to take over its size; only owner and type differ.
    ArenaShapeRecord wheel = box;
    wheel.owner = 4;
    wheel.type = 2;
    arena.shapes = {box, wheel};
    ArenaObjectRecord bat = object(5, 0.3f, "Meshes\\weapon\\kij.x", false);
    bat.weapon = 1;
    arena.objects.push_back(bat);
    // One joint of each kind, the last one to the static world.
    for (uint32_t type = JointBall; type <= JointFixed; ++type) {
        ArenaJointRecord j{};
        j.objectA = 3;
        // Object 1 is the floor, the static one; the other joints link the cart's frame, 3, to its
        // wheel, 4.
        j.objectB = type == JointFixed ? 1 : 4;
        j.type = type;
        j.axis1[1] = j.axis2[0] = 1;
        j.anchor[1] = 0.4f;
        // The limit is stored in every joint but only the hinge is marked breakable, so both
        // settings of the flag occur.
        j.breakable = type == JointHinge;
        j.breakLimit = 5;
        arena.joints.push_back(j);
    }
    arena.lightPresent = true;
    arena.emitters = {ArenaEmitterRecord{}};
    arena.sounds = {ArenaSoundRecord{}};
    return WriteDataFile(dir, "arena/small.arn", WriteArenaFile(arena)) &&
           WriteDataFile(dir, "arena/empty.arn", WriteArenaFile(ArenaFile{}));
}

// Stops at the first failure, leaving the files already written in place. The settings step fails
// if it cannot return to the starting folder, so the later steps never resolve a relative dir from
// the wrong place.
bool WriteFuzzSeeds(const std::string& dir) {
    return WriteSettingsSeeds(dir) && WriteIniSeeds(dir) && WriteXSeeds(dir) &&
           WriteDdsSeeds(dir, "dds") && WriteImageSeeds(dir) && WriteSoundSeeds(dir) &&
           WriteEffectSeeds(dir) && WriteArenaSeeds(dir) && WriteClipSeeds(dir);
}
