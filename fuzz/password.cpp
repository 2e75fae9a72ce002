// The lock's password check over a damaged stored digest: the field as the settings file gives
// it, checked against a fixed attempt.
#include "Config.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParentalLockSettings& lock = g_ParentalLockSettings;
    std::memset(lock.password, 0, sizeof lock.password);
    const size_t units = std::min(size / 2, sizeof lock.password / 2 - 1);
    for (size_t i = 0; i < units; ++i)
        lock.password[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    CheckLockPassword(u"secret");
    LockPasswordIsDigest();
    return 0;
}
