#!/usr/bin/env python3
"""Judges bot-only hands of the table engine against server/game/RULES.md, on its own.

Written from the rule book alone, not from the C++ code: a plain recursive split of a hand into
groups and a pair (red dragons wild in Hongzhong), the Changsha shapes, the small-hu conditions,
the bird rule and the score rules. Reads the JSON lines of kqmj-selfplay and reports every hand
it disagrees with.

    build/test/tools/kqmj-selfplay/kqmj-selfplay --variant changsha --hands 3000 | python3 tools/rules-audit/audit.py
    tools/rules-audit/run-audit.sh build/test     # every variant and bird count
"""

import json
import sys
from functools import lru_cache

RED = 0x35
BIG_CS = 0x3FFE          # every Changsha right but PingHu (0x2 .. 0x2000)
SITUATIONAL = 0x3F80     # GangShangKaiHua .. DiHu: how the tile came, taken as reported
CS_SHAPES = 0x7F         # PingHu .. QuanQiuRen
HZ_ALLOWED = 0x1 | 0x10 | 0x80 | 0x100 | 0x1000 | 0x4000000
SMALL = {0x4000: "DaSiXi", 0x8000: "BanBanHu", 0x10000: "QueYiSe", 0x20000: "66Shun"}


def index(tile):
    return (tile >> 4) * 9 + (tile & 0x0F) - 1


def counts_of(tiles):
    counts = [0] * 34
    for t in tiles:
        counts[index(t)] += 1
    return counts


def value(tile):
    return tile & 0x0F


