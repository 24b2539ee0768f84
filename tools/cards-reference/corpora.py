"""Seeded request corpora for the differential check.

Each corpus is a function (rng, size) -> list of request dicts. Hands are drawn from a
136-tile set (four of each of the 34 kinds) after the weaves have taken their tiles, so
every hand is one the table can hold unless the corpus says otherwise.
"""

import random

import cards_ref as ref

SUIT_INDICES = list(range(27))
ALL_INDICES = list(range(34))
RED_INDEX = ref.card_index(ref.RED_DRAGON)
HAND_LENGTHS = {w: (13 - 3 * w, 14 - 3 * w) for w in range(5)}


# ---------------------------------------------------------------- building blocks

def new_pool(indices=ALL_INDICES):
    return {i: 4 for i in indices}


def take(pool, index, n=1):
    if pool.get(index, 0) < n:
        return False
    pool[index] -= n
    return True


def draw(rng, pool, n):
    tiles = [i for i, c in pool.items() for _ in range(c)]
    if len(tiles) < n:
        return None
    picked = rng.sample(tiles, n)
    for i in picked:
        pool[i] -= 1
    return [ref.index_card(i) for i in picked]


def random_weave(rng, pool, suit_only=False):
    """One laid-down group, taking its tiles from the pool; None when nothing fits."""
    indices = SUIT_INDICES if suit_only else ALL_INDICES
    for _ in range(50):
        kind = rng.choice((0x01, 0x02, 0x04, 0x08, 0x08, 0x10, 0x100, 0x200))
        if kind in (0x01, 0x02, 0x04):
            start = rng.choice([i for i in SUIT_INDICES if i % 9 < 7])
            run = (start, start + 1, start + 2)
            if not all(pool.get(i, 0) >= 1 for i in run):
                continue
            for i in run:
                take(pool, i)
            center = {0x01: start, 0x02: start + 1, 0x04: start + 2}[kind]
            return [kind, ref.index_card(center), rng.randint(0, 1), rng.randint(0, 3)]
        i = rng.choice(indices)
        need = 3 if kind == 0x08 else 4
        if take(pool, i, need):
            return [kind, ref.index_card(i), rng.randint(0, 1), rng.randint(0, 3)]
    return None


def weaves_and_pool(rng, count, indices=ALL_INDICES, suit_only=False):
    pool = new_pool(indices)
    weaves = []
    for _ in range(count):
        w = random_weave(rng, pool, suit_only)
        if w is None:
            break
        weaves.append(w)
    return weaves, pool


def pick_magic(rng):
    return rng.choice((ref.NO_MAGIC, RED_INDEX, rng.randrange(34), rng.randrange(27)))


def requests_for(rng, hand, weaves, magic, ops=None):
    """Every operation on one hand; eat takes a few cards around the hand's own."""
    hand = list(hand)
    ops = ops or ("analyse", "tingCS", "gangTingCS", "gang", "tingHZ", "eat", "sort")
    out = []
    for op in ops:
        if op == "sort":
            out.append({"op": "sort", "cards": hand})
        elif op == "eat":
            probes = {rng.choice(hand) if hand else 0x01, ref.index_card(rng.randrange(34))}
            for card in sorted(probes):
                out.append({"op": "eat", "hand": hand, "card": card, "magic": magic})
        elif op == "tingHZ":
            out.append({"op": "tingHZ", "hand": hand, "weaves": weaves})
        else:
            out.append({"op": op, "hand": hand, "weaves": weaves, "magic": magic})
    return out


# ---------------------------------------------------------------- complete hands

