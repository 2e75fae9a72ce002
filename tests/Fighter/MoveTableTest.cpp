/*
 * Checks the fighter's move table, and the lookups built on it, against a readable copy of the
 * design. ParseRows turns the text table into ExpectedRow values, SetIndex maps animation names to
 * the fixture's set numbers, and the first test compares the result with the moves of a fighter of
 * size 1.02, so that size scaling shows. The later tests cover size scaling against a second
 * fighter, the switch between bare and weapon variants, reach with and without a weapon, and the
 * flag queries. Adding a move means adding its text row in id order and, if it has a weapon
 * variant, its pair.
 */
#include "Fighter/FighterFixture.h"
#include "Fighter/MoveTable.h"
#include "game/Weapon.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// The move table as the game's design lists it: id, set, priority, flags, speed, root
// displacement, reach, hit window, other.
const char* const kDesignRows = R"(
| 0 | "stand" | 0 | 0x1 |  |  |  |  |  |
| 1 | "stand_weapon" | 0 | 0x81 |  |  |  |  |  |
| 2 | "idle_01" | 1 | 0x1 |  |  |  |  |  |
| 3 | "idle_02" | 1 | 0x1 |  |  |  |  |  |
| 4 | "idle_02" | 1 | 0x1 |  |  |  |  |  |
| 5 | "idle_04" | 1 | 0x1 |  |  |  |  |  |
| 6 | "block" | 4 | 0x21 |  |  |  |  |  |
| 7 | "block_weapon" | 4 | 0xa1 |  |  |  |  |  |
| 8 | "block_1_reaction" | 6 | 0x31 |  |  |  |  |  |
| 9 | "block_2_reaction" | 6 | 0x31 |  |  |  |  |  |
| 10 | "block_3_reaction" | 6 | 0x31 |  |  |  |  |  |
| 11 | "block_1_weapon_reaction" | 6 | 0xb1 |  |  |  |  |  |
| 12 | "block_2_weapon_reaction" | 6 | 0xb1 |  |  |  |  |  |
| 13 | "block_3_weapon_reaction" | 6 | 0xb1 |  |  |  |  |  |
| 14 | "block_on" | 4 | 0x21 |  |  |  |  |  |
| 15 | "block_on_weapon" | 4 | 0xa1 |  |  |  |  |  |
| 16 | "block_off" | 4 | 0x21 |  |  |  |  |  |
| 17 | "block_off_weapon" | 4 | 0xa1 |  |  |  |  |  |
| 18 | "step_fw" | 2 | 0x41 |  | (0.453, 0, 0) |  |  |  |
| 19 | "step_fw_weapon" | 2 | 0xc1 |  | (0.453, 0, 0) |  |  |  |
| 20 | "step_rw" | 2 | 0x41 |  | (-0.366, 0, 0) |  |  |  |
| 21 | "step_rw_weapon" | 2 | 0xc1 |  | (-0.366, 0, 0) |  |  |  |
| 22 | "step_right" | 2 | 0x41 |  | (0, 0, -0.52) |  |  |  |
| 23 | "step_right_weapon" | 2 | 0xc1 |  | (0, 0, -0.52) |  |  |  |
| 24 | "step_left" | 2 | 0x41 |  | (0, 0, 0.52) |  |  |  |
| 25 | "step_left_weapon" | 2 | 0xc1 |  | (0, 0, 0.52) |  |  |  |
| 26 | "run" | 2 | 0x41 | 0.75 | (4, 0, 0) |  |  |  |
| 27 | "jump_fw" | 4 | 0x42 |  | (5, 0, 0) |  |  |  |
| 28 | "jump_fw_weapon" | 4 | 0xc2 |  | (5, 0, 0) |  |  |  |
| 29 | "punch_1_r" | 4 | 0x409 |  | (0.3, 0, 0) | 1 | 0.2-0.4 |  |
| 30 | "punch_1_l" | 4 | 0x409 |  | (0.16, 0, 0) | 1 | 0.2-0.4 |  |
| 31 | "punch_weapon_1" | 4 | 0x489 | 1.2 | (0.48, 0, 0) | 0.9 | 0.4-0.6 |  |
| 32 | "punch_1_reaction" | 6 | 0x11 |  | (-0.213, 0, 0) |  |  |  |
| 33 | "punch_1_reaction_ww" | 6 | 0x91 |  | (-0.213, 0, 0) |  |  |  |
| 34 | "punch_1_reaction" | 6 | 0x11 |  | (-0.213, 0, 0) |  |  |  |
| 35 | "punch_1_reaction_ww" | 6 | 0x91 |  | (-0.213, 0, 0) |  |  |  |
| 36 | "punch_2" | 4 | 0x409 |  | (0.4, 0, 0) | 0.8 | 0.4-0.6 |  |
| 37 | "punch_weapon_2" | 4 | 0x489 | 1.2 | (0.24, 0, 0) | 1 | 0.4-0.6 |  |
| 38 | "punch_2_reaction" | 6 | 0x11 |  | (-0.368, 0, 0) |  |  |  |
| 39 | "punch_2_reaction_ww" | 6 | 0x91 |  | (-0.368, 0, 0) |  |  |  |
| 40 | "punch_2_weapon_reaction" | 6 | 0x11 |  | (-0.255, 0, -0.386) |  |  |  |
| 41 | "punch_2_weapon_reaction_ww" | 6 | 0x91 |  | (-0.255, 0, -0.386) |  |  |  |
| 42 | "kick_1" | 4 | 0x209 | 0.9 |  | 1.2 | 0.2-0.6 |  |
| 43 | "kick_1_weapon" | 4 | 0x289 |  |  | 1.2 | 0.2-0.6 |  |
| 44 | "kick_1_reaction" | 6 | 0x11 | 1.2 | (-0.1, 0, -0.3632) |  |  |  |
| 45 | "kick_1_reaction_ww" | 6 | 0x91 | 1.2 | (-0.1, 0, -0.3632) |  |  |  |
| 46 | "kick_2" | 4 | 0x209 | 1.3 | (0.435, 0, 0) | 1 | 0.25-0.4 |  |
| 47 | "kick_2_weapon" | 4 | 0x289 | 1.3 | (0.435, 0, 0) | 1 | 0.25-0.4 |  |
| 48 | "kick_2_reaction" | 6 | 0x11 |  | (-0.119, 0, 0.4615) |  |  |  |
| 49 | "kick_2_reaction_ww" | 6 | 0x91 |  | (-0.119, 0, 0.4615) |  |  |  |
| 50 | "duck" | 3 | 0x4 |  |  |  |  |  |
| 51 | "duck_4_reaction" | 6 | 0x14 |  | (-0.3, 0, -0.005) |  |  |  |
| 52 | "duck_2_reaction" | 6 | 0x14 | 0.6 | (-0.18, 0, 0.18) |  |  |  |
| 53 | "duck_3_reaction" | 6 | 0x14 | 0.75 | (-0.23, 0, -0.056) |  |  |  |
| 54 | "duck_weapon" | 3 | 0x84 |  |  |  |  |  |
| 55 | "duck_on" | 4 | 0x4 |  |  |  |  |  |
| 56 | "duck_on_weapon" | 3 | 0x84 |  |  |  |  |  |
| 57 | "duck_off" | 4 | 0x4 |  |  |  |  |  |
| 58 | "duck_off_weapon" | 3 | 0x84 |  |  |  |  |  |
| 59 | "duck_block" | 4 | 0x24 | 0.5 |  |  |  |  |
| 60 | "duck_block_1_reaction" | 6 | 0x34 |  |  |  |  |  |
| 61 | "duck_block_2_reaction" | 6 | 0x34 |  |  |  |  |  |
| 62 | "duck_block_3_reaction" | 6 | 0x34 |  |  |  |  |  |
| 63 | "duck_block_1_weapon_reaction" | 6 | 0xb4 |  |  |  |  |  |
| 64 | "duck_block_2_weapon_reaction" | 6 | 0xb4 |  |  |  |  |  |
| 65 | "duck_block_3_weapon_reaction" | 6 | 0xb4 |  |  |  |  |  |
| 66 | "duck_block_weapon" | 4 | 0xa4 | 0.5 |  |  |  |  |
| 67 | "duck_block_on" | 4 | 0x24 |  |  |  |  |  |
| 68 | "duck_block_on_weapon" | 4 | 0xa4 |  |  |  |  |  |
| 69 | "duck_block_off" | 4 | 0x24 |  |  |  |  |  |
| 70 | "duck_block_off_weapon" | 4 | 0xa4 |  |  |  |  |  |
| 71 | "duck_punch_1" | 4 | 0x40c | 0.9 |  | 1.05 | 0.2-0.6 |  |
| 72 | "duck_punch_1_weapon" | 4 | 0x48c | 1.7 |  | 0.8 | 0.4-0.6 |  |
| 73 | "duck_kick_1_reaction" | 6 | 0x11 |  | (-0.368, 0, 0) |  |  |  |
| 74 | "duck_kick_1_reaction_ww" | 6 | 0x91 |  | (-0.368, 0, 0) |  |  |  |
| 75 | "kick_1_reaction" | 6 | 0x11 |  | (0, 0, -0.3632) |  |  |  |
| 76 | "kick_1_reaction_ww" | 6 | 0x91 |  | (0, 0, -0.3632) |  |  |  |
| 77 | "duck_punch_2" | 4 | 0x409 |  |  | 0.95 | 0.2-0.4 |  |
| 78 | "duck_punch_2_weapon" | 4 | 0x48c | 1.7 |  | 1 | 0.4-0.6 |  |
| 79 | "duck_punch_2_reaction" | 6 | 0x11 |  | (-0.368, 0, 0) |  |  |  |
| 80 | "duck_punch_2_reaction" | 6 | 0x91 |  | (-0.368, 0, 0) |  |  |  |
| 81 | "kick_2_reaction" | 6 | 0x11 |  | (-0.368, 0, 0) |  |  |  |
| 82 | "kick_2_reaction_ww" | 6 | 0x91 |  | (0, 0, 0.4844) |  |  |  |
| 83 | "duck_kick_1" | 4 | 0x20c |  |  | 1 | 0.3-0.6 |  |
| 84 | "duck_kick_1_weapon" | 4 | 0x28c |  |  | 1 | 0.3-0.6 |  |
| 85 | "duck_kick_1_reaction" | 6 | 0x11 |  | (-0.368, 0, 0) |  |  |  |
| 86 | "duck_kick_1_reaction_ww" | 6 | 0x91 |  | (-0.368, 0, 0) |  |  |  |
| 87 | "duck_kick_2" | 4 | 0x20c |  |  | 1.3 | 0.4-0.6 |  |
| 88 | "duck_kick_2_weapon" | 4 | 0x28c | 0.8 |  | 1.3 | 0.4-0.6 |  |
| 89 | "duck_kick_2_reaction" | 6 | 0x14 |  |  |  |  |  |
| 90 | "duck_kick_2_reaction" | 6 | 0x94 |  |  |  |  |  |
| 91 | "jump_up" | 4 | 0x2 |  |  |  |  |  |
| 92 | "jump_up_weapon" | 4 | 0x82 |  |  |  |  |  |
| 93 | "jump_reaction" | 6 | 0x11 |  | (-1.18, 0, 0) |  |  |  |
| 94 | "jump_reaction_ww" | 6 | 0x91 |  | (-1.18, 0, 0) |  |  |  |
| 95 | "jump_fw" | 4 | 0x2 |  | (2, 0, 0) |  |  |  |
| 96 | "jump_fw_weapon" | 4 | 0x82 |  | (2, 0, 0) |  |  |  |
| 97 | "jump_rw" | 4 | 0x2 |  | (-2, 0, 0) |  |  |  |
| 98 | "jump_rw_weapon" | 4 | 0x82 |  | (-2, 0, 0) |  |  |  |
| 99 | "jump_punch_1" | 4 | 0x40a |  |  | 1 | 0.5-0.8 |  |
| 100 | "jump_punch_1_weapon" | 4 | 0x48a |  |  | 0.9 | 0.6-0.8 |  |
| 101 | "jump_punch_1_reaction" | 6 | 0x11 |  | (-0.538, 0, 0) |  |  |  |
| 102 | "jump_punch_1_reaction_ww" | 6 | 0x91 |  | (-0.538, 0, 0) |  |  |  |
| 103 | "jump_punch_1_reaction" | 6 | 0x11 |  | (-0.538, 0, -0.005) |  |  |  |
| 104 | "jump_punch_1_reaction_ww" | 6 | 0x91 |  | (-0.538, 0, -0.005) |  |  |  |
| 105 | "jump_punch_2" | 4 | 0x40a |  |  | 1 | 0.6-0.8 |  |
| 106 | "jump_punch_2" | 4 | 0x48a |  |  | 1 | 0.6-0.8 |  |
| 107 | "jump_punch_2_reaction" | 6 | 0x11 | 1.5 | (-0.6544, 0, 0) |  |  |  |
| 108 | "jump_punch_2_reaction_ww" | 6 | 0x91 | 1.5 | (-0.6544, 0, 0) |  |  |  |
| 109 | "jump_punch_2_reaction" | 6 | 0x11 | 1.5 | (-0.6544, 0, 0) |  |  |  |
| 110 | "jump_punch_2_reaction_ww" | 6 | 0x91 | 1.5 | (-0.6544, 0, 0) |  |  |  |
| 111 | "jump_kick_1" | 4 | 0x20a |  |  | 1.3 | 0.4-0.6 |  |
| 112 | "jump_kick_1_weapon" | 4 | 0x28a |  |  | 1.3 | 0.4-0.6 |  |
| 113 | "jump_kick_1_reaction" | 6 | 0x11 |  | (-0.643, 0, 0) |  |  |  |
| 114 | "jump_kick_1_reaction_ww" | 6 | 0x91 |  | (-0.643, 0, 0) |  |  |  |
| 115 | "jump_kick_2" | 4 | 0x20a |  |  | 1.3 | 0.5-0.6666667 |  |
| 116 | "jump_kick_2" | 4 | 0x28a |  |  | 1.3 | 0.5-0.6666667 |  |
| 117 | "jump_kick_2_reaction" | 6 | 0x11 |  | (-0.9, 0, 0.193) |  |  |  |
| 118 | "jump_kick_2_reaction_ww" | 6 | 0x91 |  | (-0.9, 0, 0.193) |  |  |  |
| 119 | "jump_punch_1_fw" | 4 | 0x40a |  | (2, 0, 0) | 1 | 0.5-0.75 |  |
| 120 | "jump_punch_1_fw_weapon" | 4 | 0x48a |  | (2, 0, 0) | 0.9 | 0.6-0.8 |  |
| 121 | "jump_punch_2_fw" | 4 | 0x40a |  | (2, 0, 0) | 1 | 0.7-0.8 |  |
| 122 | "jump_punch_2_fw" | 4 | 0x48a |  | (2, 0, 0) | 1 | 0.6-0.8 |  |
| 123 | "jump_kick_1_fw" | 4 | 0x20a |  | (2, 0, 0) | 1.3 | 0.4-0.6 |  |
| 124 | "jump_kick_1_fw_weapon" | 4 | 0x28a |  | (2, 0, 0) | 1.3 | 0.4-0.6 |  |
| 125 | "jump_kick_2" | 4 | 0x20a |  | (2, 0, 0) | 1.3 | 0.4-0.6 |  |
| 126 | "jump_kick_2" | 4 | 0x28a |  | (2, 0, 0) | 1.3 | 0.4-0.6 |  |
| 127 | "pick" | 4 | 0x1 | 2 |  |  |  |  |
| 128 | "duck_pick" | 4 | 0x4 | 2 |  |  |  |  |
| 129 | "throw" | 4 | 0x9 |  |  |  |  |  |
| 130 | "duck_throw" | 4 | 0xc |  |  |  |  |  |
| 131 | "kombo_1_atc" | 5 | 0x509 | 1.5 | (2.1844, 0, 0.0575) | 1 | 0.16-0.23 |  |
| 132 | "combos01_reaction" | 6 | 0x111 | 1.5 | (-2.192, 0, 0.006) |  |  |  |
| 133 | "kombo_2_atc" | 5 | 0x509 |  | (1.381, 0, -0.13) | 1.1 | 0.2-0.5 | pair contact end 0.45 |
| 134 | "kombo_2_def" | 6 | 0x111 |  | (-1.372, 0, 0.04) |  |  | pair contact end 0.45 |
| 135 | "kombo_3_atc" | 5 | 0x309 | 2 | (0.16, 0, 0) | 1.1 | 0.23-0.3 | pair contact end 0.7 |
| 136 | "kombo_3_def" | 6 | 0x111 | 2 | (-1.44, 0, 0) |  |  | pair contact end 0.7 |
| 137 | "kombo_4_atc" | 5 | 0x509 | 1.5 | (0.328, 0, 0.2165) | 1.1 | 0.14-0.2 |  |
| 138 | "kombo_4_def" | 6 | 0x111 | 1.5 | (-1.16, 0, -0.39) |  |  |  |
| 139 | "kombo_5_atc" | 5 | 0x509 |  | (1.01, 0, -0.714) | 1.1 | 0.16-0.2 | keep facing |
| 140 | "kombo_5_def" | 6 | 0x111 |  | (-0.4037, 0, -0.412) |  |  | keep facing |
| 141 | "kombo_6_atc" | 5 | 0x509 | 1.3 | (0.7104, 0, 0) | 1.1 | 0.09-0.18 |  |
| 142 | "kombo_6_def" | 6 | 0x111 | 1.3 | (-1.4166, 0, 0) |  |  |  |
| 143 | "kombo_1_weapon_atc" | 5 | 0x509 | 1.1 |  | 1.1 | 0.06-0.2 |  |
| 144 | "kombo_weapon_1_def" | 6 | 0x111 | 1.1 | (-0.129, 0, 0.172) |  |  |  |
| 145 | "kombo_2_weapon_atc" | 5 | 0x509 | 1.2 | (0.95, 0, 0) | 1.1 | 0.25-0.45 | pair contact end 0.7 |
| 146 | "kombo_2_weapon_def" | 6 | 0x111 | 1.2 | (-2.82, 0, 0) |  |  | pair contact end 0.7 |
| 147 | "kombo_3_weapon_atc" | 5 | 0x509 | 1.5 | (-0.01, 0, 1.244) | 1.1 | 0.12-0.2 |  |
| 148 | "kombo_3_weapon_def" | 6 | 0x111 | 1.5 | (0, 0, -1.36) |  |  |  |
| 149 | "kombo_4_weapon_atc" | 5 | 0x509 | 1.25 |  | 1.1 | 0.27-0.37 | pair contact end 0.77 |
| 150 | "kombo_4_weapon_def" | 6 | 0x111 | 1.25 | (-0.64, 0, 0) |  |  | pair contact end 0.77 |
| 151 | "kombo_5_weapon_atc" | 5 | 0x509 | 1.4 |  | 1.1 | 0.22-0.35 | pair contact end 0.35 |
| 152 | "kombo_5_weapon_def" | 6 | 0x111 | 1.4 | (-2.83, 0, 0) |  |  | pair contact end 0.35 |
| 153 | "kombo_6_weapon_atc" | 5 | 0x509 |  | (2.15, 0, 0) | 1.1 | 0.26-0.31 |  |
| 154 | "kombo_6_weapon_def" | 6 | 0x111 |  | (-2.78, 0, 0) |  |  |  |
| 155 | "start_game_1" | 5 | 0x1 |  |  |  |  |  |
| 156 | "start_game_2" | 5 | 0x1 |  |  |  |  |  |
| 157 | "start_game_3" | 5 | 0x1 |  |  |  |  |  |
| 158 | "start_game_4" | 5 | 0x1 |  |  |  |  |  |
| 159 | "end_round_1" | 5 | 0x1 |  |  |  |  |  |
| 160 | "end_round_2" | 5 | 0x1 |  |  |  |  |  |
| 161 | "end_game_1" | 5 | 0x1 |  |  |  |  |  |
| 162 | "end_game_2" | 5 | 0x1 |  |  |  |  |  |
| 163 | "end_game_3" | 5 | 0x1 |  |  |  |  |  |
| 164 | "gwiazda" | 8 | 0x0 |  |  |  |  |  |
| 165 | "stand" | 0 | 0x0 |  |  |  |  |  |
)";

