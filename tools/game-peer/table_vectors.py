#!/usr/bin/env python3
"""Writes tests/server/game/TablePeerVectors.inc: table records (main 200) made by this peer alone.

    python3 tools/game-peer/table_vectors.py > tests/server/game/TablePeerVectors.inc

The C++ test (tests/server/game/TablePeerVectorTests.cpp) reads every record through the module's
codec and builds the same records from the same inputs, and plays the peer's requests at our
table on the peer's stacked wall. The inputs are listed here once; the test repeats them as plain
values.

  server   a deal to banker chair 1 (13 tiles, two red dragons, 60 left); chair 2's discard of 0x17;
           chair 3's draw of 0x23 offered hu and gang; a CS gang reveal of 0x14 and 0x26 to chair 0
           offered hu; an offer of peng and gang on 0x09; chair 1's peng of chair 3's 0x09; trustee
           on for chair 3; chair 1's self-drawn win on 0x23; chair 0's CS gang discards; chair 2's
           small hu (BanBanHu and QueYiSe); three tiles left; the sea-bottom offer to chair 3; the
           master's wall counts and hands; the game options (multiple 2, discard wins); the free
           scene; a play scene; a settlement (chair 1 wins, two birds)
  client   a discard of 0x11, a peng, a gang on 0x09, a pass, a hu on the second CS gang tile, the
           trustee cancel, a small-hu declaration, taking the sea-bottom tile, the multiple and
           no multiple, the master's draw choice and "no birds"
  table    a Hongzhong wall of 112 tiles whose 53rd tile (the banker's first draw) is 0x11, and the
           discard record every chair gets when banker chair 0 discards it
"""

import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "wire-peer"))

import table_proto as tp  # noqa: E402
from cpp_vectors import print_vectors  # noqa: E402

DEAL = [0x01, 0x02, 0x03, 0x05, 0x11, 0x12, 0x13, 0x19, 0x21, 0x25, 0x27, 0x35, 0x35]
SMALL_HU_TILES = [0x01, 0x03, 0x04, 0x06, 0x07, 0x09, 0x11, 0x13, 0x14, 0x16, 0x17, 0x19, 0x19]


def table_wall():
    wall = tp.full_wall(True)
    random.Random(2026).shuffle(wall)
    at = next(i for i in range(53, len(wall)) if wall[i] == 0x11) if wall[52] != 0x11 else 52
    wall[52], wall[at] = wall[at], wall[52]
    return wall


def game_end():
    hands = [[0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13],
             [0x21, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x35, 0x35, 0x23, 0x23],
             [0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x27, 0x28, 0x29, 0x35],
             [0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x21, 0x22, 0x22, 0x29]]
    cards = []
    for h in hands:
        cards += h + [0] * (14 - len(h))
    return tp.build("game_end", hand_count=[len(h) for h in hands], hand_cards=cards,
                    provide=[tp.NO_CHAIR, 1, tp.NO_CHAIR, tp.NO_CHAIR], right_a=[0, 0, 0x8000, 0],
                    right_b=[0, 0, 0, 0], right_c=[0, 0x1, 0, 0], score_adjust=[-2, -2, 6, -2],
                    total=[-8, 20, -4, -8], gang_score=[-1, 2, 0, -1],
                    weave_count=[0, 0, 1, 0], weaves=tp.weave_area([[], [], [(tp.PENG, 0x09, 1, 3)], []]),
                    birds=[0x05, 0x12], bird_hits=[0, 1, 0, 0], bird_count=2, bird_hit_total=1)


def status_play():
    discards = [0] * 240
    discards[0:2] = [0x01, 0x29]
    discards[60:61] = [0x09]
    hand = [0x02, 0x03, 0x04, 0x11, 0x11, 0x15, 0x16, 0x17, 0x21, 0x22, 0x23, 0x35, 0x09]
    return tp.build("status_play", banker=0, current=2, action_card=0x09, mask=tp.PENG, left=40,
                    out_chair=1, out_card=0x09, discard_count=[2, 1, 0, 0], discards=discards,
                    hand_count=len(hand), hand_cards=hand, weave_count=[0, 0, 0, 1],
                    weaves=tp.weave_area([[], [], [], [(tp.GANG, 0x26, 0, 3)]]), has_csgang=[0, 0, 0, 0])


def master_left():
    left = [3] * 27 + [0] * 4 + [2, 0, 0]
    return tp.build("master_left", left=left, check_card=0x11)


def vectors():
    b = tp.build
    yield "kPeerGameStart", b("game_start", banker=1, current=1, mask=0, cards=DEAL, left=60, xiaohu_phase=0)
    yield "kPeerOutCard", b("out_card", chair=2, card=0x17)
    yield "kPeerSendCard", b("send_card", card=0x23, mask=tp.HU | tp.GANG, current=3, action_card=0x23)
    yield "kPeerSendCardCSGang", b("send_card_csgang", card1=0x14, card2=0x26, mask=tp.HU, chair=0)
    yield "kPeerOperateNotify", b("operate_notify", mask=tp.PENG | tp.GANG, card=0x09)
    yield "kPeerOperateResult", b("operate_result", operate_chair=1, provide_chair=3, code=tp.PENG, card=0x09)
    yield "kPeerTrustee", b("trustee", trustee=1, chair=3)
    yield "kPeerChiHu", b("chi_hu", chair=1, provide=1, card=0x23)
    yield "kPeerOutCardCSGang", b("out_card_csgang", chair=0, card1=0x14, card2=0x26)
    yield "kPeerXiaoHu", b("xiao_hu", chair=2, rights=0x8000 | 0x10000, count=13, cards=SMALL_HU_TILES)
    yield "kPeerLastCard", b("last_card", count=3, cards=[0x01, 0x35, 0x29])
    yield "kPeerUseHaiDi", b("use_haidi", chair=3)
    yield "kPeerMasterLeft", master_left()
    yield "kPeerMasterHand", tp.build_master_hand([(0, [0x01, 0x02]), (1, [0x35]), (2, []), (3, [0x29] * 3)])
    yield "kPeerGameOptions", b("game_options", multiple=2, option2=1)
    yield "kPeerStatusFree", b("status_free")
    yield "kPeerStatusPlay", status_play()
    yield "kPeerGameEnd", game_end()
    yield "kPeerDiscard", b("c_out_card", card=0x11)
    yield "kPeerDiscardWrongSize", bytes([0x11, 0])
    yield "kPeerPeng", b("c_operate", csgang_index=0, code=tp.PENG, card=0)
    yield "kPeerGangOn09", b("c_operate", csgang_index=0, code=tp.GANG, card=0x09)
    yield "kPeerPass", b("c_operate")
    yield "kPeerHuOnSecondCSGangTile", b("c_operate", csgang_index=1, code=tp.HU, card=0)
    yield "kPeerCancelTrustee", b("c_cancel_trustee")
    yield "kPeerXiaoHuDeclare", b("c_xiao_hu", action=tp.XIAO_HU)
    yield "kPeerHaiDiTake", b("c_haidi", take=1)
    yield "kPeerMultiple", b("c_multiple", multiple=2, option2=1)
    yield "kPeerNoMultiple", b("c_no_multiple")
    yield "kPeerMasterCard", b("c_master_card", card=0x23)
    yield "kPeerMasterNoBirds", b("c_master_bird", count=255)
    yield "kPeerTableWall", bytes(table_wall())
    yield "kPeerBankerDiscard", b("out_card", chair=0, card=0x11)


def main():
    print_vectors("tools/game-peer/table_vectors.py (the independent game peer)", vectors())


if __name__ == "__main__":
    main()
