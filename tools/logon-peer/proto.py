"""The logon server's records, written from the wire format alone.

Every layout here is a packed little-endian record with fixed-size, zero-terminated text fields.
Kept free of the C++ record headers on purpose: this module is written independently of them, so
a misreading of the format shared by our client and our server shows up as a difference here.

Each record has a builder (dict of field values -> bytes) and a reader (bytes -> dict). Readers
never guess: they return exactly what sits at the stated offsets, so the caller can compare.
"""

import struct

import stream as st

# -- commands ----------------------------------------------------------------------------------

MDM_LOGON = 1
SUB_LOGON_ACCOUNTS = 2
SUB_REGISTER_ACCOUNTS = 3
SUB_LOGON_SUCCESS = 100
SUB_LOGON_FAILURE = 101
SUB_LOGON_FINISH = 102
SUB_UPDATE_NOTIFY = 200

MDM_SERVER_LIST = 2
SUB_LIST_KIND = 101
SUB_LIST_SERVER = 104
SUB_LIST_FINISH = 200

MDM_USER = 3
SUB_QUERY_PROFILE = 302
SUB_PROFILE = 301
SUB_ACCOUNT_INFO = 304
SUB_MODIFY = 303
SUB_OPERATE_SUCCESS = 900
SUB_OPERATE_FAILURE = 901
SUB_NOTICE = 500
SUB_NOTICE_FOUND = 501
SUB_RECORD_LIST = 550
SUB_RECORD_TOTAL = 551

# Logon refusals that mean "no such account": the client registers on the same link.
UNKNOWN_ACCOUNT_CODES = (1, 3)

LOGON_SIZE = 106
REGISTER_SIZE = 238
LOGON_SUCCESS_MIN = 86
KIND_SIZE = 82
SERVER_SIZE = 108
ACCOUNT_INFO_MIN = 212
MODIFY_FIXED = 38
MODIFY_TAGGED_MAX = 20434
NOTICE_KEY_SIZE = 32

LEAD = 2000
TAIL = 3

# Tagged-text types of the change request and of the profile reply.
TAG_NICKNAME = 1
TAG_HEAD = 10
TAG_IP = 11
TAG_CHANNEL = 12
TAG_LOCATION = 13
MODIFY_TAG_ORDER = (1, 3, 2, 8, 6, 7, 4, 5, 9, 10, 12, 13)
PROFILE_TAG_LIMITS = {TAG_HEAD: 256, TAG_IP: 32, TAG_CHANNEL: 32, TAG_LOCATION: 32}

# The change record's field widths bound what a client can put in each text.
MODIFY_TEXT_FIELDS = {TAG_NICKNAME: 32, TAG_HEAD: 256, TAG_LOCATION: 32}

PRIVATE_ROOM = 8
MATCH_ROOM = 4


# -- fixed text fields -------------------------------------------------------------------------

def fixed_text(raw, width):
    """A zero-terminated text field: the bytes before the first zero (all when none)."""
    end = raw.find(b"\0")
    return bytes(raw if end < 0 else raw[:end])[:width]


def put_text(buf, at, width, text):
    """Writes `text` (bytes) into a zero-filled field, cut so that the field ends with a zero."""
    data = text[: width - 1]
    buf[at:at + len(data)] = data
    return data


def cut_utf8(data, limit):
    """The longest prefix of UTF-8 `data` of at most `limit` bytes that ends on a character."""
    if len(data) <= limit:
        return data
    cut = data[:limit]
    while cut:
        try:
            cut.decode("utf-8")
            return cut
        except UnicodeDecodeError:
            cut = cut[:-1]
    return cut


def field_tail_is_zero(raw):
    """True when everything after the text's terminator is zero, as in a record built all-zero."""
    end = raw.find(b"\0")
    return end >= 0 and not any(raw[end:])


def looks_like_utf8(data):
    """True for bytes that are valid UTF-8 and use multi-byte characters (a GBK text seldom is)."""
    if all(b < 0x80 for b in data):
        return False
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def gbk(text):
    return text.encode("gbk")


def from_gbk(data):
    return data.decode("gbk")


# Where each request carries the account password: never printed.
PASSWORD_FIELDS = {(MDM_LOGON, SUB_LOGON_ACCOUNTS): (37, 33),
                   (MDM_LOGON, SUB_REGISTER_ACCOUNTS): (37, 33),
                   (MDM_USER, SUB_MODIFY): (5, 33)}


