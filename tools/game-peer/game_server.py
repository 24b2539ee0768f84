#!/usr/bin/env python3
"""An independent game server: takes a client's game logon and serves a small room (configuration,
the player's record, quick sit, game option, readiness, stand up), checking every request byte for
byte against the wire format. A difference prints a MISMATCH line and counts against the exit
status.

    game_server.py [--port 0] [--tables 2] [--type 0] [--refuse CODE:TEXT] [--exit-after N]

Binds 127.0.0.1 (port 0 = any free port), prints "listening on 127.0.0.1:PORT" and serves until
--exit-after connections have ended (or SIGINT/SIGTERM); then prints a summary. The password the
client sends must be the WeChat-account password (config/logon.json unless --password); any
non-zero user id is taken (the accounts live in whichever logon server the client used).
"""

import argparse
import json
import os
import struct
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "wire-peer"))
sys.path.insert(0, os.path.join(HERE, "..", "logon-peer"))

import game_proto as gp  # noqa: E402
import wire  # noqa: E402
from link import LinkClosed  # noqa: E402
from peer_connection import GameConnection  # noqa: E402
from logon_server import Report  # noqa: E402
from serving import ThreadedServer, run_until_stopped  # noqa: E402


class Room:
    """Chairs shared by every connection: table -> [user id or 0]."""

    def __init__(self, tables, chairs=4):
        self.lock = threading.Lock()
        self.chairs = [[0] * chairs for _ in range(tables)]

    def take_first_free(self, user_id):
        with self.lock:
            for t, row in enumerate(self.chairs):
                for c, who in enumerate(row):
                    if who == 0:
                        row[c] = user_id
                        return t, c
        return None

    def free(self, table, chair):
        with self.lock:
            self.chairs[table][chair] = 0


