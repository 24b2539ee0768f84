#!/usr/bin/env python3
"""Runs our client's missions (kqmj-probe) against this peer's logon server, in several server
configurations, and checks both what the probe reports and what the server saw on the wire.

    probe_audit.py --probe build/test/tools/kqmj-probe/kqmj-probe

Each configuration starts logon_server.py on a free loopback port; the server checks every
request byte for byte and must end with no mismatch; the probe's JSON lines are checked here
against what the server was told to send.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

import conversation  # noqa: F401 (puts the wire peer, and its checks, on the path)
import store as sto
from checks import Checks

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# The list this peer's server sends: its own, not the deployment's (whose entry with port 0 stands
# for a game part in the same process, which this server has not got). A private-room server, as
# the lobby needs one.
SERVERS = {
    "kinds": [{"kind_id": 310, "sort_id": 1, "name": "红中麻将"}],
    "servers": [{"server_id": 1, "kind_id": 310, "sort_id": 1, "server_type": 8, "address": "127.0.0.1",
                 "port": 18490, "base_score": 1, "online_count": 0, "name": "红中麻将 私人房"}],
}


def servers_file(conf):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False, encoding="utf-8") as f:
        json.dump(conf, f, ensure_ascii=False)
    return f.name


class PeerServer:
    def __init__(self, *options):
        self.servers = None
        if "--servers" not in options:
            self.servers = servers_file(SERVERS)
            options += ("--servers", self.servers)
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "logon_server.py"),
                                      "--port", "0", "--hex", "0"] + list(options),
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first = self.proc.stdout.readline()
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", first)
        if not m:
            raise RuntimeError("peer server did not start: %r" % first)
        self.port = int(m.group(1))

    def stop(self):
        # the server checks that each client closes its link; give the last ones time to
        time.sleep(0.5)
        self.proc.terminate()
        out, _ = self.proc.communicate(timeout=30)
        if self.servers:
            os.unlink(self.servers)
        return self.proc.returncode, out


class ProbeAudit:
    def __init__(self, args):
        self.args = args
        self.c = Checks(args.verbose)
        self.notices = sto.load_json(os.path.join(ROOT, "config", "notices.json"))["notices"]

    def probe(self, port, *argv):
        cmd = [self.args.probe, argv[0], "--address", "127.0.0.1", "--port", str(port),
               "--timeout", "10", "--config", os.path.join(ROOT, "config")] + list(argv[1:])
        run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        run.stdout = run.stdout.decode("utf-8", errors="strict") if self.utf8(run.stdout) else ""
        lines = []
        for text in run.stdout.splitlines():
            try:
                lines.append(json.loads(text))
            except ValueError:
                self.c.check(False, "probe line is JSON: %r" % text[:120])
        for line in lines:
            print("   probe: %s" % json.dumps(line, ensure_ascii=False)[:200])
        return run.returncode, lines

    def utf8(self, data):
        try:
            data.decode("utf-8")
            return True
        except UnicodeDecodeError:
            return self.c.check(False, "probe output is UTF-8 (%r)" % data[:200])

    @staticmethod
    def results(lines, kind):
        return [l for l in lines if l.get("result") == kind]

    def server_clean(self, server):
        rc, out = server.stop()
        bad = [l for l in out.splitlines() if "MISMATCH" in l]
        for line in bad:
            print("   server: " + line)
        tally = [l for l in out.splitlines() if "request checks passed" in l]
        print("   server: " + (tally[-1] if tally else "no summary"))
        self.c.check(rc == 0 and not bad, "every request the probe sent matches the wire format")
        if self.args.keep_logs:
            print(out)

    def check_user(self, lines, nickname, gender=None):
        users = self.results(lines, "user")
        if not self.c.check(len(users) == 1, "one logon success reported"):
            return None
        u = users[0]
        self.c.check(u["nickname"] == nickname, "nickname %r reported (got %r)"
                     % (nickname, u["nickname"]))
        if gender is not None:
            self.c.check(u["gender"] == gender, "gender %d reported" % gender)
        for field, value in (("score", 1234), ("insure", 10), ("keptValue", 42),
                             ("keptFlag", 1), ("spreaderId", 0)):
            self.c.check(u[field] == value, "%s is %r (got %r)" % (field, value, u[field]))
        self.c.check(u["gameId"] == 100000 + u["userId"], "game ID read from @6")
        self.c.check(u["faceId"] == u["userId"] % 8, "face number read from @0")
        return u

    def check_list(self, lines):
        kinds = self.results(lines, "kind")
        servers = self.results(lines, "server")
        self.c.check([k["kindId"] for k in kinds] == [310] and kinds[0]["name"] == "红中麻将",
                     "kind 310 with its GBK name")
        self.c.check(len(servers) == 1, "one server")
        if servers:
            s = servers[0]
            want = {"serverId": 1, "kindId": 310, "sortId": 1, "serverType": 8,
                    "privateRoom": True, "matchRoom": False, "address": "127.0.0.1",
                    "port": 18490, "baseScore": 1, "onlineCount": 0, "name": "红中麻将 私人房",
                    "kindKnown": True}
            for k, v in want.items():
                self.c.check(s.get(k) == v, "server %s is %r (got %r)" % (k, v, s.get(k)))
        self.c.check(self.results(lines, "complete") != [], "completion reported")
        order = [l["result"] for l in lines]
        self.c.check("complete" in order and "user" in order
                     and order.index("user") < order.index("complete"),
                     "success before completion")

    def run(self):
        c = self.c
        nick = "探针玩家一二三四"

        c.begin("first and second sign-in, profile, notices, records")
        srv = PeerServer("--refuse", "frozen=7:该帐号已被冻结，请联系客服")
        rc, lines = self.probe(srv.port, "login", "--openid", "probe1", "--nickname", nick,
                               "--gender", "1", "--head", "http://127.0.0.1/h/p1.png")
        c.check(rc == 0, "first sign-in succeeds")
        refusals = self.results(lines, "logon-failure")
        c.check(len(refusals) == 1 and refusals[0]["code"] == 1
                and refusals[0]["text"] == "帐号不存在，请先注册",
                "the refusal's code and GBK text reach the sink in UTF-8")
        c.check(len(self.results(lines, "register")) == 1, "exactly one registration")
        u = self.check_user(lines, nick[:6], 1)
        self.check_list(lines)
        changes = self.results(lines, "change-success")
        c.check(sorted(x["kind"] for x in changes) == [3, 5]
                and all(x["text"] == "资料修改成功" for x in changes),
                "name (3) and head (5) changes after the success, texts in UTF-8")
        rc, lines = self.probe(srv.port, "login", "--openid", "probe1", "--nickname", nick)
        c.check(rc == 0 and not self.results(lines, "register"),
                "second sign-in without registration")
        self.check_user(lines, nick[:6])
        rc, lines = self.probe(srv.port, "login", "--openid", "frozen")
        refused = self.results(lines, "refused")
        c.check(rc != 0 and len(refused) == 1 and refused[0]["code"] == 7
                and refused[0]["text"] == "该帐号已被冻结，请联系客服"
                and not refused[0]["registered"], "another code is shown as its text, "
                "no registration")
        rc, lines = self.probe(srv.port, "profile", "--openid", "probe1")
        prof = self.results(lines, "profile")
        c.check(len(prof) == 1 and prof[0]["headHttp"] == "http://127.0.0.1/h/p1.png"
                and prof[0]["ip"] == "127.0.0.1" and prof[0]["channel"] == "peer-channel"
                and prof[0]["starTotal"] == 3 and prof[0]["starCount"] == 1,
                "profile texts and values")
        c.check(self.results(lines, "individual-info") == [{"result": "individual-info",
                                                            "kind": 1}],
                "profile query reported as kind 1")
        acct = self.results(lines, "account")
        c.check(len(acct) == 1 and acct[0]["nickname"] == nick[:6] and acct[0]["ip"] ==
                "127.0.0.1", "account info nickname and IP")
        rc, lines = self.probe(srv.port, "profile", "--openid", "probe1", "--user", "424242")
        c.check(not self.results(lines, "profile") and self.results(lines, "individual-info"),
                "a profile without texts reports only the query")
        keys = ["GameScriptNotic", "KQ_QF_NOTICE", "KQ_NEWS_TXT_0", "NO_SUCH_KEY", "KQ_QF_SHOP"]
        argv = ["notice"]
        for k in keys:
            argv += ["--key", k]
        rc, lines = self.probe(srv.port, *argv)
        got = self.results(lines, "notice")
        c.check([g["key"] for g in got] == keys, "one answer per key, in order")
        for g in got:
            if g["key"] in self.notices:
                c.check(g["code"] == 0 and g["text"] == sto.notice_text(self.notices[g["key"]]),
                        "notice %s text" % g["key"])
            else:
                c.check(g["code"] == 1 and g["text"] == "没有找到公告", "unknown key's failure")
        rc, lines = self.probe(srv.port, "records", "--openid", "probe1", "--record", "7001")
        rooms = self.results(lines, "room")
        detail = self.results(lines, "room-detail")
        c.check(len(self.results(lines, "room-list")) == 1 and len(rooms) == 1, "one room listed")
        for r in rooms + detail:
            c.check(r["recordId"] == 7001 and r["roomNum"] == 112345
                    and r["userIds"] == [u["userId"], 9001, 9002, 9003]
                    and r["nicknames"] == [nick[:6], "东风", "南风", "西风"]
                    and r["scores"] == [12, 0, -3, -9]
                    and r["playTime"] == "2024-05-14 20:05:09", "room fields decoded")
            c.check([h["childId"] for h in r["hands"]] == [70010, 70011]
                    and [h["scores"] for h in r["hands"]] == [[6, -2, -2, -2], [6, 2, -1, -7]]
                    and [h["playTime"] for h in r["hands"]] == ["2024-05-14 20:05:09",
                                                               "2024-05-14 20:12:09"],
                    "hand fields decoded")
        c.check(len(detail) == 1, "room detail reported")
        self.server_clean(srv)

        c.begin("refusal 3, replies one write each, no optional messages")
        srv = PeerServer("--unknown-code", "3", "--split", "--no-extras")
        rc, lines = self.probe(srv.port, "login", "--openid", "p3", "--nickname", "Abc")
        c.check(rc == 0 and len(self.results(lines, "register")) == 1,
                "code 3 leads to one registration")
        self.check_user(lines, "Abc", 0)
        self.check_list(lines)
        self.server_clean(srv)

        c.begin("a registration refused with 1 is shown, not sent again")
        srv = PeerServer("--refuse-registration", "1:注册失败，请稍后再试")
        rc, lines = self.probe(srv.port, "login", "--openid", "p4", "--nickname", "Abc")
        refused = self.results(lines, "refused")
        c.check(rc != 0 and len(self.results(lines, "register")) == 1
                and len(refused) == 1 and refused[0]["text"] == "注册失败，请稍后再试",
                "one registration, then the text")
        self.server_clean(srv)

        c.begin("long texts: a nickname that grows in UTF-8, profile texts at their limits")
        long_nick = "一二三四五六七八九十壹贰叁肆伍陆"
        srv = PeerServer("--profile-limits", "--nick", "n1=" + long_nick)
        rc, lines = self.probe(srv.port, "profile", "--openid", "n1", "--nickname", "x")
        users = self.results(lines, "user")
        c.check(users and users[0]["nickname"] == long_nick[:10],
                "a 32-byte GBK nickname is cut to 31 UTF-8 bytes on a character")
        prof = self.results(lines, "profile")
        if c.check(len(prof) == 1, "profile reported"):
            p = prof[0]
            c.check(p["ip"] == "1" * 32 or p["ip"] == "1" * 31, "IP of 32 bytes kept")
            c.check(p["channel"] in ("c" * 32, "c" * 31), "channel of 32 bytes kept")
            c.check(p["location"] == "", "a 33-byte location is skipped")
            c.check(p["headHttp"] in ("h" * 256, "h" * 255), "head address of 256 bytes kept")
        self.server_clean(srv)

        c.begin("a server name cut inside a GBK character still gives readable lines")
        conf = json.loads(json.dumps(SERVERS))
        conf["servers"][0]["name"] = "红中麻将私人房间" * 2  # 32 GBK bytes, cut to 31
        name = servers_file(conf)
        try:
            srv = PeerServer("--servers", name)
            rc, lines = self.probe(srv.port, "login", "--openid", "cut1")
            servers = self.results(lines, "server")
            c.check(rc == 0 and len(servers) == 1, "signed in, the server listed")
            self.server_clean(srv)
        finally:
            os.unlink(name)
        return c.finish()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--probe", default=os.path.join(ROOT, "build", "test", "tools", "kqmj-probe",
                                                    "kqmj-probe"))
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--keep-logs", action="store_true", help="print the server's whole log")
    args = ap.parse_args()
    if not os.access(args.probe, os.X_OK):
        print("no probe at %s (build kqmj-probe first)" % args.probe, file=sys.stderr)
        return 2
    return ProbeAudit(args).run()


if __name__ == "__main__":
    sys.exit(main())
