#!/usr/bin/env python3
"""Writes tests/server/game/GamePeerVectors.inc: game-server records made by this peer alone.

    python3 tools/game-peer/vectors.py > tests/server/game/GamePeerVectors.inc

The C++ test (tests/server/game/GamePeerVectorTests.cpp) builds the same records from the same
inputs with our server's code and compares bytes, and reads the peer's requests with our server's
readers. The inputs are listed here once; the test repeats them as plain values.

  requests   the logon of user 5001 with "vector-pass", a quick sit, a stand-up from table 2
             chair 3, the game option
  replies    logon success (master right), a refusal (2, "密码错误"), the configuration (50
             tables of 4, type 8), user 5001's record seated at table 2 chair 3, its ready status,
             the game status, a closing system message
  rooms      a create request (choice 1, rules 0x4008A with 0x1000), a join of room 112345, the
             room's state (started, 3 of 8 hands, owner 5001, scores 6 -2 -1 -3), the end of a room
             (results 12 -4 -4 -4, statistics 0..31), an agreeing and a refusing vote, the vote's
             state (chairs 1 and 0 agreed, chair 2 refused, 57 s left)
  talk       a text from chair 2, a voice of one AMR frame from chair 3
  packets    a heartbeat (payload 1) and the logon success after it, as our server's loop sends
             them on a link whose client chose the key 0x12345678
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wire-peer"))

import game_proto as gp  # noqa: E402
import wire  # noqa: E402
from cpp_vectors import print_vectors  # noqa: E402

PASSWORD = b"vector-pass"
USER = {"user_id": 5001, "game_id": 105001, "face_id": 3, "gender": 2, "table": 2, "chair": 3,
        "status": gp.SEATED, "score": -1234567890123, "bank": 10}
NICKNAME = "测试玩家一号"
KEY = 0x12345678


def vectors():
    yield "kPeerLogonRequest", gp.build_logon(5001, PASSWORD)
    yield "kPeerSitRequest", gp.build_sit()
    yield "kPeerStandRequest", gp.build_stand(2, 3)
    yield "kPeerGameOption", gp.build_game_option()
    yield "kPeerLogonSuccess", gp.build_logon_success(0x20000000, 0)
    yield "kPeerLogonFailure", gp.build_code_text(2, "密码错误".encode("gbk"))
    yield "kPeerConfigServer", gp.build_config_server(50, 4, struct.pack("<HI", 8, 0))
    yield "kPeerUserEnter", gp.build_user_enter(USER, [(gp.TAG_NICKNAME, NICKNAME.encode("gbk"))])
    yield "kPeerUserStatus", gp.build_user_status(5001, 2, 3, gp.READY)
    yield "kPeerGameStatus", gp.build_game_status(0, 0)
    yield "kPeerSystemMessage", gp.build_system_message(gp.MSG_CLOSE_ROOM, "你的账号已在别处登录".encode("gbk"))
    yield "kPeerCreatePrivate", gp.build_create_private(1, 0x4008A | gp.RULE_ALWAYS)
    yield "kPeerJoinPrivate", gp.build_join_private(112345)
    yield "kPeerRoomInfo", gp.build_room_info(0, 0x4108A, 1, 3, 112345, 5001, 8, [6, -2, -1, -3])
    yield "kPeerPrivateEnd", gp.build_private_end([12, -4, -4, -4], bytes(range(32)))
    yield "kPeerDismissAgree", gp.build_dismiss_vote(True)
    yield "kPeerDismissRefuse", gp.build_dismiss_vote(False)
    yield "kPeerDismissInfo", gp.build_dismiss_info([1, 0], [2], 57)
    yield "kPeerTalkText", gp.build_talk(1, 2, "快点出牌".encode("utf-8"))
    yield "kPeerTalkVoice", gp.build_talk(0, 3, b"", b"#!AMR\n" + bytes([0x3C]) + bytes(31))
    tables = wire.Tables.load(wire.default_cipher_path())
    codec = wire.ServerCodec(tables)
    codec.key = KEY
    codec.send_state.key = KEY
    yield "kPeerServerPackets", (codec.encode(0, 1, struct.pack("<I", 1))
                                 + codec.encode(1, 100, gp.build_logon_success(0x20000000, 0)))


def main():
    print_vectors("tools/game-peer/vectors.py (the independent game peer)", vectors())


if __name__ == "__main__":
    main()
