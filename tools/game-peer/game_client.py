#!/usr/bin/env python3
"""An independent game client: signs in at a logon server, picks the least-loaded game server of
kind 310 and the asked type, and talks to it as a player would, checking every record's size and
order against the wire format.

    python3 game_client.py --logon-port P audit [--type 0] [--heartbeat-wait 6]
    python3 game_client.py --logon-port P audit-rooms                (against a type-8 server)
    python3 game_client.py --logon-port P play --openid X      (log on, quick sit, stand up, leave)
"""

import argparse
import json
import os
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "wire-peer"))
sys.path.insert(0, os.path.join(HERE, "..", "logon-peer"))

import game_proto as gp  # noqa: E402
import proto as lp  # noqa: E402  (the logon records, from the logon peer)
import wire  # noqa: E402
from checks import Checks  # noqa: E402
from conversation import Conversation  # noqa: E402
from link import LinkClosed  # noqa: E402

# The game logon carries the account password at 16..48: printed payloads show it as '*'.
lp.PASSWORD_FIELDS[gp.LOGON] = (16, 33)


def default_password():
    try:
        with open(os.path.join(ROOT, "config", "logon.json"), encoding="utf-8") as f:
            return json.load(f)["wechat_password"]
    except (OSError, KeyError, ValueError):
        return ""