// One parsed design row, holding raw design values before any scaling. The defaults stand for
// empty cells: speed 1, no displacement, no reach, and -1 for a missing hit window or pair
// contact, which cannot be mistaken for a real fraction.
struct ExpectedRow {
    int id;
    std::string set;
    int priority;
    uint32_t flags;
    double speed = 1;
    float root[3] = {0, 0, 0};
    float reach = 0;
    // Fractions of the move's duration, not seconds; the comparison multiplies them by the
    // duration. For attack 29 they are 0.2 and 0.4.
    double hitStart = -1, hitEnd = -1;
    bool keepFacing = false;
    double pairContact = -1;
};

// Strips spaces but not tabs. For a cell of nothing but spaces both searches find nothing, and the
// test on the first is enough to return an empty string before substr could throw.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Splits each table line at its bars into nine cells: id, set, priority, flags, speed, root,
// reach, window and other. The number conversions throw on a malformed cell, so a typing error in
// the table ends the test instead of yielding a wrong value.
std::vector<ExpectedRow> ParseRows() {
    std::vector<ExpectedRow> rows;
    std::istringstream in(kDesignRows);
    std::string line;
    while (std::getline(in, line)) {
        // The raw string begins with a line break, so its first line is empty and must be skipped.
        if (line.size() < 2 || line[0] != '|') continue;
        std::vector<std::string> cells;
        std::string cell;
        // Dropping the leading bar makes the id cell 0. The closing bar matters as well: it ends
        // the ninth cell, so cells[8] exists even when that column is blank.
        std::istringstream cs(line.substr(1));
        while (std::getline(cs, cell, '|')) cells.push_back(Trim(cell));
        ExpectedRow r;
        r.id = std::stoi(cells[0]);
        // Removes the quotes around the name: "stand" has seven characters with them, and five are
        // taken from index 1.
        r.set = cells[1].substr(1, cells[1].size() - 2);
        r.priority = std::stoi(cells[2]);
        // Base 16 accepts the 0x prefix, so 0x409 reads as 1033.
        r.flags = uint32_t(std::stoul(cells[3], nullptr, 16));
        // Optional cells are converted when they hold text; otherwise the default stays, because
        // stod would throw on an empty string.
        if (!cells[4].empty()) r.speed = std::stod(cells[4]);
        if (!cells[5].empty())
            std::sscanf(cells[5].c_str(), "(%f, %f, %f)", &r.root[0], &r.root[1], &r.root[2]);
        if (!cells[6].empty()) r.reach = std::stof(cells[6]);
        // The first number ends at the dash, so 0.25-0.4 gives 0.25 and 0.4. An empty cell leaves
        // both at -1.
        if (!cells[7].empty()) std::sscanf(cells[7].c_str(), "%lf-%lf", &r.hitStart, &r.hitEnd);
        // The last column is free text, so its two notes are looked for separately and one row
        // could carry both.
        r.keepFacing = cells[8].find("keep facing") != std::string::npos;
        size_t pc = cells[8].find("pair contact end ");
        // 17 is the length of the searched phrase with its trailing space, so the conversion
        // starts right at the number. Changing the phrase means changing this offset.
        if (pc != std::string::npos) r.pairContact = std::stod(cells[8].substr(pc + 17));
        rows.push_back(r);
    }
    return rows;
}

