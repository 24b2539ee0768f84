"""The accept loop the peer servers share: one thread per connection on 127.0.0.1, the port it
listens on printed first (so a test can read it), stopped by SIGTERM, Ctrl-C or after a number of
connections have ended (--exit-after).

A server subclasses ThreadedServer, sets `connection_class` (built as cls(server, sock, n), then
run()) and `report` (with say() and check()), and hands itself to run_until_stopped()."""

import signal
import socket
import threading


class ThreadedServer:
    connection_class = None
    backlog = 16

    def __init__(self, args):
        self.args = args
        self.done = threading.Event()
        self.lock = threading.Lock()
        self.ended = 0

    def serve(self):
        srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind(("127.0.0.1", self.args.port))
        srv.listen(self.backlog)
        srv.settimeout(0.2)
        print("listening on 127.0.0.1:%d" % srv.getsockname()[1], flush=True)
        n = 0
        while not self.done.is_set():
            try:
                sock, _ = srv.accept()
            except socket.timeout:
                continue
            n += 1
            threading.Thread(target=self.connection, args=(sock, n), daemon=True).start()
        srv.close()

    def connection(self, sock, n):
        self.report.say(n, "connected")
        try:
            self.connection_class(self, sock, n).run()
        except Exception as e:  # a peer bug must not hide behind a silent thread
            self.report.check(n, False, "server peer error: %r" % e)
        with self.lock:
            self.ended += 1
            if self.args.exit_after and self.ended >= self.args.exit_after:
                self.done.set()


def run_until_stopped(server):
    signal.signal(signal.SIGTERM, lambda *_: server.done.set())
    try:
        server.serve()
    except KeyboardInterrupt:
        pass
