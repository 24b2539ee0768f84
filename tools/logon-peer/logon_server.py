#!/usr/bin/env python3
"""Independent logon server: the sign-in, server list, profile, notice and record conversations,
server side, with an in-memory store, GBK texts out and record streams encoded by this peer.

Every request is checked byte for byte against the protocol's layout (sizes, fixed values, zero
areas, zero-filled text fields, encodings, one request at a time, who closes the link); a
difference prints a MISMATCH line and counts against the exit status.

    logon_server.py [--port 0] [--refuse OPENID=CODE:TEXT] [--refuse-registration CODE:TEXT]
                    [--nick OPENID=TEXT] [--exit-after N] [--unknown-code 1|3]

Binds 127.0.0.1 (port 0 = any free port) and prints "listening on 127.0.0.1:PORT". Stops after
--exit-after connections have ended (or on SIGINT/SIGTERM) and prints a summary.
"""

import argparse
import os
import socket
import struct
import sys
import threading
import time

import conversation as cv
import proto as pr
import stream as st
from conversation import LinkClosed, Link, wire
from serving import ThreadedServer, run_until_stopped
from store import EMPTY_ROOM, Store, load_json, to_gbk

ROOT = os.path.normpath(os.path.join(cv.HERE, "..", ".."))

TEXT_UNKNOWN = to_gbk("帐号不存在，请先注册")
TEXT_BAD_PASSWORD = to_gbk("密码错误，请重新登录")
TEXT_CHANGED = to_gbk("资料修改成功")
TEXT_NO_NOTICE = to_gbk("没有找到公告")
TEXT_NO_USER = to_gbk("用户不存在")


class Report:
    """Thread-safe tally of request checks, printed as they happen."""

    def __init__(self):
        self.lock = threading.Lock()
        self.mismatches = []
        self.passed = 0

    def check(self, conn, ok, what):
        with self.lock:
            if ok:
                self.passed += 1
            else:
                self.mismatches.append("[%d] %s" % (conn, what))
                print("[%d] MISMATCH %s" % (conn, what), flush=True)
        return ok

    def say(self, conn, text):
        with self.lock:
            print("[%d] %s" % (conn, text), flush=True)

    def summary(self):
        with self.lock:
            print("%d request checks passed, %d mismatches" % (self.passed,
                                                              len(self.mismatches)), flush=True)
            for m in self.mismatches:
                print("  mismatch: " + m, flush=True)
            return 0 if not self.mismatches else 1


def text_field_ok(raw):
    """A fixed text field of a record built all-zero: a terminator and zeros after it."""
    return pr.field_tail_is_zero(raw)


