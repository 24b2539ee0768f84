#!/usr/bin/env python3
"""Independent logon client: signs in, registers, asks for profiles, notices and game records,
and checks every reply of the server under test against the protocol's text, byte by byte.

    logon_client.py --port P audit                 every scenario against a fresh server
    logon_client.py --port P signin --openid X     one sign-in (registers on refusal 1 or 3)
    logon_client.py --port P profile --user ID     (3,302)
    logon_client.py --port P account --user ID     (3,304)
    logon_client.py --port P change --user ID --name TEXT | --head URL | --location TEXT
    logon_client.py --port P notice --key K [--key K ...]
    logon_client.py --port P records --user ID [--record R]

Every message sent and received is printed (commands, size, leading bytes); decoded fields follow.
Exit status 0 when every check passed.
"""

import argparse
import json
import os
import struct
import sys

import conversation as cv
import proto as pr
import stream as st
from conversation import LinkClosed, wire
from checks import Checks

ROOT = os.path.normpath(os.path.join(cv.HERE, "..", ".."))

# The subs each of our call missions has a handler for; any other reply drops its link.
PROFILE_REPLIES = (pr.SUB_PROFILE, pr.SUB_ACCOUNT_INFO, pr.SUB_OPERATE_SUCCESS,
                   pr.SUB_OPERATE_FAILURE)
NOTICE_REPLIES = (pr.SUB_NOTICE_FOUND, pr.SUB_OPERATE_FAILURE)
RECORD_REPLIES = (pr.SUB_RECORD_LIST, pr.SUB_RECORD_TOTAL)


def account_of(openid):
    return pr.cut_utf8(("WeiXin" + openid).encode("utf-8"), 31)


def first_chars(text, n):
    return text[:n]


def text_of(raw):
    try:
        return raw.decode("gbk")
    except UnicodeDecodeError:
        return repr(raw)


