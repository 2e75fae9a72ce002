/*
 * Keeps the player profiles in memory as fixed-size records and moves them to and from one file.
 * Loading undoes the text-mode translation, then parses an 8-byte header (record count, current
 * index) followed by raw record images; saving runs the same path backwards. Lookups go through
 * GetProfile, where a negative index means the current profile. The rankings sort in one shared
 * global buffer, so two of them must not run at the same time.
 */
#include "profile/Profile.h"

#include "game/GameSettings.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cstring>

CProfileList g_Profiles;
UseCountPair g_UseCountPairs[kProfileWeaponSlots];

namespace {

constexpr const char* kProfileFile = "profile.prf";
constexpr size_t kHeaderSize = 8;

template <size_t N>
int CountNonZero(const uint8_t (&bytes)[N]) {
    return static_cast<int>(std::count_if(bytes, bytes + N, [](uint8_t b) { return b != 0; }));
}

// n may be at most kProfileWeaponSlots, the size of the scratch array. Counts {0, 5, 9, 5} sort to
// indices 2, 1, 3, 0: rank 1 gives 1, and rank 3 gives -1 because an unused entry has no place in
// the ranking.
int32_t TopByCount(const int32_t* counts, int n, int32_t rank) {
    for (int i = 0; i < n; ++i) g_UseCountPairs[i] = {i, counts[i]};
    // Stable, so equal counts keep index order.
    std::stable_sort(
        g_UseCountPairs, g_UseCountPairs + n,
        [](const UseCountPair& a, const UseCountPair& b) { return CompareUseCounts(&a, &b) < 0; });
    if (rank < 0 || rank >= n || g_UseCountPairs[rank].count < 1) return -1;
    return g_UseCountPairs[rank].index;
}

void CopyName(ProfileRecord& r, const char16_t* name) {
    // Clearing the whole array keeps remains of a longer old name out of the file. name must not
    // point into r.name, or it is wiped before the copy.
    std::memset(r.name, 0, sizeof r.name);
    WStrCopy(r.name, kProfileNameLength, name ? name : u"");
}

// A character outside the profile characters would index the story and survival tables out
// of range.
int32_t ValidCharacter(int32_t character) {
    return character >= 0 && character < kCharacterCount ? character : 0;
}

int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void AppendI32(std::vector<uint8_t>& out, int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

const char16_t* (*g_defaultName)() = nullptr;

}  // namespace

void SetDefaultProfileName(const char16_t* (*name)()) {
    g_defaultName = name;
}

int ProfileRecord::CountUnlockedWeapons() const {
    return CountNonZero(weaponUnlocked);
}
int ProfileRecord::CountUnlockedFighters() const {
    return CountNonZero(fighterUnlocked);
}
int ProfileRecord::CountUnlockedLocations() const {
    return CountNonZero(locationUnlocked);
}
int ProfileRecord::CountUnlockedCombos() const {
    return CountNonZero(comboUnlocked);
}

int32_t ProfileRecord::GetFavouriteLocation() const {
    int32_t best = 0, result = -1;
    for (int32_t i = 0; i < kPlayableLocationCount; ++i) {
        if (gamesPerLocation[i] > best) {
            best = gamesPerLocation[i];
            result = i;
        }
    }
    return result;
}

int32_t ProfileRecord::GetTopWeapon(int32_t rank) const {
    return TopByCount(weaponUses, kProfileWeaponSlots, rank);
}

int32_t ProfileRecord::GetTopAttack(int32_t rank) const {
    return TopByCount(attackUses, kAttackStatCount, rank);
}

// Compares instead of subtracting, as the difference of two int32_t values can overflow.
int CompareUseCounts(const void* a, const void* b) {
    int32_t ca = static_cast<const UseCountPair*>(a)->count;
    int32_t cb = static_cast<const UseCountPair*>(b)->count;
    if (ca > cb) return -1;
    if (ca < cb) return 1;
    return 0;
}

void CProfileList::Load() {
    std::vector<uint8_t> raw;
    // An unreadable file counts as an empty one, which Deserialize turns into a default profile.
    if (!FsReadFile(kProfileFile, raw, FileKind::Profile)) raw.clear();
    std::vector<uint8_t> stream = TextModeDecode(raw.data(), raw.size());
    Deserialize(stream.data(), stream.size());
}

void CProfileList::Save() {
    std::vector<uint8_t> stream = Serialize();
    std::vector<uint8_t> bytes = TextModeEncode(stream.data(), stream.size());
    // Through a temporary file: a failed write keeps the old profiles on disk.
    FsWriteFileAtomic(kProfileFile, bytes.data(), bytes.size());
}

// Records go out as memory images, so a change to the layout of ProfileRecord changes the file
// format.
std::vector<uint8_t> CProfileList::Serialize() const {
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + records_.size() * sizeof(ProfileRecord));
    AppendI32(out, GetCount());
    AppendI32(out, current_);
    for (const ProfileRecord& r : records_) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        out.insert(out.end(), p, p + sizeof r);
    }
    return out;
}

