"""What the game peer servers' connections share: the link, the report, and the heartbeats they
send once the client has logged on (each of which the client must echo)."""

import struct
import time

import wire
from link import Link


class GameConnection:
    def __init__(self, server, sock, n):
        self.s = server
        self.n = n
        self.args = server.args
        self.link = Link(sock, wire.ServerCodec(server.tables))
        self.logged_on = False
        self.user_id = 0
        self.beat = 0
        self.beats_out = {}
        self.next_beat = time.monotonic() + self.args.heartbeat_seconds

    def check(self, ok, what):
        return self.s.report.check(self.n, ok, what)

    def say(self, text):
        self.s.report.say(self.n, text)

    def next_message(self):
        """Sends a heartbeat when one is due; then the next message, or None after a short wait."""
        now = time.monotonic()
        if self.logged_on and now >= self.next_beat:
            self.beat += 1
            payload = struct.pack("<I", self.beat)
            self.beats_out[payload] = now
            self.link.send(0, 1, payload)
            self.next_beat = now + self.args.heartbeat_seconds
        return self.link.receive(min(0.2, max(0.01, self.next_beat - now)))
