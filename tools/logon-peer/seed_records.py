#!/usr/bin/env python3
"""Puts finished rooms for one user into our reference server's data folder, so the record
conversations have something to carry. Our game server normally writes these; this tool only
knows the storage file (logon.sqlite), not the wire, and the replay streams it stores are encoded
by this peer's own stream.py.

    seed_records.py --data DIR --user ID [--rooms 2] [--hands 2]

Prints the record IDs it stored. Run it while the server is up: SQLite takes care of the lock.
"""

import argparse
import sqlite3
import sys
import time

import store as sto


def time_text(t):
    return "%04d-%02d-%02d %02d:%02d:%02d.%03d" % (t["year"], t["month"], t["day"], t["hour"],
                                                   t["minute"], t["second"], t["ms"])


def seed(db, user_id, nickname, index, hands):
    players = [(user_id, nickname)] + [(uid, n) for uid, n in sto.BOTS]
    played = {"year": 2024, "month": 5, "weekday": 2, "day": 14, "hour": 20, "minute": 5 + index,
              "second": 9, "ms": 0}
    totals = [12, 0, -3, -9]
    cur = db.execute("INSERT INTO rooms (room_num, played_at, spare_text, spare_value1, "
                     "spare_value2, stored_at) VALUES (?, ?, '', 0, 0, ?)",
                     (112345 + index, time_text(played), int(time.time())))
    record_id = cur.lastrowid
    for seat, ((uid, nick), total) in enumerate(zip(players, totals)):
        db.execute("INSERT INTO room_players (record_id, seat, user_id, nickname, total_score) "
                   "VALUES (?, ?, ?, ?, ?)", (record_id, seat, uid, nick, total))
    replay = sto.sample_replay([(uid, sto.to_gbk(n)) for uid, n in players])
    for hand in range(hands):
        scores = [6, -2, -2, -2] if hand % 2 == 0 else [6, 2, -1, -7]
        blob = b"".join(s.to_bytes(4, "little", signed=True) for s in scores)
        db.execute("INSERT INTO hands (record_id, hand_index, spare_int, scores, replay, "
                   "played_at, spare_text, spare_value1, spare_value2) "
                   "VALUES (?, ?, 0, ?, ?, ?, '', 0, 0)",
                   (record_id, hand, blob, replay,
                    time_text(dict(played, minute=played["minute"] + (9 + hand) // 60,
                                   second=(9 + hand) % 60))))
    return record_id


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--data", required=True)
    ap.add_argument("--user", type=int, required=True)
    ap.add_argument("--rooms", type=int, default=2)
    ap.add_argument("--hands", type=int, default=2,
                    help="hands per room (about 70 fill one reply packet)")
    args = ap.parse_args()
    db = sqlite3.connect(args.data.rstrip("/") + "/logon.sqlite", timeout=10)
    row = db.execute("SELECT nickname FROM accounts WHERE user_id = ?", (args.user,)).fetchone()
    if row is None:
        print("no user %d in %s" % (args.user, args.data), file=sys.stderr)
        return 2
    with db:
        ids = [seed(db, args.user, row[0], i, args.hands) for i in range(args.rooms)]
    print(" ".join(str(i) for i in ids))
    return 0


if __name__ == "__main__":
    sys.exit(main())
