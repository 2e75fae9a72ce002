// The UTF-16 INI reader of the language file.
#include "platform/text/Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CIniFile ini;
    ini.Parse(data, size);
    ini.Find(u"TEXTS", u"MP_DEFNAME");
    ini.Find(u"", u"");
    IniDecodeText(data, size);
    return 0;
}
