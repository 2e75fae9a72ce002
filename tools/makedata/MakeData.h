#pragma once
// Writes the game's data tree from code, deterministically.
#include <string>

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
// One picture per fighter in a few poses, for looking at (not part of the data tree).
bool WriteFighterSheets(const std::string& dir);
bool WriteWeaponSheet(const std::string& dir);
// Menu sounds, both fighters' sound sets and the music.
bool WriteSounds(const std::string& dir);

// The language file's text, as written into lang.ini.
std::u16string LangIniText();
// The text of an effect file makedata writes ("default", "dynamic", "AnimMesh", "shadow",
// "menu"), or null.
const char* EffectSource(const std::string& name);