def groups_and_pair(rng, pool, groups, indices=ALL_INDICES, peng_only=False):
    """Cards for `groups` pengs or runs and a pair, taken from the pool; None when they run out."""
    hand = []
    for _g in range(groups):
        if peng_only or rng.random() < 0.4:
            choices = [x for x in indices if pool.get(x, 0) >= 3]
            if not choices:
                return None
            i = rng.choice(choices)
            take(pool, i, 3)
            hand += [ref.index_card(i)] * 3
        else:
            starts = [s for s in indices if s < 27 and s % 9 < 7
                      and all(pool.get(s + k, 0) >= 1 for k in range(3))]
            if not starts:
                return None
            s = rng.choice(starts)
            for k in range(3):
                take(pool, s + k)
                hand.append(ref.index_card(s + k))
    pairs = [x for x in indices if pool.get(x, 0) >= 2]
    if not pairs:
        return None
    i = rng.choice(pairs)
    take(pool, i, 2)
    return hand + [ref.index_card(i)] * 2


def complete_hand(rng, weave_count, indices=ALL_INDICES, peng_only=False, suit_only=False,
                  red_dragons=0):
    """A winning shape (groups + pair) with some red dragons put in for cards it holds."""
    for _ in range(100):
        weaves, pool = weaves_and_pool(rng, weave_count, indices, suit_only)
        if len(weaves) != weave_count:
            continue
        hand = groups_and_pair(rng, pool, 4 - weave_count, indices, peng_only)
        if hand is None:
            continue
        for _r in range(red_dragons):
            j = rng.randrange(len(hand))
            hand[j] = ref.RED_DRAGON
        rng.shuffle(hand)
        return hand, weaves
    raise RuntimeError("could not build a complete hand")


# ---------------------------------------------------------------- corpora

def corpus_random(rng, size):
    """Random legal hands of every length, 0-4 weaves, honours included."""
    out = []
    for n in range(size):
        wc = n % 5
        weaves, pool = weaves_and_pool(rng, wc)
        length = rng.choice(HAND_LENGTHS[len(weaves)])
        hand = draw(rng, pool, length)
        out += requests_for(rng, hand, weaves, pick_magic(rng))
    return out


def corpus_random_suits(rng, size):
    """Random Changsha-like hands: suit cards only, no magic or a suit magic."""
    out = []
    for n in range(size):
        wc = n % 5
        weaves, pool = weaves_and_pool(rng, wc, SUIT_INDICES, suit_only=True)
        hand = draw(rng, pool, rng.choice(HAND_LENGTHS[len(weaves)]))
        magic = rng.choice((ref.NO_MAGIC, rng.randrange(27)))
        out += requests_for(rng, hand, weaves, magic)
    return out


def corpus_red_dragons(rng, size):
    """Hongzhong hands holding 1-5 red dragons (5 is more than a wall holds; still input)."""
    out = []
    for n in range(size):
        reds = 1 + n % 5
        wc = rng.randrange(5)
        weaves, pool = weaves_and_pool(rng, wc, SUIT_INDICES, suit_only=True)
        length = rng.choice([x for x in HAND_LENGTHS[len(weaves)] if x >= reds] or [reds])
        rest = draw(rng, pool, length - reds)
        hand = [ref.RED_DRAGON] * reds + rest
        rng.shuffle(hand)
        out += requests_for(rng, hand, weaves, RED_INDEX)
    return out


def corpus_one_from_win(rng, size):
    """Winning shapes and the same shapes one card short, with and without red dragons."""
    out = []
    for n in range(size):
        wc = n % 5
        reds = rng.choice((0, 0, 1, 2, 3))
        hand, weaves = complete_hand(rng, wc, SUIT_INDICES, suit_only=True, red_dragons=reds)
        magic = rng.choice((ref.NO_MAGIC, RED_INDEX, ref.card_index(rng.choice(hand))))
        out += requests_for(rng, hand, weaves, magic, ("analyse", "gang", "gangTingCS"))
        short = list(hand)
        short.pop(rng.randrange(len(short)))
        out += requests_for(rng, short, weaves, magic)
    return out


