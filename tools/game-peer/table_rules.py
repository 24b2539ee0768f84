"""What the table may offer a seat, judged with the independent card logic.

Hands are lists of card bytes, weaves (kind, center, public, provide) tuples. The card tests come
from tools/cards-reference (a second reading of the card rules); the win shapes, small hu, birds
and scores from tools/rules-audit (a reading of server/game/RULES.md). Neither is our C++ code.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "cards-reference"))
sys.path.insert(0, os.path.join(HERE, "..", "rules-audit"))

import audit as rules_book  # noqa: E402
import cards_ref  # noqa: E402
import table_proto as tp  # noqa: E402

RED_INDEX = cards_ref.card_index(tp.RED_DRAGON)


def counts_of(cards):
    return cards_ref.count_vector(cards)


def as_ref_weaves(weaves):
    return [[w[0], w[1], w[2], w[3]] for w in weaves]


def hz_wins(hand, weaves):
    """A Hongzhong hand of 14 (with its groups) wins: groups and a pair with red dragons wild,
    seven pairs with red dragons filling pairs, or four red dragons."""
    counts = counts_of(hand)
    if counts[RED_INDEX] == 4:
        return True
    logic = cards_ref.Logic(RED_INDEX)
    ok, _ = logic.analyse_card(counts, as_ref_weaves(weaves))
    if ok:
        return True
    if weaves or len(hand) != 14:
        return False
    odd = sum(1 for i in range(34) if i != RED_INDEX and counts[i] % 2)
    return odd <= counts[RED_INDEX]


def hz_waiting(hand, weaves):
    """The client's waiting hint for a Hongzhong hand of 13 - 3 x groups."""
    return cards_ref.Logic().get_ting_card_hz(counts_of(hand), as_ref_weaves(weaves))


def cs_wins(hand, weaves, self_drawn):
    ok, _ = rules_book.judge_win(list(hand), [tuple(w) for w in weaves], "changsha", self_drawn)
    return ok


def wins(variant, hand, weaves, self_drawn):
    if variant == "hongzhong":
        return hz_wins(hand, weaves)
    return cs_wins(hand, weaves, self_drawn)


def second_opinion(variant, hand, weaves, self_drawn):
    """The rule book's own recursive split, to catch a disagreement between the two readers."""
    ok, _ = rules_book.judge_win(list(hand), [tuple(w) for w in weaves], variant, self_drawn)
    return ok


def gang_cards(hand, weaves):
    """Cards on which the seat may declare a gang after its draw: concealed fours, added gangs."""
    found = []
    counts = counts_of(hand)
    for i in range(34):
        if counts[i] == 4 and i != RED_INDEX:
            found.append(cards_ref.index_card(i))
    for w in weaves:
        if w[0] == tp.PENG and counts[cards_ref.card_index(w[1])] >= 1:
            found.append(w[1])
    return found


def chi_mask(hand, card):
    return cards_ref.Logic().estimate_eat_card(counts_of(hand), card)


def small_hu_rights(dealt):
    return rules_book.small_hu(dealt)


def cs_still_waiting_after(hand, weaves, card, on_discard):
    """A CS gang on `card` keeps the hand waiting (the offer's condition)."""
    rest = list(hand)
    if on_discard:
        for _ in range(3):
            rest.remove(card)
        new_weaves = list(weaves) + [(tp.CS_GANG, card, 1, 0)]
    elif any(w[0] == tp.PENG and w[1] == card for w in weaves):
        rest.remove(card)
        new_weaves = [((tp.CS_GANG, card, 1, 0) if (w[0] == tp.PENG and w[1] == card) else w) for w in weaves]
    else:
        for _ in range(4):
            rest.remove(card)
        new_weaves = list(weaves) + [(tp.CS_GANG, card, 0, 0)]
    return cards_ref.Logic().is_ting_card_cs(counts_of(rest), as_ref_weaves(new_weaves))


def bird_hits(variant, winner, birds):
    hits = [0] * 4
    for b in birds:
        v = b & 0x0F
        if variant == "changsha":
            hits[(winner + (v - 1) % 4) % 4] += 1
        elif v in (1, 5, 9):
            hits[winner] += 1
    return hits


def bird_count(rules):
    return rules_book.bird_count(rules)


def expected_totals(variant, end, winner, provider, multiple):
    """Every chair's total as the rule book computes it from the settlement's own facts."""
    hand = {
        "winner": winner, "provider": provider, "rights": end["right_c"], "base": multiple,
        "small_hu": end["right_a"], "gang_points": end["gang_score"], "bird_hits": end["bird_hits"],
        "variant": "changsha" if variant == "changsha" else "hongzhong",
    }
    return rules_book.expected_scores(hand)


def win_rights(variant, hand, weaves, self_drawn):
    _ok, rights = rules_book.judge_win(list(hand), [tuple(w) for w in weaves], variant, self_drawn)
    return rights
