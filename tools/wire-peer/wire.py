"""The framed, enciphered packet format, written from the wire format alone.

Kept free of the C++ code on purpose: this module is written independently of our network code,
so it checks that our client engine and our servers speak the wire format rather than what they
agree on between themselves.

Packet: 8-byte header, little-endian
    @0 u8  dataKind  always 2
    @1 u8  checkCode two's complement of the sum of the plain bytes from @4
    @2 u16 wPacketSize whole packet, header included
    @4 u16 main command   (enciphered)
    @6 u16 sub command    (enciphered)
    @8 ... payload        (enciphered)
The client's first packet on a connection carries its initial key (u32, plain) at @8, before the
payload, counted in wPacketSize. Nothing else ever carries a key.
"""

import json
import os
import struct
import time

KIND = 2
HEADER_SIZE = 8
KEY_SIZE = 4
MAX_PACKET = 16384
MAX_PAYLOAD = MAX_PACKET - HEADER_SIZE
RECV_BUFFER = 20480
HEARTBEAT = (0, 1)

U32 = 0xFFFFFFFF


class ProtocolError(Exception):
    """The stream broke a framing or cipher rule; a conforming peer drops the link."""


class Tables:
    """The cipher constants shared by every client and server."""

    def __init__(self, send_map, map_step, seed_multiplier, seed_addend, key_mask):
        if sorted(send_map) != list(range(256)):
            raise ValueError("send map is not a permutation of 0..255")
        self.send_map = bytes(send_map)
        recv = bytearray(256)
        for plain, mapped in enumerate(send_map):
            recv[mapped] = plain
        self.recv_map = bytes(recv)
        self.map_step = map_step & 0xFF
        self.seed_multiplier = seed_multiplier & U32
        self.seed_addend = seed_addend & U32
        self.key_mask = key_mask & U32

    @classmethod
    def load(cls, path):
        with open(path, "r", encoding="utf-8") as f:
            doc = json.load(f)
        return cls(doc["sendMap"], doc["mapStep"], doc["seedMultiplier"], doc["seedAddend"],
                   doc["keyMask"])

    def seed_rand_map(self, seed):
        return (((seed & 0xFFFF) * self.seed_multiplier + self.seed_addend) & U32) >> 16

    def derive(self, word):
        low = self.seed_rand_map(word & 0xFFFF)
        high = self.seed_rand_map((word >> 16) & 0xFFFF)
        return (low | (high << 16)) ^ self.key_mask

    def initial_key(self, now_seconds):
        # The high half seeds from the high bits of a 16-bit value, which are always 0.
        low = self.seed_rand_map(now_seconds & 0xFFFF)
        high = self.seed_rand_map(0)
        return (low | (high << 16)) ^ self.key_mask


def default_cipher_path():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, "..", "..", "config", "cipher.json"))


class Direction:
    """One direction's cipher state: a byte-map offset and an XOR key."""

    def __init__(self):
        self.map_offset = 0
        self.key = 0
        self.packets = 0


def pad_of(n):
    return (4 - (n - 4) % 4) % 4


def encipher(tables, state, main, sub, payload):
    """Frame and encipher one packet (no key bytes). Advances `state`. Returns the wire bytes."""
    n = HEADER_SIZE + len(payload)
    if n > MAX_PACKET:
        raise ValueError("payload of %d bytes does not fit one packet" % len(payload))
    body = bytearray(struct.pack("<HH", main & 0xFFFF, sub & 0xFFFF))
    body += payload
    total = 0
    for i, plain in enumerate(body):
        total = (total + plain) & 0xFF
        body[i] = tables.send_map[(plain + state.map_offset) & 0xFF]
        state.map_offset = (state.map_offset + tables.map_step) & 0xFF
    pad = pad_of(n)
    body += bytes(pad)  # zero padding: enciphered with the last word, never sent
    key = state.key
    for w in range(0, len(body), 4):
        word = struct.unpack_from("<I", body, w)[0] ^ key
        struct.pack_into("<I", body, w, word)
        key = tables.derive(word)
    state.key = key
    state.packets += 1
    header = struct.pack("<BBH", KIND, (-total) & 0xFF, n)
    return header + bytes(body[: n - 4])


def insert_key(packet, key):
    """Turn an enciphered packet into a first packet: key bytes at @8, size grown by 4."""
    size = struct.unpack_from("<H", packet, 2)[0] + KEY_SIZE
    return (packet[:2] + struct.pack("<H", size) + packet[4:8] + struct.pack("<I", key)
            + packet[8:])


