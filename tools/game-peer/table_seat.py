"""One seat's view of a hand, kept from the records it receives, and the checks each record gets.

Every seat keeps the whole public table (discards, groups, hidden hand sizes, the wall count) from
its own records, and its own hand. After every record the tiles it can see plus the tiles it
cannot (other hands, the wall) must add up to the wall, and every offer it gets is judged against
the independent card logic before it answers.
"""

import random

import table_proto as tp
import table_rules as rules


class SeatView:
    def __init__(self, name, checks, variant, rng):
        self.name = name
        self.c = checks
        self.variant = variant
        self.rng = rng
        self.chair = None
        self.hand_no = 0
        # the room's statistics as this seat counts them, summed over the hands
        self.stats = {"self_drawn": [0] * 4, "on_discard": [0] * 4, "fed": [0] * 4,
                      "concealed": [0] * 4, "exposed": [0] * 4}
        self.reset()

    # -- state ---------------------------------------------------------------------------------

    def reset(self):
        self.hand = []
        self.dealt = []
        self.weaves = [[] for _ in range(4)]
        self.discards = [[] for _ in range(4)]
        self.sizes = [0] * 4
        self.left = 0
        self.total = len(tp.full_wall(self.variant == "hongzhong"))
        self.turn = None              # chair that must discard now
        self.last_discard = None      # (chair, card) open to claims
        self.offer = None             # (kind, mask, card) offered to this seat and not answered
        self.expected_offer = 0       # what a discard of another seat should offer this seat
        self.placeholders = set()     # draw cards shown for other seats' draws
        self.in_hand = False
        self.waiting = None           # the waiting hint after this seat's last discard
        self.trustee = [0] * 4
        self.requested = None         # (code, card) this seat asked for and not yet seen
        self.draw_offer = (0, 0)      # the offer of this seat's last draw
        self.end = None
        self.chi_hu = None

    def check(self, ok, what):
        return self.c.check(ok, "%s hand %d: %s" % (self.name, self.hand_no, what))

    def conserved(self, when):
        seen = sum(self.sizes) + sum(len(d) for d in self.discards)
        seen += sum(len(tp.weave_tiles(w[0], w[1])) for ws in self.weaves for w in ws)
        return self.check(seen + self.left == self.total,
                          "tiles conserved after %s (hands %s, discards %d, groups %d, wall %d, of %d)"
                          % (when, self.sizes, sum(len(d) for d in self.discards),
                             sum(len(ws) for ws in self.weaves), self.left, self.total))

    def own_weaves(self):
        return [(w[0], w[1], w[2], w[3]) for w in self.weaves[self.chair]]

    # -- records -------------------------------------------------------------------------------

    def on_record(self, sub, data):
        """Checks one main-200 record; returns the answers to send [(sub, payload)]."""
        name = tp.SERVER_RECORD_OF_SUB.get(sub)
        if sub == tp.S_MASTER_HAND:
            self.check(False, "a master record (120) reaches a seat without the master right")
            return []
        if not self.check(name is not None, "sub %d is a table record" % sub):
            return []
        try:
            rec = tp.read(name, data)
        except ValueError as e:
            self.check(False, str(e))
            return []
        handler = getattr(self, "on_" + name, None)
        answers = handler(rec) if handler else []
        if self.in_hand and sub not in (tp.S_GAME_END, tp.S_LAST_CARD, tp.S_GAME_OPTIONS):
            self.conserved("(200,%d)" % sub)
        return answers or []

    def missed_offer(self, what):
        if self.expected_offer:
            self.check(False, "offer %#x due after the discard never came (%s came first)"
                       % (self.expected_offer, what))
            self.expected_offer = 0

    def on_game_options(self, rec):
        return []

    def on_game_start(self, rec):
        self.hand_no += 1
        self.reset()
        self.in_hand = True
        self.hand = list(rec["cards"][:13])
        self.dealt = list(self.hand)
        self.check(all(b == 0 for b in rec["cards"][13:]), "the deal's other 43 bytes are zero")
        self.check(all(tp.RED_DRAGON == t or (t >> 4) < 3 and 1 <= (t & 15) <= 9 for t in self.hand),
                   "13 real tiles dealt")
        self.check(rec["banker"] < 4 and rec["current"] == rec["banker"], "the banker acts first")
        self.sizes = [13] * 4
        self.left = rec["left"]
        self.check(self.left == self.total - 52, "the wall after the deal holds %d (got %d)"
                   % (self.total - 52, self.left))
        small = rules.small_hu_rights(self.hand) if self.variant == "changsha" else 0
        self.check(bool(rec["mask"] & tp.XIAO_HU) == bool(small) and rec["mask"] & ~tp.XIAO_HU == 0,
                   "the start offers small hu (%#x) exactly when the deal shows one (%#x)" % (rec["mask"], small))
        self.check(rec["xiaohu_phase"] in (0, 1) and (self.variant == "changsha" or rec["xiaohu_phase"] == 0),
                   "small-hu phase flag %d" % rec["xiaohu_phase"])
        if rec["mask"] & tp.XIAO_HU:
            self.offer = ("xiaohu", rec["mask"], 0)
            return [(tp.C_XIAO_HU, tp.build("c_xiao_hu", action=tp.XIAO_HU))]
        return []

    def on_send_card(self, rec):
        self.missed_offer("a draw")
        chair, card = rec["current"], rec["card"]
        if not self.check(chair < 4, "the drawer is a chair"):
            return []
        self.last_discard = None
        self.turn = chair
        if card == 0:
            return []
        self.left -= 1
        self.sizes[chair] += 1
        self.check(self.left >= 0, "the wall is not overdrawn")
        if chair != self.chair:
            self.check(rec["mask"] == 0 and rec["action_card"] == 0, "another seat's draw shows no offer")
            self.placeholders.add(card)
            self.check(len(self.placeholders) == 1, "other seats' draws show one placeholder, not their tiles (%s)"
                       % sorted(self.placeholders))
            return []
        self.hand.append(card)
        self.check(len(self.hand) == 14 - 3 * len(self.weaves[self.chair]), "the hand after a draw holds 14 - 3 x groups")
        return self.judge_draw_offer(card, rec["mask"])

    def judge_draw_offer(self, card, mask):
        weaves = self.own_weaves()
        can_hu = rules.wins(self.variant, self.hand, weaves, True)
        self.check(bool(mask & tp.HU_ANY) == can_hu,
                   "hu offered on the draw (%#x) exactly when %s wins with %02x" % (mask, sorted(self.hand), card))
        if self.variant == "hongzhong":
            self.check(can_hu == rules.second_opinion(self.variant, self.hand, weaves, True),
                       "the two independent readers agree on %s" % sorted(self.hand))
            if self.waiting is not None and card != tp.RED_DRAGON:
                hinted = card in self.waiting
                if hinted:
                    self.check(mask & tp.HU_ANY, "a drawn tile in the waiting hint %s is offered hu" % self.waiting)
            gangs = rules.gang_cards(self.hand, weaves) if self.left >= 1 else []
            self.check(bool(mask & tp.GANG) == bool(gangs), "gang offered (%#x) exactly when one is held (%s)"
                       % (mask, gangs))
            self.check(mask & ~(tp.HU_ANY | tp.GANG) == 0, "only hu and gang after a Hongzhong draw (%#x)" % mask)
        else:
            gangs = rules.gang_cards(self.hand, weaves)
            if mask & tp.GANG_ANY:
                self.check(bool(gangs), "a gang or bu offered (%#x) on a hand that holds one" % mask)
        self.offer = ("draw", mask, card)
        self.draw_offer = (mask, card)
        return self.play_turn(mask, gangs)

    def play_turn(self, mask, gangs):
        """The simple policy on its own turn: hu, else a gang, else discard the least useful tile."""
        if mask & tp.HU_ANY:
            return self.ask(tp.HU if mask & tp.HU else tp.HU_ALT, 0)
        if mask & tp.GANG and gangs and self.rng.random() < 0.8:
            return self.ask(tp.GANG, gangs[0])
        if mask & tp.BU and gangs:
            return self.ask(tp.BU, gangs[0])
        return self.discard()

    def pick_discard(self):
        def keep(t):
            if t == tp.RED_DRAGON:
                return 100
            same = self.hand.count(t)
            near = sum(1 for o in self.hand if o != t and o >> 4 == t >> 4 and abs(o - t) <= 2)
            return 3 * same + near
        return min(self.hand, key=lambda t: (keep(t), self.rng.random()))

    def discard(self, card=None):
        card = card if card is not None else self.pick_discard()
        self.offer = None
        self.requested = ("discard", card)
        return [(tp.C_OUT_CARD, tp.build("c_out_card", card=card))]

    def ask(self, code, card, index=0):
        self.offer = None
        self.requested = (code, card)
        return [(tp.C_OPERATE, tp.build("c_operate", csgang_index=index, code=code, card=card))]

    def on_out_card(self, rec):
        self.missed_offer("another discard")
        chair, card = rec["chair"], rec["card"]
        if not self.check(chair < 4, "the discarder is a chair"):
            return []
        self.check(self.turn == chair, "the discard (chair %d) is in turn (turn %s)" % (chair, self.turn))
        self.turn = None
        self.discards[chair].append(card)
        self.sizes[chair] -= 1
        self.last_discard = (chair, card)
        if chair == self.chair:
            self.check(self.requested == ("discard", card), "my discard is the one I sent (%s, got %02x)"
                       % (self.requested, card))
            self.requested = None
            if card in self.hand:
                self.hand.remove(card)
            if self.variant == "hongzhong":
                self.waiting = rules.hz_waiting(self.hand, self.own_weaves())
            return []
        self.expected_offer = self.discard_offer(chair, card)
        return []

    def discard_offer(self, chair, card):
        """What this seat must be offered on another seat's discard (Hongzhong: exactly)."""
        if self.variant != "hongzhong":
            return 0
        if card == tp.RED_DRAGON:
            return 0
        held = self.hand.count(card)
        mask = 0
        if held >= 2:
            mask |= tp.PENG
        if held == 3 and self.left >= 1:
            mask |= tp.GANG
        return mask

    def on_operate_notify(self, rec):
        mask, card = rec["mask"], rec["card"]
        self.check(mask != 0 and mask & ~tp.KNOWN_ACTIONS == 0, "an offer of known actions (%#x)" % mask)
        if self.offer is not None and self.offer[0] == "xiaohu":
            return []
        if self.last_discard is not None:
            chair, tile = self.last_discard
            self.check(card == tile, "the offer names the discard (%02x, got %02x)" % (tile, card))
            held = self.hand.count(card)
            if mask & tp.PENG:
                self.check(held >= 2 and card != tp.RED_DRAGON, "peng offered on %02x holding %d" % (card, held))
            if mask & (tp.GANG | tp.BU | tp.CS_GANG):
                self.check(held == 3 and card != tp.RED_DRAGON, "a gang offered on %02x holding %d" % (card, held))
            if mask & tp.CS_GANG and held == 3:
                self.check(rules.cs_still_waiting_after(self.hand, self.own_weaves(), card, True),
                           "CS gang offered only when the hand stays waiting")
            if mask & tp.CHI_ANY:
                self.check(self.variant == "changsha" and chair == (self.chair + 3) % 4,
                           "chi offered only in Changsha to the next seat")
                self.check(mask & tp.CHI_ANY & ~rules.chi_mask(self.hand, card) == 0,
                           "chi offered (%#x) only on runs held" % (mask & tp.CHI_ANY))
            if mask & tp.HU_ANY:
                self.check(rules.wins(self.variant, self.hand + [card], self.own_weaves(), False),
                           "hu offered on a discard only on a winning hand")
                self.check(self.variant == "changsha", "no hu on a discard in a Hongzhong room without discard wins")
            if self.variant == "hongzhong":
                self.check(mask == self.expected_offer, "the discard's offer is %#x (got %#x)"
                           % (self.expected_offer, mask))
            self.expected_offer = 0
        else:
            # an added gang that may be robbed
            self.check(mask & ~tp.HU_ANY == 0, "only hu offered on a gang being added (%#x)" % mask)
            self.check(rules.wins(self.variant, self.hand + [card], self.own_weaves(), False),
                       "robbing offered only on a winning hand")
        self.offer = ("notify", mask, card)
        return self.answer_claim(mask, card)

    def answer_claim(self, mask, card):
        if mask & tp.HU_ANY:
            return self.ask(tp.HU if mask & tp.HU else tp.HU_ALT, 0)
        if mask & tp.GANG and self.rng.random() < 0.8:
            return self.ask(tp.GANG, card)
        if mask & tp.BU:
            return self.ask(tp.BU, card)
        if mask & tp.PENG and self.rng.random() < 0.6:
            return self.ask(tp.PENG, 0)
        return self.ask(0, 0)

    def on_operate_result(self, rec):
        self.missed_offer("an operation")
        o, p, code, card = rec["operate_chair"], rec["provide_chair"], rec["code"], rec["card"]
        if not self.check(o < 4 and p < 4, "operate and provide chairs are chairs"):
            return []
        self.check(bin(code).count("1") == 1 and code & (tp.CHI_ANY | tp.PENG | tp.GANG_ANY),
                   "the operation is one group bit (%#x)" % code)
        tiles = tp.weave_tiles(code, card)
        from_hand = list(tiles)
        if p != o:
            claimed = self.discards[p].pop() if self.discards[p] else None
            self.check(self.last_discard == (p, claimed) and claimed in tiles,
                       "the claimed tile %s is the open discard %s" % (claimed, self.last_discard))
            from_hand.remove(claimed) if claimed in from_hand else None
            self.weaves[o].append((code, card, 1, p))
            if code & tp.GANG_ANY:
                self.stats["exposed"][o] += 1
        else:
            self.check(code & tp.GANG_ANY, "only a gang is made from the own hand")
            added = next((k for k, w in enumerate(self.weaves[o]) if w[0] == tp.PENG and w[1] == card), None)
            if added is not None:
                self.weaves[o][added] = (code, card, 1, self.weaves[o][added][3])
                from_hand = [card]
                self.stats["exposed"][o] += 1
            else:
                self.weaves[o].append((code, card, 0, o))
                self.stats["concealed"][o] += 1
        self.check(len(self.weaves[o]) <= 4, "at most four groups")
        self.sizes[o] -= len(from_hand)
        self.last_discard = None
        if o == self.chair:
            self.check(self.requested is not None and self.requested[0] == code,
                       "my operation is the one I asked for (%s, got %#x)" % (self.requested, code))
            self.requested = None
            self.waiting = None  # the hint was for the hand before this group
            for t in from_hand:
                if self.check(t in self.hand, "the group's tile %02x came from my hand" % t):
                    self.hand.remove(t)
        elif self.requested is not None and self.requested[0] != "discard" and self.requested[0]:
            self.requested = None  # a higher claim won
        self.turn = o if code & (tp.CHI_ANY | tp.PENG) else None
        if o == self.chair and self.turn == o:
            self.check(len(self.hand) == 14 - 3 * len(self.weaves[o]), "after a claim the hand holds 14 - 3 x groups")
            return self.discard()
        return []

    def on_trustee(self, rec):
        if self.check(rec["chair"] < 4 and rec["trustee"] in (0, 1), "a trustee record names a chair"):
            self.trustee[rec["chair"]] = rec["trustee"]
            if rec["chair"] == self.chair and rec["trustee"]:
                self.check(False, "my seat, answering at once, was put into trustee")
                return [(tp.C_CANCEL_TRUSTEE, tp.build("c_cancel_trustee"))]
        return []

    def on_chi_hu(self, rec):
        self.missed_offer("a win")
        self.check(rec["chair"] < 4 and rec["provide"] < 4, "the winner and provider are chairs")
        self.chi_hu = rec
        if rec["chair"] == self.chair:
            self.check(self.requested is not None and self.requested[0] in (tp.HU, tp.HU_ALT),
                       "I won only after asking for hu")
        return []

    def on_send_card_csgang(self, rec):
        self.left -= 2
        self.turn = None
        if rec["mask"] & tp.HU_ANY:
            return self.ask(tp.HU, 0, 0)
        return []

    def on_out_card_csgang(self, rec):
        if rec["chair"] < 4:
            self.discards[rec["chair"]] += [rec["card1"], rec["card2"]]
        return []

    def on_xiao_hu(self, rec):
        self.check(rec["count"] == 13 and rec["chair"] < 4, "a small hu shows 13 tiles of a chair")
        self.check(rec["rights"] == rules.small_hu_rights(rec["cards"][:13]),
                   "the small hu's rights %#x are those its tiles show" % rec["rights"])
        if rec["chair"] == self.chair:
            self.offer = None
        return []

    def on_use_haidi(self, rec):
        if rec["chair"] == self.chair:
            return [(tp.C_HAIDI, tp.build("c_haidi", take=1))]
        return []

    def on_gang_score(self, rec):
        return []

    def on_master_left(self, rec):
        self.check(False, "a master record (121) reaches a seat without the master right")
        return []

    def on_game_end(self, rec):
        self.missed_offer("the hand's end")
        self.end = rec
        self.in_hand = False
        return []

    def on_last_card(self, rec):
        self.check(rec["count"] <= 108 and all(b == 0 for b in rec["cards"][rec["count"]:]),
                   "the last cards' count covers its tiles")
        if self.end is not None:
            self.judge_end(self.end, rec)
        return []

    # -- the hand's end ------------------------------------------------------------------------

    def judge_end(self, end, last):
        counts = end["hand_count"]
        weaves = tp.unpack_weaves(end["weaves"], end["weave_count"])
        self.check(all(n <= 14 for n in counts) and all(n <= 4 for n in end["weave_count"]),
                   "hand and group counts fit their arrays")
        hands = [end["hand_cards"][14 * c:14 * c + min(counts[c], 14)] for c in range(4)]
        win = self.chi_hu
        winner = win["chair"] if win else None
        provider = win["provide"] if win else None
        for c in range(4):
            extra = 1 if winner == c and provider != c else 0
            self.check(counts[c] == self.sizes[c] + extra,
                       "chair %d shows %d tiles, the table counted %d (+%d won)" % (c, counts[c], self.sizes[c], extra))
            got = [(w["kind"], w["center"]) for w in weaves[c]]
            seen = [(w[0], w[1]) for w in self.weaves[c]]
            self.check(got == seen, "chair %d's groups %s are those the table made %s" % (c, got, seen))
        mine = sorted(hands[self.chair])
        expect = sorted(self.hand + ([win["card"]] if win and winner == self.chair and provider != self.chair else []))
        self.check(mine == expect, "my hand at the end %s is the one I hold %s" % (mine, expect))
        # the whole wall: hands, groups, discards, birds, the undrawn rest
        every = [t for h in hands for t in h]
        every += [t for ws in weaves for w in ws for t in tp.weave_tiles(w["kind"], w["center"])]
        discards = [list(d) for d in self.discards]
        if win and provider != winner and discards[provider] and discards[provider][-1] == win["card"]:
            discards[provider].pop()  # the winning tile is in the winner's hand
        every += [t for d in discards for t in d]
        birds = end["birds"][:min(end["bird_count"], 10)]
        rest = last["cards"][:last["count"]]
        full = tp.full_wall(self.variant == "hongzhong")
        self.check(sorted(every + birds + rest) == full,
                   "hands, groups, discards, %d birds and %d undrawn tiles are the wall" % (len(birds), len(rest)))
        self.check(len(rest) + len(birds) == self.left,
                   "undrawn %d + birds %d = the wall count %d" % (len(rest), len(birds), self.left))
        totals = end["total"]
        self.check(sum(totals) == 0, "the hand's scores %s sum to zero" % totals)
        self.judge_settlement(end, hands, weaves, winner, provider)

    def judge_settlement(self, end, hands, weaves, winner, provider):
        rule_birds = rules.bird_count(self.rules)
        if winner is None:
            self.check(end["bird_count"] == 0 and all(p == tp.NO_CHAIR for p in end["provide"]),
                       "a drawn hand has no birds and no provider")
            self.check(all(r == 0 for r in end["right_c"]), "a drawn hand has no win rights")
        else:
            self.check(all(end["provide"][c] == (provider if c == winner else tp.NO_CHAIR) for c in range(4)),
                       "provideChair names the provider at the winner only (%s)" % end["provide"])
            ws = [(w["kind"], w["center"], w["public"], w["provide"]) for w in weaves[winner]]
            self.check(rules.wins(self.variant, hands[winner], ws, provider == winner),
                       "the winner's hand %s wins" % sorted(hands[winner]))
            self.check(end["right_c"][winner] != 0 and all(end["right_c"][c] == 0 for c in range(4) if c != winner),
                       "only the winner has win rights")
            if self.variant == "hongzhong":
                shape = rules.win_rights("hongzhong", hands[winner], ws, provider == winner)
                r = end["right_c"][winner]
                self.check(r & (0x1 | 0x10 | 0x4000000) == shape,
                           "the Hongzhong rights %#x are the shape's %#x" % (r, shape))
            birds = end["birds"][:end["bird_count"]]
            self.check(end["bird_count"] == min(rule_birds, 10) or end["bird_count"] < rule_birds,
                       "%d birds for the rule's %d" % (end["bird_count"], rule_birds))
            hits = rules.bird_hits(self.variant, winner, birds)
            self.check(hits == end["bird_hits"], "bird hits %s for birds %s (expected %s)"
                       % (end["bird_hits"], birds, hits))
            self.check(end["bird_hit_total"] == hits[winner], "birds on the winner %d" % end["bird_hit_total"])
        self.check(all(r == 0 for r in end["right_b"]), "huRightB is 0")
        expected = rules.expected_totals(self.variant, end, winner, provider, self.multiple)
        self.check(expected == end["total"], "totals %s are the rule book's %s" % (end["total"], expected))
        if winner is not None:
            if provider == winner:
                self.stats["self_drawn"][winner] += 1
            else:
                self.stats["on_discard"][winner] += 1
                self.stats["fed"][provider] += 1

    rules = 0
    multiple = 1