class Connection(GameConnection):
    def __init__(self, server, sock, n):
        super().__init__(server, sock, n)
        self.table = gp.NO_TABLE
        self.chair = gp.NO_CHAIR
        self.status = gp.FREE

    def send(self, command, payload=b""):
        self.say("<- (%d,%d) %d bytes" % (command[0], command[1], len(payload)))
        self.link.send(command[0], command[1], payload)

    def record(self):
        nick = ("peer%d" % self.user_id).encode("gbk")
        return gp.build_user_enter({"user_id": self.user_id, "game_id": 100000 + self.user_id, "table": self.table,
                                    "chair": self.chair, "status": self.status, "bank": 5},
                                   [(gp.TAG_NICKNAME, nick)])

    def run(self):
        try:
            while True:
                msg = self.next_message()
                if msg is None:
                    continue
                main, sub, payload, _ = msg
                if not self.handle((main, sub), payload):
                    self.link.close()
                    break
        except LinkClosed:
            self.say("the client closed the link")
        except wire.ProtocolError as e:
            self.check(False, "framing: %s" % e)
        self.check(not self.beats_out, "every heartbeat was echoed (%d outstanding)" % len(self.beats_out))
        if self.table != gp.NO_TABLE:
            self.s.room.free(self.table, self.chair)

    def handle(self, command, payload):
        self.say("-> (%d,%d) %d bytes" % (command[0], command[1], len(payload)))
        if command == gp.HEARTBEAT:
            ok = self.check(payload in self.beats_out, "a heartbeat echo carries a payload we sent")
            self.beats_out.pop(payload, None)
            return ok
        if not self.logged_on:
            if not self.check(command == gp.LOGON, "the first request is the logon (1,1), not %s" % (command,)):
                return False
            return self.logon(payload)
        if command == gp.LOGON:
            self.check(False, "a second logon on one link")
            return False
        handlers = {gp.SIT_DOWN: self.sit, gp.STAND_UP: self.stand, gp.GAME_OPTION: self.game_option,
                    gp.USER_READY: self.ready}
        handler = handlers.get(command)
        if handler is None:
            if command[0] == 200:
                self.check(False, "no game message (200,%d) is due: no game runs" % command[1])
                return True
            self.check(False, "an unexpected request %s" % (command,))
            return False
        return handler(payload)

    def logon(self, data):
        if not self.check(len(data) == gp.LOGON_SIZE, "the logon is %d bytes (got %d)" % (gp.LOGON_SIZE, len(data))):
            return False
        r = gp.read_logon(data)
        self.check(r["plaza"] == gp.PLAZA_VERSION, "plaza version 0x%08X (got 0x%08X)" % (gp.PLAZA_VERSION, r["plaza"]))
        self.check(r["zero4"] == 0, "bytes 4..7 are zero")
        self.check(r["game"] == gp.GAME_VERSION, "game version 0x%08X (got 0x%08X)" % (gp.GAME_VERSION, r["game"]))
        self.check(r["user_id"] != 0, "a user id")
        password = gp.text_field(r["password_raw"])
        self.check(r["password_raw"].find(b"\0") >= 0 and not any(r["password_raw"][len(password):]),
                   "the password field is zero-terminated and zero-filled")
        self.check(password == self.args.password.encode(), "the password is the WeChat-account password")
        self.check(not any(r["zero49"]), "bytes 49..81 are zero")
        self.check(r["kind"] == gp.KIND_MAHJONG, "kind id 310 (got %d)" % r["kind"])
        self.user_id = r["user_id"]
        if self.args.refuse:
            code, text = self.args.refuse
            self.send(gp.LOGON_FAILURE, gp.build_code_text(code, text))
            self.check(self.link.wait_closed(self.args.close_seconds), "the client hangs up after a refusal")
            return False
        self.logged_on = True
        self.send(gp.LOGON_SUCCESS, gp.build_logon_success())
        self.send(gp.CONFIG_COLUMN, b"\0" * 4)
        self.send(gp.CONFIG_SERVER, gp.build_config_server(self.args.tables, 4, struct.pack("<HI", self.args.type, 0)))
        self.send(gp.CONFIG_PROPERTY, b"")
        self.send(gp.CONFIG_FINISH)
        self.send(gp.USER_ENTER, self.record())
        self.send(gp.LOGON_FINISH)
        return True

    def sit(self, data):
        if not self.check(len(data) == gp.SIT_SIZE, "a sit request is %d bytes (got %d)" % (gp.SIT_SIZE, len(data))):
            return False
        r = gp.read_sit(data)
        self.check(r["table"] == gp.NO_TABLE and r["chair"] == gp.NO_CHAIR, "a quick sit asks for any table and chair")
        self.check(not any(r["password_raw"]), "with an empty, zero-filled password")
        if self.table != gp.NO_TABLE:
            self.send(gp.USER_STATUS, gp.build_user_status(self.user_id, self.table, self.chair, self.status))
            return True
        seat = self.s.room.take_first_free(self.user_id)
        if seat is None:
            self.send(gp.REQUEST_FAILURE, gp.build_code_text(1, "没有空座位".encode("gbk")))
            return True
        self.table, self.chair = seat
        self.status = gp.SEATED
        self.send(gp.USER_STATUS, gp.build_user_status(self.user_id, self.table, self.chair, self.status))
        return True

    def stand(self, data):
        if not self.check(len(data) == gp.STAND_SIZE, "a stand-up is %d bytes (got %d)" % (gp.STAND_SIZE, len(data))):
            return False
        r = gp.read_stand(data)
        self.check((r["table"], r["chair"]) == (self.table, self.chair),
                   "the stand-up names the player's seat %s (got %s)" % ((self.table, self.chair), (r["table"], r["chair"])))
        self.check(r["force"] == 0, "force-leave 0")
        if self.table != gp.NO_TABLE:
            self.s.room.free(self.table, self.chair)
        self.table, self.chair, self.status = gp.NO_TABLE, gp.NO_CHAIR, gp.FREE
        self.send(gp.USER_STATUS, gp.build_user_status(self.user_id, self.table, self.chair, self.status))
        return True

    def game_option(self, data):
        if not self.check(len(data) == gp.GAME_OPTION_SIZE, "the game option is 9 bytes (got %d)" % len(data)):
            return False
        r = gp.read_game_option(data)
        self.check(r["allow_lookon"] == 0, "look-on not allowed (0)")
        self.check(r["frame"] == gp.FRAME_VERSION and r["game"] == gp.GAME_VERSION, "frame and game version 0x06060003")
        self.check(self.table != gp.NO_TABLE, "the game option comes from a seated player")
        self.send(gp.USER_ENTER, self.record())
        self.send(gp.GAME_STATUS, gp.build_game_status(0))
        self.send(gp.SYSTEM_MESSAGE, gp.build_system_message(gp.MSG_SHOW, "欢迎".encode("gbk")))
        if self.status == gp.SEATED:
            self.send(gp.USER_READY)
        return True

    def ready(self, data):
        if not self.check(not data, "a ready carries nothing (got %d bytes)" % len(data)):
            return False
        self.check(self.status in (gp.SEATED, gp.READY), "ready comes from a seated player")
        if self.status == gp.SEATED:
            self.status = gp.READY
            self.send(gp.USER_STATUS, gp.build_user_status(self.user_id, self.table, self.chair, self.status))
        return True


class Server(ThreadedServer):
    def __init__(self, args):
        super().__init__(args)
        self.connection_class = Connection
        self.tables = wire.Tables.load(args.cipher)
        self.report = Report()
        self.room = Room(args.tables)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--cipher", default=wire.default_cipher_path())
    try:
        with open(os.path.join(ROOT, "config", "logon.json"), encoding="utf-8") as f:
            password = json.load(f)["wechat_password"]
    except (OSError, KeyError, ValueError):
        password = ""
    ap.add_argument("--password", default=password)
    ap.add_argument("--tables", type=int, default=2)
    ap.add_argument("--type", type=int, default=0, help="the server type told in the configuration")
    ap.add_argument("--refuse", metavar="CODE:TEXT", default=None,
                    type=lambda v: (int(v.split(":", 1)[0]), v.split(":", 1)[1].encode("gbk")),
                    help="refuse every logon with CODE and TEXT")
    ap.add_argument("--heartbeat-seconds", type=float, default=1.0)
    ap.add_argument("--close-seconds", type=float, default=3.0)
    ap.add_argument("--exit-after", type=int, default=0, help="stop after N connections end")
    args = ap.parse_args()
    server = Server(args)
    run_until_stopped(server)
    return server.report.summary()


if __name__ == "__main__":
    sys.exit(main())