// Returns the first position of the name, or -1 when the fixture lacks it. Moves that share an
// animation get the same index, as ids 3 and 4 do with idle_02.
int SetIndex(const std::string& name) {
    const auto& names = FixtureSetNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

class MoveTableTest : public FighterArenaTest {};

}  // namespace

TEST_F(MoveTableTest, EveryRowHoldsItsDesignValuesScaledByTheSkeletonAndSize) {
    // Uses a size other than 1, since at size 1 a missing multiplication by the size would go
    // unnoticed.
    MakeFighters(ControllerPlayer2, FighterPunk2);  // size 1.02
    const CFighter& f = *f2;
    // Stops here if the size differs, because each distance below is expected with the literal
    // 1.02.
    ASSERT_FLOAT_EQ(f.sizeFactor, 1.02f);
    std::vector<ExpectedRow> rows = ParseRows();
    // Catches a row lost in parsing and a move added to the game but not to the text, either of
    // which would leave a move unchecked.
    ASSERT_EQ(rows.size(), size_t(kMoveCount));
    for (const ExpectedRow& e : rows) {
        SCOPED_TRACE("move " + std::to_string(e.id));
        // The id must equal the row's position, so a swapped, repeated or missing id is caught. It
        // also keeps e.id a valid index into moves.
        ASSERT_EQ(e.id, &e - rows.data());
        const MoveDef& m = f.moves[e.id];
        int set = SetIndex(e.set);
        // Stops at an unknown name, since -1 converted to size_t would be a huge index in the
        // period lookup below.
        ASSERT_GE(set, 0);
        // Speed shortens the move: at speed 2, as for pick, it lasts half the period of its
        // animation set, and at 0.5, as for duck_block, twice the period.
        double duration = FixtureSetPeriod(size_t(set)) / e.speed;
        EXPECT_EQ(m.animSet, set);
        EXPECT_NEAR(m.duration, duration, 1e-9);
        EXPECT_DOUBLE_EQ(m.speed, e.speed);
        EXPECT_EQ(m.priority, e.priority);
        EXPECT_EQ(m.flags, e.flags);
        // The size stretches all three axes alike: 0.453 forward becomes 0.46206.
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m.rootMotion[k], e.root[k] * 1.02f) << k;
        EXPECT_FLOAT_EQ(m.reach, e.reach * 1.02f);
        // The window scales with the duration and not with the size, so a faster move also has a
        // shorter window in seconds.
        if (e.hitStart >= 0) {
            EXPECT_NEAR(m.hitStart, e.hitStart * duration, 1e-7);
            EXPECT_NEAR(m.hitEnd, e.hitEnd * duration, 1e-7);
        } else {
            EXPECT_EQ(m.hitStart, 0);
            EXPECT_NEAR(m.hitEnd, FixtureSetPeriod(size_t(set)) * duration, 1e-9);
        }
        // The stored value is compared as a truth value, so any nonzero number counts as set.
        EXPECT_EQ(m.keepFacing != 0, e.keepFacing);
        // Rows without a contact end expect 100 durations, a time the move itself never gets to.
        // The tolerance is wider than for the other times because these values are much larger.
        double pair = e.pairContact >= 0 ? e.pairContact : 100.0;
        EXPECT_NEAR(m.pairContactEnd, pair * duration, 1e-4);
    }
}

