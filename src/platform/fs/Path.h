#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Game paths use backslashes and any letter case; on disk they resolve, component by
// component, to the entries under the working directory. A component that does not exist
// keeps the spelling the game gave it.
std::string ResolvePath(std::string_view gamePath);

// What a file the game reads is, for the largest size it may have.
enum class FileKind {
    Settings,  // config.cfg
    Profile,   // profile.prf
    Text,      // the language file, an object's sound list
    Arena,     // maps\*.arn
    Mesh,      // .x
    Image,     // textures, pictures
    Sound,     // .wav, an object's .ogg
    Music,     // the music tracks, and the player's own folder of them
    Effect,    // .fx
    Shader,    // shaders\*.sha
    Clip,      // the intro clip
};
uint64_t FileKindLimit(FileKind kind);

// True when a path names something inside the game folder: relative, with no ".." part.
bool InsideGameFolder(std::string_view gamePath);

// Opens a game path for reading. Only a regular file (after following links) no larger than
// its kind's limit is opened; anything else is as good as missing. Every kind but music
// reads only inside the game folder, since data files name the paths.
FILE* FsOpen(std::string_view gamePath, FileKind kind);

struct FindEntry {
    std::string name;  // the entry's name as it is on disk
    bool isDirectory = false;
    uint64_t size = 0;
};
// A directory search: the pattern's last component may hold * and ? (matched without
// regard to case); "." and ".." are left out; names come sorted without regard to case.
std::vector<FindEntry> FsFind(std::string_view gamePattern);

// True when a directory search for path finds an entry; false for null or empty paths.
bool FileExists(const char* path);

bool FsCreateDirectories(std::string_view gamePath);

// A whole file, opened as FsOpen does.
bool FsReadFile(std::string_view gamePath, std::vector<uint8_t>& out, FileKind kind);
// Writes a temporary file in the same folder and renames it over the target, so a failed
// write leaves the old file whole. A file that cannot be opened for writing is left alone;
// where the folder takes no temporary file, the file is written in place.
bool FsWriteFileAtomic(std::string_view gamePath, const void* data, size_t size);

// The C runtime's text mode of the game's own files: every 0x0A is written as 0x0D 0x0A,
// and 0x0D 0x0A reads back as 0x0A; every other byte is data.
std::vector<uint8_t> TextModeEncode(const void* data, size_t size);
std::vector<uint8_t> TextModeDecode(const uint8_t* data, size_t size);

// Wildcard match of * and ? without regard to ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view name);