def corpus_seven_pairs(rng, size):
    out = []
    for _n in range(size):
        pool = new_pool(SUIT_INDICES if rng.random() < 0.7 else ALL_INDICES)
        hand = []
        while len(hand) < 14:
            i = rng.choice([x for x, c in pool.items() if c >= 2])
            take(pool, i, 2)
            hand += [ref.index_card(i)] * 2
        for _r in range(rng.choice((0, 0, 1, 2))):
            hand[rng.randrange(14)] = ref.RED_DRAGON
        magic = rng.choice((ref.NO_MAGIC, RED_INDEX, ref.card_index(rng.choice(hand))))
        out += requests_for(rng, hand, [], magic, ("analyse", "gang", "gangTingCS"))
        short = list(hand)
        short.pop(rng.randrange(14))
        out += requests_for(rng, short, [], magic)
    return out


def corpus_one_colour(rng, size):
    out = []
    for n in range(size):
        suit = rng.randrange(3)
        indices = list(range(suit * 9, suit * 9 + 9))
        wc = n % 5
        if rng.random() < 0.5:
            hand, weaves = complete_hand(rng, wc, indices, suit_only=True)
            if rng.random() < 0.5:
                hand.pop(rng.randrange(len(hand)))
        else:
            weaves, pool = weaves_and_pool(rng, wc, indices, suit_only=True)
            weaves = [w for w in weaves if ref.card_index(w[1]) in indices]
            hand = draw(rng, pool, rng.choice(HAND_LENGTHS[len(weaves)]))
        magic = rng.choice((ref.NO_MAGIC, RED_INDEX, rng.choice(indices), rng.randrange(27)))
        if magic == RED_INDEX and rng.random() < 0.5 and hand:
            hand[rng.randrange(len(hand))] = ref.RED_DRAGON
        out += requests_for(rng, hand, weaves, magic)
    return out


def corpus_all_peng(rng, size):
    out = []
    for n in range(size):
        wc = n % 5
        hand, weaves = complete_hand(rng, wc, peng_only=True)
        magic = rng.choice((ref.NO_MAGIC, RED_INDEX, ref.card_index(rng.choice(hand))))
        out += requests_for(rng, hand, weaves, magic, ("analyse", "gang", "gangTingCS"))
        hand.pop(rng.randrange(len(hand)))
        out += requests_for(rng, hand, weaves, magic)
    return out


def corpus_suit_magic(rng, size):
    """A suit card is the magic card and the hand holds 1-4 of it."""
    out = []
    for n in range(size):
        magic = rng.randrange(27)
        wc = rng.randrange(5)
        weaves, pool = weaves_and_pool(rng, wc)
        copies = min(1 + n % 4, pool.get(magic, 0))
        take(pool, magic, copies)
        length = rng.choice(HAND_LENGTHS[len(weaves)])
        hand = [ref.index_card(magic)] * min(copies, length)
        hand += draw(rng, pool, length - len(hand))
        rng.shuffle(hand)
        out += requests_for(rng, hand, weaves, magic)
    return out


def corpus_dense(rng, size):
    """Hard hands: few kinds held three or four deep, near a suit's edge, many candidates."""
    out = []
    for n in range(size):
        wc = n % 3
        weaves, pool = weaves_and_pool(rng, wc, SUIT_INDICES, suit_only=True)
        suit = rng.randrange(3)
        window = [i for i in range(suit * 9, suit * 9 + 9) if pool.get(i, 0)]
        length = rng.choice(HAND_LENGTHS[len(weaves)])
        hand = []
        while len(hand) < length and window:
            i = rng.choice(window)
            hand.append(ref.index_card(i))
            pool[i] -= 1
            if not pool[i]:
                window.remove(i)
        magic = rng.choice((ref.NO_MAGIC, RED_INDEX, rng.choice(range(suit * 9, suit * 9 + 9))))
        out += requests_for(rng, hand, weaves, magic)
    return out


def corpus_any_length(rng, size):
    """Every hand length 0-14 with any weave count: the refusals of AnalyseCard included."""
    out = []
    for _n in range(size):
        wc = rng.randrange(5)
        weaves, pool = weaves_and_pool(rng, wc)
        hand = draw(rng, pool, rng.randrange(15))
        out += requests_for(rng, hand, weaves, pick_magic(rng))
    return out


