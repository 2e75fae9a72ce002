#pragma once

// The player profiles and the profile file.
class CProfileList {
public:
    void Load();
    void Save();
};

extern CProfileList g_Profiles;