TEST_F(MoveTableTest, SizeScalesDistancesOnly) {
    MakeFighters(ControllerPlayer2, FighterPunk2);
    EXPECT_FLOAT_EQ(f2->moves[MovePunch1R].reach, 1.02f);
    // 0.453 * 1.02, the forward displacement of step_fw at this size.
    EXPECT_NEAR(f2->moves[MoveStepForward].rootMotion[0], 0.46206f, 1e-6);
    EXPECT_FLOAT_EQ(f2->scale, 0.00816f);
    // Both fighters must have equal times, or moves meant to run together, such as a combo and its
    // defence, would drift apart between fighters of different size.
    EXPECT_DOUBLE_EQ(f2->moves[MovePunch1R].duration, f1->moves[MovePunch1R].duration);
    EXPECT_DOUBLE_EQ(f2->moves[MovePunch1R].hitStart, f1->moves[MovePunch1R].hitStart);
}

namespace {
// The design's weapon variant pairs, bare then weapon.
const int kPairs[][2] = {
    {0, 1},     {6, 7},     {8, 11},    {9, 12},    {10, 13},   {14, 15},   {16, 17},   {18, 19},
    {20, 21},   {22, 23},   {24, 25},   {27, 28},   {29, 31},   {32, 33},   {34, 35},   {36, 37},
    {38, 39},   {40, 41},   {42, 43},   {44, 45},   {46, 47},   {48, 49},   {50, 54},   {55, 56},
    {57, 58},   {59, 66},   {60, 63},   {61, 64},   {62, 65},   {67, 68},   {69, 70},   {71, 72},
    {73, 74},   {75, 76},   {77, 78},   {79, 80},   {81, 82},   {83, 84},   {85, 86},   {87, 88},
    {89, 90},   {91, 92},   {93, 94},   {95, 96},   {97, 98},   {99, 100},  {101, 102}, {103, 104},
    {105, 106}, {107, 108}, {109, 110}, {111, 112}, {113, 114}, {115, 116}, {117, 118}, {119, 120},
    {121, 122}, {123, 124}, {125, 126},
};
}  // namespace