class Player:
    """One player: its sign-in at the logon server and its link to the game server."""

    def __init__(self, client, openid):
        self.client = client
        self.c = client.c
        self.openid = openid
        self.user_id = 0
        self.servers = []
        self.conv = None
        self.table = gp.NO_TABLE
        self.chair = gp.NO_CHAIR

    # -- logon server ------------------------------------------------------------------------

    def sign_in(self):
        args = self.client.args
        conv = Conversation(args.host, args.logon_port, self.client.tables, args.hex)
        account = ("WeiXin" + self.openid).encode()[:31]
        password = args.password.encode()
        conv.send(1, 2, lp.build_logon(account, password))
        msg = conv.receive()
        if msg and msg[:2] == (1, 101) and struct.unpack_from("<I", msg[2], 0)[0] in lp.UNKNOWN_ACCOUNT_CODES:
            conv.send(1, 3, lp.build_register(account, password, 1, self.openid.encode()[:18]))
            msg = conv.receive()
        if not self.c.check(msg is not None and msg[:2] == (1, 100), "%s signs in at the logon server" % self.openid):
            conv.close()
            return False
        self.user_id = struct.unpack_from("<I", msg[2], 2)[0]
        while True:
            msg = conv.receive()
            if msg is None or msg[:2] == (1, 102):
                break
            if msg[:2] == (2, 104):
                data = msg[2]
                self.c.check(len(data) % lp.SERVER_SIZE == 0, "the server list holds whole records")
                for at in range(0, len(data) - len(data) % lp.SERVER_SIZE, lp.SERVER_SIZE):
                    self.servers.append(lp.read_server(data[at:at + lp.SERVER_SIZE]))
        conv.close()
        return self.user_id != 0

    def choose_server(self, server_type):
        """The least-loaded server of kind 310 and this exact type, as the client's game manager."""
        fitting = [s for s in self.servers if s["kind_id"] == gp.KIND_MAHJONG and s["server_type"] == server_type]
        if not self.c.check(bool(fitting), "the list has a kind-310 server of type %d" % server_type):
            return None
        return min(fitting, key=lambda s: s["online_count"])

    # -- game server -------------------------------------------------------------------------

    def connect(self, server):
        address = gp.text_field(server["address_raw"]).decode("ascii", "replace")
        self.conv = Conversation(address, server["port"], self.client.tables, self.client.args.hex)
        return self.conv

    def receive(self, what, timeout=None):
        try:
            msg = self.conv.receive(timeout)
        except LinkClosed:
            self.c.check(False, "%s: the link stays open (%s)" % (self.openid, what))
            return None
        self.c.check(msg is not None, "%s: %s arrives" % (self.openid, what))
        return msg

    def expect(self, command, what, timeout=None):
        msg = self.receive(what, timeout)
        if msg is None:
            return None
        if not self.c.check(msg[:2] == command, "%s: %s is %s (got %s)" % (self.openid, what, command, msg[:2])):
            return None
        return msg[2]

    def wait_for(self, command, what, limit=15.0):
        """The payload of the next `command`, passing over everything else (the hand, statuses,
        records); None, and a failed check, when it does not come within `limit` seconds."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            try:
                msg = self.conv.receive(max(0.05, deadline - time.monotonic()))
            except LinkClosed:
                break
            if msg is not None and msg[:2] == command:
                return msg[2]
        self.c.check(False, "%s: %s arrives" % (self.openid, what))
        return None

    def log_on(self, password=None, kind=gp.KIND_MAHJONG, plaza=gp.PLAZA_VERSION, game=gp.GAME_VERSION,
               user_id=None):
        """Sends the logon; returns the replies up to the finish or the refusal."""
        password = (self.client.args.password if password is None else password).encode()
        self.conv.send(1, 1, gp.build_logon(self.user_id if user_id is None else user_id, password, kind, plaza, game))
        replies = []
        while True:
            try:
                msg = self.conv.receive()
            except LinkClosed:
                return replies
            if msg is None:
                return replies
            replies.append(msg)
            if msg[:2] in (gp.LOGON_FINISH, gp.LOGON_FAILURE, gp.UPDATE_NOTIFY):
                return replies

    def check_user_record(self, payload, what):
        """A (3,100) record: the head, the tagged chain, texts within their fields."""
        if not self.c.check(len(payload) >= gp.USER_ENTER_HEAD, "%s: 78-byte head at least" % what):
            return None
        try:
            rec = gp.read_user_enter(payload)
        except ValueError as e:
            self.c.check(False, "%s: %s" % (what, e))
            return None
        for tag_type, data in rec["tags"]:
            if tag_type in (gp.TAG_NICKNAME, gp.TAG_GROUP, gp.TAG_SIGNATURE):
                self.c.check(len(data) <= 32, "%s: tagged text %d fits its 32-byte field" % (what, tag_type))
                try:
                    gp.text_field(data).decode("gbk")
                except UnicodeDecodeError:
                    self.c.check(False, "%s: tagged text %d is GBK" % (what, tag_type))
        self.c.check(rec["status"] <= gp.OFFLINE, "%s: status %d is a known one" % (what, rec["status"]))
        seated = rec["table"] != gp.NO_TABLE
        self.c.check(seated == (rec["chair"] != gp.NO_CHAIR), "%s: table and chair are set together" % what)
        return rec

    def check_logon_replies(self, replies, what="logon"):
        """The order of a successful logon: success, configuration, users (own first), finish."""
        order = [m[:2] for m in replies]
        self.c.check(bool(order) and order[0] == gp.LOGON_SUCCESS, "%s: (1,100) comes first" % what)
        self.c.check(bool(order) and order[-1] == gp.LOGON_FINISH, "%s: (1,102) comes last" % what)
        if len(order) < 2 or order[0] != gp.LOGON_SUCCESS:
            return None
        self.c.check(len(replies[0][2]) == gp.LOGON_SUCCESS_SIZE, "%s: logon success is exactly 8 bytes" % what)
        at = 1
        config = None
        while at < len(order) and order[at][0] == 2:
            if order[at] == gp.CONFIG_SERVER:
                self.c.check(len(replies[at][2]) >= gp.CONFIG_SERVER_MIN, "%s: (2,101) has 10 bytes" % what)
                config = gp.read_config_server(replies[at][2])
            else:
                self.c.check(order[at] in gp.CONFIG_OPTIONAL + (gp.CONFIG_FINISH,),
                             "%s: %s is a configuration message" % (what, order[at]))
            at += 1
        self.c.check(config is not None, "%s: the server configuration came" % what)
        self.c.check(order[at - 1] == gp.CONFIG_FINISH, "%s: (2,103) ends the configuration" % what)
        if config:
            self.c.check(config["tables"] > 0, "%s: at least one table" % what)
            self.c.check(config["chairs"] == 4, "%s: four chairs a table (got %d)" % (what, config["chairs"]))
        users = [m for m in replies[at:-1]]
        self.c.check(all(m[0] == 3 for m in users), "%s: only user messages between config and finish" % what)
        own = None
        if self.c.check(bool(users) and users[0][:2] == gp.USER_ENTER, "%s: a user record follows" % what):
            own = self.check_user_record(users[0][2], what + " own record")
            if own:
                self.c.check(own["user_id"] == self.user_id, "%s: the first user record is the player's own" % what)
        for m in users[1:]:
            if m[:2] == gp.USER_ENTER:
                self.check_user_record(m[2], what + " table-mate's record")
        return {"config": config, "own": own, "users": users}

    def quick_sit(self, what="quick sit"):
        """(3,3) for any table and chair; returns the seat confirmation and the records before it."""
        self.conv.send(3, 3, gp.build_sit())
        mates = []
        while True:
            msg = self.receive("%s answer" % what)
            if msg is None:
                return None, mates
            if msg[:2] == gp.USER_ENTER:
                rec = self.check_user_record(msg[2], what + " table-mate's record")
                if rec:
                    mates.append(rec)
                continue
            if not self.c.check(msg[:2] == gp.USER_STATUS, "%s: answered with (3,102) (got %s)" % (what, msg[:2])):
                return None, mates
            self.c.check(len(msg[2]) >= gp.USER_STATUS_MIN, "%s: (3,102) has 9 bytes" % what)
            status = gp.read_user_status(msg[2])
            if status["user_id"] != self.user_id:
                continue
            self.table, self.chair = status["table"], status["chair"]
            return status, mates

    def status_of(self, msg, what):
        if msg is None or not self.c.check(msg[:2] == gp.USER_STATUS, "%s is (3,102) (got %s)" % (what, msg[:2] if msg else None)):
            return None
        self.c.check(len(msg[2]) >= gp.USER_STATUS_MIN, "%s has 9 bytes" % what)
        return gp.read_user_status(msg[2])

    def nothing_more(self, what, seconds=0.4):
        msg, closed = self.conv.quiet_for(seconds)
        self.c.check(msg is None and not closed, "%s: nothing more (got %s%s)"
                     % (what, msg[:2] if msg else None, ", closed" if closed else ""))

    def close(self):
        if self.conv:
            self.conv.close()


class Client:
    def __init__(self, args, checks):
        self.args = args
        self.c = checks
        self.tables = wire.Tables.load(args.cipher)
        self.run_id = "%x" % (int(time.time() * 1000) & 0xFFFFFFF)

    def player(self, name):
        p = Player(self, "gp%s%s" % (name, self.run_id))
        return p if p.sign_in() else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--logon-port", type=int, required=True)
    ap.add_argument("--cipher", default=wire.default_cipher_path())
    ap.add_argument("--password", default=default_password(), help="the WeChat-account password")
    ap.add_argument("--hex", type=int, default=0, help="payload bytes shown per message")
    ap.add_argument("--verbose", action="store_true")
    sub = ap.add_subparsers(dest="cmd", required=True)
    a = sub.add_parser("audit")
    a.add_argument("--type", type=int, default=0)
    a.add_argument("--heartbeat-wait", type=float, default=6.0,
                   help="seconds to wait for heartbeats (0 skips the check)")
    sub.add_parser("audit-rooms", help="private rooms on the list's type-8 server")
    p = sub.add_parser("play")
    p.add_argument("--openid", required=True)
    p.add_argument("--type", type=int, default=0)
    args = ap.parse_args()
    checks = Checks(args.verbose)
    client = Client(args, checks)
    import audit_game
    if args.cmd == "audit":
        audit_game.run(client, args)
    elif args.cmd == "audit-rooms":
        audit_game.rooms(client, args)
    else:
        audit_game.play(client, args)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
