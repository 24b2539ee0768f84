"""The table's game records (main 200), written from the wire format's description alone.

Packed little-endian records of fixed size (one stream record aside). Every record is described
once as a list of fields; `build` fills every byte (unnamed bytes zero) and `read` takes what sits
at the stated offsets, refusing a payload of any other size. Kept free of the C++ code on purpose:
a second reading of the format.
"""

import struct

MAIN_GAME = 200

# -- server -> client --------------------------------------------------------------------------

S_GAME_START = 100
S_OUT_CARD = 101
S_SEND_CARD = 102
S_SEND_CARD_CSGANG = 103
S_OPERATE_NOTIFY = 104
S_OPERATE_RESULT = 105
S_GAME_END = 106
S_TRUSTEE = 107
S_CHI_HU = 108
S_GANG_SCORE = 110
S_OUT_CARD_CSGANG = 111
S_XIAO_HU = 112
S_LAST_CARD = 113
S_USE_HAIDI = 114
S_MASTER_HAND = 120
S_MASTER_LEFT = 121
S_GAME_OPTIONS = 300

# -- client -> server --------------------------------------------------------------------------

C_OUT_CARD = 1
C_OPERATE = 3
C_CANCEL_TRUSTEE = 4
C_XIAO_HU = 5
C_MASTER_OPEN = 6
C_MASTER_CARD = 7
C_MASTER_BIRD = 8
C_HAIDI = 10
C_MULTIPLE = 11
C_NO_MULTIPLE = 12

# -- action bits -------------------------------------------------------------------------------

CHI_LEFT, CHI_CENTER, CHI_RIGHT = 0x01, 0x02, 0x04
CHI_ANY = 0x07
PENG = 0x08
GANG = 0x10
XIAO_HU = 0x20
HU = 0x40
HU_ALT = 0x80
BU = 0x100
CS_GANG = 0x200
HU_ANY = HU | HU_ALT
GANG_ANY = GANG | BU | CS_GANG
KNOWN_ACTIONS = CHI_ANY | PENG | GANG | XIAO_HU | HU | HU_ALT | BU | CS_GANG

NO_CHAIR = 0xFFFF
RED_DRAGON = 0x35
SMALL_HU_RIGHTS = 0x4000 | 0x8000 | 0x10000 | 0x20000

# -- scene restore -----------------------------------------------------------------------------

STATUS_FREE = 0
STATUS_PLAY = (101, 102)
STATUS_FREE_SIZE = 14
WEAVE_SIZE = 8


def _u8s(n):
    return "%dB" % n


