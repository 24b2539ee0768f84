#!/usr/bin/env python3
"""Independent server peer.

  echo   accept connections, take the key from each first packet, echo every message back with
         the same commands and payload; optionally send heartbeats of our own.
  audit  drive a client under test through scripted checks. The client must send a first message
         of its choice, then echo every message it reads with the same commands and payload,
         answer heartbeats through its engine, and send (0xFFFF,0xFFFF) after each heart tick
         (tools/wire-peer/kq_wire_client does all that). The client must reconnect after each
         drop, --connections times in all.

Binds 127.0.0.1 port 0 by default and prints "listening on 127.0.0.1:PORT".
"""

import argparse
import random
import socket
import struct
import threading
import time

import checks as ck
import wire
from link import Link, LinkClosed

TICK = (0xFFFF, 0xFFFF)
SIZES = (list(range(0, 70)) + [127, 128, 129, 255, 256, 257, 1000, 1023, 1024, 1025, 4093, 4094,
         4095, 4096, 4097, 8191, 8192, 8193] + list(range(16360, wire.MAX_PAYLOAD + 1)))


def payload_of(size, seed):
    rnd = random.Random(seed)
    return bytes(rnd.randrange(256) for _ in range(size))


def listen(port):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(8)
    print("listening on 127.0.0.1:%d" % srv.getsockname()[1], flush=True)
    return srv


# -- echo mode ---------------------------------------------------------------------------------

def echo_connection(sock, tables, heartbeat_ms, log):
    codec = wire.ServerCodec(tables)
    link = Link(sock, codec)
    lock = threading.Lock()
    stop = threading.Event()

    def beats():
        count = 0
        while not stop.wait(heartbeat_ms / 1000.0):
            with lock:
                if codec.key is None:
                    continue
                try:
                    link.send(0, 1, struct.pack("<I", count))
                except OSError:
                    return
            count += 1

    if heartbeat_ms:
        threading.Thread(target=beats, daemon=True).start()
    try:
        while True:
            msg = link.receive(3600)
            if msg is None:
                continue
            main, sub, payload, raw = msg
            log("(%d,%d) %d bytes%s" % (main, sub, len(payload),
                                        " key=%08x" % codec.key if codec.recv_state.packets == 1
                                        else ""))
            if (main, sub) == wire.HEARTBEAT:
                continue
            with lock:
                link.send(main, sub, payload)
    except LinkClosed:
        log("peer closed")
    except wire.ProtocolError as e:
        log("dropping the link: %s" % e)
    finally:
        stop.set()
        link.close()


def run_echo(args, tables):
    srv = listen(args.port)
    n = 0
    while True:
        sock, addr = srv.accept()
        n += 1
        tag = "conn %d" % n

        def log(text, tag=tag):
            print("%s: %s" % (tag, text), flush=True)

        threading.Thread(target=echo_connection, args=(sock, tables, args.heartbeat_ms, log),
                         daemon=True).start()


# -- audit mode --------------------------------------------------------------------------------

