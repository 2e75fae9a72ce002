// The language file: English texts for every screen, the names of keys and joystick inputs,
// and the language code. UTF-16 LE with a byte-order mark and CR LF line ends.
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"

#include <string>
#include <vector>

namespace {

// The strings own their text, so the tables below are filled during static initialisation.
// LangIniText should therefore not be called from another file's static initialiser, which may run
// before they exist.
struct Text {
    std::u16string key, value;
};

// Writes a number in decimal as UTF-16, for the numbered keys and labels. std::to_string only
// gives narrow characters, but digits have the same codes in both, so widening them one at a time
// is enough: 12 becomes u"12".
std::u16string Num(int n) {
    std::u16string s;
    std::string digits = std::to_string(n);
    for (char c : digits) s += char16_t(c);
    return s;
}

// Entries are written in this order, letter for letter, so changing a key's spelling here changes
// it in the file. Each must fit on one line: the "\\n" in some values puts a backslash and an n in
// the file, where a real line break would cut the entry in two. Keys may hold dots, as the
// ML_LOADING ones do, but an equals sign would blur where the key ends. The MC_KOMBO and
// MC_KOMBOWEAPON names have a partner ending in S with the moves, so the two are edited together.
const Text kMenu[] = {
    {u"M_APPLY", u"Apply"},
    {u"M_BACK", u"Back"},
    {u"M_CANCEL", u"Cancel"},
    {u"M_NEXT", u"Next"},
    {u"M_NO", u"No"},
    {u"M_OK", u"OK"},
    {u"M_START", u"Start"},
    {u"M_YES", u"Yes"},

    {u"MA_ALERT", u"Wrong password!"},
    {u"MA_INFO", u"The parental lock is on.\\nEnter the password to play."},

    {u"MC_PLAYER", u"Player"},
    {u"MC_PLAYER0", u"Player 1"},
    {u"MC_PLAYER1", u"Player 2"},
    {u"MC_CONTROLER", u"Controller"},
    {u"MC_CONTROLER0", u"Keyboard"},
    {u"MC_CONTROLER1", u"Joystick"},
    {u"MC_MOVE", u"Movement"},
    {u"MC_ACTION", u"Actions"},
    {u"MC_FORWARD", u"Forward :"},
    {u"MC_BACK", u"Back :"},
    {u"MC_JUMP", u"Jump :"},
    {u"MC_DUCK", u"Duck :"},
    {u"MC_LEFT", u"Sidestep left :"},
    {u"MC_RIGHT", u"Sidestep right :"},
    {u"MC_BLOCK", u"Block :"},
    {u"MC_PUNCH1", u"Punch 1 :"},
    {u"MC_PUNCH2", u"Punch 2 :"},
    {u"MC_KICK1", u"Kick 1 :"},
    {u"MC_KICK2", u"Kick 2 :"},
    {u"MC_WEAPON", u"Weapon :"},
    {u"MC_KOMBO", u"Combos"},
    {u"MC_KOMBO1", u"Rush Hour"},
    {u"MC_KOMBO2", u"Back Alley Boot"},
    {u"MC_KOMBO3", u"Low Sweep"},
    {u"MC_KOMBO4", u"Steel Toe"},
    {u"MC_KOMBO5", u"Rooftop Drop"},
    {u"MC_KOMBO6", u"Iron Wall"},
    {u"MC_KOMBO1S", u"Fwd, Fwd, Back, Punch 1"},
    {u"MC_KOMBO2S", u"Back, Fwd, Back, Kick 2"},
    {u"MC_KOMBO3S", u"Fwd, Duck, Kick 2, Kick 1"},
    {u"MC_KOMBO4S", u"Fwd, Fwd, Back, Kick 2"},
    {u"MC_KOMBO5S", u"Punch 1, Punch 2, Punch 2, Jump"},
    {u"MC_KOMBO6S", u"Back, Block, Punch 1, Block"},
    {u"MC_KOMBOWEAPON", u"Weapon combos"},
    {u"MC_KOMBOWEAPON1", u"Overhead Smash"},
    {u"MC_KOMBOWEAPON2", u"Batter Up"},
    {u"MC_KOMBOWEAPON3", u"Scrap Storm"},
    {u"MC_KOMBOWEAPON4", u"Under and Over"},
    {u"MC_KOMBOWEAPON5", u"Pendulum"},
    {u"MC_KOMBOWEAPON6", u"Last Orders"},
    {u"MC_KOMBOWEAPON1S", u"Duck, Jump, Punch 1, Fwd, Punch 1"},
    {u"MC_KOMBOWEAPON2S", u"Punch 1, Kick 1, Block, Punch 1, Back"},
    {u"MC_KOMBOWEAPON3S", u"Fwd, Kick 1, Kick 1, Kick 2, Duck"},
    {u"MC_KOMBOWEAPON4S", u"Punch 1, Duck, Punch 2, Block, Punch 1"},
    {u"MC_KOMBOWEAPON5S", u"Block, Kick 1, Back, Fwd, Back"},
    {u"MC_KOMBOWEAPON6S", u"Punch 2, Fwd, Punch 1, Fwd, Punch 2"},
    {u"MC_NEWKOMBO", u"New combo unlocked!"},

    {u"MD_DIFF1", u"Easy"},
    {u"MD_DIFF2", u"Normal"},
    {u"MD_DIFF3", u"Hard"},
    {u"MD_DIFF4", u"Brutal"},

    {u"MF_SKIN", u"Skinhead"},
    {u"MF_DRES", u"Tracksuit"},
    {u"MF_METAL", u"Metalhead"},
    {u"MF_KIBOL", u"Hooligan"},
    {u"MF_ZIOMAL", u"Homeboy"},
    {u"MF_PUNK", u"Punk"},
    {u"MF_SKIN1", u"Skinhead"},
    {u"MF_SKIN2", u"Skinhead II"},
    {u"MF_DRES1", u"Tracksuit"},
    {u"MF_DRES2", u"Tracksuit II"},
    {u"MF_METAL1", u"Metalhead"},
    {u"MF_METAL2", u"Metalhead II"},
    {u"MF_KIBOL1", u"Hooligan"},
    {u"MF_KIBOL2", u"Hooligan II"},
    {u"MF_ZIOMAL1", u"Homeboy"},
    {u"MF_ZIOMAL2", u"Homeboy II"},
    {u"MF_PUNK1", u"Punk"},
    {u"MF_PUNK2", u"Punk II"},
    {u"MF_ZUL", u"Zul"},
    {u"MF_KMIOT", u"Kmiot"},
    {u"MF_IQ0", u"Punching bag"},
    {u"MF_IQ1", u"Sleepwalker"},
    {u"MF_IQ2", u"Beginner"},
    {u"MF_IQ3", u"Novice"},
    {u"MF_IQ4", u"Easy"},
    {u"MF_IQ5", u"Normal"},
    {u"MF_IQ6", u"Tough"},
    {u"MF_IQ7", u"Hard"},
    {u"MF_IQ8", u"Veteran"},
    {u"MF_IQ9", u"Expert"},
    {u"MF_IQ10", u"Master"},
    {u"MF_PLAYER1", u"Player 1"},
    {u"MF_PLAYER2", u"Player 2"},
    {u"MF_NEWFIGHTER", u"New fighter unlocked!"},

    {u"MG_QUICKGAME", u"Quick game"},
    {u"MG_PRACTICE", u"Practice"},
    {u"MG_SURVIVAL", u"Survival"},
    {u"MG_STORY", u"Story"},

    {u"MI_PARENTLOCK", u"Parental lock"},
    {u"MI_PASSWORD", u"Password"},
    {u"MI_RETYPE", u"Retype password"},
    {u"MI_DYNAMIC", u"Dynamic objects"},
    {u"MI_PASSWORDERROR1", u"Please enter a password."},
    {u"MI_PASSWORDERROR2", u"The passwords\\ndo not match."},

    {u"MIG_BACK2GAME", u"Resume fight"},
    {u"MIG_AGAIN", u"Play again"},
    {u"MIG_OPTIONS", u"Options"},
    {u"MIG_BACK2MENU", u"Main menu"},
    {u"MIG_EXIT", u"Quit game"},
    {u"MIG_MENUQUESTION", u"Leave the fight and go\\nback to the main menu?"},
    {u"MIG_EXITQUESTION", u"Do you really want\\nto quit the game?"},

    {u"MK_NEW", u"New story"},
    {u"MK_NEWQUESTION",
     u"A new story starts from the beginning\\nand clears your story progress. Go on?"},
    {u"MK_CONTINUE", u"Continue"},
    {u"MK_COMIC", u"Comics :"},
    {u"MK_CHAPTER1", u"1. Night Shift"},
    {u"MK_CHAPTER2", u"2. The Crew"},
    {u"MK_CHAPTER3", u"3. Factory Floor"},
    {u"MK_CHAPTER4", u"4. Climbing the List"},
    {u"MK_CHAPTER5", u"5. The Cage"},
    {u"MK_CHAPTER6", u"6. Home Again"},

    {u"ML_LEVEL1", u"Factory"},
    {u"ML_LEVEL2", u"Swimming pool"},
    {u"ML_LEVEL3", u"Scrapyard"},
    {u"ML_LEVEL4", u"Building site"},
    {u"ML_LEVEL5", u"Car park"},
    {u"ML_LEVEL6", u"Housing estate"},
    {u"ML_LEVEL7", u"Cage"},
    {u"ML_LEVEL8", u"Test arena"},
    {u"ML_LOCATION", u"Location"},
    {u"ML_NEWLOCATION", u"New location unlocked!"},
    {u"ML_LOADING", u"Loading"},
    {u"ML_LOADING.", u"Loading."},
    {u"ML_LOADING..", u"Loading.."},
    {u"ML_LOADING...", u"Loading..."},

    {u"MM_ONEPLAYER", u"1 Player"},
    {u"MM_TWOPLAYERS", u"2 Players"},
    {u"MM_OPTIONS", u"Options"},
    {u"MM_CREDITS", u"Credits"},
    {u"MM_LOGUOT", u"Change profile"},
    {u"MM_EXIT", u"Exit"},
    {u"MM_EXITQUESTION", u"Do you really want\\nto leave the game?"},

    {u"MO_VIDEO", u"Video"},
    {u"MO_SOUND", u"Sound"},
    {u"MO_CONTROL", u"Controls"},
    {u"MO_GAME", u"Game"},

    {u"MP_OK", u"Select"},
    {u"MP_NEW", u"New"},
    {u"MP_EDIT", u"Edit"},
    {u"MP_DELETE", u"Delete"},
    {u"MP_DELETEQUESTION", u"Do you really want\\nto delete this profile?"},
    {u"MP_CHARACTER", u"Character"},
    {u"MP_NAME", u"Name"},
    {u"MP_DEFNAME", u"Player"},

    {u"MS_VOLUME", u"Volume"},
    {u"MS_VOLUMEMASTER", u"Master"},
    {u"MS_VOLUMEMUSIC", u"Music"},
    {u"MS_VOLUMEFIGHTERS", u"Fighters"},
    {u"MS_VOLUMEWORLD", u"Surroundings"},
    {u"MS_MUSIC", u"Music"},
    {u"MS_MUSICSOURCE", u"Source"},
    {u"MS_MUSICSOURCE0", u"None"},
    {u"MS_MUSICSOURCE1", u"Game music"},
    {u"MS_MUSICSOURCE2", u"Audio CD"},
    {u"MS_MUSICSOURCE3", u"Music folder"},
    {u"MS_MUSICDIRECTORY", u"Folder"},
    {u"MS_MUSICRANDOM", u"Random order"},
    {u"MS_POWER", u"Power"},
    {u"MS_DEFENSE", u"Defence"},
    {u"MS_HEALTH", u"Health"},
    {u"MS_RESPECT", u"Respect"},
    {u"MS_NOTUSE", u"Points to spend"},
    {u"MS_PROGRESS", u"Story progress"},
    {u"MS_WEAPONS", u"Weapons"},
    {u"MS_LOCATIONS", u"Locations"},
    {u"MS_FIGHTERS", u"Fighters"},
    {u"MS_KOMBOS", u"Combos"},
    {u"MS_WINS", u"Wins"},
    {u"MS_HITS", u"Hits"},
    {u"MS_TIME", u"Time played"},
    {u"MS_MORE", u"More"},
    {u"MS_DISTANCE", u"Distance"},

    {u"MSS_SUM", u"Wins / fights"},
    {u"MSS_WINS", u"Wins"},
    {u"MSS_FAVOURITE", u"Favourite location"},
    {u"MSS_MOREUSEATTACKS", u"Most used attacks"},
    {u"MSS_MOREUSEWEAPONS", u"Most used weapons"},

    {u"MV_RESOLUTION", u"Resolution"},
    {u"MV_QUALITY", u"Texture quality"},
    {u"MV_QUALITY0", u"Low"},
    {u"MV_QUALITY1", u"Medium"},
    {u"MV_QUALITY2", u"High"},
    {u"MV_QUALITY3", u"Very high"},
    {u"MV_QUALITYWORLD", u"World"},
    {u"MV_QUALITYFIGHTERS", u"Fighters"},
    {u"MV_QUALITYSHADOWS", u"Shadows"},
    {u"MV_FILTR", u"Texture filter"},
    {u"MV_DYNAMICSHADOWS", u"Dynamic shadows"},

    {u"MW_WEAPON0", u"Bare hands"},
    {u"MW_WEAPON1", u"Gas pipe"},
    {u"MW_WEAPON2", u"Adjustable spanner"},
    {u"MW_WEAPON3", u"Wrench"},
    {u"MW_WEAPON4", u"Hammer"},
    {u"MW_WEAPON5", u"Iron bar"},
    {u"MW_WEAPON6", u"Knuckle duster"},
    {u"MW_WEAPON7", u"Bottle"},
    {u"MW_WEAPON8", u"Crowbar"},
    {u"MW_WEAPON9", u"Tonfa"},
    {u"MW_WEAPON10", u"Police baton"},
    {u"MW_WEAPON11", u"Club"},
    {u"MW_WEAPON12", u"Plunger"},
    {u"MW_WEAPON13", u"Baseball bat"},
    {u"MW_WEAPON14", u"Steel tube"},
    {u"MW_WEAPON15", u"Rolling pin"},
    {u"MW_WEAPON16", u"Meat mallet"},
    {u"MW_WEAPON17", u"Saucepan"},
    {u"MW_WEAPON18", u"Sword"},
    {u"MW_WEAPON19", u"Mace"},
    {u"MW_NEWWEAPON", u"New weapon unlocked!"},
};

// Holds only the names that follow no numbering. Keypad digits, joystick buttons and axes are
// generated in LangIniText, so adding one of those here would put its key in the file twice.
const Text kKeys[] = {
    {u"KEY_BACKSPACE", u"Backspace"},
    {u"KEY_TAB", u"Tab"},
    {u"KEY_ENTER", u"Enter"},
    {u"KEY_LCTRL", u"Left Ctrl"},
    {u"KEY_RCTRL", u"Right Ctrl"},
    {u"KEY_LSHIFT", u"Left Shift"},
    {u"KEY_RSHIFT", u"Right Shift"},
    {u"KEY_LALT", u"Left Alt"},
    {u"KEY_RALT", u"Right Alt"},
    {u"KEY_SPACE", u"Space"},
    {u"KEY_CAPSLOCK", u"Caps Lock"},
    {u"KEY_HOME", u"Home"},
    {u"KEY_END", u"End"},
    {u"KEY_PAGEUP", u"Page Up"},
    {u"KEY_PAGEDOWN", u"Page Down"},
    {u"KEY_INSERT", u"Insert"},
    {u"KEY_DELETE", u"Delete"},
    {u"KEY_UP", u"Up arrow"},
    {u"KEY_DOWN", u"Down arrow"},
    {u"KEY_LEFT", u"Left arrow"},
    {u"KEY_RIGHT", u"Right arrow"},
    {u"KEY_NUMPADENTER", u"Num Enter"},
    {u"KEY_NUMPAD.", u"Num ."},
    {u"KEY_NUMPAD+", u"Num +"},
    {u"KEY_NUMPAD-", u"Num -"},
    {u"KEY_NUMPAD*", u"Num *"},
    {u"KEY_NUMPAD/", u"Num /"},
    {u"KEY_NUMPAD,", u"Num ,"},
    {u"JOY_PADD_UP", u"D-pad up"},
    {u"JOY_PADD_DOWN", u"D-pad down"},
    {u"JOY_PADD_LEFT", u"D-pad left"},
    {u"JOY_PADD_RIGHT", u"D-pad right"},
};

// The line ending is added here and nowhere else, which keeps it the same throughout, the last
// line included. An empty line argument gives a blank line, used between sections.
void AddLine(std::u16string& out, std::u16string_view line) {
    out += line;
    out += u"\r\n";
}

// Joins key and value with no blanks and no escaping: M_OK and OK become "M_OK=OK". The joined
// string is a temporary that lives until AddLine returns, so the view passed to it stays valid.
void AddEntry(std::u16string& out, const std::u16string& key, const std::u16string& value) {
    AddLine(out, key + u"=" + value);
}

}  // namespace