// Walks through all move ids under three conditions: no weapon, a weapon with reach, and one with
// reach 0. The last does not select weapon moves, yet a weapon move is still turned back into its
// bare one.
TEST_F(MoveTableTest, WeaponVariantsFollowTheHeldWeapon) {
    MakeFighters();
    CFighter& f = *f1;
    BareWeapon longer, knuckles;
    longer.reach = 0.3f;
    knuckles.reach = 0;
    // Lookup from bare id to weapon id, with -1 for a move without a partner. Weapon ids also stay
    // at -1, since they are not the bare side of a pair.
    std::vector<int> paired(kMoveCount, -1);
    for (const auto& p : kPairs) paired[size_t(p[0])] = p[1];
    for (MoveId id = 0; id < kMoveCount; ++id) {
        SCOPED_TRACE(id);
        // The previous pass leaves a weapon attached, so it is removed before the unarmed checks.
        f.weapon = nullptr;
        EXPECT_EQ(f.ToWeaponMove(id), id);
        // Unarmed, the id comes back unchanged even when it is a weapon move: 31 stays 31 and does
        // not become 29.
        EXPECT_EQ(f.ToBareMove(id), id);
        f.weapon = &longer;
        int variant = paired[size_t(id)];
        // A move without a partner keeps its id while armed, and so does one that is already a
        // weapon move: 26 stays 26 and 31 stays 31.
        EXPECT_EQ(f.ToWeaponMove(id), variant >= 0 ? variant : id);
        // The way back is checked for paired moves: with 29 and 31, ToBareMove(31) must give 29.
        if (variant >= 0) {
            EXPECT_EQ(f.ToBareMove(variant), id);
            f.weapon = &knuckles;
            // With reach 0 a request for 29 stays 29, so such a weapon leaves the bare attacks in
            // use.
            EXPECT_EQ(f.ToWeaponMove(id), id);
            EXPECT_EQ(f.ToBareMove(variant), id);
        }
    }
    // Both weapons are local objects, so the fighter must let go of them before they are
    // destroyed.
    f.weapon = nullptr;
}

