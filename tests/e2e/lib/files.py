"""Reads one field of the game's profile.prf or config.cfg and prints it."""
import struct
import sys

RECORD = 912
PROFILE_FIELDS = {
    "character": (512, "i"), "storyProgress": (528, "i"), "storyDifficulty": (532, "i"),
    "bestSurvival": (536, "i"), "storyFighterReward": (544, "i"), "points": (612, "i"),
    "fights": (624, "i"),
}
UNLOCKS = {"weaponUnlocked": (548, 30), "fighterUnlocked": (578, 14),
           "locationUnlocked": (592, 8), "comboUnlocked": (600, 12)}
CONTROLS = 36 + 532
LOCK = CONTROLS + 200
CONFIG_FIELDS = {"width": (0, "i"), "height": (4, "i"), "lockOn": (LOCK, "B")}


def decode(path):
    data = open(path, "rb").read()
    return data.replace(b"\r\n", b"\n")


def profile(data, field, index=None):
    count, current = struct.unpack_from("<ii", data, 0)
    if field == "count":
        return count
    if field == "current":
        return current
    i = current if index is None else int(index)
    base = 8 + i * RECORD
    if field == "name":
        raw = data[base:base + 512].decode("utf-16-le")
        return raw.split("\0", 1)[0]
    if field in UNLOCKS:
        off, n = UNLOCKS[field]
        return "".join(str(b) for b in data[base + off:base + off + n])
    off, fmt = PROFILE_FIELDS[field]
    return struct.unpack_from("<" + fmt, data, base + off)[0]


def config(data, field, *args):
    if field == "controls":
        return data[CONTROLS:LOCK].hex()
    if field == "key":
        # key PLAYER SLOT: the keyboard binding of a player (1 or 2) in a slot (0 forward .. 11 block)
        player, slot = int(args[0]), int(args[1])
        return struct.unpack_from("<i", data, CONTROLS + (player - 1) * 100 + 4 + slot * 4)[0]
    if field == "password":
        raw = data[LOCK + 2:LOCK + 512].decode("utf-16-le")
        return raw.split("\0", 1)[0]
    off, fmt = CONFIG_FIELDS[field]
    return struct.unpack_from("<" + fmt, data, off)[0]


kind, path, field = sys.argv[1:4]
rest = sys.argv[4:]
data = decode(path)
print(profile(data, field, *rest) if kind == "profile" else config(data, field, *rest))