def redacted(main, sub, payload):
    """The payload for printing: password bytes shown as '*'."""
    field = PASSWORD_FIELDS.get((main, sub))
    if not field:
        return payload
    at, width = field
    out = bytearray(payload)
    for i in range(at, min(at + width, len(out))):
        if out[i]:
            out[i] = 0x2A
    return bytes(out)


# -- requests ----------------------------------------------------------------------------------

def build_logon(accounts, password):
    """CMD_GP_LogonAccounts, 106 bytes (main 1, sub 2)."""
    buf = bytearray(LOGON_SIZE)
    struct.pack_into("<I", buf, 0, LEAD)
    put_text(buf, 37, 33, password)
    put_text(buf, 70, 32, accounts)
    struct.pack_into("<H", buf, 102, TAIL)
    return bytes(buf)


def read_logon(data):
    return {
        "lead": struct.unpack_from("<I", data, 0)[0],
        "zero4": bytes(data[4:37]),
        "password_raw": bytes(data[37:70]),
        "accounts_raw": bytes(data[70:102]),
        "tail": struct.unpack_from("<H", data, 102)[0],
        "zero104": bytes(data[104:106]),
    }


def build_register(accounts, password, gender, nickname_utf8):
    """CMD_GP_RegisterAccounts, 238 bytes (main 1, sub 3); every byte not set is zero."""
    buf = bytearray(REGISTER_SIZE)
    struct.pack_into("<I", buf, 0, LEAD)
    put_text(buf, 37, 33, password)
    buf[105] = gender & 0xFF
    put_text(buf, 106, 32, accounts)
    nick = cut_utf8(nickname_utf8, 98)
    buf[138:138 + len(nick)] = nick
    buf[237] = TAIL
    return bytes(buf)


def read_register(data):
    return {
        "lead": struct.unpack_from("<I", data, 0)[0],
        "password_raw": bytes(data[37:70]),
        "gender": data[105],
        "accounts_raw": bytes(data[106:138]),
        "nick_raw": bytes(data[138:237]),
        "tail": data[237],
        # what must be zero: 4..36, 70..104
        "zeros": bytes(data[4:37]) + bytes(data[70:105]),
    }


def build_modify(gender, user_id, password, tags):
    """Change request (main 3, sub 303): 38 fixed bytes, then tagged texts [(type, bytes)]."""
    buf = bytearray(MODIFY_FIXED)
    buf[0] = gender & 0xFF
    struct.pack_into("<I", buf, 1, user_id & 0xFFFFFFFF)
    put_text(buf, 5, 33, password)
    return bytes(buf) + st.tagged_area(tags)


def read_modify(data):
    fixed = {
        "gender": data[0],
        "user_id": struct.unpack_from("<I", data, 1)[0],
        "password_raw": bytes(data[5:38]),
    }
    fixed["tags"], fixed["tag_error"] = st.read_tagged(data[MODIFY_FIXED:])
    return fixed


def build_notice_key(key):
    """The 32-byte key field of a notice request: zero-filled, cut to 32 bytes."""
    raw = key[:NOTICE_KEY_SIZE]
    return raw + bytes(NOTICE_KEY_SIZE - len(raw))


# -- replies -----------------------------------------------------------------------------------

def build_code_text(code, text):
    """u32 code, then a zero-terminated text (refusals, notices, operation results)."""
    return struct.pack("<I", code & 0xFFFFFFFF) + text + b"\0"


def read_code_text(data):
    """(code, text bytes, terminated) of a code-and-text reply; None when under 4 bytes."""
    if len(data) < 4:
        return None
    code = struct.unpack_from("<I", data, 0)[0]
    rest = bytes(data[4:])
    end = rest.find(b"\0")
    return code, (rest if end < 0 else rest[:end]), end >= 0, rest[end + 1:] if end >= 0 else b""


def build_logon_success(user, nickname_gbk):
    buf = bytearray(85)
    struct.pack_into("<HII", buf, 0, user["face_id"], user["user_id"], user["game_id"])
    struct.pack_into("<I", buf, 22, user["kept_value"])
    struct.pack_into("<I", buf, 30, user["spreader_id"])
    buf[34] = user["kept_flag"] & 0xFF
    struct.pack_into("<qq", buf, 35, user["score"], user["insure"])
    buf[51] = user["gender"] & 0xFF
    put_text(buf, 53, 32, user["accounts"])
    return bytes(buf) + nickname_gbk + b"\0"