// Builds the whole file in memory as three sections: LANGUAGE, MENU and KEY. An entry belongs to
// the last header written before it, so each loop has to stay under its own header. The byte-order
// mark is not part of the result; WriteLang adds it.
std::u16string LangIniText() {
    std::u16string out;
    AddLine(out, u"[LANGUAGE]");
    AddEntry(out, u"LANGUAGE", u"EN");
    AddLine(out, u"");
    AddLine(out, u"[MENU]");
    // The table names weapons 0 to 19 and the loop after it fills 20 to 29, so all thirty keys
    // exist. Giving slot 20 a real name in kMenu means starting that loop at 21, or the key is
    // written twice.
    for (const Text& t : kMenu) AddEntry(out, t.key, t.value);
    // Weapon slots that hold no weapon yet.
    for (int i = 20; i < 30; ++i) AddEntry(out, u"MW_WEAPON" + Num(i), u"Unknown weapon");
    AddLine(out, u"");
    AddLine(out, u"[KEY]");
    // The named keys come first and the numbered ones follow in the same section.
    for (const Text& t : kKeys) AddEntry(out, t.key, t.value);
    // Counts from 0 because these are the digits on the keys: the last line is "KEY_NUMPAD9=Num
    // 9". The table's keypad entries end in a sign or in ENTER, so none of them clash with these.
    for (int i = 0; i <= 9; ++i) AddEntry(out, u"KEY_NUMPAD" + Num(i), u"Num " + Num(i));
    // Buttons count from 1 in both the key and the label, up to "JOY_BUTTON32=Button 32". Code
    // that counts buttons from 0 has to add one before it looks up a name.
    for (int i = 1; i <= 32; ++i) AddEntry(out, u"JOY_BUTTON" + Num(i), u"Button " + Num(i));
    // Each axis gets two entries, one per direction, as either can be bound on its own: axis 3
    // gives "JOY_AXIS3_P=Axis 3 +" and "JOY_AXIS3_M=Axis 3 -". Eight axes make sixteen lines.
    for (int i = 1; i <= 8; ++i) {
        AddEntry(out, u"JOY_AXIS" + Num(i) + u"_P", u"Axis " + Num(i) + u" +");
        AddEntry(out, u"JOY_AXIS" + Num(i) + u"_M", u"Axis " + Num(i) + u" -");
    }
    return out;
}

// Turns the text into bytes and saves it as lang.ini in dir. Returns false when the folder cannot
// be made or the write fails.
bool WriteLang(const std::string& dir) {
    std::u16string text = LangIniText();
    // The byte-order mark, 0xFEFF with its low byte first. It has to match the byte order of the
    // loop below.
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    // Two bytes for the mark and two per code unit is the exact final size, so the vector does not
    // grow again while it is filled.
    bytes.reserve(2 + text.size() * 2);
    for (char16_t c : text) {
        // Splitting each unit by hand puts the low byte first whatever the byte order of the
        // machine running the tool: A, 0x0041, becomes 41 00. Copying the string's memory would
        // only do so on a little-endian one.
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    // The parent of "out/lang.ini" is "out" itself, so this creates dir when it does not exist
    // yet. With an empty dir there is no folder to make and the file lands in the working folder.
    if (!MakeParentDirs(dir, "lang.ini")) return false;
    return FsWriteFileAtomic(JoinDataPath(dir, "lang.ini"), bytes.data(), bytes.size());
}