class Client:
    def __init__(self, args, checks):
        self.args = args
        self.c = checks
        self.tables = wire.Tables.load(args.cipher)
        self.password = args.password.encode("utf-8")

    def open(self):
        return cv.Conversation(self.args.host, self.args.port, self.tables, self.args.hex,
                               self.args.timeout)

    # -- reply checks ------------------------------------------------------------------------

    def check_gbk(self, raw, what, expected=None):
        """A server text: valid GBK, not UTF-8 by mistake, equal to `expected` when given."""
        ok = True
        try:
            raw.decode("gbk")
        except UnicodeDecodeError:
            ok = self.c.check(False, "%s is GBK (%s)" % (what, raw.hex(" ")))
        if pr.looks_like_utf8(raw):
            ok = self.c.check(False, "%s is GBK, not UTF-8 (%s)" % (what, raw.hex(" ")))
        if expected is not None:
            ok = self.c.check(raw == expected, "%s is %r in GBK (got %r)"
                              % (what, expected.decode("gbk"), text_of(raw))) and ok
        return ok

    def check_code_text(self, payload, what, exact_tail=True):
        """u32 code + zero-terminated GBK text; returns (code, text bytes) or None."""
        got = pr.read_code_text(payload)
        if not self.c.check(got is not None, "%s holds its 4-byte code (%d bytes)"
                            % (what, len(payload))):
            return None
        code, text, terminated, after = got
        self.c.check(terminated, "%s text ends with a zero byte" % what)
        if after:
            self.c.note("%s: %d bytes after the text's terminator" % (what, len(after)))
            if exact_tail:
                self.c.check(not any(after), "%s: only zeros after the terminator" % what)
        self.check_gbk(text, "%s text" % what)
        print("      code %d text %r" % (code, text_of(text)))
        return code, text

    def expect(self, conv, what, subs=None, mains=None):
        """The next message, checked to be one of `subs` (of main `mains`)."""
        try:
            msg = conv.receive()
        except LinkClosed:
            self.c.check(False, "%s: the server closed the link instead of answering" % what)
            return None
        except wire.ProtocolError as e:
            self.c.check(False, "%s: the server's bytes break the packet format: %s" % (what, e))
            return None
        if not self.c.check(msg is not None, "%s: an answer within %.0f s" % (what, conv.timeout)):
            return None
        if mains is not None and subs is not None:
            self.c.check((msg[0], msg[1]) in [(m, s) for m in mains for s in subs],
                         "%s: reply (%d,%d) is one of main %s sub %s"
                         % (what, msg[0], msg[1], mains, subs))
        return msg

    def expect_nothing_more(self, conv, what, seconds=0.4):
        msg, closed = conv.quiet_for(seconds)
        self.c.check(msg is None, "%s: no further message (got %s)"
                     % (what, None if msg is None else msg[:2]))
        return closed

    # -- sign-in ---------------------------------------------------------------------------

    def check_success(self, payload, account, nick_utf8=None, gender=None):
        if not self.c.check(len(payload) >= pr.LOGON_SUCCESS_MIN,
                            "logon success holds at least 86 bytes (%d)" % len(payload)):
            return None
        s = pr.read_logon_success(payload)
        print("      faceId %(face_id)d userId %(user_id)d gameId %(game_id)d kept %(kept_value)d "
              "spreader %(spreader_id)d keptFlag %(kept_flag)d score %(score)d insure %(insure)d "
              "gender %(gender)d" % s)
        print("      accounts %r nick %r" % (pr.fixed_text(s["accounts_raw"], 32),
                                            text_of(s["nick"])))
        self.c.check(s["user_id"] != 0, "logon success names a user ID")
        self.c.check(pr.fixed_text(s["accounts_raw"], 32) == account,
                     "accounts @53 is the signed-in account %r" % account)
        self.c.check(pr.field_tail_is_zero(s["accounts_raw"]),
                     "accounts @53 is zero-terminated and zero-filled")
        self.c.check(s["nick_terminated"], "nickname @85 ends with a zero byte")
        expected = None if nick_utf8 is None else nick_utf8.encode("gbk")
        self.check_gbk(s["nick"], "nickname @85", expected)
        if gender is not None:
            self.c.check(s["gender"] == gender, "gender @51 is %d (got %d)" % (gender, s["gender"]))
        if s["after_nick"]:
            self.c.note("logon success: %d bytes after the nickname" % len(s["after_nick"]))
        return s

    def read_list(self, conv, expect_servers=None):
        """Server list up to the logon finish; checks order, record sizes and contents."""
        order = []
        kinds, servers = [], []
        while True:
            msg = self.expect(conv, "server list / logon finish")
            if msg is None:
                return None
            main, sub, payload = msg
            order.append((main, sub))
            if (main, sub) == (pr.MDM_SERVER_LIST, pr.SUB_LIST_KIND):
                if self.c.check(len(payload) % pr.KIND_SIZE == 0,
                                "kind list is whole 82-byte records (%d)" % len(payload)):
                    for at in range(0, len(payload), pr.KIND_SIZE):
                        k = pr.read_kind(payload[at:at + pr.KIND_SIZE])
                        print("      kind %(kind_id)d sort %(sort_id)d" % k)
                        kinds.append(k)
            elif (main, sub) == (pr.MDM_SERVER_LIST, pr.SUB_LIST_SERVER):
                if self.c.check(len(payload) % pr.SERVER_SIZE == 0,
                                "server list is whole 108-byte records (%d)" % len(payload)):
                    for at in range(0, len(payload), pr.SERVER_SIZE):
                        s = pr.read_server(payload[at:at + pr.SERVER_SIZE])
                        s["address"] = pr.fixed_text(s["address_raw"], 32)
                        s["name"] = pr.fixed_text(s["name_raw"], 32)
                        print("      server %(server_id)d kind %(kind_id)d sort %(sort_id)d "
                              "type %(server_type)d port %(port)d base %(base_score)d "
                              "online %(online_count)d address %(address)r" % s
                              + " name %r" % text_of(s["name"]))
                        self.c.check(pr.field_tail_is_zero(s["address_raw"]),
                                     "server address @44 zero-terminated and zero-filled")
                        self.c.check(pr.field_tail_is_zero(s["name_raw"]),
                                     "server name @76 zero-terminated")
                        self.check_gbk(s["name"], "server name @76")
                        servers.append(s)
            elif (main, sub) == (pr.MDM_SERVER_LIST, pr.SUB_LIST_FINISH):
                self.c.check(len(payload) == 0, "list finish carries nothing (%d)" % len(payload))
            elif (main, sub) == (pr.MDM_LOGON, pr.SUB_LOGON_FINISH):
                break
            else:
                self.c.check(main in (1, 2) and sub in (103, 106, 107, 100, 105, 300, 301, 302),
                             "(%d,%d) during the list is one the client accepts" % (main, sub))
        kinds_at = [i for i, m in enumerate(order) if m == (2, 101)]
        servers_at = [i for i, m in enumerate(order) if m == (2, 104)]
        finish_at = [i for i, m in enumerate(order) if m == (2, 200)]
        self.c.check(kinds_at and servers_at and max(kinds_at) < min(servers_at),
                     "kinds come before servers")
        self.c.check(len(finish_at) == 1 and finish_at[0] > max(servers_at or [0]),
                     "one list finish, after the servers")
        self.c.check(any(k["kind_id"] == 310 for k in kinds), "the mahjong kind 310 is listed")
        self.c.check(any(s["kind_id"] == 310 and s["server_type"] & pr.PRIVATE_ROOM
                         for s in servers), "a private-room server of kind 310 is listed")
        for s in servers:
            parts = s["address"].split(b".")
            self.c.check(len(parts) == 4 and all(p.isdigit() and int(p) < 256 for p in parts),
                         "server %d address is dotted IPv4 text" % s["server_id"])
        if expect_servers:
            self.compare_servers(kinds, servers, expect_servers)
        return kinds, servers

    def compare_servers(self, kinds, servers, conf):
        want_kinds = {k["kind_id"]: k for k in conf["kinds"]}
        self.c.check(sorted(want_kinds) == sorted(k["kind_id"] for k in kinds),
                     "kinds are those of the server configuration")
        for k in kinds:
            if k["kind_id"] in want_kinds:
                self.c.check(k["sort_id"] == want_kinds[k["kind_id"]]["sort_id"],
                             "kind %d sort @4" % k["kind_id"])
        by_id = {s["server_id"]: s for s in servers}
        for want in conf["servers"]:
            got = by_id.get(want["server_id"])
            if not self.c.check(got is not None, "server %d listed" % want["server_id"]):
                continue
            want = dict(want)
            if want["port"] == 0 and self.args.game_part_type is not None:
                self.c.check(got["port"] != 0, "server %d (the game part) listed with its port"
                             % want["server_id"])
                want["port"] = got["port"]
                want["server_type"] = self.args.game_part_type
            for field, key in (("kind_id", "kind_id"), ("sort_id", "sort_id"),
                               ("server_type", "server_type"), ("port", "port"),
                               ("base_score", "base_score")):
                self.c.check(got[field] == want[key], "server %d %s is %r (got %r)"
                             % (want["server_id"], field, want[key], got[field]))
            self.c.check(got["address"] == want["address"].encode(), "server %d address"
                         % want["server_id"])
            self.check_gbk(got["name"], "server %d name" % want["server_id"],
                           want["name"].encode("gbk")[:31])

    def signin(self, openid, nickname="", gender=0, expect_register=None, conv=None,
               password=None):
        """A WeChat-style sign-in; returns (logon success fields, conversation)."""
        conv = conv or self.open()
        account = account_of(openid)
        password = self.password if password is None else password
        conv.send(pr.MDM_LOGON, pr.SUB_LOGON_ACCOUNTS, pr.build_logon(account, password))
        msg = self.expect(conv, "answer to the logon request", (100, 101), (1,))
        if msg is None:
            return None, conv
        registered = False
        if msg[1] == pr.SUB_LOGON_FAILURE:
            got = self.check_code_text(msg[2], "logon refusal")
            if got is None or got[0] not in pr.UNKNOWN_ACCOUNT_CODES:
                return ("refused", got), conv
            nick6 = first_chars(nickname, 6)
            conv.send(pr.MDM_LOGON, pr.SUB_REGISTER_ACCOUNTS,
                      pr.build_register(account, password, gender, nick6.encode("utf-8")))
            registered = True
            msg = self.expect(conv, "answer to the registration", (100, 101), (1,))
            if msg is None:
                return None, conv
            if msg[1] == pr.SUB_LOGON_FAILURE:
                got = self.check_code_text(msg[2], "registration refusal")
                self.c.check(got is None or got[0] not in pr.UNKNOWN_ACCOUNT_CODES,
                             "a registration is never refused with code 1 or 3")
                return ("refused", got), conv
        if expect_register is not None:
            self.c.check(registered == expect_register, "registration %s"
                         % ("needed (refusal 1 or 3 first)" if expect_register
                            else "not needed (known account)"))
        nick_expected = first_chars(nickname, 6) if registered else None
        s = self.check_success(msg[2], account, nick_expected, gender if registered else None)
        if s is None:
            return None, conv
        listed = self.read_list(conv, self.args.servers_conf)
        if listed is None:
            return None, conv
        self.expect_nothing_more(conv, "after the logon finish")
        conv.close()
        return s, conv

    # -- call-mission requests ---------------------------------------------------------------

    def query_profile(self, conv, user_id, what="profile"):
        conv.send(pr.MDM_USER, pr.SUB_QUERY_PROFILE, struct.pack("<I", user_id))
        msg = self.expect(conv, what, PROFILE_REPLIES, (3,))
        if msg is None or msg[1] != pr.SUB_PROFILE:
            if msg is not None and msg[1] in (900, 901):
                self.check_code_text(msg[2], what)
            return None
        payload = msg[2]
        if not self.c.check(len(payload) >= 12, "%s holds user ID and two values (%d)"
                            % (what, len(payload))):
            return None
        p = pr.read_profile(payload)
        print("      userId %(user_id)d values %(value1)d %(value2)d" % p)
        self.c.check(p["tag_error"] is None, "%s tagged area walks to the payload's end (%s)"
                     % (what, p["tag_error"]))
        texts = {}
        for kind, data in p["tags"]:
            print("      tag %d: %r" % (kind, data))
            self.c.check(kind in pr.PROFILE_TAG_LIMITS, "%s tag type %d is one the client "
                         "knows (10, 11, 12, 13)" % (what, kind))
            limit = pr.PROFILE_TAG_LIMITS.get(kind, 0)
            self.c.check(len(data) <= limit, "%s tag %d within %d bytes (%d)"
                         % (what, kind, limit, len(data)))
            if data.endswith(b"\0"):
                self.c.note("%s tag %d carries its terminator" % (what, kind))
            texts[kind] = pr.fixed_text(data, limit)
        p["texts"] = texts
        return p

    def query_account(self, conv, user_id, what="account info"):
        conv.send(pr.MDM_USER, pr.SUB_ACCOUNT_INFO, struct.pack("<I", user_id))
        msg = self.expect(conv, what, PROFILE_REPLIES, (3,))
        if msg is None or msg[1] != pr.SUB_ACCOUNT_INFO:
            if msg is not None and msg[1] in (900, 901):
                self.check_code_text(msg[2], what)
            return None
        payload = msg[2]
        if not self.c.check(len(payload) >= pr.ACCOUNT_INFO_MIN,
                            "%s holds at least 212 bytes (%d)" % (what, len(payload))):
            return None
        a = pr.read_account_info(payload)
        a["accounts"] = pr.fixed_text(a["accounts_raw"], 32)
        a["nick"] = pr.fixed_text(a["nick_raw"], 64)
        a["ip"] = pr.fixed_text(a["ip_raw"], 32)
        print("      face %(face_id)d userId %(user_id)d gameId %(game_id)d kept %(kept_value)d "
              "spreader %(spreader_id)d score %(score)d insure %(insure)d gender %(gender)d "
              "accounts %(accounts)r ip %(ip)r" % a + " nick %r" % text_of(a["nick"]))
        for field in ("accounts_raw", "nick_raw", "ip_raw"):
            self.c.check(b"\0" in a[field], "%s %s is zero-terminated in its field"
                         % (what, field[:-4]))
        self.check_gbk(a["nick"], "%s nickname @99" % what)
        if len(payload) > pr.ACCOUNT_INFO_MIN:
            self.c.note("%s: %d bytes beyond offset 212" % (what, len(payload) - 212))
        return a

    def modify(self, conv, user_id, gender, tags, password=None, what="change"):
        password = self.password if password is None else password
        conv.send(pr.MDM_USER, pr.SUB_MODIFY, pr.build_modify(gender, user_id, password, tags))
        msg = self.expect(conv, what, PROFILE_REPLIES, (3,))
        if msg is None:
            return None
        if not self.c.check(msg[1] in (900, 901), "%s answered with success or failure" % what):
            return None
        got = self.check_code_text(msg[2], what)
        return None if got is None else (msg[1], got[0], got[1])

    def notice(self, conv, key, what=None):
        what = what or "notice %r" % key
        conv.send(pr.MDM_USER, pr.SUB_NOTICE, pr.build_notice_key(key))
        msg = self.expect(conv, what, NOTICE_REPLIES, (3,))
        if msg is None:
            return None
        got = self.check_code_text(msg[2], what)
        return None if got is None else (msg[1], got[0], got[1])

    def decode_room(self, room, what):
        print("      room %d record %d users %s scores %s time %s hands %d spare %r %d %d"
              % (room["room_num"], room["record_id"], room["user_ids"], room["scores"],
                 room["time"], len(room["children"]), room["spare_text"], room["spare1"],
                 room["spare2"]))
        print("        nicknames %s" % [text_of(n) for n in room["nicks"]])
        for n in room["nicks"]:
            self.check_gbk(n, "%s nickname" % what)
        self.c.check(len(room["user_ids"]) == len(room["nicks"]) == len(room["scores"]),
                     "%s: as many names and totals as players" % what)
        for k, child in enumerate(room["children"]):
            print("        hand %d: id %d spare %d scores %s time %s text %r %d %d replay %d bytes"
                  % (k, child["child_id"], child["spare_int"], child["scores"], child["time"],
                     child["spare_text"], child["spare1"], child["spare2"], len(child["replay"])))
            try:
                rep = st.read_replay(child["replay"])
            except st.StreamError as e:
                self.c.check(False, "%s hand %d replay decodes whole: %s" % (what, k, e))
                continue
            self.c.check(len(rep["players"]) == 4, "%s hand %d replay has 4 players" % (what, k))
            for p in rep["players"]:
                print("          player %d nick %r head %r cards %s" % (
                    p["user_id"], text_of(p["nick"]), p["head"], p["cards"]))
                self.check_gbk(p["nick"], "%s replay nickname" % what)
                self.c.check(len(p["cards"]) in (13, 14), "%s replay hand of 13 or 14 cards (%d)"
                             % (what, len(p["cards"])))
            for s in rep["steps"]:
                self.c.check(s["kind"] in (1, 2, 3, 4) and s["chair_a"] < 4 and s["chair_b"] < 4,
                             "%s step kind 1..4, chairs below 4 (%s)" % (what, s))
            print("          %d steps, values %d %d" % (len(rep["steps"]), rep["value1"],
                                                       rep["value2"]))
        for field in ("month", "day", "hour", "minute", "second"):
            limit = {"month": 13, "day": 32, "hour": 24, "minute": 60, "second": 60}[field]
            self.c.check(room["time"][field] < limit, "%s time %s in range" % (what, field))

    def record_list(self, conv, user_id, what="record list"):
        conv.send(pr.MDM_USER, pr.SUB_RECORD_LIST, struct.pack("<I", user_id))
        msg = self.expect(conv, what, (pr.SUB_RECORD_LIST,), (3,))
        if msg is None or msg[1] != pr.SUB_RECORD_LIST:
            return None
        try:
            spare, rooms = st.read_room_list(msg[2])
        except st.StreamError as e:
            self.c.check(False, "%s decodes whole: %s" % (what, e))
            return None
        self.c.check(True, "%s decodes whole (%d rooms)" % (what, len(rooms)))
        print("      spare %d, %d rooms" % (spare, len(rooms)))
        for room in rooms:
            self.decode_room(room, what)
        return rooms

    def record_detail(self, conv, record_id, what="room detail"):
        conv.send(pr.MDM_USER, pr.SUB_RECORD_TOTAL, struct.pack("<II", 0, record_id))
        msg = self.expect(conv, what, (pr.SUB_RECORD_TOTAL,), (3,))
        if msg is None or msg[1] != pr.SUB_RECORD_TOTAL:
            return None
        try:
            room = st.read_room_alone(msg[2])
        except st.StreamError as e:
            self.c.check(False, "%s decodes whole: %s" % (what, e))
            return None
        self.c.check(True, "%s decodes whole" % what)
        self.decode_room(room, what)
        return room, msg[2]


