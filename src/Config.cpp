/*
 * Keeps the four settings records in memory and moves them to and from config.cfg as one run of
 * bytes, passed through the text mode coding. Loading falls back to the defaults when the file
 * cannot be read. Saving first turns a lock password still held in the clear into an Argon2
 * digest, then writes the records. The password check accepts either form and tells them apart by
 * the digest's prefix.
 */
#include "Config.h"

#include "platform/fs/Path.h"
#include "platform/text/Text.h"

#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

VideoSettings g_VideoSettings;
SoundSettings g_SoundSettings;
ControlSettings g_ControlSettings;
ParentalLockSettings g_ParentalLockSettings;

namespace {

constexpr const char* kConfigFile = "config.cfg";
constexpr char16_t kDigestPrefix[] = u"$argon2";

struct RecordSpan {
    void* data;
    size_t size;
};

// This order is the file's layout: the records start at bytes 0, 36, 568 and 768 and end at 1292.
// Reordering or resizing them makes existing files load into the wrong fields.
RecordSpan kRecords[] = {
    {&g_VideoSettings, sizeof g_VideoSettings},
    {&g_SoundSettings, sizeof g_SoundSettings},
    {&g_ControlSettings, sizeof g_ControlSettings},
    {&g_ParentalLockSettings, sizeof g_ParentalLockSettings},
};

// The result of the first call is kept, so a failed start of the library is not tried again.
bool SodiumReady() {
    static bool ready = sodium_init() >= 0;
    return ready;
}

constexpr unsigned long long kHashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kHashMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// The digest text names its own cost; only the cost this game writes is worth verifying, so a
// damaged file cannot make the check take gigabytes or seconds.
bool DigestHasOurCost(const std::string& stored) {
    // The limit is in bytes but the digest text gives memory in KiB, hence the division: 67108864
    // bytes would read m=65536. The text must match exactly, and the library must then also accept
    // the whole string as a digest of this cost.
    std::string prefix = std::string(crypto_pwhash_STRPREFIX) +
                         "v=19$m=" + std::to_string(kHashMemory / 1024) +
                         ",t=" + std::to_string(kHashOps) + ",p=1$";
    return stored.compare(0, prefix.size(), prefix) == 0 &&
           crypto_pwhash_str_needs_rehash(stored.c_str(), kHashOps, kHashMemory) == 0;
}

// Stops at the first difference, so an empty field fails at once on its terminator.
bool FieldIsDigest(const char16_t* field) {
    size_t n = WStrLen(kDigestPrefix);
    for (size_t i = 0; i < n; ++i)
        if (field[i] != kDigestPrefix[i]) return false;
    return true;
}

// A stored field need not hold a terminator.
std::u16string_view FieldView(const char16_t* field, size_t capacity) {
    size_t n = 0;
    while (n < capacity && field[n]) ++n;
    return std::u16string_view(field, n);
}

}  // namespace

// The arrays are indexed by BindingSlot: keys1[SlotJump] is 17 and keys1[SlotBlock] is 57. A new
// slot needs a value in all four, or it defaults to 0.
void SetDefaultControls() {
    static const int32_t keys1[kBindingSlots] = {32, 30, 17, 31, 16, 18, 22, 23, 24, 25, 19, 57};
    static const int32_t joy1[kBindingSlots] = {32, 33, 34, 35, 37, 36, 0, 1, 2, 3, 4, 5};
    static const int32_t keys2[kBindingSlots] = {203, 205, 200, 208, 211, 209,
                                                 71,  75,  73,  77,  76,  157};
    static const int32_t joy2[kBindingSlots] = {33, 32, 34, 35, 37, 36, 0, 1, 2, 3, 4, 5};
    PlayerControls& p1 = g_ControlSettings.player[0];
    PlayerControls& p2 = g_ControlSettings.player[1];
    p1.controller = 0;
    p2.controller = 0;
    std::memcpy(p1.keys, keys1, sizeof keys1);
    std::memcpy(p1.joyButtons, joy1, sizeof joy1);
    std::memcpy(p2.keys, keys2, sizeof keys2);
    std::memcpy(p2.joyButtons, joy2, sizeof joy2);
}

