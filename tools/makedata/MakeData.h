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
// Menu sounds, both fighters' sound sets and the music.
bool WriteSounds(const std::string& dir);

// The language file's text, as written into lang.ini.
std::u16string LangIniText();
// The text of an effect file makedata writes ("default", "dynamic", "AnimMesh", "shadow",
// "menu"), or null.
const char* EffectSource(const std::string& name);
