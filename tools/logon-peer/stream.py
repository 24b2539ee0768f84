"""The binary stream of variable-length records and the tagged area, written from their format.

Stream encodings (little-endian): u8 1 byte, u16 2, int/u32 4, long long 8; a text is a 4-byte
length and its bytes (no terminator); a nested stream likewise; a vector is a 4-byte count and
its elements. The game-record formats follow, field by field, in stream order.

The reader here is strict where our client is lenient: it raises `StreamError` on any shortfall
and the callers check that nothing is left over, so a layout difference cannot hide.
"""

import struct


class StreamError(Exception):
    pass


class Writer:
    def __init__(self):
        self.buf = bytearray()

    def u8(self, v):
        self.buf += struct.pack("<B", v & 0xFF)

    def u16(self, v):
        self.buf += struct.pack("<H", v & 0xFFFF)

    def i32(self, v):
        self.buf += struct.pack("<i", v)

    def u32(self, v):
        self.buf += struct.pack("<I", v & 0xFFFFFFFF)

    def raw(self, data):
        self.buf += data

    def text(self, data):
        self.i32(len(data))
        self.buf += data

    def nested(self, data):
        self.text(data)

    def vec_i32(self, values):
        self.u32(len(values))
        for v in values:
            self.i32(v)

    def vec_u8(self, values):
        self.u32(len(values))
        self.buf += bytes(values)

    def vec_text(self, values):
        self.u32(len(values))
        for v in values:
            self.text(v)

    def bytes(self):
        return bytes(self.buf)


class Reader:
    def __init__(self, data):
        self.data = bytes(data)
        self.at = 0

    def left(self):
        return len(self.data) - self.at

    def take(self, n, what):
        if n < 0 or self.left() < n:
            raise StreamError("%s: need %d bytes at offset %d, %d left" % (what, n, self.at,
                                                                          self.left()))
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def u8(self, what="u8"):
        return self.take(1, what)[0]

    def u16(self, what="u16"):
        return struct.unpack("<H", self.take(2, what))[0]

    def i32(self, what="int"):
        return struct.unpack("<i", self.take(4, what))[0]

    def u32(self, what="u32"):
        return struct.unpack("<I", self.take(4, what))[0]

    def text(self, what="text"):
        n = self.i32(what + " length")
        return self.take(n, what)

    def nested(self, what="stream"):
        return self.text(what)

    def count(self, what, per_item_min):
        n = self.u32(what + " count")
        if n * per_item_min > self.left():
            raise StreamError("%s: count %d cannot fit %d bytes" % (what, n, self.left()))
        return n

    def vec_i32(self, what="vector<int>"):
        return [self.i32(what) for _ in range(self.count(what, 4))]

    def vec_u8(self, what="vector<u8>"):
        return list(self.take(self.count(what, 1), what))

    def vec_text(self, what="vector<text>"):
        return [self.text(what) for _ in range(self.count(what, 4))]

    def record_count(self, what, per_item_min):
        n = self.i32(what + " count")
        if n < 0 or n * per_item_min > self.left():
            raise StreamError("%s: count %d does not fit %d bytes" % (what, n, self.left()))
        return n


# -- play time: eight u16 -----------------------------------------------------------------------

TIME_FIELDS = ("year", "month", "weekday", "day", "hour", "minute", "second", "ms")


def write_time(w, t):
    w.raw(struct.pack("<8H", *(t[k] for k in TIME_FIELDS)))


def read_time(r):
    return dict(zip(TIME_FIELDS, struct.unpack("<8H", r.take(16, "play time"))))


# -- replay of one hand -------------------------------------------------------------------------

def write_replay(rep):
    w = Writer()
    w.i32(len(rep["players"]))
    for p in rep["players"]:
        w.u32(p["user_id"])
        w.text(p["head"])
        w.text(p["nick"])
        w.vec_u8(p["cards"])
    w.i32(len(rep["steps"]))
    for s in rep["steps"]:
        w.u8(s["kind"])
        w.u16(s["chair_a"])
        w.u16(s["chair_b"])
        w.u32(s["code"])
        w.u8(s["card"])
    w.u32(rep["value1"])
    w.u32(rep["value2"])
    return w.bytes()


