// Least body until the profiles land: nothing is loaded or saved.
#include "profile/Profile.h"

CProfileList g_Profiles;

void CProfileList::Load() {}
void CProfileList::Save() {}
