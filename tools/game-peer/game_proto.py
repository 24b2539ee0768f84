"""The game server's records, written from the wire format's description alone.

Packed little-endian records; texts from servers are GBK, texts from clients UTF-8. Kept free of
the C++ code on purpose: a second reading of the format, so that a misreading our client and our
server share shows up as a difference here.

Readers return what sits at the stated offsets and never guess; builders fill every byte.
"""

import struct

# -- commands ----------------------------------------------------------------------------------

LOGON = (1, 1)
LOGON_SUCCESS = (1, 100)
LOGON_FAILURE = (1, 101)
LOGON_FINISH = (1, 102)
UPDATE_NOTIFY = (1, 200)

CONFIG_COLUMN = (2, 100)
CONFIG_SERVER = (2, 101)
CONFIG_PROPERTY = (2, 102)
CONFIG_FINISH = (2, 103)
CONFIG_RIGHT = (2, 104)
CONFIG_OPTIONAL = (CONFIG_COLUMN, CONFIG_PROPERTY, CONFIG_RIGHT)

SIT_DOWN = (3, 3)
STAND_UP = (3, 4)
USER_ENTER = (3, 100)
USER_SCORE = (3, 101)
USER_STATUS = (3, 102)
REQUEST_FAILURE = (3, 103)

GAME_OPTION = (100, 1)
USER_READY = (100, 2)  # both ways: the client's ready, the server's request for it
GAME_STATUS = (100, 100)
GAME_SCENE = (100, 101)
FRAME_MESSAGE = (100, 200)
SYSTEM_MESSAGE = (1000, 1)

TABLE_TALK = (100, 12)

PRIVATE_INFO = (10, 401)
CREATE_PRIVATE = (10, 402)
JOIN_PRIVATE = (10, 404)
PRIVATE_ROOM_INFO = (10, 405)
PRIVATE_DISMISS = (10, 406)
PRIVATE_END = (10, 407)
PRIVATE_AGAIN = (10, 408)

# The room's stake: the owner's {multiple, option} and the table's copy of it.
GAME_OPTION_REQUEST = (200, 11)
NO_GAME_OPTION_REQUEST = (200, 12)
GAME_OPTIONS = (200, 300)
GAME_OPTIONS_SIZE = 2

HEARTBEAT = (0, 1)

KIND_MAHJONG = 310
PLAZA_VERSION = 0x060A0003
FRAME_VERSION = 0x06060003
GAME_VERSION = 0x06060003

NO_TABLE = 0xFFFF
NO_CHAIR = 0xFFFF

# user status
GONE, FREE, SEATED, READY, LOOKON, PLAYING, OFFLINE = range(7)

LOGON_SIZE = 84
LOGON_SUCCESS_SIZE = 8
CONFIG_SERVER_MIN = 10
SIT_SIZE = 37
STAND_SIZE = 5
USER_ENTER_HEAD = 78
USER_SCORE_SIZE = 56
USER_STATUS_MIN = 9
GAME_OPTION_SIZE = 9
GAME_STATUS_SIZE = 2
MAX_PAYLOAD = 16376
PRIVATE_INFO_SIZE = 294
CREATE_PRIVATE_SIZE = 39
PRIVATE_AGAIN_SIZE = 32
TALK_HEAD = 134
TALK_MAX_VOICE = 16242
RULE_ALWAYS = 0x1000

# system message type bits
MSG_SHOW = 0x0001
MSG_PROMPT = 0x0002
MSG_CLOSE_GAME = 0x0100
MSG_CLOSE_GAME_2 = 0x0200
MSG_CLOSE_ROOM = 0x0400

# tagged items of the user record
TAG_NICKNAME = 10
TAG_GROUP = 11
TAG_SIGNATURE = 12


def text_field(raw):
    end = raw.find(b"\0")
    return bytes(raw if end < 0 else raw[:end])


def put_text(buf, at, width, data):
    data = data[: width - 1]
    buf[at:at + len(data)] = data


# -- client -> server --------------------------------------------------------------------------

def build_logon(user_id, password, kind=KIND_MAHJONG, plaza=PLAZA_VERSION, game=GAME_VERSION):
    buf = bytearray(LOGON_SIZE)
    struct.pack_into("<III", buf, 0, plaza, 0, game)
    struct.pack_into("<I", buf, 12, user_id & 0xFFFFFFFF)
    put_text(buf, 16, 33, password)
    struct.pack_into("<H", buf, 82, kind)
    return bytes(buf)


