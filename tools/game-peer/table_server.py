#!/usr/bin/env python3
"""An independent private-room game server that deals scripted hands to one client and checks
every request it gets: sizes, a discard of a tile the player holds, only offered operations, only
in turn. The three other chairs are the server's own scripted players; they discard what they draw
and never claim. In the second hand the server drops the link at the client's turn; the client
must log on again, take the restored hand (CMD_S_StatusPlay) and finish the room.

    table_server.py [--port 0] [--exit-after N]

Prints "listening on 127.0.0.1:PORT"; a difference prints a MISMATCH line and counts against the
exit status. Hongzhong rules without discard wins and without birds (the room's rule word is
expected to carry no bird bit).
"""

import argparse
import json
import os
import socket
import struct
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "wire-peer"))
sys.path.insert(0, os.path.join(HERE, "..", "logon-peer"))

import game_proto as gp  # noqa: E402
import table_proto as tp  # noqa: E402
import table_rules as rules  # noqa: E402
import wire  # noqa: E402
from link import LinkClosed  # noqa: E402
from peer_connection import GameConnection  # noqa: E402
from logon_server import Report  # noqa: E402
from serving import ThreadedServer, run_until_stopped  # noqa: E402

ROOM_NUMBER = 140123          # server id 4
PLACEHOLDER = 0x01            # what the other chairs see of a draw
MATES = (9001, 9002, 9003)    # the scripted players in chairs 1-3
PROBE = 0

# Each hand: the client's 13 tiles, then the draws in order, one per turn starting at the client
# (banker, chair 0). Scripted chairs discard what they draw. "drop" marks the client draw after
# which the server drops the link.
HANDS = [
    {"deal": [0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x11, 0x11, 0x19],
     # the client throws 0x27; chair 1 throws the fourth 0x11 (peng and gang offered, the client
     # passes); chairs 2 and 3 throw; the client draws 0x19 and wins
     "draws": [0x27, 0x11, 0x22, 0x23, 0x19], "drop": None},
    {"deal": [0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x14, 0x15, 0x16, 0x07, 0x08, 0x09, 0x11],
     # the link drops after the client's second draw (0x28, its highest tile, so that the policy's
     # "rightmost card" after the restore is the tile it drew); it wins on its third draw (0x11)
     "draws": [0x29, 0x22, 0x23, 0x24, 0x28, 0x25, 0x26, 0x27, 0x11], "drop": 1},
]


class HandState:
    def __init__(self, script, number):
        self.number = number
        self.script = script
        wall = tp.full_wall(True)
        hands = [list(script["deal"])]
        for t in script["deal"] + script["draws"]:
            wall.remove(t)
        for _ in range(3):
            hands.append(wall[:13])
            del wall[:13]
        self.hands = hands
        self.draws = list(script["draws"])
        self.rest = wall                      # after the scripted draws
        self.discards = [[] for _ in range(4)]
        self.left = len(self.draws) + len(self.rest)
        self.turn = PROBE
        self.client_draws = 0
        self.waiting = None                   # ("discard",) or ("claim", mask, card)
        self.offer = (0, 0)                   # (mask, card) of the client's current turn
        self.ended = False
        self.restored = False


class Room:
    def __init__(self):
        self.lock = threading.RLock()
        self.user_id = 0
        self.rules = 0
        self.hand_choice = None
        self.total_hands = len(HANDS)
        self.played = 0
        self.scores = [0, 0, 0, 0]
        self.stats = [[0] * 8 for _ in range(4)]
        self.hand = None
        self.created = False
        self.conn = None
        self.over = False
        self.multiple = 1