def corpus_invalid(rng, size):
    """Requests the tool must refuse with an error line."""
    good_hand = [1, 1, 2, 3, 4, 0x35]
    base = {"op": "analyse", "hand": good_hand, "weaves": [], "magic": 34}
    bad_cards = [0, 0x0A, 0x10, 0x1A, 0x20, 0x2F, 0x30, 0x38, 0x3F, 0x40, 0x41, 0xFF, -1, 256,
                 1.5, "1", None, True]
    out = []
    for n in range(size):
        choice = n % 12
        req = dict(base)
        req["op"] = rng.choice(("analyse", "tingCS", "gangTingCS", "gang"))
        if choice == 0:
            req["hand"] = good_hand[:3] + [rng.choice(bad_cards)] + good_hand[3:]
        elif choice == 1:
            req["hand"] = rng.choice(([1] * rng.randint(15, 20), [0x35] * rng.randint(6, 14),
                                      [2, 3] + [0x19] * rng.randint(6, 12)))
        elif choice == 2:
            req["magic"] = rng.choice((35, 36, 255, -1, 1.0, "31", None, True, [31]))
        elif choice == 3:
            req.pop(rng.choice(("hand", "weaves", "magic")))
        elif choice == 4:
            req["weaves"] = [[8, 1, 1, 0]] * rng.randint(5, 7)
        elif choice == 5:
            req["weaves"] = [[rng.choice((0, 3, 0x20, 0x40, 0x80, 0x18, 0x400, -1)), 1, 1, 0]]
        elif choice == 6:
            req["weaves"] = [[8, rng.choice(bad_cards), 1, 0]]
        elif choice == 7:
            req["weaves"] = [rng.choice(([8, 1, 1], [8, 1, 1, 0, 0], 8, {"k": 8},
                                         [8, 1, 256, 0], [8, 1, 1, 65536], [8, 1, -1, 0]))]
        elif choice == 8:
            req = {"op": "eat", "hand": good_hand, "card": rng.choice(bad_cards), "magic": 34}
        elif choice == 9:
            req = {"op": "sort", "cards": rng.choice(([1] * 15, [1, 0], [0x38], "abc", None))}
        elif choice == 10:
            req = rng.choice(({"op": "nope"}, {"hand": [1]}, [], 5, "analyse",
                              {"op": "tingHZ", "hand": [1, 2]}, {"op": 7}))
        else:
            req = "!raw!" + rng.choice(("", "{", "{\"op\":", "not json", "{\"op\":\"sort\"}x",
                                        "[1,2", "{\"op\":\"sort\",\"cards\":[1,]}"))
        out.append(req)
    return out


def corpus_odd_weaves(rng, size):
    """Weaves of any known kind on any card, tiles not taken from the wall: chi weaves past a
    suit's edge, pengs of the magic card, bu and CS gangs, repeated weaves."""
    kinds = (0x01, 0x02, 0x04, 0x08, 0x10, 0x100, 0x200)
    out = []
    for n in range(size):
        wc = n % 5
        magic = pick_magic(rng)
        weaves = []
        for _w in range(wc):
            center = ref.index_card(rng.choice((rng.randrange(34), magic % 34, 0, 8, 26)))
            weaves.append([rng.choice(kinds), center, rng.randint(0, 1), rng.randint(0, 3)])
        if weaves and rng.random() < 0.2:
            weaves[-1] = list(weaves[0])
        pool = new_pool()
        hand = groups_and_pair(rng, pool, 4 - wc) if n % 2 else None
        if hand is None:
            hand = draw(rng, pool, rng.choice(HAND_LENGTHS[wc]))
        elif rng.random() < 0.5:
            hand.pop(rng.randrange(len(hand)))
        rng.shuffle(hand)
        out += requests_for(rng, hand, weaves, magic)
    return out


