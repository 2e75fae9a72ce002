#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// AttackStat: the index of ProfileRecord::attackUses.
enum AttackStat : int32_t {
    AttackPunch1 = 0,
    AttackPunch2 = 1,
    AttackKick1 = 2,
    AttackKick2 = 3,
    AttackJumpPunch1 = 4,
    AttackJumpPunch2 = 5,
    AttackJumpKick1 = 6,
    AttackJumpKick2 = 7,
    AttackDuckPunch1 = 8,
    AttackDuckPunch2 = 9,
    AttackDuckKick1 = 10,
    AttackDuckKick2 = 11,
    AttackCombo1 = 12,        // 12..17 combos 1..6
    AttackWeaponCombo1 = 18,  // 18..23 weapon combos 1..6
};
constexpr int kAttackStatCount = 24;

constexpr int kProfileNameLength = 256;  // units, terminator included
constexpr int kProfileWeaponSlots = 30;
constexpr int kProfileFighterSlots = 14;
constexpr int kProfileLocationSlots = 8;
constexpr int kProfileComboSlots = 12;

// One profile; its memory image is its image in the profile file (little-endian).
struct ProfileRecord {
    char16_t name[kProfileNameLength];
    int32_t character;  // FighterType 0..5
    float power;
    float defense;
    float health;
    int32_t storyProgress;
    int32_t storyDifficulty;  // 0 no story started, 1..4
    int32_t bestSurvival;
    int32_t storyWeapon;
    int32_t storyFighterReward;
    uint8_t weaponUnlocked[kProfileWeaponSlots];
    uint8_t fighterUnlocked[kProfileFighterSlots];
    uint8_t locationUnlocked[kProfileLocationSlots];
    uint8_t comboUnlocked[kProfileComboSlots];  // 0..5 bare hands, 6..11 with a weapon
    int32_t points;
    int32_t survivalPoints;
    int32_t respect;
    int32_t fights[3];  // story, survival, quick game for one player
    int32_t wins[3];
    int32_t attackUses[kAttackStatCount];
    int32_t weaponUses[kProfileWeaponSlots];
    int32_t gamesPerLocation[kProfileLocationSlots];
    uint32_t playTimeMs;
    uint8_t reserved[4];
    double distance;

    int CountUnlockedWeapons() const;
    int CountUnlockedFighters() const;
    int CountUnlockedLocations() const;
    int CountUnlockedCombos() const;
    // The location 0..6 with the most games started (the lowest on a tie), or -1.
    int32_t GetFavouriteLocation() const;
    // The WeaponType / AttackStat with the n-th highest use count, or -1.
    int32_t GetTopWeapon(int32_t rank) const;
    int32_t GetTopAttack(int32_t rank) const;
};

static_assert(sizeof(ProfileRecord) == 912);
static_assert(offsetof(ProfileRecord, character) == 512);
static_assert(offsetof(ProfileRecord, power) == 516);
static_assert(offsetof(ProfileRecord, defense) == 520);
static_assert(offsetof(ProfileRecord, health) == 524);
static_assert(offsetof(ProfileRecord, storyProgress) == 528);
static_assert(offsetof(ProfileRecord, storyDifficulty) == 532);
static_assert(offsetof(ProfileRecord, bestSurvival) == 536);
static_assert(offsetof(ProfileRecord, storyWeapon) == 540);
static_assert(offsetof(ProfileRecord, storyFighterReward) == 544);
static_assert(offsetof(ProfileRecord, weaponUnlocked) == 548);
static_assert(offsetof(ProfileRecord, fighterUnlocked) == 578);
static_assert(offsetof(ProfileRecord, locationUnlocked) == 592);
static_assert(offsetof(ProfileRecord, comboUnlocked) == 600);
static_assert(offsetof(ProfileRecord, points) == 612);
static_assert(offsetof(ProfileRecord, survivalPoints) == 616);
static_assert(offsetof(ProfileRecord, respect) == 620);
static_assert(offsetof(ProfileRecord, fights) == 624);
static_assert(offsetof(ProfileRecord, wins) == 636);
static_assert(offsetof(ProfileRecord, attackUses) == 648);
static_assert(offsetof(ProfileRecord, weaponUses) == 744);
static_assert(offsetof(ProfileRecord, gamesPerLocation) == 864);
static_assert(offsetof(ProfileRecord, playTimeMs) == 896);
static_assert(offsetof(ProfileRecord, reserved) == 900);
static_assert(offsetof(ProfileRecord, distance) == 904);

struct UseCountPair {
    int32_t index;
    int32_t count;
};
// Scratch space of GetTopWeapon and GetTopAttack, filled and sorted on every call.
extern UseCountPair g_UseCountPairs[kProfileWeaponSlots];
// Larger counts first: -1 when a's count is larger, 1 when smaller, 0 when equal.
int CompareUseCounts(const void* a, const void* b);

// The name of the profile made when the file holds none: the language file's MP_DEFNAME,
// handed in by the texts (the key itself until then).
void SetDefaultProfileName(const char16_t* (*name)());

// Every profile and the current one. An index argument below 0 means the current profile.
class CProfileList {
public:
    // profile.prf in the working folder; with no usable record, one default profile.
    void Load();
    // Writes the whole list; a failed write leaves the old file as it was.
    void Save();

    void AddProfile(const char16_t* name, int32_t character);
    // Named by the language file's MP_DEFNAME, with a random character.
    void AddDefaultProfile();
    void DeleteProfile(int32_t index);
    void SetCurrent(int32_t index);
    int32_t GetCurrentIndex() const { return current_; }
    int32_t GetCount() const { return static_cast<int32_t>(records_.size()); }
    // Owned by the list; valid until the list changes. Null outside the list.
    ProfileRecord* GetProfile(int32_t index);
    void SetProfile(const char16_t* name, int32_t character, int32_t index);

    float GetPower();
    float GetDefense();
    float GetHealth();
    int32_t GetStoryProgress();

    // The stored unlock byte; the item index is clamped to its slots (a combo outside 0..11
    // is not unlocked).
    uint8_t IsWeaponUnlocked(int32_t weapon, int32_t index);
    uint8_t IsLocationUnlocked(int32_t location, int32_t index);
    uint8_t IsFighterUnlocked(int32_t fighter, int32_t index);
    uint8_t IsComboUnlocked(int32_t combo, int32_t index);

    // The file's stream before the line-feed translation, and its reading: Load and Save go
    // through these. Only whole records are kept; none gives the default profile.
    std::vector<uint8_t> Serialize() const;
    void Deserialize(const uint8_t* data, size_t size);

private:
    int32_t current_ = 0;
    std::vector<ProfileRecord> records_;
};

extern CProfileList g_Profiles;