class Connection(GameConnection):
    def __init__(self, server, sock, n):
        super().__init__(server, sock, n)
        self.room = server.room
        self.dropped = False

    def send(self, command, payload=b""):
        self.link.send(command[0], command[1], payload)

    def game(self, sub, payload):
        self.say("<- (200,%d) %d bytes" % (sub, len(payload)))
        self.link.send(tp.MAIN_GAME, sub, payload)

    # -- the link ------------------------------------------------------------------------------

    def run(self):
        try:
            while not self.dropped:
                msg = self.next_message()
                if msg is None:
                    continue
                main, sub, payload, _ = msg
                with self.room.lock:
                    if not self.handle((main, sub), payload):
                        break
        except LinkClosed:
            self.say("the client closed the link")
        except wire.ProtocolError as e:
            self.check(False, "framing: %s" % e)
        self.link.close()
        if not self.dropped:
            self.check(not self.beats_out, "every heartbeat was echoed (%d outstanding)" % len(self.beats_out))

    def handle(self, command, payload):
        self.say("-> (%d,%d) %d bytes" % (command[0], command[1], len(payload)))
        if command == gp.HEARTBEAT:
            self.beats_out.pop(payload, None)
            return True
        if not self.logged_on:
            if not self.check(command == gp.LOGON, "the first request is the logon"):
                return False
            return self.logon(payload)
        if command == gp.SIT_DOWN:
            return self.check(len(payload) == gp.SIT_SIZE, "a quick sit is 37 bytes")
        if command == gp.CREATE_PRIVATE:
            return self.create(payload)
        if command == gp.GAME_OPTION:
            return self.game_option(payload)
        if command == gp.USER_READY:
            return self.ready(payload)
        if command == gp.PRIVATE_AGAIN:
            self.check(self.room.over and len(payload) == gp.PRIVATE_AGAIN_SIZE, "(10,408) only after the room's end")
            return True
        if command == gp.STAND_UP:
            self.check(self.room.over, "no stand-up while the room runs")
            return True
        if command[0] == tp.MAIN_GAME:
            return self.table_request(command[1], payload)
        self.check(False, "an unexpected request %s" % (command,))
        return True

    # -- logon, room, readiness ----------------------------------------------------------------

    def record(self, user_id, chair, status):
        return gp.build_user_enter({"user_id": user_id, "game_id": 100000 + user_id, "table": 0, "chair": chair,
                                    "status": status, "gender": 1},
                                   [(gp.TAG_NICKNAME, ("座位%d" % chair).encode("gbk"))])

    def status_of(self, chair):
        room = self.room
        if room.hand is not None and not room.hand.ended:
            return gp.PLAYING
        return gp.SEATED

    def logon(self, data):
        room = self.room
        if not self.check(len(data) == gp.LOGON_SIZE, "the logon is 84 bytes"):
            return False
        r = gp.read_logon(data)
        self.check(r["kind"] == gp.KIND_MAHJONG and r["user_id"] != 0, "a logon of kind 310 with a user id")
        self.user_id = r["user_id"]
        if room.user_id:
            self.check(self.user_id == room.user_id, "the same player logs on again")
        self.logged_on = True
        room.conn = self
        self.send(gp.LOGON_SUCCESS, gp.build_logon_success())
        self.send(gp.CONFIG_SERVER, gp.build_config_server(1, 4, struct.pack("<HI", 8, 0)))
        self.send(gp.CONFIG_FINISH)
        if room.created:
            self.send(gp.USER_ENTER, self.record(self.user_id, PROBE, self.status_of(PROBE)))
        else:
            self.send(gp.USER_ENTER, gp.build_user_enter({"user_id": self.user_id, "table": gp.NO_TABLE,
                                                           "chair": gp.NO_CHAIR, "status": gp.FREE}))
        self.send(gp.LOGON_FINISH)
        if not room.created:
            self.send(gp.PRIVATE_INFO, bytes(gp.PRIVATE_INFO_SIZE))
        return True

    def create(self, data):
        room = self.room
        if not self.check(len(data) == gp.CREATE_PRIVATE_SIZE, "the create request is 39 bytes"):
            return False
        self.check(not room.created, "one create")
        self.check(data[0] == 0 and data[2] == 0 and not any(data[7:]), "the create request's zero areas")
        room.hand_choice = data[1]
        room.rules = struct.unpack_from("<I", data, 3)[0]
        self.check(room.rules & gp.RULE_ALWAYS, "the rule word carries 0x1000")
        self.check(rules.bird_count(room.rules) == 0, "the room asks for no birds (these scripts have none)")
        room.user_id = self.user_id
        room.created = True
        self.send(gp.USER_STATUS, gp.build_user_status(self.user_id, 0, PROBE, gp.SEATED))
        return True

    def room_info(self):
        room = self.room
        return gp.build_room_info(0, room.rules, 1 if room.played or room.hand else 0, room.played, ROOM_NUMBER,
                                  room.user_id, room.total_hands, room.scores)

    def game_option(self, data):
        room = self.room
        self.check(len(data) == gp.GAME_OPTION_SIZE, "the game option is 9 bytes")
        playing = room.hand is not None and not room.hand.ended
        self.send(gp.USER_ENTER, self.record(self.user_id, PROBE, self.status_of(PROBE)))
        for chair, mate in enumerate(MATES, start=1):
            self.send(gp.USER_ENTER, self.record(mate, chair, gp.PLAYING if playing else gp.READY))
        if playing:
            self.send(gp.GAME_STATUS, gp.build_game_status(101))
            self.send(gp.GAME_SCENE, self.status_play())
            self.send(gp.PRIVATE_ROOM_INFO, self.room_info())
            self.restore_pending()
        else:
            self.send(gp.GAME_STATUS, gp.build_game_status(0))
            self.send(gp.GAME_SCENE, tp.build("status_free"))
            self.send(gp.PRIVATE_ROOM_INFO, self.room_info())
            self.send(gp.USER_READY)
        return True

    def ready(self, data):
        room = self.room
        self.check(not data, "a ready carries nothing")
        if room.hand is not None and not room.hand.ended:
            self.say("a ready while the hand runs changes nothing")
            return True
        if room.played >= room.total_hands:
            self.check(False, "no ready after the room's last hand")
            return True
        self.send(gp.USER_STATUS, gp.build_user_status(self.user_id, 0, PROBE, gp.READY))
        for chair, mate in enumerate(MATES, start=1):
            self.send(gp.USER_STATUS, gp.build_user_status(mate, 0, chair, gp.READY))
        for chair, uid in enumerate((self.user_id,) + MATES):
            self.send(gp.USER_STATUS, gp.build_user_status(uid, 0, chair, gp.PLAYING))
        self.deal()
        return True

    # -- the hand ------------------------------------------------------------------------------

    def deal(self):
        room = self.room
        room.hand = HandState(HANDS[room.played], room.played + 1)
        h = room.hand
        self.game(tp.S_GAME_START, tp.build("game_start", banker=PROBE, current=PROBE, cards=h.hands[PROBE],
                                            left=h.left, xiaohu_phase=0))
        self.client_draw()

    def client_draw(self):
        h = self.room.hand
        card = h.draws.pop(0)
        h.left -= 1
        h.hands[PROBE].append(card)
        h.turn = PROBE
        h.client_draws += 1
        mask = 0
        if rules.hz_wins(h.hands[PROBE], []):
            mask |= tp.HU
        if rules.gang_cards(h.hands[PROBE], []):
            mask |= tp.GANG
        h.offer = (mask, card)
        h.waiting = ("discard",)
        self.game(tp.S_SEND_CARD, tp.build("send_card", card=card, mask=mask, current=PROBE,
                                           action_card=card if mask else 0))
        if h.script["drop"] is not None and h.client_draws == h.script["drop"] + 1 and not self.s.dropped_once:
            self.s.dropped_once = True
            self.say("dropping the link at the client's turn")
            self.dropped = True
            try:
                self.link.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def scripted_turns(self):
        """Chairs 1-3 draw and throw until the client must act again."""
        h = self.room.hand
        chair = 1
        while chair < 4:
            card = self.draw_and_throw(chair)
            held = h.hands[PROBE].count(card)
            mask = (tp.PENG if held >= 2 else 0) | (tp.GANG if held == 3 and h.left >= 1 else 0)
            if mask:
                h.waiting = ("claim", mask, card, chair)
                self.game(tp.S_OPERATE_NOTIFY, tp.build("operate_notify", mask=mask, card=card))
                h.next_chair = chair + 1
                return
            chair += 1
        self.client_draw()

    def resume_after_claim(self):
        h = self.room.hand
        chair = h.next_chair
        # the rest of the scripted chairs of this round, then the client
        while chair < 4:
            self.draw_and_throw(chair)
            chair += 1
        self.client_draw()

    def draw_and_throw(self, chair):
        """A scripted chair draws from the wall (hidden from the client) and throws the tile."""
        h = self.room.hand
        card = h.draws.pop(0)
        h.left -= 1
        self.game(tp.S_SEND_CARD, tp.build("send_card", card=PLACEHOLDER, current=chair))
        h.discards[chair].append(card)
        self.game(tp.S_OUT_CARD, tp.build("out_card", chair=chair, card=card))
        return card

    def table_request(self, sub, data):
        room = self.room
        h = room.hand
        name = tp.CLIENT_RECORD_OF_SUB.get(sub)
        if not self.check(name is not None, "(200,%d) is a table request" % sub):
            return True
        if not self.check(len(data) == tp.size_of(name), "(200,%d) is %d bytes (got %d)"
                          % (sub, tp.size_of(name), len(data))):
            return True
        rec = tp.read(name, data)
        if sub in (tp.C_MULTIPLE, tp.C_NO_MULTIPLE):
            # the owner sends the multiple its create panel stored (sub 11), or zeros (sub 12)
            if sub == tp.C_NO_MULTIPLE:
                self.check(rec == {"multiple": 0, "option2": 0}, "sub 12 carries two zeros (%s)" % rec)
            elif self.check(rec["multiple"] != 0, "sub 11 carries a multiple (%s)" % rec):
                self.game(tp.S_GAME_OPTIONS, tp.build("game_options", multiple=rec["multiple"], option2=rec["option2"]))
                room.multiple = rec["multiple"]
            return True
        playing = h is not None and not h.ended
        if sub == tp.C_OUT_CARD:
            if not self.check(playing and h.waiting == ("discard",), "a discard only in the client's turn"):
                return True
            card = rec["card"]
            if not self.check(card in h.hands[PROBE], "the discard %02x is a tile held %s" % (card, sorted(h.hands[PROBE]))):
                return True
            if not h.restored:
                self.check(card == h.offer[1], "the policy throws the tile it drew (%02x, got %02x)" % (h.offer[1], card))
            h.hands[PROBE].remove(card)
            h.discards[PROBE].append(card)
            h.waiting = None
            self.game(tp.S_OUT_CARD, tp.build("out_card", chair=PROBE, card=card))
            self.scripted_turns()
            return True
        if sub == tp.C_OPERATE:
            code = rec["code"]
            if not self.check(playing and h.waiting is not None and h.waiting[0] in ("discard", "claim"),
                              "an operation only while one is offered"):
                return True
            offered = h.offer[0] if h.waiting[0] == "discard" else h.waiting[1]
            self.check(code == 0 or (code & offered and bin(code).count("1") == 1),
                       "the operation %#x is one of those offered (%#x)" % (code, offered))
            self.check(rec["csgang_index"] == 0, "no CS gang index outside a CS gang")
            if h.waiting[0] == "claim":
                self.check(code in (0, tp.HU), "the policy passes peng and gang (got %#x)" % code)
                h.waiting = None
                self.resume_after_claim()
                return True
            if code == tp.HU and offered & tp.HU:
                self.check(rec["card"] == 0, "a hu names no card")
                self.win()
                return True
            self.check(code != 0, "a pass on the own turn is no answer (a discard is)")
            return True
        self.check(False, "(200,%d) is never offered in these hands" % sub)
        return True

    def win(self):
        room = self.room
        h = room.hand
        h.ended = True
        h.waiting = None
        card = h.offer[1]
        self.game(tp.S_CHI_HU, tp.build("chi_hu", chair=PROBE, provide=PROBE, card=card))
        counts = [len(x) for x in h.hands]
        cards = []
        for x in h.hands:
            cards += x + [0] * (14 - len(x))
        total = [v * max(1, room.multiple) for v in (6, -2, -2, -2)]
        self.game(tp.S_GAME_END, tp.build("game_end", hand_count=counts, hand_cards=cards,
                                          provide=[PROBE, tp.NO_CHAIR, tp.NO_CHAIR, tp.NO_CHAIR],
                                          right_c=[0x1, 0, 0, 0], total=total))
        rest = h.draws + h.rest
        self.game(tp.S_LAST_CARD, tp.build("last_card", count=len(rest), cards=rest))
        room.played += 1
        room.scores = [a + b for a, b in zip(room.scores, total)]
        room.stats[PROBE][0] += 1
        self.send(gp.PRIVATE_ROOM_INFO, self.room_info())
        if room.played >= room.total_hands:
            room.over = True
            stats = bytes(v for row in room.stats for v in row)
            self.send(gp.PRIVATE_END, gp.build_private_end(room.scores, stats))
            self.s.room_ended.set()
            return
        for chair, uid in enumerate((self.user_id,) + MATES):
            self.send(gp.USER_STATUS, gp.build_user_status(uid, 0, chair, gp.SEATED))

    # -- restore -------------------------------------------------------------------------------

    def status_play(self):
        h = self.room.hand
        discards = []
        for chair in range(4):
            discards += h.discards[chair] + [0] * (60 - len(h.discards[chair]))
        mask, card = h.offer if h.waiting == ("discard",) else (0, 0)
        last = next(((c, d[-1]) for c, d in reversed(list(enumerate(h.discards))) if d), (tp.NO_CHAIR, 0))
        return tp.build("status_play", banker=PROBE, current=h.turn, action_card=card, mask=mask, left=h.left,
                        out_chair=last[0], out_card=last[1], discard_count=[len(d) for d in h.discards],
                        discards=discards, hand_count=len(h.hands[PROBE]), hand_cards=h.hands[PROBE],
                        weave_count=[0] * 4, weaves=[0] * 128, has_csgang=[0] * 4)

    def restore_pending(self):
        h = self.room.hand
        h.restored = True
        self.s.restored.append({"hand": sorted(h.hands[PROBE]), "left": h.left})
        if h.waiting is not None and h.waiting[0] == "claim":
            self.game(tp.S_OPERATE_NOTIFY, tp.build("operate_notify", mask=h.waiting[1], card=h.waiting[2]))


class Server(ThreadedServer):
    backlog = 4

    def __init__(self, args):
        super().__init__(args)
        self.connection_class = Connection
        self.tables = wire.Tables.load(args.cipher)
        self.report = Report()
        self.room = Room()
        self.room_ended = threading.Event()
        self.dropped_once = False
        self.restored = []

    def summary(self):
        room = self.room
        self.report.check(0, room.over, "the room was played to its end (%d of %d hands)" % (room.played, room.total_hands))
        self.report.check(0, self.dropped_once and len(self.restored) == 1,
                          "the client came back once after the dropped link (%d restores)" % len(self.restored))
        print("restored: %s" % json.dumps(self.restored), flush=True)
        return self.report.summary()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--cipher", default=wire.default_cipher_path())
    ap.add_argument("--heartbeat-seconds", type=float, default=2.0)
    ap.add_argument("--exit-after", type=int, default=0, help="stop after N connections end")
    args = ap.parse_args()
    server = Server(args)
    run_until_stopped(server)
    return server.summary()


if __name__ == "__main__":
    sys.exit(main())