def read_logon(data):
    return {
        "plaza": struct.unpack_from("<I", data, 0)[0],
        "zero4": struct.unpack_from("<I", data, 4)[0],
        "game": struct.unpack_from("<I", data, 8)[0],
        "user_id": struct.unpack_from("<I", data, 12)[0],
        "password_raw": bytes(data[16:49]),
        "zero49": bytes(data[49:82]),
        "kind": struct.unpack_from("<H", data, 82)[0],
    }


def build_sit(table=NO_TABLE, chair=NO_CHAIR, password=b""):
    buf = bytearray(SIT_SIZE)
    struct.pack_into("<HH", buf, 0, table, chair)
    put_text(buf, 4, 33, password)
    return bytes(buf)


def read_sit(data):
    return {"table": struct.unpack_from("<H", data, 0)[0], "chair": struct.unpack_from("<H", data, 2)[0],
            "password_raw": bytes(data[4:37])}


def build_stand(table, chair, force=0):
    return struct.pack("<HHB", table, chair, force)


def read_stand(data):
    table, chair, force = struct.unpack_from("<HHB", data, 0)
    return {"table": table, "chair": chair, "force": force}


def build_game_option(allow_lookon=0):
    return struct.pack("<BII", allow_lookon, FRAME_VERSION, GAME_VERSION)


def read_game_option(data):
    lookon, frame, game = struct.unpack_from("<BII", data, 0)
    return {"allow_lookon": lookon, "frame": frame, "game": game}


# -- server -> client --------------------------------------------------------------------------

def build_logon_success(user_right=0, master_right=0):
    return struct.pack("<II", user_right, master_right)


def read_logon_success(data):
    user_right, master_right = struct.unpack_from("<II", data, 0)
    return {"user_right": user_right, "master_right": master_right}


def build_code_text(code, text_gbk):
    return struct.pack("<i", code) + text_gbk + b"\0"


def read_code_text(data):
    return {"code": struct.unpack_from("<i", data, 0)[0], "text_raw": bytes(data[4:])}


def build_config_server(tables, chairs, tail=b"\0" * 6):
    return struct.pack("<HH", tables, chairs) + tail


def read_config_server(data):
    tables, chairs = struct.unpack_from("<HH", data, 0)
    return {"tables": tables, "chairs": chairs}


USER_HEAD_FIELDS = (
    # name, offset, format
    ("game_id", 0, "<I"), ("user_id", 4, "<I"), ("group_id", 8, "<I"), ("face_id", 12, "<H"),
    ("custom_face", 14, "<I"), ("gender", 18, "<B"), ("member", 19, "<B"), ("master", 20, "<B"),
    ("table", 21, "<H"), ("chair", 23, "<H"), ("status", 25, "<B"), ("score", 26, "<q"),
    ("spare", 34, "<q"), ("bank", 42, "<q"), ("win", 50, "<I"), ("lost", 54, "<I"), ("draw", 58, "<I"),
    ("flee", 62, "<I"), ("unread66", 66, "<I"), ("experience", 70, "<I"), ("loveliness", 74, "<I"),
)


def build_user_enter(fields, tags=()):
    """(3,100): the 78-byte head from `fields` (missing ones 0), then tagged items [(type, bytes)]."""
    buf = bytearray(USER_ENTER_HEAD)
    for name, at, fmt in USER_HEAD_FIELDS:
        struct.pack_into(fmt, buf, at, fields.get(name, 0))
    for tag_type, data in tags:
        buf += struct.pack("<HH", len(data), tag_type) + data
    return bytes(buf)


def read_user_enter(data):
    """The head's fields and the tagged items; raises ValueError for a chain that overruns."""
    out = {}
    for name, at, fmt in USER_HEAD_FIELDS:
        out[name] = struct.unpack_from(fmt, data, at)[0]
    tags = []
    at = USER_ENTER_HEAD
    while at < len(data):
        if at + 4 > len(data):
            raise ValueError("a tagged item's descriptor runs past the record")
        size, tag_type = struct.unpack_from("<HH", data, at)
        if tag_type == 0:
            break
        if at + 4 + size > len(data):
            raise ValueError("a tagged item runs past the record")
        tags.append((tag_type, bytes(data[at + 4:at + 4 + size])))
        at += 4 + size
    out["tags"] = tags
    return out


def build_user_status(user_id, table, chair, status):
    return struct.pack("<IHHB", user_id, table, chair, status)


def read_user_status(data):
    user_id, table, chair, status = struct.unpack_from("<IHHB", data, 0)
    return {"user_id": user_id, "table": table, "chair": chair, "status": status}