def read_logon_success(data):
    out = {
        "face_id": struct.unpack_from("<H", data, 0)[0],
        "user_id": struct.unpack_from("<I", data, 2)[0],
        "game_id": struct.unpack_from("<I", data, 6)[0],
        "kept_value": struct.unpack_from("<I", data, 22)[0],
        "spreader_id": struct.unpack_from("<I", data, 30)[0],
        "kept_flag": data[34],
        "score": struct.unpack_from("<q", data, 35)[0],
        "insure": struct.unpack_from("<q", data, 43)[0],
        "gender": data[51],
        "accounts_raw": bytes(data[53:85]),
    }
    rest = bytes(data[85:])
    end = rest.find(b"\0")
    out["nick"] = rest if end < 0 else rest[:end]
    out["nick_terminated"] = end >= 0
    out["after_nick"] = rest[end + 1:] if end >= 0 else b""
    return out


def build_kind(kind_id, sort_id, name_gbk=b""):
    buf = bytearray(KIND_SIZE)
    struct.pack_into("<HH", buf, 4, sort_id, kind_id)
    put_text(buf, 10, 72, name_gbk)
    return bytes(buf)


def read_kind(data):
    return {"sort_id": struct.unpack_from("<H", data, 4)[0],
            "kind_id": struct.unpack_from("<H", data, 6)[0]}


def build_server(srv):
    buf = bytearray(SERVER_SIZE)
    struct.pack_into("<HHHHHH", buf, 0, srv["kind_id"], 0, srv["sort_id"], srv["server_id"],
                     srv["server_type"], srv["port"])
    struct.pack_into("<q", buf, 12, srv["base_score"])
    struct.pack_into("<I", buf, 32, srv["online_count"])
    put_text(buf, 44, 32, srv["address"])
    put_text(buf, 76, 32, srv["name_gbk"])
    return bytes(buf)


def read_server(data):
    return {
        "kind_id": struct.unpack_from("<H", data, 0)[0],
        "sort_id": struct.unpack_from("<H", data, 4)[0],
        "server_id": struct.unpack_from("<H", data, 6)[0],
        "server_type": struct.unpack_from("<H", data, 8)[0],
        "port": struct.unpack_from("<H", data, 10)[0],
        "base_score": struct.unpack_from("<q", data, 12)[0],
        "online_count": struct.unpack_from("<I", data, 32)[0],
        "address_raw": bytes(data[44:76]),
        "name_raw": bytes(data[76:108]),
    }


def build_account_info(user, nickname_gbk):
    buf = bytearray(ACCOUNT_INFO_MIN)
    struct.pack_into("<HII", buf, 0, user["face_id"], user["user_id"], user["game_id"])
    struct.pack_into("<I", buf, 22, user["kept_value"])
    struct.pack_into("<I", buf, 30, user["spreader_id"])
    put_text(buf, 67, 32, user["accounts"])
    put_text(buf, 99, 64, nickname_gbk)
    put_text(buf, 163, 32, user["ip"].encode())
    struct.pack_into("<qq", buf, 195, user["score"], user["insure"])
    buf[211] = user["gender"] & 0xFF
    return bytes(buf)


def read_account_info(data):
    return {
        "face_id": struct.unpack_from("<H", data, 0)[0],
        "user_id": struct.unpack_from("<I", data, 2)[0],
        "game_id": struct.unpack_from("<I", data, 6)[0],
        "kept_value": struct.unpack_from("<I", data, 22)[0],
        "spreader_id": struct.unpack_from("<I", data, 30)[0],
        "accounts_raw": bytes(data[67:99]),
        "nick_raw": bytes(data[99:163]),
        "ip_raw": bytes(data[163:195]),
        "score": struct.unpack_from("<q", data, 195)[0],
        "insure": struct.unpack_from("<q", data, 203)[0],
        "gender": data[211],
    }


def build_profile(user_id, value1, value2, tags):
    return struct.pack("<III", user_id, value1, value2) + st.tagged_area(tags)


def read_profile(data):
    user_id, v1, v2 = struct.unpack_from("<III", data, 0)
    tags, error = st.read_tagged(data[12:])
    return {"user_id": user_id, "value1": v1, "value2": v2, "tags": tags, "tag_error": error}