void SetDefaultConfig() {
    // Clears the padding and reserved bytes too, since they are written to the file with the rest.
    // The control record needs no clearing because SetDefaultControls sets its every field.
    std::memset(&g_VideoSettings, 0, sizeof g_VideoSettings);
    g_VideoSettings.width = 1024;
    g_VideoSettings.height = 768;
    g_VideoSettings.fullscreen = 1;
    g_VideoSettings.worldTextureQuality = 1;
    g_VideoSettings.shadowTextureQuality = 1;
    g_VideoSettings.fighterTextureQuality = 1;
    g_VideoSettings.dynamicShadows = 1;
    g_VideoSettings.textureFilter = FilterAnisotropic2;
    g_VideoSettings.fightersActive = 1;
    g_VideoSettings.dynamicObjects = 1;
    g_VideoSettings.arenaWeapons = 1;

    std::memset(&g_SoundSettings, 0, sizeof g_SoundSettings);
    g_SoundSettings.masterVolume = 100;
    g_SoundSettings.musicVolume = 70;
    g_SoundSettings.worldVolume = 100;
    g_SoundSettings.fightersVolume = 100;
    g_SoundSettings.musicSource = MusicGame;
    WStrCopy(g_SoundSettings.musicDirectory, 255, u"sounds\\mymusic");
    g_SoundSettings.randomOrder = 1;

    std::memset(&g_ParentalLockSettings, 0, sizeof g_ParentalLockSettings);
    SetDefaultControls();
}

size_t ConfigFileSize() {
    size_t total = 0;
    for (const RecordSpan& r : kRecords) total += r.size;
    return total;
}

// A short file fills only what it reaches and leaves the rest as it was: 600 decoded bytes cover
// video, sound and the first 32 bytes of the controls. Bytes past the last record are ignored.
void ConfigFromFileBytes(const uint8_t* data, size_t size) {
    std::vector<uint8_t> decoded = TextModeDecode(data, size);
    size_t offset = 0;
    for (const RecordSpan& r : kRecords) {
        if (offset >= decoded.size()) break;
        size_t n = std::min(r.size, decoded.size() - offset);
        std::memcpy(r.data, decoded.data() + offset, n);
        offset += n;
    }
}

void LoadConfig() {
    std::vector<uint8_t> bytes;
    if (!FsReadFile(kConfigFile, bytes, FileKind::Settings)) {
        SetDefaultConfig();
        return;
    }
    ConfigFromFileBytes(bytes.data(), bytes.size());
}

void SaveConfig() {
    ParentalLockSettings& lock = g_ParentalLockSettings;
    if (lock.password[0] && !FieldIsDigest(lock.password)) {
        // The copy supplies the terminator that SetLockPassword relies on and the field may lack.
        std::u16string clear(FieldView(lock.password, 255));
        SetLockPassword(clear.c_str());
    }
    std::vector<uint8_t> raw;
    raw.reserve(ConfigFileSize());
    for (const RecordSpan& r : kRecords) {
        const uint8_t* p = static_cast<const uint8_t*>(r.data);
        raw.insert(raw.end(), p, p + r.size);
    }
    std::vector<uint8_t> encoded = TextModeEncode(raw.data(), raw.size());
    FsWriteFileAtomic(kConfigFile, encoded.data(), encoded.size());
}

// Null or empty text removes the password; anything else is stored as a digest with a new salt, so
// the same password gives a different text each time.
void SetLockPassword(const char16_t* text) {
    ParentalLockSettings& lock = g_ParentalLockSettings;
    if (!text || !*text) {
        std::memset(lock.password, 0, sizeof lock.password);
        return;
    }
    // A failed hash keeps the old verifier rather than leaving the lock without a password.
    if (!SodiumReady()) return;
    std::string utf8 = Utf16ToUtf8(text);
    char hashed[crypto_pwhash_STRBYTES];
    int result = crypto_pwhash_str(hashed, utf8.data(), utf8.size(), kHashOps, kHashMemory);
    // Wiped before the result is looked at, so the clear copy is gone on failure as well.
    sodium_memzero(utf8.data(), utf8.size());
    if (result != 0) return;
    // Clears the whole field so that no tail of a longer old text reaches the file. A digest is
    // plain ASCII within crypto_pwhash_STRBYTES, which fits the 255 units.
    std::memset(lock.password, 0, sizeof lock.password);
    WStrCopy(lock.password, 255, Utf8ToUtf16(hashed).c_str());
}

bool LockPasswordIsDigest() {
    return FieldIsDigest(g_ParentalLockSettings.password);
}

// Null counts as an empty attempt, which matches when no password is stored. A stored digest of
// another cost, or a library that did not start, refuses every attempt.
bool CheckLockPassword(const char16_t* text) {
    const ParentalLockSettings& lock = g_ParentalLockSettings;
    if (!text) text = u"";
    if (FieldIsDigest(lock.password)) {
        if (!SodiumReady()) return false;
        std::string stored = Utf16ToUtf8(FieldView(lock.password, 255));
        if (!DigestHasOurCost(stored)) return false;
        std::string utf8 = Utf16ToUtf8(text);
        bool ok = crypto_pwhash_str_verify(stored.c_str(), utf8.data(), utf8.size()) == 0;
        sodium_memzero(utf8.data(), utf8.size());
        return ok;
    }
    return FieldView(lock.password, 255) == std::u16string_view(text);
}
