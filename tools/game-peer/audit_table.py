#!/usr/bin/env python3
"""Plays whole private rooms on a game server with independent clients and judges every record.

    python3 audit_table.py --logon-port P [--humans 4|1] [--seed N] [--rooms 1]

Four peer clients at one table (`--humans 4`), or one peer client with the server's bots in the
other chairs (`--humans 1`, the server started with `--bots`). Each seat checks every table record
it gets (table_seat.py), answers with a simple legal policy, and sends a few requests that must
be refused (out of turn, not offered, a tile not held, a wrong size): nothing may follow them. At
the room's end the room's results must be the sums of its hands, and the logon server's record
lists (3,550 and 3,551) must show the room with every hand.
"""

import argparse
import os
import random
import select
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "wire-peer"))
sys.path.insert(0, os.path.join(HERE, "..", "logon-peer"))

import game_client  # noqa: E402
import game_proto as gp  # noqa: E402
import stream as st  # noqa: E402  (the logon peer's record streams)
import table_proto as tp  # noqa: E402
import wire  # noqa: E402
from checks import Checks  # noqa: E402
from conversation import Conversation  # noqa: E402
from link import LinkClosed  # noqa: E402
from table_seat import SeatView  # noqa: E402

# The room's rule word: two birds, and the bit the create panel always adds.
ROOM_RULES = 0x10 | gp.RULE_ALWAYS
PUBLIC = (tp.S_OUT_CARD, tp.S_OPERATE_RESULT, tp.S_TRUSTEE, tp.S_CHI_HU, tp.S_GAME_END, tp.S_LAST_CARD,
          tp.S_OUT_CARD_CSGANG, tp.S_XIAO_HU, tp.S_USE_HAIDI, tp.S_SEND_CARD_CSGANG)


class PeerSeat:
    """A peer client in its chair: its link, its view of the hand and what it heard."""

    def __init__(self, player, view):
        self.p = player
        self.view = view
        self.public = []       # this hand's public records, to compare across seats
        self.heard = {}        # hand number -> its public records
        self.hands = []        # per finished hand: the four totals, as this seat saw them
        self.held = None       # an answer kept back while forged requests are tried
        self.ready_sent = False
        self.room = None
        self.end = None

    @property
    def conv(self):
        return self.p.conv