class Connection:
    def __init__(self, server, sock, n):
        self.s = server
        self.n = n
        self.link = Link(sock, wire.ServerCodec(server.tables))
        self.requests = 0
        self.registrations = 0
        self.may_register = False
        self.signed_in = False
        self.finished = False
        self.last_reply_at = None
        self.refused = False
        self.calls = False

    # -- plumbing -------------------------------------------------------------------------

    def say(self, text):
        self.s.report.say(self.n, text)

    def check(self, ok, what):
        return self.s.report.check(self.n, ok, what)

    def reply(self, main, sub, payload=b""):
        self.say("<- (%d,%d) %d bytes%s" % (main, sub, len(payload),
                                           ": " + cv.hexdump(payload, self.s.args.hex)
                                           if payload and self.s.args.hex else ""))
        return self.link.codec.encode(main, sub, payload)

    def write(self, *packets):
        self.link.write(b"".join(packets))
        self.last_reply_at = time.monotonic()
        if self.s.args.close_after_reply and self.calls:
            # a server that hangs up after each call reply, against the client's rule that it
            # closes the link itself: shows what a burst of calls then loses
            self.link.sock.shutdown(socket.SHUT_RDWR)

    def one_at_a_time(self):
        """Nothing more may arrive before this request's reply (each reply releases the next)."""
        delay = self.s.args.reply_delay_ms / 1000.0
        if delay <= 0:
            return
        time.sleep(delay)
        early = bool(self.link.pending)
        if not early:
            try:
                self.link.sock.setblocking(False)
                early = len(self.link.sock.recv(1, socket.MSG_PEEK)) > 0
            except (BlockingIOError, InterruptedError):
                early = False
            except OSError:
                early = False
            finally:
                self.link.sock.setblocking(True)
        self.check(not early, "a new request arrived before the reply to the previous one")

    def run(self):
        try:
            while True:
                timeout = self.s.args.idle_seconds
                try:
                    msg = self.link.receive(timeout)
                except LinkClosed:
                    self.closed_by_client()
                    return
                except wire.ProtocolError as e:
                    self.check(False, "client bytes break the packet format: %s" % e)
                    return
                if msg is None and self.refused:
                    self.say("link left open after a refusal (the mission keeps it for the "
                             "next request)")
                    return
                if msg is None:
                    self.check(False, "the client left the link idle %.0f s after the last "
                               "reply without closing it" % timeout)
                    return
                main, sub, payload, _ = msg
                if (main, sub) == wire.HEARTBEAT:
                    continue
                self.requests += 1
                shown = pr.redacted(main, sub, payload)
                self.say("-> (%d,%d) %d bytes%s" % (main, sub, len(payload),
                                                   ": " + cv.hexdump(shown, self.s.args.hex)
                                                   if payload and self.s.args.hex else ""))
                if self.finished:
                    self.check(False, "request (%d,%d) after the logon finish (the client "
                               "closes the link there)" % (main, sub))
                if not self.handle(main, sub, payload):
                    return
        finally:
            self.link.close()

    def closed_by_client(self):
        if self.requests == 0:
            self.say("client closed without a request")
        elif self.signed_in and not self.finished:
            self.check(False, "client closed the link before the logon finish")
        else:
            self.say("client closed the link")

    # -- requests -------------------------------------------------------------------------

    def handle(self, main, sub, payload):
        routes = {(1, 2): self.on_logon, (1, 3): self.on_register,
                  (3, 302): self.on_profile, (3, 304): self.on_account,
                  (3, 303): self.on_modify, (3, 500): self.on_notice,
                  (3, 550): self.on_record_list, (3, 551): self.on_record_total}
        route = routes.get((main, sub))
        if not self.check(route is not None, "request (%d,%d) is one of the protocol's"
                          % (main, sub)):
            return False
        self.one_at_a_time()
        self.calls = main == pr.MDM_USER
        return route(payload)

    def check_password_field(self, raw, what):
        self.check(text_field_ok(raw), "%s password field zero-terminated and zero-filled" % what)
        return pr.fixed_text(raw, 33)

    def check_accounts_field(self, raw, what):
        self.check(text_field_ok(raw), "%s accounts field zero-terminated and zero-filled" % what)
        name = pr.fixed_text(raw, 32)
        self.check(name.startswith(b"WeiXin") and len(name) > 6,
                   "%s account is \"WeiXin\" + the WeChat user ID (%r)" % (what, name))
        self.check(len(name) <= 31, "%s account name within 31 bytes" % what)
        return name

    def on_logon(self, payload):
        if not self.check(len(payload) == pr.LOGON_SIZE, "logon request is 106 bytes (%d)"
                          % len(payload)):
            return False
        r = pr.read_logon(payload)
        self.check(r["lead"] == pr.LEAD, "logon lead @0 is 2000 (%d)" % r["lead"])
        self.check(not any(r["zero4"]), "logon @4..36 is zero")
        self.check(r["tail"] == pr.TAIL, "logon tail @102 is 3 (%d)" % r["tail"])
        self.check(not any(r["zero104"]), "logon @104..105 is zero")
        password = self.check_password_field(r["password_raw"], "logon")
        name = self.check_accounts_field(r["accounts_raw"], "logon")
        self.say("   logon account %r" % name)
        self.may_register = False
        refusal = self.s.refusals.get(name)
        if refusal:
            self.refused = True
            self.write(self.reply(1, 101, pr.build_code_text(*refusal)))
            return True
        user = self.s.store.find(name)
        if user is None:
            self.may_register = True
            self.write(self.reply(1, 101, pr.build_code_text(self.s.args.unknown_code,
                                                             TEXT_UNKNOWN)))
            return True
        if password != user["password"]:
            self.refused = True
            self.write(self.reply(1, 101, pr.build_code_text(4, TEXT_BAD_PASSWORD)))
            return True
        self.sign_in(user)
        return True

    def on_register(self, payload):
        if not self.check(len(payload) == pr.REGISTER_SIZE, "registration is 238 bytes (%d)"
                          % len(payload)):
            return False
        self.registrations += 1
        self.check(self.may_register, "registration follows a refusal with code 1 or 3 on the "
                   "same link")
        self.check(self.registrations == 1, "at most one registration per link")
        self.may_register = False
        r = pr.read_register(payload)
        self.check(r["lead"] == pr.LEAD, "registration lead @0 is 2000 (%d)" % r["lead"])
        self.check(r["tail"] == pr.TAIL, "registration tail @237 is 3 (%d)" % r["tail"])
        self.check(not any(r["zeros"]), "registration @4..36 and @70..104 are zero")
        password = self.check_password_field(r["password_raw"], "registration")
        name = self.check_accounts_field(r["accounts_raw"], "registration")
        self.check(text_field_ok(r["nick_raw"]), "registration nickname @138 zero-terminated "
                   "and zero-filled")
        nick_raw = pr.fixed_text(r["nick_raw"], 99)
        try:
            nick = nick_raw.decode("utf-8")
        except UnicodeDecodeError:
            self.check(False, "registration nickname is UTF-8 (%s)" % nick_raw.hex(" "))
            nick = nick_raw.decode("utf-8", errors="replace")
        self.check(len(nick) <= 6, "registration nickname is at most 6 characters (%r)" % nick)
        self.say("   register account %r gender %d nickname %r" % (name, r["gender"], nick))
        if self.s.args.refuse_registration:
            code, text = self.s.args.refuse_registration
            self.refused = True
            self.write(self.reply(1, 101, pr.build_code_text(code, text)))
            return True
        override = self.s.nicks.get(name)
        user = self.s.store.register(name, password, r["gender"],
                                     override if override is not None else nick)
        if user is None:
            user = self.s.store.find(name)
            if password != user["password"]:
                self.write(self.reply(1, 101, pr.build_code_text(4, TEXT_BAD_PASSWORD)))
                return True
        self.sign_in(user)
        return True

    def sign_in(self, user):
        s = self.s
        kinds = b"".join(pr.build_kind(k["kind_id"], k["sort_id"], to_gbk(k.get("name", "")))
                         for k in s.store.kinds)
        servers = b"".join(pr.build_server({
            "kind_id": v["kind_id"], "sort_id": v["sort_id"], "server_id": v["server_id"],
            "server_type": v["server_type"], "port": v["port"], "base_score": v["base_score"],
            "online_count": v["online_count"], "address": v["address"].encode(),
            "name_gbk": to_gbk(v["name"])}) for v in s.store.servers)
        packets = []
        if s.args.update_url:
            packets.append(self.reply(1, 200, bytes(6) + s.args.update_url.encode() + b"\0"))
        packets.append(self.reply(1, 100, pr.build_logon_success(user, to_gbk(user["nickname"]))))
        if s.args.extras:
            # messages the client must accept and otherwise ignore during the list
            packets += [self.reply(1, 103), self.reply(2, 100),
                        self.reply(1, 106, bytes(range(10)) * 2), self.reply(1, 107, b"x"),
                        self.reply(2, 105, struct.pack("<H", 1) + bytes(97)),
                        self.reply(2, 300, b"\0" * 8), self.reply(2, 301), self.reply(2, 302)]
        packets += [self.reply(2, 101, kinds), self.reply(2, 104, servers), self.reply(2, 200),
                    self.reply(1, 102)]
        self.signed_in = True
        self.finished = True
        if s.args.split:
            for p in packets:
                self.write(p)
                time.sleep(0.02)
        else:
            self.write(*packets)
        # the client closes the link on the logon finish
        closed = self.link.wait_closed(s.args.close_seconds)
        self.check(closed, "client closes the link within %.0f s of the logon finish"
                   % s.args.close_seconds)
        self.say("client closed the link after the logon finish" if closed else
                 "link still open")

    def on_profile(self, payload):
        if not self.check(len(payload) == 4, "profile query is 4 bytes (%d)" % len(payload)):
            return False
        uid = struct.unpack("<I", payload)[0]
        self.say("   profile of user %d" % uid)
        user = self.s.store.user(uid)
        if user is None:
            self.write(self.reply(3, 301, pr.build_profile(uid, 0, 0, [])))
            return True
        tags = [(pr.TAG_HEAD, user["head"].encode()), (pr.TAG_IP, user["ip"].encode()),
                (pr.TAG_CHANNEL, self.s.store.channel.encode()),
                (pr.TAG_LOCATION, user["location"].encode())]
        if self.s.args.profile_limits:
            # every text at its limit, one past it (skipped by the client) and a type it
            # does not know (skipped too)
            tags = [(99, b"unknown"), (pr.TAG_HEAD, b"h" * 256), (pr.TAG_IP, b"1" * 32),
                    (pr.TAG_CHANNEL, b"c" * 32), (pr.TAG_LOCATION, b"9" * 33)]
        self.write(self.reply(3, 301, pr.build_profile(uid, 3, 1, tags)))
        return True

    def on_account(self, payload):
        if not self.check(len(payload) == 4, "account-info query is 4 bytes (%d)" % len(payload)):
            return False
        uid = struct.unpack("<I", payload)[0]
        self.check(uid != 0xFFFFFFFF, "account-info query names the own user ID, not -1")
        user = self.s.store.user(uid)
        self.say("   account info of user %d" % uid)
        if not self.check(user is not None, "account-info query for a known user (%d)" % uid):
            self.write(self.reply(3, 901, pr.build_code_text(1, TEXT_NO_USER)))
            return True
        self.write(self.reply(3, 304, pr.build_account_info(user, to_gbk(user["nickname"]))))
        return True

    def on_modify(self, payload):
        if not self.check(pr.MODIFY_FIXED <= len(payload) <= pr.MODIFY_FIXED +
                          pr.MODIFY_TAGGED_MAX, "change request is 38 bytes and a tagged area "
                          "of at most 20434 (%d)" % len(payload)):
            return False
        r = pr.read_modify(payload)
        password = self.check_password_field(r["password_raw"], "change")
        self.check(r["tag_error"] is None, "change tagged area walks to the end (%s)"
                   % r["tag_error"])
        tags = r["tags"]
        self.say("   change user %d gender %d tags %s" % (r["user_id"], r["gender"], tags))
        # An empty text is left out, so a change to an empty head address carries no text.
        self.check(len(tags) <= 1 and all(t[0] in pr.MODIFY_TEXT_FIELDS for t in tags),
                   "change carries at most one text, of type 1, 10 or 13 (%s)"
                   % [t[0] for t in tags])
        if not tags:
            self.say("   a change without a text (an empty value is not sent)")
        user = self.s.store.user(r["user_id"])
        if user is None or password != user["password"]:
            self.write(self.reply(3, 901, pr.build_code_text(1, TEXT_BAD_PASSWORD
                                                             if user else TEXT_NO_USER)))
            return True
        self.check(r["gender"] == user["gender"], "change gender @0 is the user's (%d, %d)"
                   % (r["gender"], user["gender"]))
        for kind, data in tags:
            if kind not in pr.MODIFY_TEXT_FIELDS:
                continue
            limit = pr.MODIFY_TEXT_FIELDS[kind] - 1
            self.check(0 < len(data) <= limit, "change text type %d of 1..%d bytes (%d)"
                       % (kind, limit, len(data)))
            self.check(b"\0" not in data, "change text type %d without terminator" % kind)
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError:
                self.check(False, "change text type %d is UTF-8 (%s)" % (kind, data.hex(" ")))
                text = data.decode("utf-8", errors="replace")
            self.s.store.change(user, kind, text)
        self.write(self.reply(3, 900, pr.build_code_text(0, TEXT_CHANGED)))
        return True

    def on_notice(self, payload):
        if not self.check(len(payload) == pr.NOTICE_KEY_SIZE, "notice request is 32 bytes (%d)"
                          % len(payload)):
            return False
        key = pr.fixed_text(payload, 32)
        if len(key) < 32:
            self.check(text_field_ok(payload), "notice key zero-filled after its text")
        self.say("   notice %r" % key)
        text = self.s.store.notices.get(key)
        if text is None:
            self.write(self.reply(3, 901, pr.build_code_text(1, TEXT_NO_NOTICE)))
        else:
            self.write(self.reply(3, 501, pr.build_code_text(0, to_gbk(text))))
        return True

    def on_record_list(self, payload):
        if not self.check(len(payload) == 4, "record-list request is 4 bytes (%d)"
                          % len(payload)):
            return False
        uid = struct.unpack("<I", payload)[0]
        self.say("   record list of user %d" % uid)
        rooms = self.s.store.rooms_of(uid)
        self.write(self.reply(3, 550, st.write_room_list(0, rooms)))
        return True

    def on_record_total(self, payload):
        if not self.check(len(payload) == 8, "room-detail request is 8 bytes (%d)"
                          % len(payload)):
            return False
        lead, rid = struct.unpack("<II", payload)
        self.check(lead == 0, "room-detail request starts with a 0 word (%d)" % lead)
        self.say("   room detail of record %d" % rid)
        room = self.s.store.room(rid) or EMPTY_ROOM
        self.write(self.reply(3, 551, st.write_room_alone(room)))
        return True


