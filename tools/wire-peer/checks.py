"""A tiny check recorder shared by the client and server audits."""

import sys


class Checks:
    def __init__(self, verbose=False):
        self.failures = []
        self.passed = 0
        self.verbose = verbose
        self.scenario = ""

    def begin(self, name):
        self.scenario = name
        print("-- %s" % name, flush=True)

    def check(self, ok, what):
        if ok:
            self.passed += 1
            if self.verbose:
                print("   ok   %s" % what, flush=True)
        else:
            self.failures.append("%s: %s" % (self.scenario, what))
            print("   FAIL %s" % what, flush=True)
        return ok

    def note(self, text):
        print("   note %s" % text, flush=True)

    def finish(self):
        print("%d checks passed, %d failed" % (self.passed, len(self.failures)))
        for f in self.failures:
            print("  failed: " + f)
        return 0 if not self.failures else 1


def hexdump(data, limit=48):
    text = data[:limit].hex(" ")
    return text + (" ..." if len(data) > limit else "")


def fail_exit(message):
    print(message, file=sys.stderr)
    sys.exit(2)
