#!/usr/bin/env python3
"""Writes the message-handler fuzzers' seed inputs from the peers' frozen byte vectors
(tests/**/*Vectors.inc), in the fuzzers' record format (fuzz/support/MessageSplit.h): a session
byte where the target has several sessions, the main command's index in the target's list, the
sub command and length (u16 LE) and the payload. Run from anywhere; rewrites fuzz/corpus/<target>
but keeps the regression_* inputs the fuzzers found."""

import pathlib
import re
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent


def vectors(path):
    text = (ROOT / path).read_text()
    found = {}
    for name, body in re.findall(r"const std::vector<std::uint8_t> (k\w+) \{(.*?)\};", text, re.S):
        found[name] = bytes(int(b, 16) for b in re.findall(r"0x([0-9A-Fa-f]{2})", body))
    return found


def record(mains, main, sub, payload, who=None):
    head = b"" if who is None else bytes([who])
    return head + bytes([mains.index(main)]) + struct.pack("<HH", sub, len(payload)) + payload


def write(target, seeds):
    folder = ROOT / "fuzz" / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        if not old.name.startswith("regression_"):  # found by the fuzzer: kept as they are
            old.unlink()
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


game = vectors("tests/server/game/GamePeerVectors.inc")
logon = vectors("tests/platform/LogonPeerVectors.inc")

# The client's server item (ServerItemFuzzer.cpp): what the game server sends.
CLIENT = [1, 2, 3, 4, 9, 10, 100, 200, 1000, 7]
c = lambda main, sub, name: record(CLIENT, main, sub, game[name])
write("server_item_fuzzer", {
    "logon": bytes([1]) + c(1, 100, "kPeerLogonSuccess") + c(2, 101, "kPeerConfigServer")
    + c(3, 100, "kPeerUserEnter") + c(3, 102, "kPeerUserStatus") + record(CLIENT, 1, 102, b""),
    "logon_failure": bytes([0]) + c(1, 101, "kPeerLogonFailure"),
    "table": bytes([7]) + c(3, 100, "kPeerUserEnter") + c(3, 102, "kPeerUserStatus") + c(100, 100, "kPeerGameStatus")
    + c(1000, 1, "kPeerSystemMessage") + c(100, 12, "kPeerTalkText"),
    "private": bytes([3]) + c(10, 405, "kPeerRoomInfo") + c(10, 407, "kPeerPrivateEnd") + c(100, 12, "kPeerTalkVoice"),
})

# The game part (GameServerFuzzer.cpp): what clients send; flag bit 0 a private-room server,
# bits 1-2 the sessions logged on first.
GAME = [1, 3, 100, 10, 200, 2, 0]
g = lambda who, main, sub, name: record(GAME, main, sub, game[name], who)
write("game_server_fuzzer", {
    "logon": bytes([0]) + g(0, 1, 1, "kPeerLogonRequest"),
    "table": bytes([4]) + g(0, 3, 3, "kPeerSitRequest") + g(1, 3, 3, "kPeerSitRequest") + g(0, 100, 1, "kPeerGameOption")
    + record(GAME, 100, 2, b"", 0) + g(1, 100, 12, "kPeerTalkText") + record(GAME, 200, 1, b"\x11", 0)
    + g(0, 3, 4, "kPeerStandRequest"),
    "private": bytes([7]) + g(0, 10, 402, "kPeerCreatePrivate") + g(1, 10, 404, "kPeerJoinPrivate")
    + g(2, 10, 404, "kPeerJoinPrivate") + g(1, 100, 12, "kPeerTalkVoice") + record(GAME, 10, 408, b"\x00", 0),
})

# The logon part (LogonServerFuzzer.cpp): sign-in, registration and the call services.
LOGON = [1, 3, 2, 0]
l = lambda who, main, sub, name: record(LOGON, main, sub, logon[name], who)
write("logon_server_fuzzer", {
    "register": l(0, 1, 3, "kPeerRegister") + l(1, 1, 2, "kPeerLogon"),
    "sign_in": l(0, 1, 2, "kPeerLogon") + l(0, 1, 2, "kPeerLogonCut"),
    "profile_changes": l(1, 3, 303, "kPeerChangeName") + l(1, 3, 303, "kPeerChangeHead")
    + l(2, 3, 303, "kPeerChangeLocation"),
})

# The rules table (TableRulesFuzzer.cpp): settings, rule word, seed, then bot turns with an
# occasional expiry, so the seeds play whole hands of both variants.
bots = bytes([0x80] * 150 + [0xCF] + [0x80] * 150)
write("table_rules_fuzzer", {
    "hongzhong": bytes([0x02]) + struct.pack("<II", 0, 1) + bots,
    "changsha": bytes([0x05]) + struct.pack("<II", 0, 7) + bots,
    "refused_discard": bytes([0x00]) + struct.pack("<II", 0, 3) + bytes([0x01]) + struct.pack("<HH", 1, 1) + b"\x11" + bots,
})

# The table screen and the game scene base (TableSceneFuzzer.cpp): a flag byte (0-3 others,
# ready, a frame per message), the option rule word, then records whose sub command picks a
# known one by index; bit 14 sizes the payload to its record (zeros after what is given).
SIZED = 0x4000
TABLE = [200, 200, 200, 100]
GAME_SUBS = [100, 101, 111, 102, 103, 104, 105, 106, 113, 107, 108, 110, 112, 114, 300, 120, 121]
t = lambda sub, payload: record(TABLE, 200, SIZED | GAME_SUBS.index(sub), payload)
hand = bytes([0x01, 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x35])
start = bytes(4) + struct.pack("<HHI", 0, 0, 0) + hand + bytes(43) + bytes([55, 0])
write("table_scene_fuzzer", {
    "hand": bytes([7]) + struct.pack("<I", 1 << 9) + t(100, start)
    + t(102, bytes(1) + bytes([0x29]) + struct.pack("<IHB", 0, 0, 0))
    + t(101, struct.pack("<HB", 0, 0x29)) + t(104, struct.pack("<IB", 0x08, 0x29))
    + t(105, struct.pack("<HHIB", 1, 0, 0x08, 0x29)) + t(106, b""),
    "restore": bytes([3]) + struct.pack("<I", 0) + record(TABLE, 100, SIZED | 0, b"\x64\x00")
    + record(TABLE, 100, SIZED | 1, bytes(8) + struct.pack("<HHBIB", 0, 0, 0, 0, 50) + bytes(246) + bytes([13]) + hand),
    "free": bytes([1]) + struct.pack("<I", 0) + record(TABLE, 100, SIZED | 1, b""),
})
BASE = [10, 100, 3]
b = lambda main, index, name: record(BASE, main, index, game[name])
write("game_base_fuzzer", {
    "room": bytes([3]) + struct.pack("<I", 0) + b(10, 2, "kPeerRoomInfo") + b(10, 3, "kPeerDismissInfo")
    + b(10, 4, "kPeerPrivateEnd"),
    "talk": bytes([3]) + struct.pack("<I", 0) + b(100, 0, "kPeerTalkText") + b(100, 0, "kPeerTalkVoice"),
    "users": bytes([1]) + struct.pack("<I", 0) + b(3, 0, "kPeerUserEnter") + b(3, 1, "kPeerUserStatus"),
})
