#pragma once
// Writes the game's data tree from code, deterministically.
#include <string>

bool WriteDataTree(const std::string& dir);

// One writer per kind of data; each returns false when a file could not be written.
bool WriteEngineTextures(const std::string& dir);
bool WriteEngineMaps(const std::string& dir);
bool WriteEffects(const std::string& dir);
bool WriteLang(const std::string& dir);
bool WriteSkeleton(const std::string& dir);
// Menu sounds, both fighters' sound sets and the music.
bool WriteSounds(const std::string& dir);

// The eight arena files with their meshes, lightmaps, textures, props and sounds.
bool WriteArenas(const std::string& dir);
bool WriteArenaSounds(const std::string& dir);
// Draws each arena of a written data tree from a fixed viewpoint into shotDir as PNG files.
bool WriteArenaShots(const std::string& dataDir, const std::string& shotDir);
// The side view of the shots, looking at the fighters' start marks.
void PlaceShotCamera(float aspect);
// The arena files makedata writes, in location order.
extern const char* const kArenaFiles[8];

// The language file's text, as written into lang.ini.
std::u16string LangIniText();
// The text of an effect file makedata writes ("default", "dynamic", "AnimMesh", "shadow",
// "menu"), or null.
const char* EffectSource(const std::string& name);