// Armed, the reach comes from the weapon variant's row. The weapon's own length is added when a
// bare punch is asked for, but not for a kick or for an id that is already a weapon move.
TEST_F(MoveTableTest, ReachAddsTheWeaponToBarePunchesOnly) {
    MakeFighters();
    CFighter& f = *f1;
    const float sf = f.sizeFactor;
    BareWeapon w;
    w.reach = 0.3f;
    struct Case {
        float weaponReach;  // below 0: no weapon
        MoveId id;
        float expected;
    };
    // Armed with 0.3, move 29 takes the 0.9 of move 31 and adds 0.3, while asking for 31 itself
    // gives just 0.9. Kick 42 stays at 1.2. The size factor multiplies the table's reach but not
    // the weapon's length.
    const Case cases[] = {
        {-1, 29, 1.0f * sf},          {0, 29, 1.0f * sf},           {0.3f, 29, 0.9f * sf + 0.3f},
        {0.3f, 31, 0.9f * sf},        {0.3f, 36, 1.0f * sf + 0.3f}, {0.3f, 42, 1.2f * sf},
        {0.3f, 71, 0.8f * sf + 0.3f}, {0.3f, 99, 0.9f * sf + 0.3f}, {-1, 164, 0},
    };
    for (const Case& c : cases) {
        // For an unarmed case the reach becomes -1, but the weapon is then not attached, so the
        // value is not used.
        w.reach = c.weaponReach;
        f.weapon = c.weaponReach < 0 ? nullptr : &w;
        EXPECT_FLOAT_EQ(f.GetReach(c.id), c.expected) << c.id << " " << c.weaponReach;
    }
    f.weapon = nullptr;
    // MoveNone stands for the current move, so the answer is the reach of kick_1. The weapon was
    // removed first, which makes it the bare value.
    f.currentMove = MoveKick1;
    EXPECT_FLOAT_EQ(f.GetReach(MoveNone), 1.2f * sf);
}

