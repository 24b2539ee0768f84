#!/usr/bin/env python3
"""Writes tests/platform/LogonPeerVectors.inc: logon payloads made by this peer alone.

    python3 tools/logon-peer/vectors.py > tests/platform/LogonPeerVectors.inc

The C++ test (tests/platform/LogonPeerVectorTests.cpp) builds the same records from the same
inputs with our code and compares bytes, and reads the peer's replies with our client. The inputs
are listed here once; the test repeats them as plain values.

  requests   logon and registration of "oPeerVectors", the logon of an ID that needs cutting,
             the three profile changes of the signed-in user 5001 (gender 2)
  replies    logon success, one kind, one server, account info, profile, a failure text
  records    the replay of one hand; a room of four players with two such hands, as a detail,
             as a list entry without hands and as one with them
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wire-peer"))

import proto as pr  # noqa: E402
import store as sto  # noqa: E402
import stream as st  # noqa: E402
from cpp_vectors import print_vectors  # noqa: E402

PASSWORD = b"vector-pass"
OPENID = "oPeerVectors"
LONG_OPENID = "o" + "0123456789" * 4
NICKNAME = "测试玩家一号机"  # registered as its first 6 characters
WIDE_GENDER = 0x0102         # low 8 bits travel
USER = {"face_id": 3, "user_id": 5001, "game_id": 105001, "kept_value": 42, "spreader_id": 77,
        "kept_flag": 1, "score": -1234567890123, "insure": 10, "gender": 2,
        "accounts": b"WeiXinoPeerVectors", "ip": "127.0.0.1"}
NAME_CHANGE = "新昵称ABC"
HEAD = "http://127.0.0.1/head/v.png"
LOCATION = "28.228:112.939"
CHANNEL = "kqmj-desktop"
PLAYERS = [(5001, "测试玩家一号", 12), (9001, "东风", 0), (9002, "南风", -3), (9003, "西风", -9)]
PLAYED = {"year": 2024, "month": 5, "weekday": 2, "day": 14, "hour": 20, "minute": 5,
          "second": 9, "ms": 0}


def replay():
    return sto.sample_replay([(uid, n.encode("gbk")) for uid, n, _ in PLAYERS])


def room(with_hands):
    hands = [{"spare_int": 0, "child_id": k + 1, "scores": scores, "replay": replay(),
              "time": dict(PLAYED, second=9 + k), "spare_text": b"", "spare1": 0, "spare2": 0}
             for k, scores in enumerate(([6, -2, -2, -2], [6, 2, -1, -7]))]
    return {"room_num": 112345, "user_ids": [p[0] for p in PLAYERS],
            "nicks": [p[1].encode("gbk") for p in PLAYERS], "scores": [p[2] for p in PLAYERS],
            "time": PLAYED, "children": hands if with_hands else [], "record_id": 7001,
            "spare_text": b"", "spare1": 0, "spare2": 0}


def vectors():
    account = pr.cut_utf8(("WeiXin" + OPENID).encode(), 31)
    yield "kPeerLogon", pr.build_logon(account, PASSWORD)
    yield "kPeerLogonCut", pr.build_logon(pr.cut_utf8(("WeiXin" + LONG_OPENID).encode(), 31),
                                          PASSWORD)
    yield "kPeerRegister", pr.build_register(account, PASSWORD, WIDE_GENDER,
                                             NICKNAME[:6].encode("utf-8"))
    for name, kind, text in (("kPeerChangeName", pr.TAG_NICKNAME, NAME_CHANGE),
                             ("kPeerChangeHead", pr.TAG_HEAD, HEAD),
                             ("kPeerChangeLocation", pr.TAG_LOCATION, LOCATION)):
        yield name, pr.build_modify(USER["gender"], USER["user_id"], PASSWORD,
                                    [(kind, text.encode("utf-8"))])
    yield "kPeerLogonSuccess", pr.build_logon_success(USER, PLAYERS[0][1].encode("gbk"))
    yield "kPeerKind", pr.build_kind(310, 1, "红中麻将".encode("gbk"))
    yield "kPeerServer", pr.build_server({
        "kind_id": 310, "sort_id": 2, "server_id": 7, "server_type": 8, "port": 18490,
        "base_score": 5, "online_count": 9, "address": b"127.0.0.1",
        "name_gbk": "红中麻将 私人房".encode("gbk")})
    yield "kPeerAccountInfo", pr.build_account_info(USER, PLAYERS[0][1].encode("gbk"))
    yield "kPeerProfile", pr.build_profile(5001, 3, 1, [
        (pr.TAG_HEAD, HEAD.encode()), (pr.TAG_IP, b"127.0.0.1"), (pr.TAG_CHANNEL, CHANNEL.encode()),
        (pr.TAG_LOCATION, LOCATION.encode())])
    yield "kPeerFailure", pr.build_code_text(2, "密码错误".encode("gbk"))
    yield "kPeerReplay", replay()
    yield "kPeerRoomDetail", st.write_room_alone(room(True))
    yield "kPeerRoomList", st.write_room_list(0, [room(False)])
    yield "kPeerRoomListWithHands", st.write_room_list(0, [room(True)])


def main():
    print_vectors("tools/logon-peer/vectors.py (the independent logon peer)", vectors())


if __name__ == "__main__":
    main()
