// The profile file as the game loads it, and the figures the menus read from its records.
#include "FuzzSupport.h"
#include "profile/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInputFile file("profile.prf", data, size);
    g_Profiles.Load();
    for (int32_t i = 0; i < g_Profiles.GetCount(); ++i) {
        ProfileRecord* r = g_Profiles.GetProfile(i);
        if (!r) abort();
        r->CountUnlockedWeapons();
        r->CountUnlockedFighters();
        r->CountUnlockedLocations();
        r->CountUnlockedCombos();
        r->GetFavouriteLocation();
        for (int32_t rank = 0; rank < 3; ++rank) {
            r->GetTopWeapon(rank);
            r->GetTopAttack(rank);
        }
        g_Profiles.SetCurrent(i);
        g_Profiles.GetPower();
        g_Profiles.GetDefense();
        g_Profiles.GetHealth();
        g_Profiles.GetStoryProgress();
    }
    return 0;
}
