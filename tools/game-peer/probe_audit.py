#!/usr/bin/env python3
"""Runs our client's game logon (kqmj-probe game-logon) against this peer's game server, with the
logon peer's server in front of it, and checks what the probe reports and what the server saw.

    probe_audit.py --probe build/test/tools/kqmj-probe/kqmj-probe

Scenarios: an ordinary logon (configuration, own record, quick sit, stand up, leave) and a refused
logon (the refusal's text reaches the probe, which exits 1). The game server checks every request
byte for byte and must end with no mismatch.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wire-peer"))
from checks import Checks  # noqa: E402


class Peer:
    def __init__(self, script, *options):
        self.proc = subprocess.Popen([sys.executable, script, "--port", "0"] + list(options),
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first = self.proc.stdout.readline()
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", first)
        if not m:
            raise RuntimeError("%s did not start: %r" % (script, first))
        self.port = int(m.group(1))

    def stop(self):
        time.sleep(0.5)  # the last client's close is part of the conversation
        self.proc.terminate()
        out, _ = self.proc.communicate(timeout=30)
        return self.proc.returncode, out


def run_scenario(c, args, name, game_options, expect_exit, check_lines, play=False):
    c.begin(name)
    script = "table_server.py" if play else "game_server.py"
    game = Peer(os.path.join(HERE, script), "--heartbeat-seconds", "0.5", *game_options)
    with tempfile.TemporaryDirectory() as tmp:
        servers = os.path.join(tmp, "servers.json")
        with open(servers, "w", encoding="utf-8") as f:
            json.dump({"kinds": [{"kind_id": 310, "sort_id": 1, "name": "红中麻将"}],
                       "servers": [{"server_id": 4, "kind_id": 310, "sort_id": 1, "server_type": 8,
                                    "address": "127.0.0.1", "port": game.port if play else 9, "base_score": 1, "online_count": 0,
                                    "name": "private"},
                                   {"server_id": 3, "kind_id": 310, "sort_id": 1, "server_type": 0,
                                    "address": "127.0.0.1", "port": 9 if play else game.port, "base_score": 1,
                                    "online_count": 5, "name": "peer room"}]}, f, ensure_ascii=False)
        logon = Peer(os.path.join(HERE, "..", "logon-peer", "logon_server.py"), "--servers", servers, "--hex", "0")
        openid = "probe" + name.replace(" ", "").replace(",", "")
        if play:
            command = [args.probe, "play", "--address", "127.0.0.1", "--port", str(logon.port), "--openid", openid,
                       "--create", "--rules", "0", "--hand-count", "0", "--timeout", "120",
                       "--config", os.path.join(HERE, "..", "..", "config")]
        else:
            command = [args.probe, "game-logon", "--address", "127.0.0.1", "--port", str(logon.port),
                       "--openid", openid, "--type", "0", "--timeout", "15"]
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=180)
        logon_status, _ = logon.stop()
    game_status, game_out = game.stop()
    lines = []
    if args.verbose:
        print(run.stdout.decode("utf-8", "replace"))
    for text in run.stdout.decode("utf-8", "replace").splitlines():
        try:
            lines.append(json.loads(text))
        except ValueError:
            c.check(False, "a JSON line: %r" % text)
    c.check(run.returncode == expect_exit, "the probe exits %d (got %d)" % (expect_exit, run.returncode))
    c.check(game_status == 0, "the game peer saw no mismatch")
    if game_status != 0 or args.verbose:
        print("\n".join(l for l in game_out.splitlines() if "MISMATCH" in l or args.verbose))
    if run.returncode != expect_exit:
        print(run.stderr.decode("utf-8", "replace")[-3000:])
    restored = [l for l in game_out.splitlines() if l.startswith("restored: ")]
    lines.append({"result": "peer-restored", "restores": json.loads(restored[0][10:]) if restored else []})
    c.check(logon_status == 0, "the logon peer saw no mismatch")
    check_lines(c, lines)


def ordinary(c, lines):
    results = [l.get("result") for l in lines]
    c.note("results: %s" % results)
    config = [l for l in lines if l.get("result") == "room-config"]
    c.check(bool(config) and config[0].get("tableCount") == 2 and config[0].get("chairCount") == 4,
            "the probe reports the room's 2 tables of 4 chairs")
    c.check(bool(config) and config[0].get("serverId") == 3, "it chose the type-0 server")
    own = [l for l in lines if l.get("result") in ("own-user", "own-status", "seated")]
    c.check(any(l.get("table") == 0 and l.get("chair") == 0 and l.get("status") == 2 for l in own),
            "it reports its own seat: table 0, chair 0, seated")


def refused(c, lines):
    got = [l for l in lines if l.get("result") == "refused"]
    c.check(bool(got) and got[0].get("code") == 2 and got[0].get("text") == "密码错误",
            "the refusal's code and text reach the probe (%s)" % got)


def played(c, lines):
    """What the probe reports of the scripted room: both deals, the restore, the scores, the end."""
    import table_server
    deals = [l for l in lines if l.get("result") == "deal"]
    c.check([sorted(l.get("cards", [])) for l in deals] == [sorted(h["deal"]) for h in table_server.HANDS],
            "the probe reports both scripted deals (%s)" % [l.get("cards") for l in deals])
    ends = [l for l in lines if l.get("result") == "hand-end"]
    c.check([l.get("scores") for l in ends] == [[6, -2, -2, -2]] * 2, "both hands end with the client's win (%s)"
            % [l.get("scores") for l in ends])
    room_end = [l for l in lines if l.get("result") == "room-end"]
    c.check(bool(room_end) and room_end[0].get("totals") == [12, -4, -4, -4] and room_end[0].get("room") == 140123,
            "the room's end reaches the probe with its totals (%s)" % room_end)
    c.check(any(l.get("result") in ("link-lost", "link-error") for l in lines), "the probe saw its link drop")
    restores = next((l["restores"] for l in lines if l.get("result") == "peer-restored"), [])
    scenes = [l for l in lines if l.get("result") == "scene" and l.get("playing")]
    c.check(len(restores) == 1 and len(scenes) == 1 and sorted(scenes[0].get("cards", [])) == restores[0]["hand"]
            and scenes[0].get("left") == restores[0]["left"],
            "the probe shows the restored hand and wall (%s, server %s)" % (scenes, restores))
    wins = [l for l in lines if l.get("result") == "win"]
    c.check(len(wins) == 2 and all(w.get("chair") == 0 and w.get("provider") == 0 for w in wins), "two self-drawn wins")
    c.check(lines and lines[-2].get("result") == "left", "the probe leaves last")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--play", action="store_true", help="also play a scripted room (kqmj-probe play)")
    args = ap.parse_args()
    c = Checks(args.verbose)
    run_scenario(c, args, "ordinary logon", [], 0, ordinary)
    run_scenario(c, args, "refused logon", ["--refuse", "2:密码错误"], 1, refused)
    if args.play:
        run_scenario(c, args, "a scripted room played, with a dropped link", [], 0, played, play=True)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