def splits(counts, wild):
    """Every (pair index or 'wild', all groups are triplets) of a split into groups and a pair."""
    found = set()

    @lru_cache(maxsize=None)
    def walk(c, w, pair, all_triplets):
        c = list(c)
        i = next((k for k in range(34) if c[k]), None)
        if i is None:
            if pair is not None and w % 3 == 0:
                found.add((pair, all_triplets))
            if pair is None and w >= 2 and (w - 2) % 3 == 0:
                found.add(("wild", all_triplets))
            return
        if pair is None:
            for use in (0, 1):
                if c[i] >= 2 - use and w >= use:
                    c[i] -= 2 - use
                    walk(tuple(c), w - use, i, all_triplets)
                    c[i] += 2 - use
        for use in (0, 1, 2):
            if c[i] >= 3 - use and w >= use:
                c[i] -= 3 - use
                walk(tuple(c), w - use, pair, all_triplets)
                c[i] += 3 - use
        if i < 27:
            v = i % 9
            # runs holding i as their lowest real tile: i with two of the next ones, or wilds
            for start in (i - 2, i - 1, i):
                if start < (i // 9) * 9 or start + 2 > (i // 9) * 9 + 8:
                    continue
                need, taken = 0, []
                ok = True
                for k in range(start, start + 3):
                    if k < i:
                        need += 1  # below the lowest real tile: only a wild
                    elif k == i:
                        taken.append(k)
                    elif c[k] > 0 and k not in taken:
                        taken.append(k)
                    else:
                        need += 1
                if not ok or need > w:
                    continue
                for k in taken:
                    c[k] -= 1
                walk(tuple(c), w - need, pair, False)
                for k in taken:
                    c[k] += 1
            del v

    walk(tuple(counts), wild, None, True)
    return found


def judge_win(hand, weaves, variant, self_drawn):
    """(wins, shape rights) of a 14-tile hand with its groups."""
    counts = counts_of(hand)
    chi_groups = any(kind in (1, 2, 4) for kind, *_ in weaves)
    if variant == "hongzhong":
        wild = counts[index(RED)]
        counts[index(RED)] = 0
        ways = splits(counts, wild)
        seven = not weaves and len(hand) == 14 and sum(c % 2 for c in counts) <= wild
        four = wild == 4
        rights = 0x1 | (0x10 if seven else 0) | (0x4000000 if four else 0)
        return bool(ways) or seven or four, rights
    ways = splits(counts, 0)
    pair_258 = any(p != "wild" and value(p % 9 + 1) in (2, 5, 8) for p, _ in ways)
    peng_peng = any(t for _, t in ways) and not chi_groups
    colours = {t >> 4 for t in hand} | {center >> 4 for _, center, *_ in weaves}
    seven = not weaves and len(hand) == 14 and all(c % 2 == 0 for c in counts)
    one_colour = len(colours) == 1 and (bool(ways) or seven)
    all_258 = all(value(t) in (2, 5, 8) for t in hand) and all(
        kind not in (1, 2, 4) and value(center) in (2, 5, 8) for kind, center, *_ in weaves)
    single_on_discard = len(weaves) == 4 and not self_drawn
    rights = 0
    if peng_peng and not seven:
        rights |= 0x2
    if all_258:
        rights |= 0x4
    if one_colour:
        rights |= 0x8
    if seven:
        rights |= 0x20 if 4 in counts else 0x10
    if single_on_discard:
        rights |= 0x40
    if not rights and pair_258:
        rights = 0x1
    return rights != 0, rights


def small_hu(dealt):
    counts = counts_of(dealt)
    rights = 0
    if 4 in counts:
        rights |= 0x4000
    if not any(value(t) in (2, 5, 8) for t in dealt):
        rights |= 0x8000
    if len({t >> 4 for t in dealt}) < 3:
        rights |= 0x10000
    if sum(1 for c in counts if c >= 3) >= 2:
        rights |= 0x20000
    return rights


def bird_count(rules):
    for bit, n in ((0x10, 2), (0x20, 4), (0x40, 6), (0x40000, 1)):
        if rules & bit:
            return n
    return 0


def expected_scores(h):
    winner, provider, rights = h["winner"], h["provider"], h["rights"]
    base = max(1, h["base"])
    win = [0] * 4
    small = [0] * 4
    for c in range(4):
        each = 2 * bin(h["small_hu"][c]).count("1")
        for o in range(4):
            if o != c:
                small[c] += each
                small[o] -= each
    gang = h["gang_points"] if winner is not None else [0] * 4
    if winner is not None:
        r = rights[winner]
        hits = h["bird_hits"]
        self_drawn = provider == winner
        payers = [c for c in range(4) if c != winner and (self_drawn or c == provider)]
        for payer in payers:
            if h["variant"] == "changsha":
                big = bin(r & BIG_CS).count("1") + (1 if r & 0x20 else 0)
                worth = 6 * big if big else (2 if self_drawn else 1)
                pay = worth * (1 + hits[winner] + hits[payer])
            else:
                pay = (4 if r & 0x4000000 else 2) + 2 * hits[winner]
                if r & 0x100:
                    pay *= 3
            win[payer] -= pay
            win[winner] += pay
    return [base * (win[c] + small[c] + gang[c]) for c in range(4)]


def audit(h):
    faults = []
    if not h["clean"]:
        faults.append("the hand did not end cleanly")
    variant = h["variant"]
    if sum(h["total"]) != 0:
        faults.append("scores do not sum to zero")
    every = [t for hand in h["hands"] for t in hand]
    for chair_weaves in h["weaves"]:
        for kind, center, *_ in chair_weaves:
            if kind in (1, 2, 4):
                every += [center - {1: 0, 2: 1, 4: 2}[kind] + k for k in range(3)]
            else:
                every += [center] * (3 if kind == 8 else 4)
    if any(n > 4 for n in counts_of(every)):
        faults.append("a tile more than four times")
    for c in range(4):
        expected = small_hu(h["dealt"][c]) if variant == "changsha" else 0
        if h["small_hu"][c] & ~expected:
            faults.append(f"chair {c} declared small hu {h['small_hu'][c]:#x}, its deal shows {expected:#x}")
    winner = h["winner"]
    if winner is None:
        if h["birds"] or any(h["bird_hits"]):
            faults.append("birds after a drawn game")
    else:
        r = h["rights"][winner]
        wins, shape = judge_win(h["hands"][winner], h["weaves"][winner], variant, h["provider"] == winner)
        if not wins:
            faults.append("the winning hand does not win")
        if variant == "changsha":
            reported = r & CS_SHAPES
            if r & SITUATIONAL and shape == 0x1:
                shape = 0
            if reported != shape:
                faults.append(f"shape rights {reported:#x}, expected {shape:#x}")
        else:
            if r & ~HZ_ALLOWED:
                faults.append(f"rights {r:#x} outside the Hongzhong ones")
            if (r & (0x1 | 0x10 | 0x4000000)) != shape:
                faults.append(f"shape rights {r & 0x4000011:#x}, expected {shape:#x}")
        if len(h["birds"]) > min(10, bird_count(h["rules"])):
            faults.append("too many birds")
        hits = [0] * 4
        for b in h["birds"]:
            v = value(b)
            if variant == "changsha":
                hits[(winner + (v - 1) % 4) % 4] += 1
            elif v in (1, 5, 9):
                hits[winner] += 1
        if hits != h["bird_hits"]:
            faults.append(f"bird hits {h['bird_hits']}, expected {hits}")
    if expected_scores(h) != h["total"]:
        faults.append(f"totals {h['total']}, expected {expected_scores(h)}")
    return faults


def main():
    hands = drawn = bad = 0
    for line in sys.stdin:
        if not line.strip():
            continue
        h = json.loads(line)
        hands += 1
        drawn += h["winner"] is None
        faults = audit(h)
        if faults:
            bad += 1
            if bad <= 20:
                print(f"seed {h['seed']} ({h['variant']}): " + "; ".join(faults))
    print(f"{hands} hands, {drawn} drawn, {bad} disagreeing")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
