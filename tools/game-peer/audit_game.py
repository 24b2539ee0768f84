"""The game client's audit scenarios against a running logon server and its game servers."""

import time

import game_proto as gp
from link import LinkClosed


def play(client, args):
    """One player's whole visit: log on, quick sit, stand up, leave."""
    c = client.c
    c.begin("play")
    p = client.player(args.openid)
    server = p and p.choose_server(args.type)
    if not server:
        return
    p.connect(server)
    if not p.check_logon_replies(p.log_on()):
        return
    status, _ = p.quick_sit()
    if status:
        c.note("seated at table %d chair %d" % (status["table"], status["chair"]))
        p.conv.send(3, 4, gp.build_stand(p.table, p.chair))
        p.status_of(p.receive("stand-up answer"), "stand-up answer")
    p.close()


def run(client, args):
    c = client.c
    c.begin("logon")
    a = client.player("A")
    if not a:
        return
    server = a.choose_server(args.type)
    if not server:
        return
    a.connect(server)
    got = a.check_logon_replies(a.log_on())
    if not got or not got["own"]:
        return
    own = got["own"]
    c.check(own["table"] == gp.NO_TABLE and own["status"] == gp.FREE, "a new player is free at no table")
    a.nothing_more("after the logon finish")

    c.begin("quick sit")
    status, mates = a.quick_sit()
    if not status:
        return
    c.check(status["status"] == gp.SEATED, "the quick sit seats the player (status 2)")
    c.check(status["table"] < got["config"]["tables"] and status["chair"] < 4, "the seat is inside the room")
    for rec in mates:
        c.check(rec["table"] == status["table"], "a record before the seat is of a table-mate")

    c.begin("a table-mate")
    b = client.player("B")
    b.connect(b.choose_server(args.type))
    got_b = b.check_logon_replies(b.log_on())
    status_b, mates_b = b.quick_sit()
    if not status_b or not got_b:
        return
    c.check(status_b["table"] == status["table"], "the second player sits at the first one's table")
    c.check(status_b["chair"] != status["chair"], "in another chair")
    c.check(any(m["user_id"] == a.user_id and m["chair"] == status["chair"] for m in mates_b),
            "the newcomer gets its table-mate's record, seated, before its own seat")
    msg = a.receive("the newcomer's record")
    if msg and c.check(msg[:2] == gp.USER_ENTER, "the one already seated gets the newcomer's (3,100)"):
        rec = a.check_user_record(msg[2], "newcomer's record")
        c.check(rec and rec["user_id"] == b.user_id and rec["chair"] == status_b["chair"]
                and rec["status"] == gp.SEATED, "with the newcomer's seat")

    c.begin("game option and readiness")
    a.conv.send(100, 1, gp.build_game_option())
    payload = a.expect(gp.USER_ENTER, "own record again after the game option")
    if payload:
        rec = a.check_user_record(payload, "own record again")
        c.check(rec and rec["user_id"] == a.user_id and rec["chair"] == status["chair"],
                "the own record comes first, with the seat")
    payload = a.expect(gp.GAME_STATUS, "the game status")
    if payload is not None:
        c.check(len(payload) == gp.GAME_STATUS_SIZE, "the game status is exactly 2 bytes")
    msg = a.receive("the scene or the readiness request")
    if msg and msg[:2] == gp.GAME_SCENE:
        msg = a.receive("the readiness request")
    if msg and c.check(msg[:2] == gp.USER_READY, "the server asks for readiness (100,2)"):
        a.conv.send(100, 2)
        for p in (a, b):
            st = p.status_of(p.receive("the ready status"), "ready status")
            c.check(st and st["user_id"] == a.user_id and st["status"] == gp.READY, "the table sees the player ready")

    c.begin("refused logons")
    for name, kwargs in (("a wrong password", {"password": "not-the-password"}),
                         ("an unknown user", {"user_id": 0x7FFFFFF0}),
                         ("another game kind", {"kind": 311}),
                         ("an old client", {"plaza": 0x06000000})):
        r = client.player("R")
        if not r:
            continue
        r.connect(server)
        replies = r.log_on(**kwargs)
        if c.check(len(replies) == 1 and replies[0][:2] == gp.LOGON_FAILURE, "%s is refused with (1,101)" % name):
            data = replies[0][2]
            c.check(len(data) > 4 and data[-1] == 0 and data.find(b"\0", 4) > 4,
                    "%s: a code and a zero-terminated text" % name)
            try:
                gp.text_field(data[4:]).decode("gbk")
            except UnicodeDecodeError:
                c.check(False, "%s: the text is GBK" % name)
        c.check(r.conv.link.wait_closed(5.0), "%s: the server closes the link" % name)
        r.close()

    c.begin("a malformed request")
    m = client.player("M")
    m.connect(server)
    m.check_logon_replies(m.log_on())
    m.conv.send(3, 3, gp.build_sit()[:-1])
    c.check(m.conv.link.wait_closed(5.0), "a 36-byte sit request closes that link")
    m.close()
    b.conv.send(3, 4, gp.build_stand(b.table, b.chair))
    st = b.status_of(b.receive("stand-up answer"), "stand-up answer")
    c.check(st and st["user_id"] == b.user_id and st["table"] == gp.NO_TABLE and st["status"] == gp.FREE,
            "the others are served on: the table-mate stands up")
    st = a.status_of(a.receive("the table-mate's leave"), "the table-mate's stand-up")
    c.check(st and st["user_id"] == b.user_id and st["table"] == gp.NO_TABLE, "the table hears the stand-up")

    c.begin("a second logon of the same player")
    a2 = Player_again(client, a)
    a2.connect(server)
    got2 = a2.check_logon_replies(a2.log_on(), "second logon")
    if got2 and got2["own"]:
        c.check(got2["own"]["table"] == status["table"] and got2["own"]["chair"] == status["chair"]
                and got2["own"]["status"] >= gp.SEATED, "the new link finds the player in its chair")
    msg = a.receive("the notice on the old link")
    if msg and c.check(msg[:2] in (gp.SYSTEM_MESSAGE, gp.FRAME_MESSAGE), "the old link gets a system message"):
        sm = gp.read_system_message(msg[2])
        c.check(len(msg[2]) > 4 and len(msg[2]) == 4 + sm["length"], "its size is 4 + wLength")
        c.check(sm["type"] & (gp.MSG_CLOSE_GAME | gp.MSG_CLOSE_GAME_2 | gp.MSG_CLOSE_ROOM) != 0,
                "and it closes the game there")
    c.check(a.conv.link.wait_closed(5.0), "the old link is closed")
    a.close()

    if args.heartbeat_wait > 0:
        c.begin("heartbeats")
        a2.conv.heartbeats = 0
        beats = []
        deadline = time.monotonic() + args.heartbeat_wait
        while time.monotonic() < deadline:
            before = a2.conv.heartbeats
            try:
                msg = a2.conv.receive(max(0.05, deadline - time.monotonic()))
            except LinkClosed:
                c.check(False, "the link stays open while heartbeats are echoed")
                break
            if a2.conv.heartbeats > before:
                beats.append(time.monotonic())
            if msg:
                c.check(False, "nothing but heartbeats while idle (got %s)" % (msg[:2],))
        c.check(len(beats) >= 1, "a heartbeat within %.0f s (got %d)" % (args.heartbeat_wait, len(beats)))
        gaps = [y - x for x, y in zip(beats, beats[1:])]
        c.check(all(g >= 1.0 for g in gaps), "heartbeats are spaced (gaps %s)" % ["%.1f" % g for g in gaps])

    c.begin("stand up and leave")
    a2.conv.send(3, 4, gp.build_stand(status["table"], status["chair"]))
    st = a2.status_of(a2.receive("stand-up answer"), "stand-up answer")
    c.check(st and st["user_id"] == a.user_id and st["table"] == gp.NO_TABLE and st["chair"] == gp.NO_CHAIR
            and st["status"] == gp.FREE, "standing up frees the chair")
    a2.close()
    b.close()


def Player_again(client, first):
    """A new link for a player already signed in."""
    from game_client import Player
    p = Player(client, first.openid)
    p.user_id = first.user_id
    p.servers = first.servers
    return p