class TableAudit:
    def __init__(self, client, args, humans):
        self.client = client
        self.c = client.c
        self.args = args
        self.humans = humans
        self.rng = random.Random(args.seed)
        self.seats = []
        self.hands = []            # per finished hand: the four totals
        self.number = None
        self.total_hands = None
        self.forgeries = 0
        self.finished = False
        self.draining = False
        self.reconnected = False
        self.server = None

    # -- setting the room up -------------------------------------------------------------------

    def open_room(self):
        c = self.c
        players = []
        for i in range(self.humans):
            p = self.client.player("T%d" % i)
            if not p:
                return False
            players.append(p)
        server = players[0].choose_server(8)
        if not server:
            return False
        self.server = server
        for i, p in enumerate(players):
            p.connect(server)
            if not p.check_logon_replies(p.log_on()):
                return False
            if p.expect(gp.PRIVATE_INFO, "the private-room prompt") is None:
                return False
            if i == 0:
                p.conv.send(10, 402, gp.build_create_private(0, ROOM_RULES))
            else:
                p.conv.send(10, 404, gp.build_join_private(self.number))
            while True:
                msg = p.receive("the seat")
                if msg is None:
                    return False
                if msg[:2] == gp.USER_STATUS:
                    st_ = gp.read_user_status(msg[2])
                    if st_["user_id"] == p.user_id:
                        p.table, p.chair = st_["table"], st_["chair"]
                        break
            p.conv.send(100, 1, gp.build_game_option())
            info = p.wait_for(gp.PRIVATE_ROOM_INFO, "the room's state", 20.0)
            if info is None:
                return False
            room = gp.read_room_info(info)
            if i == 0:
                self.number = room["number"]
                self.total_hands = room["total_hands"]
                c.note("room %06d, %d hands, game type %d" % (self.number, self.total_hands, room["game_type"]))
                self.variant = "hongzhong" if room["game_type"] == 0 else "changsha"
            # the module's answer to the room's state when no multiple is stored
            p.conv.send(tp.MAIN_GAME, tp.C_NO_MULTIPLE, tp.build("c_no_multiple"))
            view = SeatView(p.openid, c, self.variant, random.Random(self.args.seed * 7 + i))
            view.chair = p.chair
            view.rules = ROOM_RULES
            self.seats.append(PeerSeat(p, view))
        c.check(len({s.p.chair for s in self.seats}) == self.humans, "every peer seat has its own chair")
        for s in self.seats:
            s.conv.send(100, 2, b"")
            s.ready_sent = True
        return True

    # -- the loop ------------------------------------------------------------------------------

    def next_message(self, timeout):
        """(seat, message) of the first seat with something to read, or (None, None)."""
        for s in self.seats:
            if s.conv.link.pending:
                return s, s.conv.receive(0.01)
        socks = {s.conv.link.sock: s for s in self.seats}
        ready, _, _ = select.select(list(socks), [], [], timeout)
        for sock in ready:
            s = socks[sock]
            msg = s.conv.receive(0.01)
            if msg is not None:
                return s, msg
        return None, None

    def play(self, limit):
        deadline = time.monotonic() + limit
        while not self.finished and time.monotonic() < deadline:
            try:
                seat, msg = self.next_message(1.0)
            except LinkClosed:
                self.c.check(False, "every peer link stays open through the room")
                return
            if msg is None:
                continue
            self.dispatch(seat, msg)
        self.c.check(self.finished, "the room ends within %d s" % limit)

    def dispatch(self, seat, msg):
        main, sub, data = msg
        if main == tp.MAIN_GAME:
            answers = seat.view.on_record(sub, data)
            if sub in PUBLIC:
                seat.public.append((sub, data))
            if sub == tp.S_LAST_CARD:
                self.hand_over(seat)
            self.answer(seat, answers, sub)
        elif (main, sub) == gp.USER_STATUS:
            status = gp.read_user_status(data)
            if status["user_id"] == seat.p.user_id and status["status"] == gp.SEATED and not seat.ready_sent:
                seat.conv.send(100, 2, b"")
                seat.ready_sent = True
            if status["user_id"] == seat.p.user_id and status["status"] == gp.PLAYING:
                seat.ready_sent = False
        elif (main, sub) == gp.USER_READY:
            if not seat.ready_sent:
                seat.conv.send(100, 2, b"")
                seat.ready_sent = True
        elif (main, sub) == gp.PRIVATE_ROOM_INFO:
            self.room_state(seat, data)
        elif (main, sub) == gp.PRIVATE_END:
            self.room_end(seat, data)

    def answer(self, seat, answers, sub):
        if (sub == tp.S_SEND_CARD and answers and self.humans == 4 and seat is self.seats[1]
                and seat.view.hand_no == 3 and not self.reconnected):
            self.reconnected = True
            self.drain()
            self.reconnect(seat)
            return
        forge = (answers and not self.draining and sub == tp.S_SEND_CARD and answers[0][0] == tp.C_OUT_CARD
                 and seat.view.hand_no <= 2 and self.forgeries < 2 * seat.view.hand_no)
        if forge:
            self.forge(seat, answers[0])
        for a_sub, payload in answers:
            seat.conv.send(tp.MAIN_GAME, a_sub, payload)

    # -- refused requests ----------------------------------------------------------------------

    def drain(self, quiet=0.3):
        """Lets every seat catch up with what the server sent so far (nothing is forged meanwhile)."""
        self.draining = True
        try:
            while True:
                s, msg = self.next_message(quiet)
                if msg is None:
                    return
                self.dispatch(s, msg)
        finally:
            self.draining = False

    def forge(self, seat, real):
        """At `seat`'s turn, before its real discard: requests that must change nothing."""
        self.forgeries += 1
        c = self.c
        view = seat.view
        not_held = next(t for t in tp.full_wall(False) if t not in view.hand)
        tries = [(seat, tp.C_OUT_CARD, tp.build("c_out_card", card=not_held), "a discard of a tile not held"),
                 (seat, tp.C_OUT_CARD, bytes([real[1][0], 0]), "a discard of 2 bytes"),
                 (seat, tp.C_OPERATE, tp.build("c_operate", code=tp.PENG), "a peng nobody offered"),
                 (seat, tp.C_XIAO_HU, tp.build("c_xiao_hu", action=tp.XIAO_HU), "a small hu outside its phase"),
                 (seat, tp.C_HAIDI, tp.build("c_haidi", take=1), "a sea-bottom answer without the offer"),
                 (seat, tp.C_MASTER_OPEN, b"", "a master request without the right"),
                 (seat, tp.C_MASTER_CARD, tp.build("c_master_card", card=view.hand[0]), "a master draw choice")]
        for other in self.seats:
            if other is not seat and other.view.hand:
                tries.append((other, tp.C_OUT_CARD, tp.build("c_out_card", card=other.view.hand[0]),
                              "a discard out of turn"))
                tries.append((other, tp.C_OPERATE, tp.build("c_operate", code=tp.HU), "a hu out of turn"))
                break
        self.drain()
        for who, sub, payload, what in tries:
            who.conv.send(tp.MAIN_GAME, sub, payload)
        quiet_until = time.monotonic() + 0.5
        while time.monotonic() < quiet_until:
            try:
                s, msg = self.next_message(max(0.01, quiet_until - time.monotonic()))
            except LinkClosed:
                c.check(False, "refused requests leave every link open")
                return
            if msg is not None:
                c.check(False, "nothing follows refused requests (%s got %s)" % (s.p.openid, msg[:2]))
                self.dispatch(s, msg)
        c.check(True, "%d refused requests at %s's turn changed nothing" % (len(tries), seat.p.openid))

    # -- a dropped link ------------------------------------------------------------------------

    def reconnect(self, seat):
        """Drops `seat`'s link at its turn, logs on again and checks the restored hand."""
        c = self.c
        view = seat.view
        c.begin("a seat drops its link at its turn and comes back")
        seat.p.close()
        from audit_game import Player_again
        p = Player_again(self.client, seat.p)
        p.connect(self.server)
        got = p.check_logon_replies(p.log_on(), "logon again")
        own = got and got["own"]
        if not c.check(bool(own), "the player logs on again"):
            return
        c.check(own["table"] == seat.p.table and own["chair"] == seat.p.chair and own["status"] >= gp.SEATED,
                "its own record shows its chair, still in the game (status %d)" % own["status"])
        p.table, p.chair = own["table"], own["chair"]
        p.conv.send(100, 1, gp.build_game_option())
        status = scene = None
        deadline = time.monotonic() + 10
        while scene is None and time.monotonic() < deadline:
            msg = p.receive("the restore")
            if msg is None:
                break
            if msg[:2] == gp.GAME_STATUS:
                c.check(len(msg[2]) == gp.GAME_STATUS_SIZE, "the game status is 2 bytes")
                status = msg[2][0]
            elif msg[:2] == gp.GAME_SCENE:
                scene = msg[2]
        c.check(status in tp.STATUS_PLAY, "the game status is a playing one (got %s)" % status)
        seat.p = p
        if not c.check(scene is not None, "the play scene comes"):
            return
        try:
            rec = tp.read("status_play", scene)
        except ValueError as e:
            c.check(False, str(e))
            return
        me = view.chair
        c.check(sorted(rec["hand_cards"][:rec["hand_count"]]) == sorted(view.hand),
                "the restored hand %s is the one held %s" % (rec["hand_cards"][:rec["hand_count"]], sorted(view.hand)))
        c.check(all(b == 0 for b in rec["hand_cards"][rec["hand_count"]:]), "no other seat's tile in the hand area")
        c.check(rec["current"] == me and rec["left"] == view.left,
                "my turn and the wall count are restored (%d, %d)" % (rec["current"], rec["left"]))
        mask, _drawn = view.draw_offer
        c.check(rec["mask"] == mask, "the pending offer %#x is restored (got %#x)" % (mask, rec["mask"]))
        for chair in range(4):
            n = rec["discard_count"][chair]
            got = rec["discards"][60 * chair:60 * chair + n]
            c.check(got == view.discards[chair], "chair %d's discards are restored" % chair)
        weaves = tp.unpack_weaves(rec["weaves"], rec["weave_count"])
        c.check([[(w["kind"], w["center"]) for w in ws] for ws in weaves]
                == [[(w[0], w[1]) for w in ws] for ws in view.weaves], "every chair's groups are restored")
        c.check(rec["has_csgang"] == [0] * 4, "no CS gang in a Hongzhong room")
        c.begin("playing the room's hands")
        answers = view.play_turn(rec["mask"], tp_gangs(view))
        for a_sub, payload in answers:
            p.conv.send(tp.MAIN_GAME, a_sub, payload)

    # -- hands and the room --------------------------------------------------------------------

    def hand_over(self, seat):
        """At a seat's last record of a hand: its totals, and the public records every seat heard."""
        end = seat.view.end
        if end is not None:
            seat.hands.append(list(end["total"]))
        number = seat.view.hand_no
        seat.heard[number] = seat.public
        seat.public = []
        if all(number in s.heard for s in self.seats):
            first = self.seats[0].heard[number]
            for s in self.seats[1:]:
                self.c.check(s.heard.pop(number) == first, "hand %d: %s heard the public records %s heard"
                             % (number, s.p.openid, self.seats[0].p.openid))
            self.seats[0].heard.pop(number)
            if seat.hands:
                self.hands = list(seat.hands)

    def room_state(self, seat, data):
        try:
            room = gp.read_room_info(data)
        except ValueError as e:
            self.c.check(False, "the room's state is whole: %s" % e)
            return
        played = len(seat.hands)
        if room["hands_played"]:
            sums = [sum(h[c] for h in seat.hands) for c in range(4)]
            self.c.check(room["hands_played"] == played, "the room counts %d hands (the peer saw %d)"
                         % (room["hands_played"], played))
            self.c.check(room["scores"] == sums, "the room's scores %s are the hands' sums %s" % (room["scores"], sums))

    def room_end(self, seat, data):
        try:
            end = gp.read_private_end(data)
        except ValueError as e:
            self.c.check(False, "the room's end is whole: %s" % e)
            return
        seat.end = end
        sums = [sum(h[c] for h in seat.hands) for c in range(4)]
        self.c.check(end["results"] == sums, "%s: the room's results %s are the hands' sums %s"
                     % (seat.p.openid, end["results"], sums))
        self.c.check(sum(end["results"]) == 0, "the room's results sum to zero")
        self.c.check(len(seat.hands) == self.total_hands, "all %d hands were played (%d)"
                     % (self.total_hands, len(seat.hands)))
        stats = end["statistics"]
        view = seat.view
        for chair in range(4):
            row = list(stats[8 * chair:8 * chair + 8])
            self.c.check(row[5:] == [0, 0, 0], "chair %d's statistics end in zeros" % chair)
            counted = [min(255, view.stats[k][chair]) for k in ("self_drawn", "on_discard", "fed", "concealed", "exposed")]
            self.c.check(row[:5] == counted, "%s: chair %d's statistics %s are the wins and gangs seen %s"
                         % (seat.p.openid, chair, row[:5], counted))
        if all(s.end is not None for s in self.seats):
            self.finished = True

    def records(self):
        """The logon server's record lists show the room and every hand."""
        c = self.c
        c.begin("the room in the players' records (3,550 / 3,551)")
        args = self.args
        for s in self.seats:
            conv = Conversation(args.host, args.logon_port, self.client.tables, args.hex)
            conv.send(3, 550, struct.pack("<I", s.p.user_id))
            msg = conv.receive(10)
            if not c.check(msg is not None and msg[:2] == (3, 550), "%s: the record list comes" % s.p.openid):
                conv.close()
                continue
            try:
                _spare, rooms = st.read_room_list(msg[2])
            except st.StreamError as e:
                c.check(False, "the record list decodes whole: %s" % e)
                conv.close()
                continue
            mine = [r for r in rooms if r["room_num"] == self.number]
            if not c.check(len(mine) == 1, "%s: room %06d is listed once (%d)" % (s.p.openid, self.number, len(mine))):
                conv.close()
                continue
            room = mine[0]
            sums = [sum(h[k] for h in self.hands) for k in range(4)]
            c.check(s.p.user_id in room["user_ids"], "the player is among the room's users")
            c.check(room["scores"] == sums, "the listed totals %s are the room's %s" % (room["scores"], sums))
            if room["children"]:
                c.check([ch["scores"] for ch in room["children"]] == self.hands,
                        "the listed hands' scores are the hands played")
            conv.send(3, 551, struct.pack("<II", 0, room["record_id"]))
            msg = conv.receive(10)
            if c.check(msg is not None and msg[:2] == (3, 551), "the room's detail comes"):
                try:
                    detail = st.read_room_alone(msg[2])
                    c.check(detail["room_num"] == self.number and detail["scores"] == sums,
                            "the detail is room %06d with its totals" % self.number)
                    got = [ch["scores"] for ch in detail["children"]]
                    c.check(got == self.hands, "the detail holds every hand with its scores (%d of %d)"
                            % (len(got), len(self.hands)))
                    for k, ch in enumerate(detail["children"]):
                        rep = st.read_replay(ch["replay"])
                        c.check(len(rep["players"]) == 4 and rep["steps"], "hand %d's replay has four players and steps" % (k + 1))
                        me = [p for p in rep["players"] if p["user_id"] == s.p.user_id]
                        if k == 0 and c.check(len(me) == 1, "the replay names the player"):
                            c.check(sorted(me[0]["cards"][:13]) == sorted(s.view.first_deal),
                                    "the replay's deal of the player is what it was dealt")
                except st.StreamError as e:
                    c.check(False, "the detail decodes whole: %s" % e)
            conv.close()