void CProfileList::Deserialize(const uint8_t* data, size_t size) {
    current_ = 0;
    records_.clear();
    if (data && size >= kHeaderSize) {
        int32_t count = ReadI32(data);
        int32_t stored = ReadI32(data + 4);
        // Tested before the cast to size_t, where a negative count would become huge.
        if (count >= 1) {
            // Caps the count at the records present: 1932 bytes with a count of 5 hold (1932 - 8)
            // / 912 = 2 whole records, and the last 100 bytes are dropped.
            size_t whole = (size - kHeaderSize) / sizeof(ProfileRecord);
            size_t n = std::min(static_cast<size_t>(count), whole);
            records_.resize(n);
            for (size_t i = 0; i < n; ++i) {
                ProfileRecord& r = records_[i];
                std::memcpy(&r, data + kHeaderSize + i * sizeof r, sizeof r);
                // Ends the name even when the file holds no terminator, so string functions stop
                // inside the array.
                r.name[kProfileNameLength - 1] = 0;
                r.character = ValidCharacter(r.character);
            }
            // Checked against the records kept, not the count in the header; otherwise the first
            // profile stays current.
            if (stored >= 0 && stored < GetCount()) current_ = stored;
        }
    }
    if (records_.empty()) AddDefaultProfile();
}

void CProfileList::AddProfile(const char16_t* name, int32_t character) {
    ProfileRecord r;
    // Zeroes the counters and the reserved bytes too, since the record is saved as raw memory.
    std::memset(&r, 0, sizeof r);
    r.power = r.defense = r.health = 20.0f;
    r.character = ValidCharacter(character);
    for (int i = 0; i < kCharacterCount; ++i) r.fighterUnlocked[i] = 1;
    r.weaponUnlocked[WeaponNone] = 1;
    r.locationUnlocked[GetHomeLocation(r.character)] = 1;
    CopyName(r, name);
    // May move the records, which invalidates pointers from GetProfile; the current index stays as
    // it is.
    records_.push_back(r);
}

void CProfileList::AddDefaultProfile() {
    AddProfile(g_defaultName ? g_defaultName() : u"MP_DEFNAME", GameRand() % kCharacterCount);
}

void CProfileList::DeleteProfile(int32_t index) {
    if (index < 0) index = current_;
    if (index < GetCount()) records_.erase(records_.begin() + index);
    // The first profile becomes current even when index was past the end. Deleting the only
    // profile leaves the list empty, and GetProfile then returns null.
    current_ = 0;
}

// Here a negative index selects the first profile, unlike the other index arguments; with 3
// profiles, 7 selects index 2.
void CProfileList::SetCurrent(int32_t index) {
    if (index < 0 || records_.empty())
        current_ = 0;
    else
        current_ = std::min(index, GetCount() - 1);
}

ProfileRecord* CProfileList::GetProfile(int32_t index) {
    if (index < 0) index = current_;
    if (index >= GetCount()) return nullptr;
    return &records_[static_cast<size_t>(index)];
}

void CProfileList::SetProfile(const char16_t* name, int32_t character, int32_t index) {
    ProfileRecord* r = GetProfile(index);
    if (!r) return;
    r->character = ValidCharacter(character);
    CopyName(*r, name);
}

float CProfileList::GetPower() {
    const ProfileRecord* r = GetProfile(-1);
    return r ? r->power : 0.0f;
}

float CProfileList::GetDefense() {
    const ProfileRecord* r = GetProfile(-1);
    return r ? r->defense : 0.0f;
}

float CProfileList::GetHealth() {
    const ProfileRecord* r = GetProfile(-1);
    return r ? r->health : 0.0f;
}

int32_t CProfileList::GetStoryProgress() {
    const ProfileRecord* r = GetProfile(-1);
    return r ? r->storyProgress : 0;
}

uint8_t CProfileList::IsWeaponUnlocked(int32_t weapon, int32_t index) {
    const ProfileRecord* r = GetProfile(index);
    return r ? r->weaponUnlocked[std::clamp(weapon, 0, kProfileWeaponSlots - 1)] : 0;
}

uint8_t CProfileList::IsLocationUnlocked(int32_t location, int32_t index) {
    const ProfileRecord* r = GetProfile(index);
    return r ? r->locationUnlocked[std::clamp(location, 0, kProfileLocationSlots - 1)] : 0;
}

uint8_t CProfileList::IsFighterUnlocked(int32_t fighter, int32_t index) {
    const ProfileRecord* r = GetProfile(index);
    return r ? r->fighterUnlocked[std::clamp(fighter, 0, kProfileFighterSlots - 1)] : 0;
}

uint8_t CProfileList::IsComboUnlocked(int32_t combo, int32_t index) {
    const ProfileRecord* r = GetProfile(index);
    // A range test instead of a clamp: clamping would report combo 12 as unlocked whenever 11 is.
    if (!r || combo < 0 || combo >= kProfileComboSlots) return 0;
    return r->comboUnlocked[combo];
}
