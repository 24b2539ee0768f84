#!/usr/bin/env python3
"""Differential check: the same requests through kqmj-cards and the reference, answers
compared exactly (item order included). Refusals compare as "both refused".
Each corpus line shows, per operation, requests/positive answers (ok, ting, a mask, cards).

    python3 tools/cards-reference/compare.py --tool build/test/tools/kqmj-cards/kqmj-cards
"""

import argparse
import collections
import json
import multiprocessing
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cards_ref  # noqa: E402
import corpora  # noqa: E402
import protocol  # noqa: E402

RAW = "!raw!"


def to_line(req):
    if isinstance(req, str) and req.startswith(RAW):
        return req[len(RAW):]
    return json.dumps(req, separators=(",", ":"))


def reference_answer(args):
    line, literal = args
    cards_ref.Logic.pruned = not literal
    return protocol.answer_line(line)


def run_tool(tool, lines):
    text = "".join(line + "\n" for line in lines)
    done = subprocess.run([tool], input=text, capture_output=True, text=True, check=False)
    out = done.stdout.splitlines()
    if done.returncode != 0 or len(out) != len(lines):
        sys.exit(f"{tool}: exit {done.returncode}, {len(out)} answers for {len(lines)} "
                 f"requests\n{done.stderr[-2000:]}")
    return out


def same(ours, theirs):
    if "error" in ours or "error" in theirs:
        return "error" in ours and "error" in theirs and len(theirs) == 1
    return ours == theirs


def positive(answer):
    """Whether an answer says something non-trivial, to show a corpus is not all misses."""
    if "error" in answer:
        return False
    return bool(answer.get("ok") or answer.get("ting") or answer.get("mask")
                or (answer.get("cards") and "ok" not in answer and "mask" not in answer))


def op_of(line):
    try:
        req = json.loads(line)
        op = req.get("op", "?") if isinstance(req, dict) else "?"
        return op if isinstance(op, str) else "?"
    except ValueError:
        return "malformed"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tool", default="build/test/tools/kqmj-cards/kqmj-cards")
    ap.add_argument("--seed", default="1")
    ap.add_argument("--scale", type=float, default=1.0, help="multiplies every corpus size")
    ap.add_argument("--corpus", action="append", choices=sorted(corpora.CORPORA),
                    help="run only these corpora (repeatable)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--literal", action="store_true",
                    help="walk every combination in the rules' order instead of pruning failed prefixes")
    ap.add_argument("--mismatches", default="build/cards-mismatches.jsonl",
                    help="file that receives every differing request and both answers")
    args = ap.parse_args()

    names = args.corpus or list(corpora.CORPORA)
    os.makedirs(os.path.dirname(os.path.abspath(args.mismatches)), exist_ok=True)
    total_bad = 0
    with multiprocessing.Pool(args.jobs) as pool, open(args.mismatches, "w") as bad_file:
        for name in names:
            started = time.time()
            lines = [to_line(r) for r in corpora.build(name, args.seed, args.scale)]
            theirs = run_tool(args.tool, lines)
            ours = pool.map(reference_answer, [(ln, args.literal) for ln in lines], chunksize=16)
            per_op = collections.Counter()
            bad_op = collections.Counter()
            hit_op = collections.Counter()
            for line, mine, tool_line in zip(lines, ours, theirs):
                op = op_of(line)
                per_op[op] += 1
                tool_answer = json.loads(tool_line)
                hit_op[op] += positive(tool_answer)
                if not same(mine, tool_answer):
                    bad_op[op] += 1
                    bad_file.write(json.dumps({"corpus": name, "request": line,
                                               "reference": mine, "tool": tool_answer}) + "\n")
            total_bad += sum(bad_op.values())
            detail = ", ".join(f"{op} {per_op[op]}/{hit_op[op]}"
                               + (f" ({bad_op[op]} differ)" if bad_op[op] else "")
                               for op in sorted(per_op))
            print(f"{name:13} {len(lines):7} requests, {sum(bad_op.values()):5} differ "
                  f"[{detail}] {time.time() - started:.0f}s", flush=True)
    print(f"total mismatches: {total_bad} (details in {args.mismatches})")
    return 1 if total_bad else 0


if __name__ == "__main__":
    sys.exit(main())