def decipher(tables, state, packet):
    """Check and decipher one whole packet without key bytes. Returns (main, sub, payload)."""
    kind, check, size = struct.unpack_from("<BBH", packet, 0)
    if kind != KIND or size < HEADER_SIZE or size > MAX_PACKET or size != len(packet):
        raise ProtocolError("bad header kind=%d size=%d len=%d" % (kind, size, len(packet)))
    n = size
    pad = pad_of(n)
    body = bytearray(packet[4:n])
    key = state.key
    for w in range(0, len(body), 4):
        chunk = body[w:w + 4]
        if len(chunk) < 4:
            # what the sender's zero padding became: the bytes of the key in those positions
            chunk += struct.pack("<I", key)[len(chunk):]
            assert len(chunk) == 4 and pad == 4 - (len(body) - w)
        received = struct.unpack("<I", chunk)[0]
        following = tables.derive(received)
        plain = struct.pack("<I", received ^ key)
        body[w:w + 4] = plain[: len(body[w:w + 4])]
        key = following
    state.key = key
    total = check
    for i, c in enumerate(body):
        plain = (tables.recv_map[c] - state.map_offset) & 0xFF
        state.map_offset = (state.map_offset + tables.map_step) & 0xFF
        body[i] = plain
        total = (total + plain) & 0xFF
    state.packets += 1
    if total != 0:
        raise ProtocolError("check byte fails (sum %d)" % total)
    main, sub = struct.unpack_from("<HH", body, 0)
    return main, sub, bytes(body[4:])


class Cutter:
    """Collects stream bytes and cuts whole packets off the front."""

    def __init__(self):
        self.held = bytearray()

    def feed(self, data):
        self.held += data
        out = []
        while len(self.held) >= HEADER_SIZE:
            kind, _check, size = struct.unpack_from("<BBH", self.held, 0)
            if kind != KIND or size < HEADER_SIZE or size > MAX_PACKET:
                raise ProtocolError("bad header kind=%d size=%d" % (kind, size))
            if len(self.held) < size:
                break
            out.append(bytes(self.held[:size]))
            del self.held[:size]
        return out


class ClientCodec:
    """The client's side of one connection: first packet carries the key."""

    def __init__(self, tables, clock=time.time):
        self.tables = tables
        self.clock = clock
        self.send_state = Direction()
        self.recv_state = Direction()
        self.cutter = Cutter()
        self.initial_key = None

    def encode(self, main, sub, payload=b""):
        if self.send_state.packets == 0:
            if HEADER_SIZE + KEY_SIZE + len(payload) > MAX_PACKET:
                raise ValueError("first packet too large for its key")
            key = self.tables.initial_key(int(self.clock()))
            self.initial_key = key
            self.send_state.key = key
            self.recv_state.key = key
            return insert_key(encipher(self.tables, self.send_state, main, sub, payload), key)
        return encipher(self.tables, self.send_state, main, sub, payload)

    def decode(self, data):
        """Bytes from the server -> list of (main, sub, payload, wire_bytes)."""
        return [decipher(self.tables, self.recv_state, p) + (p,) for p in self.cutter.feed(data)]


class ServerCodec:
    """The server's side of one connection: takes the key from the client's first packet."""

    def __init__(self, tables):
        self.tables = tables
        self.send_state = Direction()
        self.recv_state = Direction()
        self.cutter = Cutter()
        self.key = None

    def encode(self, main, sub, payload=b""):
        if self.key is None:
            raise RuntimeError("a server sends nothing before the client's first packet")
        return encipher(self.tables, self.send_state, main, sub, payload)

    def decode(self, data):
        """Bytes from the client -> list of (main, sub, payload, wire_bytes)."""
        out = []
        for packet in self.cutter.feed(data):
            if self.key is None:
                size = len(packet)
                if size < HEADER_SIZE + KEY_SIZE:
                    raise ProtocolError("first packet of %d bytes cannot hold a key" % size)
                key = struct.unpack_from("<I", packet, 8)[0]
                self.key = key
                self.recv_state.key = key
                self.send_state.key = key
                stripped = (packet[:2] + struct.pack("<H", size - KEY_SIZE) + packet[4:8]
                            + packet[12:])
                out.append(decipher(self.tables, self.recv_state, stripped) + (packet,))
            else:
                out.append(decipher(self.tables, self.recv_state, packet) + (packet,))
        return out
