"""The kqmj-cards request/answer format on top of the reference logic.

Validation follows the tool's contract (valid card bytes, at most 14 cards and at most five
copies of one card in a hand, at most four weaves of a known kind, magic 0-34); the comparison only checks that both sides refuse the
same requests, not the wording of the refusal.
"""

import json

import cards_ref as ref

WEAVE_KINDS = (0x01, 0x02, 0x04, 0x08, 0x10, 0x100, 0x200)
OPS = ("analyse", "tingHZ", "tingCS", "gangTingCS", "eat", "gang", "sort")


class Refused(Exception):
    pass


def _int(value, lo, hi, what):
    if isinstance(value, bool) or not isinstance(value, int) or not lo <= value <= hi:
        raise Refused(f"{what} must be an integer {lo}-{hi}")
    return value


def _cards(req, key):
    if key not in req:
        raise Refused(f'"{key}" is missing')
    cards = req[key]
    if not isinstance(cards, list):
        raise Refused(f'"{key}" must be an array of cards')
    if len(cards) > ref.MAX_HAND:
        raise Refused(f'"{key}" holds more than 14 cards')
    for card in cards:
        _int(card, 0, 255, key)
        if not ref.is_valid_card(card):
            raise Refused(f"{key}: {card} is not a card")
    # A hand (not a list to sort) is refused beyond five copies of one card: four from the
    # wall and one tried on top of them.
    if key == "hand" and any(cards.count(c) > 5 for c in cards):
        raise Refused(f'"{key}" holds more than five copies of a card')
    return list(cards)


def _weaves(req):
    # The tool takes a missing weave list as no weaves.
    weaves = req.get("weaves", [])
    if not isinstance(weaves, list):
        raise Refused('"weaves" must be an array')
    if len(weaves) > 4:
        raise Refused('"weaves" holds more than four weaves')
    out = []
    for w in weaves:
        if not isinstance(w, list) or len(w) != 4:
            raise Refused("a weave must be [kind,center,public,provider]")
        kind = _int(w[0], 0, 0xFFFFFFFF, "weave kind")
        if kind not in WEAVE_KINDS:
            raise Refused("weave kind must be one of 1, 2, 4, 8, 16, 256, 512")
        center = _int(w[1], 0, 255, "weave center")
        if not ref.is_valid_card(center):
            raise Refused(f"weave center: {center} is not a card")
        out.append((kind, center, _int(w[2], 0, 255, "weave public"),
                    _int(w[3], 0, 65535, "weave provider")))
    return out


def _magic(req):
    if "magic" not in req:
        raise Refused('"magic" is missing')
    return _int(req["magic"], 0, 34, '"magic"')


def answer(req):
    """One request (parsed JSON) to one answer object."""
    if not isinstance(req, dict):
        raise Refused("a request must be a JSON object")
    op = req.get("op")
    if op not in OPS:
        raise Refused(f"unknown op {op!r}")

    if op == "sort":
        _ok, cards = ref.Logic.sort_card_list(_cards(req, "cards"))
        return {"cards": cards}

    hand = _cards(req, "hand")
    if op == "eat":
        card = _int(req.get("card"), 0, 255, '"card"')
        if not ref.is_valid_card(card):
            raise Refused(f'"card": {card} is not a card')
        logic = ref.Logic(_magic(req))
        return {"mask": logic.estimate_eat_card(ref.count_vector(hand), card)}

    weaves = _weaves(req)
    counts = ref.count_vector(hand)
    if op == "tingHZ":
        return {"cards": ref.Logic().get_ting_card_hz(counts, weaves)}

    logic = ref.Logic(_magic(req))
    if op == "analyse":
        ok, items = logic.analyse_card(counts, weaves)
        return {"ok": ok, "items": items}
    if op == "tingCS":
        return {"ting": logic.is_ting_card_cs(counts, weaves)}
    if op == "gangTingCS":
        return {"ting": logic.is_gang_ting_cs(counts, weaves)}
    mask, cards = logic.analyse_gang_card(counts, weaves)
    return {"mask": mask, "cards": cards}


def answer_line(line):
    try:
        req = json.loads(line)
    except ValueError as exc:
        return {"error": f"malformed JSON: {exc}"}
    try:
        return answer(req)
    except Refused as exc:
        return {"error": str(exc)}