def corpus_edges(rng, size):
    """Hand-picked shapes around the places where the rules could be read two ways."""
    del rng, size
    w4 = [[8, 0x01, 1, 0], [8, 0x02, 1, 1], [0x10, 0x03, 0, 2], [0x01, 0x04, 1, 3]]
    hands = [
        # (hand, weaves, magic)
        ([0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x03, 0x03, 0x03, 0x04, 0x05, 0x06, 0x07, 0x07],
         [], 34),
        ([0x35, 0x35], w4, RED_INDEX),
        ([0x35, 0x09], w4, RED_INDEX),
        ([0x09, 0x35], w4, RED_INDEX),
        ([0x01, 0x01], w4, 0),
        ([0x01, 0x02], w4, 0),
        ([0x02, 0x01], w4, 1),
        ([0x05, 0x06], w4, 34),
        ([0x37, 0x37], w4, 34),
        # Bu and CS gang weaves carry no cards in a split.
        ([0x11, 0x11], [[0x100, 0x05, 0, 0], [0x200, 0x06, 0, 0], [0x08, 0x07, 1, 0],
                        [0x04, 0x09, 1, 0]], 34),
        # The only completion is an honour.
        ([0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x31], [], 34),
        # Four of a kind plus the same card drawn (a fifth copy is still tried).
        ([0x01, 0x01, 0x01, 0x01, 0x12, 0x13, 0x14, 0x22, 0x23, 0x24, 0x26, 0x26, 0x29], [], 34),
        ([0x01, 0x01, 0x01, 0x01, 0x11, 0x11, 0x21, 0x21], [], 34),
        # Gang search: five entries available, magic quad, magic card on a peng weave.
        ([0x01] * 4 + [0x02] * 4 + [0x03] * 4 + [0x04, 0x05],
         [[8, 0x04, 1, 0], [8, 0x05, 1, 0], [8, 0x06, 1, 0], [8, 0x07, 1, 0]], 34),
        ([0x01] * 4 + [0x02] * 4 + [0x05], [[8, 0x05, 1, 0]], 0),
        ([0x01] * 4 + [0x05, 0x06], [[8, 0x05, 1, 0], [8, 0x06, 1, 0]], 4),
        # Gang-waiting: a quad below a card that upgrades a peng; the quad is the magic card.
        ([0x01] * 4 + [0x07, 0x12, 0x13, 0x14, 0x22, 0x22], [[8, 0x07, 1, 0]], 34),
        ([0x01] * 4 + [0x12, 0x13, 0x14, 0x22, 0x22, 0x25], [[8, 0x07, 1, 0]], 0),
        ([0x35] * 4 + [0x12, 0x13, 0x14, 0x22, 0x22, 0x25], [[8, 0x07, 1, 0]], RED_INDEX),
        # Four of a kind beside four weaves: no room for the gang.
        ([0x01] * 4, [[8, 0x02, 1, 0], [8, 0x03, 1, 0], [8, 0x04, 1, 0], [8, 0x05, 1, 0]], 34),
        # One colour decided by magic cards and weaves alone.
        ([0x35, 0x35, 0x35, 0x35], [[8, 0x11, 1, 0], [8, 0x12, 1, 0], [8, 0x13, 1, 0]],
         RED_INDEX),
        ([0x35], [[8, 0x11, 1, 0], [8, 0x12, 1, 0], [8, 0x13, 1, 0], [8, 0x14, 1, 0]],
         RED_INDEX),
        ([0x35], [[8, 0x11, 1, 0], [8, 0x12, 1, 0], [8, 0x13, 1, 0], [8, 0x24, 1, 0]],
         RED_INDEX),
        ([0x31, 0x31, 0x31, 0x32, 0x32, 0x32, 0x33, 0x33, 0x33, 0x34, 0x34, 0x34, 0x36], [], 4),
        # Many wild cards: second peng candidates, long chi loops, magic stand-ins everywhere.
        ([0x35] * 5 + [0x01, 0x02, 0x09, 0x11, 0x19, 0x21, 0x29, 0x31], [], RED_INDEX),
        ([0x35] * 5 + [0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06], [], RED_INDEX),
        ([0x35] * 5 + [0x05, 0x05, 0x05, 0x05, 0x05, 0x06, 0x07, 0x08], [], RED_INDEX),
        ([0x35] * 5 + [0x12, 0x13, 0x14, 0x15, 0x16, 0x16, 0x16, 0x16], [], RED_INDEX),
        ([0x35] * 4 + [0x12, 0x13, 0x14, 0x15, 0x16, 0x16, 0x16, 0x16, 0x17], [], RED_INDEX),
        ([0x05] * 4 + [0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x09, 0x11], [], 4),
        ([0x05] * 4 + [0x04, 0x04, 0x06, 0x06, 0x03, 0x07], [[8, 0x31, 1, 0]], 4),
        ([0x09] * 3 + [0x07, 0x08, 0x19, 0x19], [[1, 0x11, 1, 0], [2, 0x22, 1, 0]], 8),
        # Magic index is the first index of a suit or the last one.
        ([0x01, 0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x15, 0x15, 0x16, 0x17, 0x29, 0x29], [], 0),
        ([0x29, 0x29, 0x28, 0x27, 0x11, 0x12, 0x13, 0x15, 0x15, 0x16, 0x17, 0x01, 0x01], [], 26),
        ([0x37, 0x37, 0x37, 0x01, 0x02, 0x03, 0x05], [[8, 0x11, 1, 0], [8, 0x12, 1, 0]], 33),
    ]
    out = [{"op": "sort", "cards": [0x05, 0x31, 0x12]},
           {"op": "sort", "cards": [0x37, 0x29, 0x31, 0x01, 0x19, 0x35, 0x11, 0x09, 0x21]},
           {"op": "eat", "hand": [0x16, 0x17], "card": 0x18, "magic": 34},
           {"op": "eat", "hand": [0x17, 0x18, 0x11, 0x12], "card": 0x19, "magic": 34},
           {"op": "eat", "hand": [0x12, 0x14, 0x15, 0x11], "card": 0x13, "magic": 34},
           {"op": "eat", "hand": [0x12, 0x14, 0x15, 0x11], "card": 0x13, "magic": 13},
           {"op": "eat", "hand": [0x12, 0x14, 0x15, 0x11], "card": 0x13, "magic": 9},
           {"op": "eat", "hand": [0x12, 0x14, 0x15, 0x11], "card": 0x13, "magic": 12},
           {"op": "eat", "hand": [0x12, 0x14], "card": 0x13, "magic": 11},
           {"op": "eat", "hand": [0x32, 0x33], "card": 0x31, "magic": 34},
           {"op": "eat", "hand": [0x08, 0x09, 0x11, 0x12], "card": 0x13, "magic": 34}]
    for hand, weaves, magic in hands:
        out += requests_for(random.Random(0), hand, weaves, magic)
        for other in (34, RED_INDEX):
            if other != magic:
                out += requests_for(random.Random(1), hand, weaves, other,
                                    ("analyse", "tingCS", "gangTingCS", "gang"))
    return out


CORPORA = {
    "edges": (corpus_edges, 1),
    "random": (corpus_random, 6000),
    "random-suits": (corpus_random_suits, 6000),
    "any-length": (corpus_any_length, 3000),
    "red-dragons": (corpus_red_dragons, 1500),
    "one-from-win": (corpus_one_from_win, 4000),
    "seven-pairs": (corpus_seven_pairs, 1500),
    "one-colour": (corpus_one_colour, 3000),
    "all-peng": (corpus_all_peng, 2000),
    "suit-magic": (corpus_suit_magic, 2000),
    "dense": (corpus_dense, 2000),
    "odd-weaves": (corpus_odd_weaves, 3000),
    "invalid": (corpus_invalid, 1200),
}


def build(name, seed, scale=1.0):
    fn, size = CORPORA[name]
    rng = random.Random(f"{seed}:{name}")
    return fn(rng, max(1, int(size * scale)))