def load_json(path):
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def default_password():
    try:
        return load_json(os.path.join(ROOT, "config", "logon.json"))["wechat_password"]
    except (OSError, KeyError, ValueError):
        return ""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--cipher", default=wire.default_cipher_path())
    ap.add_argument("--password", default=default_password(),
                    help="the WeChat-account password (default: config/logon.json)")
    ap.add_argument("--servers-config", default=os.path.join(ROOT, "config", "servers.json"),
                    help="expected kinds and servers ('' to skip the comparison)")
    ap.add_argument("--game-part-type", type=int, default=None, metavar="TYPE",
                    help="an entry with port 0 is the server's own game part, of this type, and "
                         "is listed with the port it listens on")
    ap.add_argument("--notices-config", default=os.path.join(ROOT, "config", "notices.json"))
    ap.add_argument("--hex", type=int, default=32, help="payload bytes shown per message")
    ap.add_argument("--timeout", type=float, default=10.0)
    ap.add_argument("--verbose", action="store_true", help="print passed checks too")
    sub = ap.add_subparsers(dest="cmd", required=True)
    a = sub.add_parser("audit")
    a.add_argument("--records-user", type=int, default=0,
                   help="a user with stored rooms (the record scenario checks them)")
    s = sub.add_parser("signin")
    s.add_argument("--openid", required=True)
    s.add_argument("--nickname", default="")
    s.add_argument("--gender", type=int, default=0)
    for name in ("profile", "account", "records"):
        p = sub.add_parser(name)
        p.add_argument("--user", type=int, required=True)
        if name == "records":
            p.add_argument("--record", type=int, action="append", default=[])
    c = sub.add_parser("change")
    c.add_argument("--user", type=int, required=True)
    c.add_argument("--gender", type=int, default=0)
    c.add_argument("--name")
    c.add_argument("--head")
    c.add_argument("--location")
    n = sub.add_parser("notice")
    n.add_argument("--key", action="append", required=True)
    args = ap.parse_args()
    args.servers_conf = load_json(args.servers_config) if args.servers_config else None

    checks = Checks(args.verbose)
    client = Client(args, checks)
    if args.cmd == "audit":
        import audit_client
        audit_client.run(client, args)
        return checks.finish()
    checks.begin(args.cmd)
    if args.cmd == "signin":
        client.signin(args.openid, args.nickname, args.gender)
        return checks.finish()
    conv = client.open()
    if args.cmd == "profile":
        client.query_profile(conv, args.user)
    elif args.cmd == "account":
        client.query_account(conv, args.user)
    elif args.cmd == "change":
        tags = [(kind, value.encode("utf-8")) for kind, value in
                ((pr.TAG_NICKNAME, args.name), (pr.TAG_HEAD, args.head),
                 (pr.TAG_LOCATION, args.location)) if value]
        client.modify(conv, args.user, args.gender, tags)
    elif args.cmd == "notice":
        for key in args.key:
            client.notice(conv, key.encode("utf-8"))
    elif args.cmd == "records":
        client.record_list(conv, args.user)
        for r in args.record:
            client.record_detail(conv, r)
    conv.close()
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