class Audit:
    def __init__(self, args, tables, c):
        self.args = args
        self.tables = tables
        self.c = c
        self.srv = listen(args.port)
        self.srv.settimeout(args.accept_timeout)

    def accept(self):
        sock, _ = self.srv.accept()
        link = Link(sock, wire.ServerCodec(self.tables))
        msg = link.receive(self.args.timeout)
        if not self.c.check(msg is not None, "client sent a first message"):
            return None
        main, sub, payload, raw = msg
        size = struct.unpack_from("<H", raw, 2)[0]
        self.c.check(size == len(raw) == 12 + len(payload),
                     "first packet holds header, command, 4 key bytes and payload (%d)" % size)
        self.c.note("first message (%d,%d) %d bytes, key %08x" % (main, sub, len(payload),
                                                                  link.codec.key))
        return link

    def expect(self, link, want, what):
        try:
            msg = link.receive(self.args.timeout)
        except LinkClosed:
            return self.c.check(False, "%s: client closed the link" % what)
        except wire.ProtocolError as e:
            return self.c.check(False, "%s: client bytes break the format: %s" % (what, e))
        if msg is None:
            return self.c.check(False, "%s: nothing within %.0f s" % (what, self.args.timeout))
        ok = tuple(msg[:3]) == tuple(want)
        if not ok:
            self.c.note("got (%d,%d) %d bytes %s, wanted (%d,%d) %d bytes"
                        % (msg[0], msg[1], len(msg[2]), ck.hexdump(msg[2], 16), want[0], want[1],
                           len(want[2])))
        return self.c.check(ok, what) and msg

    def sizes(self, link):
        self.c.begin("client echoes payloads of %d..%d bytes" % (min(SIZES), max(SIZES)))
        bad = 0
        for size in SIZES:
            payload = payload_of(size, size)
            link.send(3, size, payload)
            if not self.expect(link, (3, size, payload), "size %d" % size):
                bad += 1
                if bad > 3:
                    self.c.note("stopping sizes after repeated failures")
                    return

    def batch(self, link):
        self.c.begin("many packets in one write")
        data = b""
        wants = []
        for i, size in enumerate([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 0, 3, 2000, 1]):
            payload = payload_of(size, 70 + i)
            wants.append((4, i, payload))
            data += link.codec.encode(4, i, payload)
        link.write(data)
        for i, want in enumerate(wants):
            self.expect(link, want, "batched packet %d (%d bytes)" % (i, len(want[2])))

    def split(self, link):
        self.c.begin("packets split across writes, also inside the header")
        for pieces in ([1], [3], [2, 5], [7], [8, 1], [13]):
            data = b""
            wants = []
            for i, size in enumerate([0, 1, 5, 9, 30]):
                payload = payload_of(size, 300 + i + 10 * pieces[0])
                wants.append((5, i, payload))
                data += link.codec.encode(5, i, payload)
            link.write(data, pieces, gap=0.003)
            for i, want in enumerate(wants):
                self.expect(link, want, "split by %s, packet %d" % (pieces, i))

    def heartbeats(self, link):
        self.c.begin("heartbeats are answered by the engine with the same payload")
        for payload in (b"", b"\x01", b"beat", payload_of(37, 37), payload_of(3000, 3000)):
            link.send(0, 1, payload)
            self.expect(link, (0, 1, payload), "heartbeat of %d bytes echoed" % len(payload))
            self.expect(link, TICK + (b"",), "heart tick after the echo (%d bytes)" % len(payload))
        # A heartbeat inside a batch is answered in its place, between the other messages.
        data = (link.codec.encode(6, 1, b"before") + link.codec.encode(0, 1, b"mid")
                + link.codec.encode(6, 2, b"after"))
        link.write(data)
        got = []
        for _ in range(4):
            try:
                msg = link.receive(self.args.timeout)
            except (LinkClosed, wire.ProtocolError):
                msg = None
            if msg is None:
                break
            got.append(tuple(msg[:3]))
        self.c.note("batch with a heartbeat came back as %s" % [g[:2] for g in got])
        self.c.check(sorted(got) == sorted([(6, 1, b"before"), (0, 1, b"mid"), TICK + (b"",),
                                            (6, 2, b"after")]),
                     "heartbeat inside a batch: one echo, one tick, both messages")

    def identical(self, link):
        self.c.begin("identical messages differ on the wire")
        payload = b"same payload twice"
        raws = []
        for _ in range(3):
            link.send(7, 7, payload)
            msg = self.expect(link, (7, 7, payload), "copy echoed")
            if msg:
                raws.append(msg[3])
        if len(raws) == 3:
            self.c.check(len(set(raws)) == 3, "client's three copies differ on the wire")

    def commands(self, link):
        self.c.begin("every command pair but the heartbeat reaches the client's handler")
        for main, sub in [(0, 0), (0, 2), (0, 0xFFFF), (1, 0), (0xFFFF, 1), (0xFFFF, 0xFFFE),
                          (0x8000, 0x8001), (200, 101), (1, 0x0100)]:
            payload = struct.pack("<HH", main, sub)
            link.send(main, sub, payload)
            self.expect(link, (main, sub, payload), "(%d,%d) echoed" % (main, sub))

    def big_batch(self, link):
        self.c.begin("several full-size packets in one write (more than the client reads at once)")
        wants = [(10, i, payload_of(wire.MAX_PAYLOAD - i, 900 + i)) for i in range(4)]
        link.write(b"".join(link.codec.encode(*w) for w in wants))
        for i, want in enumerate(wants):
            self.expect(link, want, "full-size packet %d" % i)

    def soak(self, link):
        self.c.begin("random sizes, random write boundaries (%d packets)" % self.args.soak)
        rnd = random.Random(self.args.seed)
        sent = 0
        while sent < self.args.soak:
            wants = []
            data = b""
            for _ in range(rnd.randint(1, 12)):
                size = rnd.choice([rnd.randint(0, 16), rnd.randint(0, 300), rnd.randint(0, wire.MAX_PAYLOAD)])
                want = (11, sent & 0xFFFF, bytes(rnd.getrandbits(8) for _ in range(size)))
                if rnd.random() < 0.1:
                    beat = bytes(rnd.getrandbits(8) for _ in range(rnd.randint(0, 8)))
                    wants.append((0, 1, beat))
                    wants.append(TICK + (b"",))
                    data += link.codec.encode(0, 1, beat)
                wants.append(want)
                data += link.codec.encode(*want)
                sent += 1
            at = 0
            while at < len(data):
                step = rnd.choice([1, 2, 7, 8, 9, 100, 4096, 20480, 30000])
                link.write(data[at:at + step])
                at += step
            for want in wants:
                if not self.expect(link, want, "soak packet (%d,%d) of %d bytes"
                                   % (want[0], want[1], len(want[2]))):
                    return

    def drop(self, what, mutate):
        link = self.accept()
        if link is None:
            return
        link.send(1, 1, b"ok")
        if not self.expect(link, (1, 1, b"ok"), "%s: opening echo" % what):
            link.close()
            return
        data = bytearray(link.codec.encode(8, 8, b"poison"))
        mutate(data)
        try:
            link.write(bytes(data) + link.codec.encode(1, 2, b"after"))
        except OSError:
            pass
        got = []
        closed = False
        deadline = time.monotonic() + self.args.timeout
        try:
            while time.monotonic() < deadline:
                msg = link.receive(max(0.01, deadline - time.monotonic()))
                if msg is None:
                    break
                got.append(msg[:2])
        except LinkClosed:
            closed = True
        except wire.ProtocolError:
            pass
        self.c.check(closed, "%s: client drops the link" % what)
        self.c.check(not got, "%s: client delivered nothing at or after it (%s)" % (what, got))
        link.close()

    def run(self):
        self.c.begin("connection 1: key, then the conversation")
        link = self.accept()
        if link is None:
            return
        self.sizes(link)
        self.batch(link)
        self.split(link)
        self.heartbeats(link)
        self.identical(link)
        self.commands(link)
        self.big_batch(link)
        if self.args.soak:
            self.soak(link)
        link.close()
        if self.args.connections < 2:
            return
        self.c.begin("refused packets make the client drop the link (one connection each)")
        cases = [
            ("wrong check byte", lambda d: d.__setitem__(1, d[1] ^ 1)),
            ("a flipped payload bit", lambda d: d.__setitem__(len(d) - 1, d[-1] ^ 0x40)),
            ("dataKind 1", lambda d: d.__setitem__(0, 1)),
            ("wPacketSize 16385", lambda d: struct.pack_into("<H", d, 2, wire.MAX_PACKET + 1)),
            ("wPacketSize 7", lambda d: struct.pack_into("<H", d, 2, 7)),
        ]
        for what, mutate in cases[: self.args.connections - 1]:
            self.drop(what, mutate)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("mode", choices=["echo", "audit"])
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--cipher", default=wire.default_cipher_path())
    p.add_argument("--heartbeat-ms", type=int, default=0, help="echo mode: heartbeat interval")
    p.add_argument("--timeout", type=float, default=10.0)
    p.add_argument("--accept-timeout", type=float, default=30.0)
    p.add_argument("--connections", type=int, default=6,
                   help="audit mode: connections the client will make (1 + drop cases)")
    p.add_argument("--soak", type=int, default=300, help="audit mode: random packets to send")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--verbose", "-v", action="store_true")
    args = p.parse_args()
    tables = wire.Tables.load(args.cipher)
    if args.mode == "echo":
        run_echo(args, tables)
        return 0
    c = ck.Checks(args.verbose)
    audit = Audit(args, tables, c)
    try:
        audit.run()
    except (OSError, LinkClosed) as e:
        c.check(False, "audit broke: %r" % e)
    return c.finish()


if __name__ == "__main__":
    raise SystemExit(main())