class Server(ThreadedServer):
    def __init__(self, args):
        super().__init__(args)
        self.connection_class = Connection
        self.tables = wire.Tables.load(args.cipher)
        self.report = Report()
        self.store = Store(args.password.encode(), load_json(args.servers),
                           load_json(args.notices))
        self.refusals = {}
        for item in args.refuse:
            openid, rest = item.split("=", 1)
            code, text = rest.split(":", 1)
            self.refusals[pr.cut_utf8(("WeiXin" + openid).encode(), 31)] = (int(code),
                                                                           to_gbk(text))
        self.nicks = {}
        for item in args.nick:
            openid, text = item.split("=", 1)
            self.nicks[pr.cut_utf8(("WeiXin" + openid).encode(), 31)] = text


def code_text(value):
    code, text = value.split(":", 1)
    return int(code), to_gbk(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--cipher", default=wire.default_cipher_path())
    conf = os.path.join(ROOT, "config")
    try:
        password = load_json(os.path.join(conf, "logon.json"))["wechat_password"]
    except (OSError, KeyError, ValueError):
        password = ""
    ap.add_argument("--password", default=password)
    ap.add_argument("--servers", default=os.path.join(conf, "servers.json"))
    ap.add_argument("--notices", default=os.path.join(conf, "notices.json"))
    ap.add_argument("--refuse", action="append", default=[], metavar="OPENID=CODE:TEXT",
                    help="refuse this account's logon with CODE and TEXT")
    ap.add_argument("--refuse-registration", type=code_text, metavar="CODE:TEXT",
                    help="refuse every registration with CODE and TEXT")
    ap.add_argument("--nick", action="append", default=[], metavar="OPENID=TEXT",
                    help="store this nickname when the account registers")
    ap.add_argument("--unknown-code", type=int, default=1, choices=(1, 3))
    ap.add_argument("--no-extras", dest="extras", action="store_false",
                    help="leave out the optional messages during the server list")
    ap.add_argument("--profile-limits", action="store_true",
                    help="profiles carry texts at and past their limits and an unknown type")
    ap.add_argument("--update-url", default="",
                    help="send an update notice (1,200) with this address before the success")
    ap.add_argument("--close-after-reply", action="store_true",
                    help="hang up after every call reply (not what the protocol asks)")
    ap.add_argument("--split", action="store_true",
                    help="write the sign-in replies one by one instead of in one write")
    ap.add_argument("--reply-delay-ms", type=int, default=30)
    ap.add_argument("--close-seconds", type=float, default=3.0)
    ap.add_argument("--idle-seconds", type=float, default=5.0)
    ap.add_argument("--hex", type=int, default=32)
    ap.add_argument("--exit-after", type=int, default=0, help="stop after N connections end")
    args = ap.parse_args()
    server = Server(args)
    run_until_stopped(server)
    return server.report.summary()


if __name__ == "__main__":
    sys.exit(main())
