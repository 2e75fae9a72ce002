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

// The seed files of the readers' fuzz targets: DIR/NAME/... for each target NAME.
bool WriteFuzzSeeds(const std::string& dir);

// The language file's text, as written into lang.ini.
std::u16string LangIniText();
// The text of an effect file makedata writes ("default", "dynamic", "AnimMesh", "shadow",
// "menu"), or null.
const char* EffectSource(const std::string& name);
