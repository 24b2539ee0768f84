#!/usr/bin/env python3
"""Independent client peer: talks to an echo server (kqsrv_echo) and audits its wire format.

The server under test must echo every non-heartbeat message with the same main command, sub
command and payload. Heartbeat checks need it to send (0,1) on its own (kqsrv_echo
--heartbeat-ms N).
"""

import argparse
import os
import random
import struct
import time

import checks as ck
import wire
from link import Link, LinkClosed

SIZES = (list(range(0, 70)) + [127, 128, 129, 255, 256, 257, 1000, 1023, 1024, 1025, 4093, 4094,
         4095, 4096, 4097, 8191, 8192, 8193] + list(range(16360, wire.MAX_PAYLOAD + 1)))


def payload_of(size, seed):
    rnd = random.Random(seed)
    return bytes(rnd.randrange(256) for _ in range(size))


class Client:
    def __init__(self, args, c):
        self.args = args
        self.c = c
        self.tables = wire.Tables.load(args.cipher)

    def open(self, clock=time.time):
        codec = wire.ClientCodec(self.tables, clock)
        return Link.connect(self.args.host, self.args.port, codec)

    def expect_echo(self, link, main, sub, payload, what, heartbeats=None, timeout=None):
        timeout = timeout or self.args.timeout
        deadline = time.monotonic() + timeout
        while True:
            try:
                msg = link.receive(max(0.01, deadline - time.monotonic()))
            except LinkClosed:
                return self.c.check(False, "%s: link closed before the echo" % what)
            except wire.ProtocolError as e:
                return self.c.check(False, "%s: server bytes break the format: %s" % (what, e))
            if msg is None:
                return self.c.check(False, "%s: no echo within %.0f s" % (what, timeout))
            if (msg[0], msg[1]) == wire.HEARTBEAT:
                # A heartbeat can arrive at any moment; answer it and keep waiting.
                link.send(0, 1, msg[2])
                if heartbeats is not None:
                    heartbeats.append(msg)
                continue
            ok = (msg[0], msg[1], msg[2]) == (main, sub, payload)
            if not ok:
                self.c.note("got (%d,%d) %d bytes, wanted (%d,%d) %d bytes"
                            % (msg[0], msg[1], len(msg[2]), main, sub, len(payload)))
            return self.c.check(ok, what) and msg

    # -- scenarios -------------------------------------------------------------------------------

    def first_packet(self):
        self.c.begin("first packet carries the key; the reply carries none")
        fixed = 1700000000
        link = self.open(lambda: fixed)
        payload = b"first"
        wire_bytes = link.send(1, 2, payload)
        codec = link.codec
        self.c.check(len(wire_bytes) == 8 + 4 + len(payload)
                     and struct.unpack_from("<H", wire_bytes, 2)[0] == len(wire_bytes),
                     "first packet is 4 bytes longer and says so")
        self.c.check(struct.unpack_from("<I", wire_bytes, 8)[0] == codec.initial_key,
                     "key travels plain at @8")
        msg = self.expect_echo(link, 1, 2, payload, "first message echoed")
        if msg:
            self.c.check(len(msg[3]) == 8 + len(payload), "server reply has no key bytes")
        link.close()

    def empty_first(self):
        self.c.begin("empty payload as the first packet")
        link = self.open()
        data = link.send(7, 9, b"")
        self.c.check(len(data) == 12, "12 bytes: header, command, key")
        self.expect_echo(link, 7, 9, b"", "empty first message echoed")
        link.send(7, 9, b"")
        self.expect_echo(link, 7, 9, b"", "empty second message echoed")
        link.close()

    def sizes(self):
        self.c.begin("payload sizes %d..%d" % (min(SIZES), max(SIZES)))
        link = self.open()
        link.send(1, 1, b"hello")
        self.expect_echo(link, 1, 1, b"hello", "opening echo")
        bad = 0
        for size in SIZES:
            payload = payload_of(size, size)
            link.send(3, size & 0xFFFF, payload)
            if not self.expect_echo(link, 3, size & 0xFFFF, payload, "size %d" % size):
                bad += 1
                if bad > 3:
                    self.c.note("stopping sizes after repeated failures")
                    break
        link.close()

    def first_sizes(self):
        self.c.begin("first packet sizes 0..8 and the largest first packet")
        for size in list(range(0, 9)) + [wire.MAX_PAYLOAD - 4]:
            link = self.open()
            payload = payload_of(size, 1000 + size)
            link.send(2, 5, payload)
            self.expect_echo(link, 2, 5, payload, "first packet payload %d" % size)
            link.close()

    def batch(self):
        self.c.begin("many packets in one write")
        link = self.open()
        sizes = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 0, 3, 2000, 1]
        data = b""
        payloads = []
        for i, size in enumerate(sizes):
            payload = payload_of(size, 50 + i)
            payloads.append(payload)
            data += link.codec.encode(4, i, payload)
        link.write(data)
        for i, payload in enumerate(payloads):
            self.expect_echo(link, 4, i, payload, "batched packet %d (%d bytes)" % (i, len(payload)))
        link.close()

    def split(self):
        self.c.begin("packets split across writes, also inside the header")
        link = self.open()
        for pieces in ([1], [3], [2, 5], [7], [8, 1], [13]):
            data = b""
            payloads = []
            for i, size in enumerate([0, 1, 5, 9, 30]):
                payload = payload_of(size, 200 + i + 10 * pieces[0])
                payloads.append(payload)
                data += link.codec.encode(5, i, payload)
            link.write(data, pieces, gap=0.002)
            for i, payload in enumerate(payloads):
                self.expect_echo(link, 5, i, payload, "split by %s, packet %d" % (pieces, i))
        link.close()

    def identical(self):
        self.c.begin("identical messages differ on the wire")
        link = self.open()
        payload = b"same payload"
        first = link.send(6, 6, payload)
        a = self.expect_echo(link, 6, 6, payload, "first copy echoed")
        second = link.send(6, 6, payload)
        b = self.expect_echo(link, 6, 6, payload, "second copy echoed")
        third = link.send(6, 6, payload)
        c3 = self.expect_echo(link, 6, 6, payload, "third copy echoed")
        keyless_first = first[:8] + first[12:]
        self.c.check(keyless_first[4:] != second[4:] and second[4:] != third[4:],
                     "our copies differ")
        if a and b and c3:
            self.c.check(a[3] != b[3] and b[3] != c3[3], "server's copies differ on the wire")
        link.close()

    def heartbeat_from_server(self):
        self.c.begin("server heartbeats are echoed and the link goes on")
        link = self.open()
        link.send(1, 1, b"hb")
        beats = []
        self.expect_echo(link, 1, 1, b"hb", "opening echo", heartbeats=beats)
        deadline = time.monotonic() + self.args.heartbeat_wait
        while len(beats) < 2 and time.monotonic() < deadline:
            try:
                msg = link.receive(0.2)
            except (LinkClosed, wire.ProtocolError) as e:
                self.c.check(False, "link broke while waiting for heartbeats: %r" % e)
                return
            if msg is None:
                continue
            if (msg[0], msg[1]) == wire.HEARTBEAT:
                beats.append(msg)
                link.send(0, 1, msg[2])
            else:
                self.c.note("unexpected (%d,%d)" % (msg[0], msg[1]))
        if not self.c.check(len(beats) >= 2, "two heartbeats within %.0f s (start kqsrv_echo "
                            "with --heartbeat-ms)" % self.args.heartbeat_wait):
            link.close()
            return
        self.c.note("heartbeat payload %d bytes: %s" % (len(beats[0][2]), ck.hexdump(beats[0][2])))
        self.c.check(beats[0][3] != beats[1][3] or beats[0][2] != beats[1][2],
                     "successive heartbeats differ on the wire")
        link.send(1, 3, b"after heartbeats")
        self.expect_echo(link, 1, 3, b"after heartbeats", "conversation goes on after echoes")
        link.close()

    def heartbeat_from_client(self):
        self.c.begin("a heartbeat sent by the client")
        link = self.open()
        link.send(1, 1, b"x")
        self.expect_echo(link, 1, 1, b"x", "opening echo")
        link.send(0, 1, b"ping")
        link.send(1, 2, b"y")
        got = []
        while True:
            try:
                msg = link.receive(self.args.timeout)
            except (LinkClosed, wire.ProtocolError) as e:
                self.c.check(False, "link broke after a client heartbeat: %r" % e)
                return
            if msg is None:
                self.c.check(False, "no echo after a client heartbeat")
                break
            got.append(msg[:3])
            if (msg[0], msg[1]) == (1, 2):
                break
        self.c.check(got[-1:] == [(1, 2, b"y")] if got else False, "link survives it")
        self.c.note("server answered a client heartbeat with: %s"
                    % ([(m, s, p) for m, s, p in got[:-1]] or "nothing"))
        link.close()

    def broken(self, what, mutate, needs_opening=True):
        link = self.open()
        if needs_opening:
            link.send(1, 1, b"ok")
            self.expect_echo(link, 1, 1, b"ok", "%s: opening echo" % what)
        data = bytearray(link.codec.encode(8, 8, b"poison"))
        mutate(data)
        try:
            link.write(bytes(data))
            link.write(link.codec.encode(1, 2, b"after"))
        except (BrokenPipeError, ConnectionResetError):
            pass
        echoed = []
        dropped = False
        deadline = time.monotonic() + self.args.timeout
        while time.monotonic() < deadline:
            try:
                msg = link.receive(max(0.01, deadline - time.monotonic()))
            except LinkClosed:
                dropped = True
                break
            except wire.ProtocolError:
                break
            if msg is None:
                break
            echoed.append(msg[:2])
        self.c.check(dropped, "%s drops the link" % what)
        self.c.check(not any(m in ((8, 8), (1, 2)) for m in echoed),
                     "%s: nothing at or after it is delivered" % what)
        link.close()

    def failures(self):
        self.c.begin("refused packets drop the link")

        def flip_check(d):
            d[1] ^= 0x01

        def flip_payload(d):
            d[-1] ^= 0x40

        def kind(d):
            d[0] = 1

        def too_big(d):
            struct.pack_into("<H", d, 2, wire.MAX_PACKET + 1)

        def too_small(d):
            struct.pack_into("<H", d, 2, 7)

        self.broken("wrong check byte", flip_check)
        self.broken("a flipped payload bit", flip_payload)
        self.broken("dataKind 1", kind)
        self.broken("wPacketSize 16385", too_big)
        self.broken("wPacketSize 7", too_small)

        # A first packet with a wrong check byte: the key is read, the check still fails.
        self.broken("wrong check byte on the first packet", flip_check, needs_opening=False)

    def no_key(self):
        self.c.begin("a first packet without its key is not accepted as a message")
        tables = self.tables
        link = self.open()
        state = wire.Direction()
        state.key = tables.initial_key(int(time.time()))
        data = wire.encipher(tables, state, 1, 1, b"no key here")
        link.write(data)
        try:
            msg = link.receive(1.0)
        except (LinkClosed, wire.ProtocolError, ConnectionResetError):
            msg = None
        self.c.check(msg is None or msg[:3] != (1, 1, b"no key here"),
                     "keyless first packet is not read as the message")
        link.close()
        # Too short to hold a key at all: 8 to 11 bytes.
        for size in range(0, 4):
            link = self.open()
            state = wire.Direction()
            link.write(wire.encipher(tables, state, 1, 1, bytes(size)))
            self.c.check(link.wait_closed(self.args.timeout),
                         "a first packet of %d bytes drops the link" % (8 + size))
            link.close()

    def any_key(self):
        self.c.begin("the server takes whatever key the first packet carries")
        for key in (0, 1, 0x12345678, 0xFFFFFFFF, 0x80000000):
            link = self.open()
            codec = link.codec
            codec.send_state.key = codec.recv_state.key = key
            codec.initial_key = key
            first = wire.insert_key(wire.encipher(self.tables, codec.send_state, 1, 4, b"key"), key)
            link.write(first)
            self.expect_echo(link, 1, 4, b"key", "key %08x" % key)
            link.send(1, 5, b"next")
            self.expect_echo(link, 1, 5, b"next", "key %08x, second message" % key)
            link.close()

    def big_batch(self):
        self.c.begin("several full-size packets in one write")
        link = self.open()
        link.send(1, 1, b"big")
        self.expect_echo(link, 1, 1, b"big", "opening echo")
        payloads = [payload_of(wire.MAX_PAYLOAD - i, 900 + i) for i in range(4)]
        link.write(b"".join(link.codec.encode(10, i, p) for i, p in enumerate(payloads)))
        for i, p in enumerate(payloads):
            self.expect_echo(link, 10, i, p, "full-size packet %d of a 65 KB write" % i)
        link.close()

    def commands(self):
        self.c.begin("command pairs at the edges are echoed")
        link = self.open()
        for main, sub in [(0, 0), (0, 2), (0, 0xFFFF), (1, 0), (0xFFFF, 1), (0xFFFF, 0xFFFF),
                          (0x8000, 0x8001), (200, 101)]:
            payload = struct.pack("<HH", main, sub)
            link.send(main, sub, payload)
            self.expect_echo(link, main, sub, payload, "(%d,%d) echoed" % (main, sub))
        link.close()

    def soak(self):
        self.c.begin("random sizes, random write boundaries (%d packets)" % self.args.soak)
        rnd = random.Random(self.args.seed)
        link = self.open()
        link.send(1, 1, b"soak")
        self.expect_echo(link, 1, 1, b"soak", "opening echo")
        sent = 0
        while sent < self.args.soak:
            wants = []
            data = b""
            for _ in range(rnd.randint(1, 12)):
                size = rnd.choice([rnd.randint(0, 16), rnd.randint(0, 300),
                                   rnd.randint(0, wire.MAX_PAYLOAD)])
                want = (11, sent & 0xFFFF, bytes(rnd.getrandbits(8) for _ in range(size)))
                wants.append(want)
                data += link.codec.encode(*want)
                sent += 1
            at = 0
            while at < len(data):
                step = rnd.choice([1, 2, 7, 8, 9, 100, 4096, 20480, 30000])
                link.write(data[at:at + step])
                at += step
            for want in wants:
                if not self.expect_echo(link, *want, what="soak packet %d bytes" % len(want[2])):
                    link.close()
                    return
        link.close()

    def reconnect(self):
        self.c.begin("each connection starts afresh")
        for i in range(3):
            link = self.open()
            link.send(9, i, b"round %d" % i)
            self.expect_echo(link, 9, i, b"round %d" % i, "connection %d echoed" % i)
            link.close()


SCENARIOS = ["first_packet", "empty_first", "first_sizes", "sizes", "batch", "split", "identical", "any_key", "big_batch", "soak", "commands",
             "heartbeat_from_server", "heartbeat_from_client", "failures", "no_key", "reconnect"]


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--cipher", default=wire.default_cipher_path())
    p.add_argument("--timeout", type=float, default=10.0)
    p.add_argument("--heartbeat-wait", type=float, default=10.0)
    p.add_argument("--soak", type=int, default=300, help="packets of the soak scenario")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--verbose", "-v", action="store_true")
    p.add_argument("scenarios", nargs="*", default=SCENARIOS, help=" ".join(SCENARIOS))
    args = p.parse_args()
    c = ck.Checks(args.verbose)
    client = Client(args, c)
    for name in args.scenarios:
        if name not in SCENARIOS:
            ck.fail_exit("unknown scenario %s" % name)
        try:
            getattr(client, name)()
        except (OSError, LinkClosed) as e:
            c.check(False, "scenario broke: %r" % e)
    return c.finish()


if __name__ == "__main__":
    raise SystemExit(main())