# Each record: (size, [(name, offset, struct format)]). A format of "nB" reads a list of n bytes,
# "nH"/"nI"/"nq"/"nI" a list of n values; weaves are handled by their own helpers.
RECORDS = {
    "game_start": (70, [("banker", 4, "H"), ("current", 6, "H"), ("mask", 8, "I"), ("cards", 12, "56B"),
                        ("left", 68, "B"), ("xiaohu_phase", 69, "B")]),
    "out_card": (3, [("chair", 0, "H"), ("card", 2, "B")]),
    "send_card": (18, [("card", 1, "B"), ("mask", 2, "I"), ("current", 6, "H"), ("action_card", 8, "B")]),
    "send_card_csgang": (9, [("card1", 1, "B"), ("card2", 2, "B"), ("mask", 3, "I"), ("chair", 7, "H")]),
    "operate_notify": (12, [("mask", 2, "I"), ("card", 6, "B")]),
    "operate_result": (9, [("operate_chair", 0, "H"), ("provide_chair", 2, "H"), ("code", 4, "I"), ("card", 8, "B")]),
    "game_end": (422, [("hand_count", 0, "4B"), ("hand_cards", 4, "56B"), ("provide", 60, "4H"),
                       ("right_a", 68, "4I"), ("right_b", 84, "4I"), ("right_c", 100, "4I"),
                       ("score_adjust", 116, "4q"), ("total", 148, "4q"), ("gang_score", 204, "4q"),
                       ("weave_count", 274, "4B"), ("weaves", 278, "128B"), ("birds", 406, "10B"),
                       ("bird_hits", 416, "4B"), ("bird_count", 420, "B"), ("bird_hit_total", 421, "B")]),
    "trustee": (3, [("trustee", 0, "B"), ("chair", 1, "H")]),
    "chi_hu": (15, [("chair", 0, "H"), ("provide", 2, "H"), ("card", 4, "B")]),
    "gang_score": (35, []),
    "out_card_csgang": (4, [("chair", 0, "H"), ("card1", 2, "B"), ("card2", 3, "B")]),
    "xiao_hu": (21, [("chair", 0, "H"), ("rights", 2, "I"), ("count", 6, "B"), ("cards", 7, "14B")]),
    "last_card": (109, [("count", 0, "B"), ("cards", 1, "108B")]),
    "use_haidi": (2, [("chair", 0, "H")]),
    "master_left": (35, [("left", 0, "34B"), ("check_card", 34, "B")]),
    "game_options": (2, [("multiple", 0, "B"), ("option2", 1, "B")]),
    "status_free": (STATUS_FREE_SIZE, []),
    "status_play": (429, [("banker", 8, "H"), ("current", 10, "H"), ("action_card", 12, "B"), ("mask", 13, "I"),
                          ("left", 17, "B"), ("out_chair", 30, "H"), ("out_card", 32, "B"),
                          ("discard_count", 33, "4B"), ("discards", 37, "240B"), ("hand_count", 277, "B"),
                          ("hand_cards", 278, "14B"), ("weave_count", 293, "4B"), ("weaves", 297, "128B"),
                          ("has_csgang", 425, "4B")]),
    # client requests
    "c_out_card": (1, [("card", 0, "B")]),
    "c_operate": (6, [("csgang_index", 0, "B"), ("code", 1, "I"), ("card", 5, "B")]),
    "c_cancel_trustee": (1, [("zero", 0, "B")]),
    "c_xiao_hu": (5, [("action", 0, "I"), ("zero", 4, "B")]),
    "c_master_open": (0, []),
    "c_master_card": (1, [("card", 0, "B")]),
    "c_master_bird": (1, [("count", 0, "B")]),
    "c_haidi": (4, [("take", 0, "I")]),
    "c_multiple": (2, [("multiple", 0, "B"), ("option2", 1, "B")]),
    "c_no_multiple": (2, [("multiple", 0, "B"), ("option2", 1, "B")]),
}

SERVER_RECORD_OF_SUB = {
    S_GAME_START: "game_start", S_OUT_CARD: "out_card", S_SEND_CARD: "send_card",
    S_SEND_CARD_CSGANG: "send_card_csgang", S_OPERATE_NOTIFY: "operate_notify",
    S_OPERATE_RESULT: "operate_result", S_GAME_END: "game_end", S_TRUSTEE: "trustee",
    S_CHI_HU: "chi_hu", S_GANG_SCORE: "gang_score", S_OUT_CARD_CSGANG: "out_card_csgang",
    S_XIAO_HU: "xiao_hu", S_LAST_CARD: "last_card", S_USE_HAIDI: "use_haidi",
    S_MASTER_LEFT: "master_left", S_GAME_OPTIONS: "game_options",
}

CLIENT_RECORD_OF_SUB = {
    C_OUT_CARD: "c_out_card", C_OPERATE: "c_operate", C_CANCEL_TRUSTEE: "c_cancel_trustee",
    C_XIAO_HU: "c_xiao_hu", C_MASTER_OPEN: "c_master_open", C_MASTER_CARD: "c_master_card",
    C_MASTER_BIRD: "c_master_bird", C_HAIDI: "c_haidi", C_MULTIPLE: "c_multiple",
    C_NO_MULTIPLE: "c_no_multiple",
}


def size_of(name):
    return RECORDS[name][0]


def _count_and_code(fmt):
    digits = fmt[:-1]
    return (int(digits) if digits else None), fmt[-1]


