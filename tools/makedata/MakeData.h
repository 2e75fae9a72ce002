#pragma once
// Writes the game's data tree from code, deterministically.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math3D.h"

struct XSceneData;

bool WriteDataTree(const std::string& dir);

// One writer per kind of data; each returns false when a file could not be written.
bool WriteEngineTextures(const std::string& dir);
bool WriteEngineMaps(const std::string& dir);
bool WriteEffects(const std::string& dir);
bool WriteLang(const std::string& dir);
bool WriteSkeleton(const std::string& dir);
// The skeleton file's contents: the frames in the calibration pose and every move's set.
XSceneData BuildSkeletonScene();
// The fourteen fighter models with their textures.
bool WriteFighterModels(const std::string& dir);
// The fighters' loading-screen portraits, drawn from the models.
bool WritePortraits(const std::string& dir);
// The nineteen weapon meshes with their textures and sounds.
bool WriteWeapons(const std::string& dir);
// How high above the floor a weapon's origin rests with the weapon turned by `orientation`
// (the mesh file name, any case).
float WeaponRestHeight(const std::string& file, const Quat& orientation);
// One picture per fighter in a few poses, for looking at (not part of the data tree).
bool WriteFighterSheets(const std::string& dir);
bool WriteWeaponSheet(const std::string& dir);
// A weapon (type 1..19) drawn whole from its mesh on clear ground, leaning across the picture.
struct Image;
Image DrawWeapon(int type, int width, int height, int supersample);
// The menus' pictures: the control atlas, the cursor, the backgrounds and every screen's sheet.
bool WriteMenuArt(const std::string& dir);
// The story's comic slides and the layers blended over them, drawn from the arenas of a tree
// that holds everything else.
bool WriteComicSlides(const std::string& dir);
// The words drawn on a comic page: its caption and what is said in its balloons.
struct ComicWords {
    std::string slide;  // "slide_04a"
    std::u16string caption;
    std::vector<std::u16string> said;
    // Where the caption's lettering and its box end, and the right edge of its panel.
    float captionTextRight;
    float captionBoxRight;
    float panelRight;
    // Each balloon's outline and lettering, and the panel it is drawn in.
    struct Balloon {
        float left, top, right, bottom;
        float textLeft, textRight;
        float panelLeft, panelTop, panelRight, panelBottom;
    };
    std::vector<Balloon> balloons;
};
std::vector<ComicWords> ComicPageWords();
// Only the pictures named by their data paths ("textures/menu/controls.png").
bool WriteMenuArtFiles(const std::string& dir, const std::vector<std::string>& only);
bool WriteMenuSounds(const std::string& dir);
bool WriteLoadingSheets(const std::string& dir);
// Each location's loading picture, shadow texture and cube maps, and the loading frame.
bool WriteLocations(const std::string& dir);
// Menu sounds, both fighters' sound sets and the music.
bool WriteSounds(const std::string& dir);

// The intro clip lg.iva: pictures, sound and their encoding.
bool WriteIntroVideo(const std::string& dir);
constexpr int kIntroWidth = 1280, kIntroHeight = 720, kIntroFps = 25, kIntroFrames = 125;
// Picture `index` of the clip, RGBA rows top first.
void IntroFrame(int index, std::vector<uint8_t>& rgba);
// The clip's sound: 44100 Hz stereo, interleaved.
std::vector<int16_t> IntroSound();

// Draws the menu frame from the data tree in dataDir at the size given, into a PNG file, with
// the profiles of the tree's profile.prf: the screen named (its class name without "Menu", in
// any case) over the screens it opens from, or one of every control.
int WriteMenuShot(const std::string& dataDir, const std::string& outPng, int width, int height,
                  const std::string& screenName = "");
// The eight arena files with their meshes, lightmaps, textures, props and sounds.
bool WriteArenas(const std::string& dir);
bool WriteArenaSounds(const std::string& dir);
// Draws each arena of a written data tree from a fixed viewpoint into shotDir as PNG files.
bool WriteArenaShots(const std::string& dataDir, const std::string& shotDir);
// The loading pictures and the location screen's cards, drawn from the arenas of a tree that
// holds everything else.
bool WriteLocationCards(const std::string& dir);
// A picture of an arena seen from eye toward at, fov the vertical angle in radians.
struct ArenaView {
    int location;
    Vec3 eye, at;
    float fov;
    int width, height;
};
// Draws each view from the arenas of a tree that holds everything else, out[i] of views[i].
bool DrawArenaViews(const std::string& dir, const std::vector<ArenaView>& views,
                    std::vector<Image>& out);
// How far the cage's eight fence panels stand from its middle, metres.
constexpr float kCageFenceApothem = 3.7f;
// Where each panel of a comic page (its name, "slide_04a") lies on it and what it shows.
struct ComicPanel {
    int x, y;
    ArenaView view;
};
std::vector<ComicPanel> ComicPanels(const std::string& slide);
// The side view of the shots, looking at the fighters' start marks.
void PlaceShotCamera(float aspect);
// The arena files makedata writes, in location order.
extern const char* const kArenaFiles[8];
// The seed files of the readers' fuzz targets: DIR/NAME/... for each target NAME.
bool WriteFuzzSeeds(const std::string& dir);

// The language file's text, as written into lang.ini.
std::u16string LangIniText();
// The text of an effect file makedata writes ("default", "dynamic", "AnimMesh", "shadow",
// "menu"), or null.
const char* EffectSource(const std::string& name);

// The frame just drawn, read back from the device into a PNG file.
bool WriteFramePng(const std::string& outPng, int width, int height);
