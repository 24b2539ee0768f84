"""Reference card logic, written from the card rules independently of the C++ code, for
differential checks.

Deliberately slow and plain: every step mirrors one rule, so that a disagreement with the C++
tool points at a rule, not at an optimisation. Only the
operations the kqmj-cards tool exposes are here.
"""

NO_MAGIC = 34
MAX_HAND = 14

ACT_CHI_LEFT = 0x01
ACT_CHI_CENTER = 0x02
ACT_CHI_RIGHT = 0x04
ACT_PENG = 0x08
ACT_GANG = 0x10
CHI_BITS = 0x07
RED_DRAGON = 0x35


# ---------------------------------------------------------------- card bytes and indices

def is_valid_card(card):
    colour, value = card >> 4, card & 0x0F
    if 0 <= colour <= 2:
        return 1 <= value <= 9
    if colour == 3:
        return 1 <= value <= 7
    return False


def card_index(card):
    return (card >> 4) * 9 + (card & 0x0F) - 1


def index_card(index):
    return ((index // 9) << 4) | (index % 9 + 1)


def colour_of(card):
    # Raw colour 0-3; the public GetCardColor adds one, which only matters for image names.
    return card >> 4


def value_of(card):
    return card & 0x0F


def count_vector(cards):
    counts = [0] * 34
    for card in cards:
        counts[card_index(card)] += 1
    return counts


class Logic:
    """The rule engine; its only state is the magic index."""

    # Set pruned to False to run the enumeration step by step as the rules give it (slow on hands
    # with several magic cards; `compare.py --literal` uses it).
    pruned = True

    def __init__(self, magic=NO_MAGIC):
        self.magic = magic

    def has_magic(self):
        return self.magic != NO_MAGIC

    def is_magic_card(self, card):
        return self.has_magic() and card_index(card) == self.magic

    # ------------------------------------------------------------ weave cards

    @staticmethod
    def weave_cards(kind, center):
        # The kind is read as one byte, so bu and CS gang weaves yield no cards.
        k = kind & 0xFF
        c = center
        if k == 0x01:
            out = [c, c + 1, c + 2]
        elif k == 0x02:
            out = [c, c - 1, c + 1]
        elif k == 0x04:
            out = [c, c - 1, c - 2]
        elif k == 0x08:
            out = [c, c, c]
        elif k == 0x10:
            out = [c, c, c, c]
        else:
            out = []
        out = [x & 0xFF for x in out]
        return out + [0] * (4 - len(out))

    # ------------------------------------------------------------ sorting

    @staticmethod
    def sort_card_list(cards):
        """Returns (ok, cards). Bubble sort by key; honours have negative keys."""
        cards = list(cards)
        n = len(cards)
        if n == 0 or n > MAX_HAND:
            return False, cards

        def key(b):
            return b if b <= 0x30 else b - 0x40

        last = n - 1
        swapped = True
        while swapped and last > 0:
            swapped = False
            for j in range(last):
                if key(cards[j]) > key(cards[j + 1]):
                    cards[j], cards[j + 1] = cards[j + 1], cards[j]
                    swapped = True
            last -= 1
        return True, cards

    # ------------------------------------------------------------ chi / gang

    def estimate_eat_card(self, counts, card):
        if card >= 0x31 or self.is_magic_card(card):
            return 0
        i = card_index(card)
        v = i % 9
        result = 0
        for k, mask in ((0, ACT_CHI_LEFT), (1, ACT_CHI_CENTER), (2, ACT_CHI_RIGHT)):
            s = i - k
            if not (v >= k and v - k < 7):
                continue
            if self.has_magic() and s <= self.magic <= s + 2:
                continue
            if all(counts[x] > 0 for x in (s, s + 1, s + 2) if x != i):
                result |= mask
        return result

    def analyse_gang_card(self, counts, weaves):
        cards = []
        mask = 0
        for i in range(34):
            if i == self.magic:
                continue
            if counts[i] == 4 and len(cards) < 4:
                cards.append(index_card(i))
                mask = ACT_GANG
        for kind, center, _public, _provider in weaves:
            if kind == ACT_PENG and counts[card_index(center)] == 1 and len(cards) < 4:
                cards.append(center)
                mask = ACT_GANG
        return mask, cards

    # ------------------------------------------------------------ the hand split

    def _weave_group(self, weave):
        kind, center = weave[0], weave[1]
        return kind, center, self.weave_cards(kind, center)

    def _candidates(self, counts):
        magic = self.magic
        copy = list(counts)
        if self.has_magic():
            m = counts[magic]
            if copy[magic] != 0:
                copy[magic] = 1
        else:
            m = 0
        cands = []  # (kind, centre card, card indices, valid indices)
        for i in range(34):
            if copy[i] + m > 2:
                valid = [i if copy[i] >= need else magic for need in (1, 2, 3)]
                cands.append((ACT_PENG, index_card(i), [i, i, i], valid))
                if copy[i] + m > 5:
                    first = i if copy[i] >= 4 else magic
                    cands.append((ACT_PENG, index_card(i), [i, i, i], [first, magic, magic]))
            if i < 25 and i % 9 < 7 and m + copy[i] + copy[i + 1] + copy[i + 2] > 2:
                c = [0 if (i + k) == magic else copy[i + k] for k in range(3)]
                g = m
                while c[0] + c[1] + c[2] + g > 2:
                    valid = []
                    for k in range(3):
                        if c[k] > 0:
                            valid.append(i + k)
                            c[k] -= 1
                        else:
                            valid.append(magic)
                            g -= 1
                    if g < 0:
                        break
                    cands.append((0x01, index_card(i), [i, i + 1, i + 2], valid))
        return cands

    def _find_pair(self, rest):
        """The pair among the two cards left: (pair index, magic pair) or None."""
        magic = self.magic
        found = None
        for i in range(34):
            if rest[i] == 2:
                return i, i == magic
            if self.has_magic() and i != magic and rest[i] + rest[magic] == 2:
                found = (i, True)
        return found

    def _pair_only(self, counts, weaves):
        magic = self.magic
        eye = None
        for i in range(34):
            if counts[i] == 2 or (self.has_magic() and i != magic and counts[magic] + counts[i] == 2):
                eye = i
                break
        if eye is None:
            return []
        magic_eye = counts[eye] < 2 or eye == magic
        if self.has_magic() and counts[magic] == 2:
            eye, magic_eye = magic, True
        stand_ins = [0] * 34
        if magic_eye:
            stand_ins[eye] = 1
        groups = [self._weave_group(w) for w in weaves]
        return [make_item(index_card(eye), magic_eye, groups, stand_ins)]

    def analyse_card(self, counts, weaves):
        """Returns (ok, items) with items in the order they are appended."""
        n = sum(counts)
        if n < 2 or n > MAX_HAND or (n - 2) % 3 != 0:
            return False, []
        less = (n - 2) // 3
        if less + len(weaves) != 4:
            return False, []
        if less == 0:
            items = self._pair_only(counts, weaves)
            return bool(items), items

        cands = self._candidates(counts)
        items = []
        if len(cands) < less:
            return False, items

        if self.pruned:
            items = self._pruned_items(counts, weaves, cands, less)
            return bool(items), items

        pos = list(range(less))
        while True:
            item = self._try_combination(counts, weaves, [cands[p] for p in pos])
            if item is not None:
                items.append(item)
            # Next combination, exactly as the rules describe it.
            if pos[-1] < len(cands) - 1:
                pos[-1] += 1
                continue
            p = None
            for q in range(less - 1, 0, -1):
                if pos[q - 1] != pos[q] - 1:
                    p = q
                    break
            if p is None:
                break
            pos[p - 1] += 1
            for q in range(p, less):
                pos[q] = pos[q - 1] + 1
        return bool(items), items

    def _pruned_items(self, counts, weaves, cands, less):
        """The same items in the same order as the literal enumeration, without visiting
        combinations whose leading candidates already run out of cards: the slots are taken in
        candidate order, so a prefix that fails makes every combination it starts fail."""
        items = []

        def walk(start, depth, rest, chosen, picked):
            if depth == less:
                item = self._finish(weaves, chosen, picked, rest)
                if item is not None:
                    items.append(item)
                return
            for p in range(start, len(cands) - (less - depth) + 1):
                after = list(rest)
                used = self._take_slots(after, cands[p][3])
                if used is None:
                    continue
                walk(p + 1, depth + 1, after, chosen + [cands[p]], picked + [used])

        walk(0, 0, list(counts), [], [])
        return items

    def _take_slots(self, rest, valid):
        """Takes one candidate's slots from the rest: the index each slot really took, or None."""
        magic = self.magic
        used = []
        for v in valid:
            # With no magic card a slot meant for one names index 34, which no hand holds.
            if v < 34 and rest[v] > 0:
                rest[v] -= 1
                used.append(v)
            elif self.has_magic() and rest[magic] > 0:
                # Recorded for this combination only; the candidate keeps its own slots.
                rest[magic] -= 1
                used.append(magic)
            else:
                return None
        return used

    def _try_combination(self, counts, weaves, chosen):
        rest = list(counts)
        picked = []
        for cand in chosen:
            used = self._take_slots(rest, cand[3])
            if used is None:
                return None
            picked.append(used)
        return self._finish(weaves, chosen, picked, rest)

    def _finish(self, weaves, chosen, picked, rest):
        magic = self.magic
        pair = self._find_pair(rest)
        if pair is None:
            return None
        eye, magic_eye = pair
        stand_ins = [0] * 34
        groups = [self._weave_group(w) for w in weaves]
        for (kind, center, idx, _valid), used in zip(chosen, picked):
            for own, v in zip(idx, used):
                if v == magic:
                    stand_ins[own] = 1
            groups.append((kind, center, [index_card(v) for v in used] + [0]))
        if magic_eye:
            stand_ins[eye] = 1
        return make_item(index_card(eye), magic_eye, groups, stand_ins)

    # ------------------------------------------------------------ hand types

    @staticmethod
    def is_peng_peng(item):
        return all(k & CHI_BITS == 0 for k in item["kinds"])

    def is_qing_yi_se(self, counts, weaves, current):
        colour = None
        for i in range(34):
            if i == self.magic or counts[i] == 0:
                continue
            if colour is None:
                colour = i // 9
            elif i // 9 != colour:
                return False
        if colour is None:
            if not self.has_magic() or counts[self.magic] == 0 or not weaves:
                return False
            colour = colour_of(weaves[0][1])
        if colour_of(current) != colour and not self.is_magic_card(current):
            return False
        return all(colour_of(w[1]) == colour for w in weaves)

    def is_qi_xiao_dui(self, counts, weaves, current):
        if weaves:
            return False
        copy = list(counts)
        copy[card_index(current)] += 1
        odd = sum(1 for i in range(34) if i != self.magic and copy[i] in (1, 3))
        if not self.has_magic():
            return odd == 0
        return odd <= copy[self.magic]

    def is_dan_diao(self, counts, current):
        copy = list(counts)
        copy[card_index(current)] += 1
        others = [i for i in range(34) if i != self.magic]
        total = sum(copy[i] for i in others)
        return total == 2 and any(copy[i] == 2 for i in others)

    # ------------------------------------------------------------ waiting searches

    def is_ting_card_cs(self, counts, weaves):
        counts = list(counts)
        for i in range(27):
            c = index_card(i)
            if self.is_qi_xiao_dui(counts, weaves, c):
                return True
            if len(weaves) == 4 and self.is_dan_diao(counts, c):
                return True
            counts[i] += 1
            _ok, items = self.analyse_card(counts, weaves)
            if any(self.is_peng_peng(it) for it in items):
                return True
            if self.is_qing_yi_se(counts, weaves, c):
                return True
            if any(value_of(it["eye"]) in (2, 5, 8) for it in items):
                return True
            counts[i] -= 1
        return False

    def is_gang_ting_cs(self, counts, weaves):
        counts = list(counts)
        weaves = [list(w) for w in weaves]
        done = False
        for i in range(34):
            if counts[i] == 1 and any(w[0] == ACT_PENG and w[1] == index_card(i) for w in weaves):
                counts[i] -= 1
                done = True
                break
        if not done:
            for i in range(34):
                if counts[i] == 4:
                    # Four of a card beside four weaves is more than a hand holds and the
                    # weave list has no fifth place: refused like any other bad input.
                    if len(weaves) == 4:
                        return False
                    weaves.append([ACT_GANG, index_card(i), 1, 0])
                    counts[i] -= 4
                    break
        return self.is_ting_card_cs(counts, weaves)

    def get_ting_card_hz(self, counts, weaves):
        self.magic = card_index(RED_DRAGON)
        copy = list(counts)
        copy[self.magic] += 1
        _ok, items = self.analyse_card(copy, weaves)
        marked = [0] * 34
        for it in items:
            if it["eye"] == RED_DRAGON:
                marked = [1] * 34
            else:
                marked = [a | b for a, b in zip(marked, it["standIns"])]
        out = [index_card(i) for i in range(27) if marked[i]]
        if out:
            out.append(RED_DRAGON)
        return out


def make_item(eye, magic_eye, groups, stand_ins):
    assert len(groups) == 4
    return {
        "eye": eye,
        "magicEye": magic_eye,
        "kinds": [g[0] for g in groups],
        "centers": [g[1] for g in groups],
        "cards": [list(g[2][:4]) for g in groups],
        "standIns": stand_ins,
    }