def tp_gangs(view):
    import table_rules
    return table_rules.gang_cards(view.hand, view.own_weaves())


def run(client, args):
    c = client.c
    c.begin("a private room with %d peer seats" % args.humans)
    audit = TableAudit(client, args, args.humans)
    if not audit.open_room():
        return
    for s in audit.seats:
        original = s.view.on_game_start

        def first_deal(rec, view=s.view, original=original):
            out = original(rec)
            if view.hand_no == 1:
                view.first_deal = list(view.dealt)
            return out
        s.view.on_game_start = first_deal
    c.begin("playing the room's hands")
    audit.play(args.limit)
    c.note("%d hands played, totals %s" % (len(audit.hands), [sum(h[k] for h in audit.hands) for k in range(4)]))
    if audit.finished:
        audit.records()
    for s in audit.seats:
        s.p.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--logon-port", type=int, required=True)
    ap.add_argument("--cipher", default=wire.default_cipher_path())
    ap.add_argument("--password", default=game_client.default_password())
    ap.add_argument("--hex", type=int, default=0)
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--humans", type=int, choices=(1, 4), default=4)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--limit", type=float, default=600.0, help="seconds a room may take")
    args = ap.parse_args()
    checks = Checks(args.verbose)
    if not args.verbose:
        import conversation
        conversation.show = lambda *_: None
    client = game_client.Client(args, checks)
    run(client, args)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
