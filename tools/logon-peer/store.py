"""The independent server's in-memory accounts, notices, server list and game records."""

import json
import threading

import stream as st


def load_json(path):
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def to_gbk(text):
    """Outgoing server texts are GBK; a character GBK lacks becomes '?'."""
    return text.encode("gbk", errors="replace")


def notice_text(value):
    if isinstance(value, list):
        return "|".join(value)
    if isinstance(value, dict):
        return "&".join("%s=%s" % (k, v) for k, v in value.items())
    return value


BOTS = ((9001, "东风"), (9002, "南风"), (9003, "西风"))


def sample_replay(players):
    """One short hand: deal, a few draws and discards, a self-drawn win by chair 0."""
    rep = {"players": [], "steps": [], "value1": 7, "value2": 0}
    base = [0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x05, 0x05, 0x35, 0x35]
    for i, (uid, nick) in enumerate(players):
        rep["players"].append({"user_id": uid, "head": b"", "nick": nick,
                               "cards": [(c + i) if c < 0x30 else c for c in base]})
    steps = [(2, 0, 0, 0, 0x29), (3, 0, 0, 0, 0x29), (2, 1, 1, 0, 0x07), (3, 1, 1, 0, 0x07),
             (1, 2, 1, 0x08, 0x07), (3, 2, 2, 0, 0x19), (2, 0, 0, 0, 0x05), (4, 0, 0, 0, 0x05)]
    for kind, a, b, code, card in steps:
        rep["steps"].append({"kind": kind, "chair_a": a, "chair_b": b, "code": code,
                             "card": card})
    return st.write_replay(rep)


class Store:
    def __init__(self, password, servers_conf, notices_conf, channel="peer-channel"):
        self.lock = threading.Lock()
        self.password = password
        self.accounts = {}      # account name bytes -> user dict
        self.by_id = {}
        self.rooms = []         # room dicts in creation order
        self.next_user = 5001
        self.next_record = 7001
        self.channel = channel
        self.kinds = servers_conf["kinds"]
        self.servers = servers_conf["servers"]
        self.notices = {k.encode(): notice_text(v) for k, v in notices_conf["notices"].items()}

    def find(self, accounts):
        with self.lock:
            return self.accounts.get(accounts)

    def user(self, user_id):
        with self.lock:
            return self.by_id.get(user_id)

    def register(self, accounts, password, gender, nickname):
        with self.lock:
            if accounts in self.accounts:
                return None
            uid = self.next_user
            self.next_user += 1
            user = {"user_id": uid, "game_id": 100000 + uid, "face_id": uid % 8,
                    "kept_value": 42, "spreader_id": 0, "kept_flag": 1, "score": 1234,
                    "insure": 10, "gender": gender, "accounts": accounts,
                    "password": password, "nickname": nickname, "head": "",
                    "location": "", "ip": "127.0.0.1"}
            self.accounts[accounts] = user
            self.by_id[uid] = user
            self.add_room_of(user)
            return user

    def add_room_of(self, user):
        players = [(user["user_id"], to_gbk(user["nickname"]))] + [
            (uid, to_gbk(n)) for uid, n in BOTS]
        t = {"year": 2024, "month": 5, "weekday": 2, "day": 14, "hour": 20, "minute": 5,
             "second": 9, "ms": 0}
        children = []
        for k, scores in enumerate(([6, -2, -2, -2], [6, 2, -1, -7])):
            children.append({"spare_int": 0, "child_id": self.next_record * 10 + k,
                             "scores": scores, "replay": sample_replay(players),
                             "time": dict(t, minute=5 + k * 7), "spare_text": b"",
                             "spare1": 0, "spare2": 0})
        room = {"room_num": 112345 + len(self.rooms), "user_ids": [p[0] for p in players],
                "nicks": [p[1] for p in players], "scores": [12, 0, -3, -9], "time": t,
                "children": children, "record_id": self.next_record, "spare_text": b"",
                "spare1": 0, "spare2": 0}
        self.next_record += 1
        self.rooms.append(room)

    def rooms_of(self, user_id):
        with self.lock:
            return [r for r in self.rooms if user_id in r["user_ids"]]

    def room(self, record_id):
        with self.lock:
            for r in self.rooms:
                if r["record_id"] == record_id:
                    return r
        return None

    def change(self, user, kind, text):
        with self.lock:
            user[{1: "nickname", 10: "head", 13: "location"}[kind]] = text


EMPTY_ROOM = {"room_num": 0, "user_ids": [], "nicks": [], "scores": [],
              "time": dict.fromkeys(st.TIME_FIELDS, 0), "children": [], "record_id": 0,
              "spare_text": b"", "spare1": 0, "spare2": 0}
