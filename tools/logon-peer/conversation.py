"""One logon-server connection seen from the client side, printing what goes each way."""

import os
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wire-peer"))

import proto  # noqa: E402
import wire  # noqa: E402
from link import Link, LinkClosed  # noqa: E402
from checks import hexdump  # noqa: E402


def show(direction, main, sub, payload, hex_limit):
    line = "   %s (%d,%d) %d bytes" % (direction, main, sub, len(payload))
    if hex_limit and payload:
        line += ": " + hexdump(proto.redacted(main, sub, payload), hex_limit)
    print(line, flush=True)


class Conversation:
    def __init__(self, host, port, tables, hex_limit=48, timeout=10.0):
        self.link = Link.connect(host, port, wire.ClientCodec(tables))
        self.hex_limit = hex_limit
        self.timeout = timeout
        self.heartbeats = 0

    def send(self, main, sub, payload=b""):
        show("->", main, sub, payload, self.hex_limit)
        try:
            self.link.send(main, sub, payload)
        except OSError as e:
            # a peer that already closed: the next receive reports it
            print("   send failed: %s" % e, flush=True)

    def receive(self, timeout=None):
        """The next message other than a heartbeat (heartbeats are echoed); None on silence.

        Raises LinkClosed when the server closes, wire.ProtocolError on broken framing.
        """
        deadline = time.monotonic() + (timeout if timeout is not None else self.timeout)
        while True:
            msg = self.link.receive(max(0.01, deadline - time.monotonic()))
            if msg is None:
                return None
            main, sub, payload, _ = msg
            if (main, sub) == wire.HEARTBEAT:
                self.heartbeats += 1
                self.link.send(0, 1, payload)
                continue
            show("<-", main, sub, payload, self.hex_limit)
            return main, sub, payload

    def quiet_for(self, seconds):
        """(message or None, closed): what arrives within `seconds`, if anything."""
        try:
            return self.receive(seconds), False
        except LinkClosed:
            return None, True

    def close(self):
        try:
            self.link.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.link.close()
