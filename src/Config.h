#pragma once
// The user settings: four fixed-size records kept in config.cfg, byte for byte.
#include <cstddef>
#include <cstdint>

enum TextureFilter : int32_t {
    FilterBilinear = 0,
    FilterTrilinear = 1,
    FilterAnisotropic2 = 2,
    FilterAnisotropic4 = 3,
    FilterAnisotropic8 = 4,
    FilterAnisotropic16 = 5,
    FilterAnisotropic32 = 6,
};

enum MusicSource : int32_t {
    MusicNone = 0,
    MusicGame = 1,
    MusicCD = 2,
    MusicDirectory = 3,
};

struct VideoSettings {
    int32_t width;
    int32_t height;
    uint8_t fullscreen;
    uint8_t padding0[3];
    int32_t worldTextureQuality;
    int32_t shadowTextureQuality;
    int32_t fighterTextureQuality;
    uint8_t dynamicShadows;
    uint8_t padding1[3];
    int32_t textureFilter;
    uint8_t fightersActive;
    uint8_t reserved;
    uint8_t dynamicObjects;
    uint8_t arenaWeapons;
};
static_assert(sizeof(VideoSettings) == 36);
static_assert(offsetof(VideoSettings, worldTextureQuality) == 12);
static_assert(offsetof(VideoSettings, dynamicShadows) == 24);
static_assert(offsetof(VideoSettings, textureFilter) == 28);
static_assert(offsetof(VideoSettings, arenaWeapons) == 35);

struct SoundSettings {
    int32_t masterVolume;
    int32_t musicVolume;
    int32_t worldVolume;
    int32_t fightersVolume;
    int32_t musicSource;
    char16_t musicDirectory[255];
    uint8_t randomOrder;
    uint8_t padding0;
};
static_assert(sizeof(SoundSettings) == 532);
static_assert(offsetof(SoundSettings, musicDirectory) == 20);
static_assert(offsetof(SoundSettings, randomOrder) == 530);

// Binding slots, the order of the keys and joyButtons arrays.
enum BindingSlot {
    SlotForward = 0,
    SlotBack,
    SlotJump,
    SlotDuck,
    SlotLeft,
    SlotRight,
    SlotPunch1,
    SlotPunch2,
    SlotKick1,
    SlotKick2,
    SlotWeapon,
    SlotBlock,
    kBindingSlots
};

struct PlayerControls {
    int32_t controller;  // 0 keyboard, 1 joystick
    int32_t keys[kBindingSlots];
    int32_t joyButtons[kBindingSlots];
};
static_assert(sizeof(PlayerControls) == 100);

struct ControlSettings {
    PlayerControls player[2];
};
static_assert(sizeof(ControlSettings) == 200);

struct ParentalLockSettings {
    uint8_t lockOn;
    uint8_t padding0;
    char16_t password[255];
    uint8_t reserved0[4];
    int32_t reserved1;
    int32_t reserved2;
};
static_assert(sizeof(ParentalLockSettings) == 524);
static_assert(offsetof(ParentalLockSettings, password) == 2);
static_assert(offsetof(ParentalLockSettings, reserved1) == 516);

extern VideoSettings g_VideoSettings;
extern SoundSettings g_SoundSettings;
extern ControlSettings g_ControlSettings;
extern ParentalLockSettings g_ParentalLockSettings;

void LoadConfig();
void SaveConfig();
void SetDefaultConfig();
void SetDefaultControls();

// The lock password is kept as a salted digest; a password an older file held in the clear
// is still accepted and becomes a digest at the next save.
void SetLockPassword(const char16_t* text);
bool CheckLockPassword(const char16_t* text);
bool LockPasswordIsDigest();

// The settings file's bytes for the current records, and their reading back (for tests too).
size_t ConfigFileSize();
void ConfigFromFileBytes(const uint8_t* data, size_t size);