// Asks the queries with explicit ids, and with MoveNone, which makes them look at currentMove.
TEST_F(MoveTableTest, FlagQueriesAnswerForTheCurrentMoveOnNone) {
    MakeFighters();
    CFighter& f = *f1;
    EXPECT_TRUE(f.MoveIsStandBlock(7));
    EXPECT_TRUE(f.MoveIsDuckBlock(59));
    // Moves 6 and 59 are both blocks, with flags 0x21 and 0x24, so the duck query must look at the
    // posture as well as the block.
    EXPECT_FALSE(f.MoveIsDuckBlock(6));
    EXPECT_TRUE(f.MoveIsKick(83));
    EXPECT_FALSE(f.MoveIsKick(29));
    // A throw has no reach and no hit window in the table, yet it still counts as an attack.
    EXPECT_TRUE(f.MoveIsAttack(MoveThrow));
    f.currentMove = 32;
    EXPECT_TRUE(f.MoveIsReaction(MoveNone));
    f.currentMove = 131;
    EXPECT_TRUE(f.MoveIsCombo(MoveNone));
    // An attacking combo is not a reaction, though its defending partner 132 is marked as both in
    // the table, with flags 0x111 against 0x509.
    EXPECT_FALSE(f.MoveIsReaction(MoveNone));
    // These last three check one move for each posture, and none of them is a plain jump, stand or
    // duck: an attack in the air, a start pose and a throw from a duck.
    EXPECT_TRUE(f.MoveIsAirborne(119));
    EXPECT_TRUE(f.MoveIsStanding(155));
    EXPECT_TRUE(f.MoveIsDucking(130));
}
