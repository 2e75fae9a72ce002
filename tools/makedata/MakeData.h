#pragma once
// Writes the game's data tree from code, deterministically.
#include <string>

bool WriteDataTree(const std::string& dir);

// One writer per kind of data; each returns false when a file could not be written.
bool WriteEngineTextures(const std::string& dir);
// Menu sounds, both fighters' sound sets and the music.
bool WriteSounds(const std::string& dir);