def build_game_status(status, lookon=0):
    return struct.pack("<BB", status, lookon)


def build_system_message(msg_type, text_gbk, with_zero=True):
    text = text_gbk + (b"\0" if with_zero else b"")
    return struct.pack("<HH", msg_type, len(text)) + text


def read_system_message(data):
    msg_type, length = struct.unpack_from("<HH", data, 0)
    return {"type": msg_type, "length": length, "text_raw": bytes(data[4:])}


# -- private rooms and talk --------------------------------------------------------------------

def build_create_private(hand_choice, rules):
    buf = bytearray(CREATE_PRIVATE_SIZE)
    buf[1] = hand_choice
    struct.pack_into("<I", buf, 3, rules)
    return bytes(buf)


def build_join_private(number):
    return struct.pack("<i", number)


def build_room_info(game_type, rules, started, hands_played, number, owner, total_hands, scores):
    """(10,405) as a binary stream: scalars little-endian, a vector as u32 count + elements."""
    return (struct.pack("<BBIBIIII", 0, game_type, rules, started, hands_played, number, owner, total_hands)
            + struct.pack("<I", len(scores)) + b"".join(struct.pack("<i", s) for s in scores) + b"\0")


def read_room_info(data):
    """Strict: the stream must end exactly after the last value."""
    _, game_type, rules, started, played, number, owner, total = struct.unpack_from("<BBIBIIII", data, 0)
    at = 23
    count = struct.unpack_from("<I", data, at)[0]
    at += 4
    if at + 4 * count + 1 != len(data):
        raise ValueError("room info of %d bytes for %d scores" % (len(data), count))
    scores = list(struct.unpack_from("<%di" % count, data, at))
    return {"game_type": game_type, "rules": rules, "started": started, "hands_played": played,
            "number": number, "owner": owner, "total_hands": total, "scores": scores}


DISMISS_INFO_SIZE = 808
DISMISS_MAX_CHAIRS = 100


def build_dismiss_vote(agree):
    """(10,406) from a player: one byte, 1 agree, 0 refuse."""
    return bytes([1 if agree else 0])


def build_dismiss_info(agreed, refused, seconds_left):
    """(10,406) to the table: u32 agreeing count, their chairs (room for 100 u32), u32 refusing
    count at 404, their chairs from 408, u32 seconds left at 804."""
    buf = bytearray(DISMISS_INFO_SIZE)
    struct.pack_into("<I", buf, 0, len(agreed))
    for i, chair in enumerate(agreed):
        struct.pack_into("<I", buf, 4 + 4 * i, chair)
    struct.pack_into("<I", buf, 404, len(refused))
    for i, chair in enumerate(refused):
        struct.pack_into("<I", buf, 408 + 4 * i, chair)
    struct.pack_into("<I", buf, 804, seconds_left)
    return bytes(buf)


def read_dismiss_info(data):
    if len(data) != DISMISS_INFO_SIZE:
        raise ValueError("dismiss info of %d bytes" % len(data))
    agreed_count = struct.unpack_from("<I", data, 0)[0]
    refused_count = struct.unpack_from("<I", data, 404)[0]
    if agreed_count > DISMISS_MAX_CHAIRS or refused_count > DISMISS_MAX_CHAIRS:
        raise ValueError("dismiss info counts %d / %d" % (agreed_count, refused_count))
    return {"agreed": list(struct.unpack_from("<%dI" % agreed_count, data, 4)),
            "refused": list(struct.unpack_from("<%dI" % refused_count, data, 408)),
            "seconds_left": struct.unpack_from("<I", data, 804)[0]}


def build_private_end(results, statistics):
    return (struct.pack("<I", len(results)) + b"".join(struct.pack("<q", r) for r in results)
            + struct.pack("<I", len(statistics)) + bytes(statistics))


def read_private_end(data):
    count = struct.unpack_from("<I", data, 0)[0]
    results = list(struct.unpack_from("<%dq" % count, data, 4))
    at = 4 + 8 * count
    stats_count = struct.unpack_from("<I", data, at)[0]
    if at + 4 + stats_count != len(data):
        raise ValueError("end info of %d bytes" % len(data))
    return {"results": results, "statistics": bytes(data[at + 4:])}


def build_talk(talk_type, chair, text=b"", voice=b""):
    buf = bytearray(TALK_HEAD)
    buf[0] = talk_type
    buf[1] = chair
    put_text(buf, 2, 128, text)
    struct.pack_into("<I", buf, 130, len(voice))
    return bytes(buf) + voice