def build(name, **values):
    """The record with the named fields set; every other byte zero. Lists fill from their start."""
    size, fields = RECORDS[name]
    buf = bytearray(size)
    known = {f[0] for f in fields}
    unknown = set(values) - known
    if unknown:
        raise KeyError("%s has no field %s" % (name, sorted(unknown)))
    for field, at, fmt in fields:
        if field not in values:
            continue
        count, code = _count_and_code(fmt)
        value = values[field]
        if count is None:
            struct.pack_into("<" + code, buf, at, value)
        else:
            value = list(value)
            if len(value) > count:
                raise ValueError("%s.%s holds %d values" % (name, field, count))
            struct.pack_into("<%d%s" % (len(value), code), buf, at, *value)
    return bytes(buf)


def read(name, data):
    """The record's fields as a dict; ValueError when the payload is not exactly the record."""
    size, fields = RECORDS[name]
    if len(data) != size:
        raise ValueError("%s of %d bytes (the record has %d)" % (name, len(data), size))
    out = {}
    for field, at, fmt in fields:
        count, code = _count_and_code(fmt)
        if count is None:
            out[field] = struct.unpack_from("<" + code, data, at)[0]
        else:
            out[field] = list(struct.unpack_from("<%d%s" % (count, code), data, at))
    return out


# -- weaves ------------------------------------------------------------------------------------

def pack_weave(kind, center, public, provide):
    return struct.pack("<IBBH", kind, center, public, provide)


def unpack_weaves(raw, counts):
    """Per chair, `counts[c]` weaves of 8 bytes out of the 4 x 4 x 8 area."""
    data = bytes(raw)
    out = []
    for chair in range(4):
        chair_weaves = []
        for k in range(min(counts[chair], 4)):
            at = (chair * 4 + k) * WEAVE_SIZE
            kind, center, public, provide = struct.unpack_from("<IBBH", data, at)
            chair_weaves.append({"kind": kind, "center": center, "public": public, "provide": provide})
        out.append(chair_weaves)
    return out


def weave_area(per_chair):
    """The 128-byte area from [[(kind, center, public, provide)]] per chair."""
    buf = bytearray(128)
    for chair, weaves in enumerate(per_chair):
        for k, w in enumerate(weaves[:4]):
            buf[(chair * 4 + k) * WEAVE_SIZE:(chair * 4 + k + 1) * WEAVE_SIZE] = pack_weave(*w)
    return list(buf)


# -- the master's stream -----------------------------------------------------------------------

def build_master_hand(hands):
    """u32 count, then per entry u32 chair and a byte vector (u32 count + bytes)."""
    out = struct.pack("<I", len(hands))
    for chair, cards in hands:
        out += struct.pack("<II", chair, len(cards)) + bytes(cards)
    return out


def read_master_hand(data):
    count = struct.unpack_from("<I", data, 0)[0]
    at = 4
    out = []
    for _ in range(count):
        chair, n = struct.unpack_from("<II", data, at)
        at += 8
        if at + n > len(data):
            raise ValueError("master hand entry runs past the stream")
        out.append((chair, list(data[at:at + n])))
        at += n
    if at != len(data):
        raise ValueError("master hand stream of %d bytes, %d used" % (len(data), at))
    return out


# -- cards -------------------------------------------------------------------------------------

def weave_tiles(kind, center):
    """The tiles a group holds, as the card rules lay them out."""
    if kind == CHI_LEFT:
        return [center, center + 1, center + 2]
    if kind == CHI_CENTER:
        return [center - 1, center, center + 1]
    if kind == CHI_RIGHT:
        return [center - 2, center - 1, center]
    if kind == PENG:
        return [center] * 3
    if kind in (GANG, BU, CS_GANG):
        return [center] * 4
    return []


def full_wall(hongzhong):
    wall = [colour << 4 | value for colour in range(3) for value in range(1, 10)] * 4
    if hongzhong:
        wall += [RED_DRAGON] * 4
    return sorted(wall)