def read_replay(data):
    r = Reader(data)
    players = []
    for _ in range(r.record_count("replay players", 16)):
        players.append({"user_id": r.u32("player userID"), "head": r.text("player headText"),
                        "nick": r.text("player nickName"), "cards": r.vec_u8("player cards")})
    steps = []
    for _ in range(r.record_count("replay steps", 10)):
        steps.append({"kind": r.u8("step kind"), "chair_a": r.u16("chairA"),
                      "chair_b": r.u16("chairB"), "code": r.u32("operateCode"),
                      "card": r.u8("card")})
    out = {"players": players, "steps": steps, "value1": r.u32("value1"),
           "value2": r.u32("value2")}
    if r.left():
        raise StreamError("replay: %d bytes left over" % r.left())
    return out


# -- game records -------------------------------------------------------------------------------

def write_child(w, c):
    w.i32(c["spare_int"])
    w.i32(c["child_id"])
    w.vec_i32(c["scores"])
    w.nested(c["replay"])
    write_time(w, c["time"])
    w.text(c["spare_text"])
    w.u32(c["spare1"])
    w.u32(c["spare2"])


def read_child(r):
    return {"spare_int": r.i32("hand spareInt"), "child_id": r.i32("hand childId"),
            "scores": r.vec_i32("hand scores"), "replay": r.nested("hand replay"),
            "time": read_time(r), "spare_text": r.text("hand spareText"),
            "spare1": r.u32("hand spareValue1"), "spare2": r.u32("hand spareValue2")}


def write_room(w, room):
    w.i32(room["room_num"])
    w.vec_i32(room["user_ids"])
    w.vec_text(room["nicks"])
    w.vec_i32(room["scores"])
    write_time(w, room["time"])
    w.i32(len(room["children"]))
    for c in room["children"]:
        write_child(w, c)
    w.i32(room["record_id"])
    w.text(room["spare_text"])
    w.u32(room["spare1"])
    w.u32(room["spare2"])


# the smallest encodings: a hand is 4+4+4+4+16+4+4+4, a room 4+4+4+4+16+4+4+4+4+4
CHILD_MIN = 44
ROOM_MIN = 52


def read_room(r):
    room = {"room_num": r.i32("room roomNum"), "user_ids": r.vec_i32("room userIds"),
            "nicks": r.vec_text("room nickNames"), "scores": r.vec_i32("room scores"),
            "time": read_time(r)}
    room["children"] = [read_child(r) for _ in range(r.record_count("room hands", CHILD_MIN))]
    room["record_id"] = r.i32("room recordId")
    room["spare_text"] = r.text("room spareText")
    room["spare1"] = r.u32("room spareValue1")
    room["spare2"] = r.u32("room spareValue2")
    return room


def write_room_list(spare, rooms):
    w = Writer()
    w.u32(spare)
    w.i32(len(rooms))
    for room in rooms:
        write_room(w, room)
    return w.bytes()


def read_room_list(data):
    r = Reader(data)
    spare = r.u32("list spareValue")
    rooms = [read_room(r) for _ in range(r.record_count("list rooms", ROOM_MIN))]
    if r.left():
        raise StreamError("room list: %d bytes left over" % r.left())
    return spare, rooms


def write_room_alone(room):
    w = Writer()
    write_room(w, room)
    return w.bytes()


def read_room_alone(data):
    r = Reader(data)
    room = read_room(r)
    if r.left():
        raise StreamError("room detail: %d bytes left over" % r.left())
    return room


# -- tagged area: (u16 size, u16 type, data) entries to the payload's end ----------------------

def tagged_area(tags):
    out = bytearray()
    for kind, data in tags:
        if not data:
            continue
        out += struct.pack("<HH", len(data), kind) + data
    return bytes(out)


def read_tagged(data):
    """[(type, bytes)] of a tagged area, and an error text when an entry runs past the end."""
    tags = []
    at = 0
    while at < len(data):
        if len(data) - at < 4:
            return tags, "descriptor cut at offset %d" % at
        size, kind = struct.unpack_from("<HH", data, at)
        if at + 4 + size > len(data):
            return tags, "entry of type %d (%d bytes) runs past the end" % (kind, size)
        tags.append((kind, bytes(data[at + 4:at + 4 + size])))
        at += 4 + size
    return tags, None
