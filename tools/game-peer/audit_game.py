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

    c.begin("table talk")
    for what, record in (("a text", gp.build_talk(1, status["chair"], "快点出牌".encode("utf-8"))),
                         ("a voice", gp.build_talk(0, status["chair"], b"", b"#!AMR\n" + bytes([0x3C]) + bytes(31) * 1))):
        a.conv.send(100, 12, record)
        payload = b.expect(gp.TABLE_TALK, "%s from the table-mate" % what)
        c.check(payload == record, "%s reaches the table-mate unchanged" % what)
    a.nothing_more("the speaker gets no echo of its talk")
    t = client.player("T")
    t.connect(server)
    t.check_logon_replies(t.log_on())
    t_status, _ = t.quick_sit()
    if t_status:
        t.conv.send(100, 12, gp.build_talk(1, (t_status["chair"] + 1) % 4, b"not mine"))
        c.check(t.conv.link.wait_closed(5.0), "talk for another chair closes that link")
    t.close()
    while True:  # the talker's coming and going, heard at the table
        msg, closed = a.conv.quiet_for(0.3)
        if msg is None:
            break
    while True:
        msg, closed = b.conv.quiet_for(0.3)
        if msg is None:
            break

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


def rooms(client, args):
    """Private rooms on a type-8 server: create, join by number, refusals, dismissal."""
    c = client.c
    c.begin("a room is created")
    owner = client.player("O")
    if not owner:
        return
    server = owner.choose_server(8)
    if not server:
        return
    owner.connect(server)
    if not owner.check_logon_replies(owner.log_on()):
        return
    payload = owner.expect(gp.PRIVATE_INFO, "the private-room prompt after the logon")
    if payload is None:
        return
    c.check(len(payload) == gp.PRIVATE_INFO_SIZE, "(10,401) is 294 bytes")
    owner.conv.send(10, 402, gp.build_create_private(0, 0x4008A | gp.RULE_ALWAYS))
    seat = owner.status_of(owner.receive("the owner's seat"), "the owner's seat")
    if not seat:
        return
    c.check(seat["user_id"] == owner.user_id and seat["status"] == gp.SEATED, "the owner is seated")
    owner.table, owner.chair = seat["table"], seat["chair"]
    owner.conv.send(100, 1, gp.build_game_option())
    rec = owner.expect(gp.USER_ENTER, "own record after the game option")
    owner.check_user_record(rec or b"", "own record")
    status = owner.expect(gp.GAME_STATUS, "the game status")
    c.check(status is not None and len(status) == gp.GAME_STATUS_SIZE, "the game status is 2 bytes")
    scene = owner.expect(gp.GAME_SCENE, "the free scene")
    c.check(scene == bytes(14), "the free scene (100,101) is 14 zero bytes, before the room's state")
    info = owner.expect(gp.PRIVATE_ROOM_INFO, "the room's state")
    if info is None:
        return
    try:
        room = gp.read_room_info(info)
    except ValueError as e:
        c.check(False, "the room's state is a whole stream: %s" % e)
        return
    c.check(len(info) == 44, "the room's state is 44 bytes with four chairs (got %d)" % len(info))
    c.check(room["number"] // 10000 - 10 == server["server_id"], "room %06d names server %d" % (room["number"], server["server_id"]))
    c.check(100000 <= room["number"] <= 999999, "six digits")
    c.check(room["owner"] == owner.user_id, "the owner is named")
    c.check(room["rules"] & gp.RULE_ALWAYS and room["rules"] & 0x4008A == 0x4008A, "the rules as asked")
    c.check(room["total_hands"] > 0 and room["hands_played"] == 0 and room["started"] == 0, "no hand played yet")
    c.check(room["scores"] == [0, 0, 0, 0], "four chairs, no scores")

    c.begin("the owner sets the room's stake")
    owner.conv.send(*gp.NO_GAME_OPTION_REQUEST, bytes(2))
    owner.conv.send(*gp.GAME_OPTION_REQUEST, bytes([0, 0]))  # no stake: refused
    owner.conv.send(*gp.GAME_OPTION_REQUEST, bytes([3, 1]))
    stake = owner.expect(gp.GAME_OPTIONS, "the room's game option")
    c.check(stake == bytes([3, 1]), "(200,300) is the owner's {3, 1}, 2 bytes (got %r)" % (stake,))

    c.begin("a friend joins by number")
    friend = client.player("F")
    friend.connect(server)
    friend.check_logon_replies(friend.log_on())
    friend.expect(gp.PRIVATE_INFO, "the private-room prompt")
    friend.conv.send(10, 404, gp.build_join_private(room["number"]))
    rec = friend.expect(gp.USER_ENTER, "the owner's record first")
    if rec:
        r = friend.check_user_record(rec, "owner's record")
        c.check(r and r["user_id"] == owner.user_id and r["table"] == owner.table, "it is the owner, seated")
    seat = friend.status_of(friend.receive("the friend's seat"), "the friend's seat")
    c.check(seat and seat["user_id"] == friend.user_id and seat["table"] == owner.table, "at the owner's table")
    rec = owner.expect(gp.USER_ENTER, "the friend's record at the owner")
    if rec:
        r = owner.check_user_record(rec, "friend's record")
        c.check(r and r["user_id"] == friend.user_id, "the owner learns the friend")

    c.begin("refused joins")
    other_server = room["number"] % 10000 + (server["server_id"] + 11) * 10000
    for what, number in (("an unknown number", (room["number"] // 10000) * 10000 + (room["number"] + 1) % 10000),
                         ("a number of another server", other_server)):
        r = client.player("J")
        r.connect(server)
        r.check_logon_replies(r.log_on())
        r.expect(gp.PRIVATE_INFO, "the prompt")
        r.conv.send(10, 404, gp.build_join_private(number))
        msg = r.receive("the answer to %s" % what)
        if msg and c.check(msg[:2] in (gp.SYSTEM_MESSAGE, gp.FRAME_MESSAGE, gp.REQUEST_FAILURE),
                           "%s is refused with a shown text (got %s)" % (what, msg[:2])):
            if msg[:2] != gp.REQUEST_FAILURE:
                sm = gp.read_system_message(msg[2])
                c.check(len(msg[2]) == 4 + sm["length"] and sm["length"] > 0, "%s: size 4 + wLength" % what)
        r.close()
    owner.nothing_more("the room heard nothing of the refused")

    c.begin("the owner dismisses the room before its first hand")
    owner.conv.send(10, 408, bytes(gp.PRIVATE_AGAIN_SIZE))
    for p in (owner, friend):
        payload = p.expect(gp.PRIVATE_END, "the room's end")
        if payload is not None:
            try:
                end = gp.read_private_end(payload)
                c.check(len(end["results"]) == 4 and len(end["statistics"]) == 32, "four results, 8 statistics a chair")
            except ValueError as e:
                c.check(False, "the end is a whole stream: %s" % e)
    late = client.player("L")
    late.connect(server)
    late.check_logon_replies(late.log_on())
    late.expect(gp.PRIVATE_INFO, "the prompt")
    late.conv.send(10, 404, gp.build_join_private(room["number"]))
    msg = late.receive("the answer to a join of the dismissed room")
    c.check(msg is not None and msg[:2] in (gp.SYSTEM_MESSAGE, gp.FRAME_MESSAGE, gp.REQUEST_FAILURE),
            "the dismissed room's number is refused")
    for p in (owner, friend, late):
        p.close()
    votes(client, server)


def votes(client, server):
    """A dismiss vote in a room whose first hand has started: each answer is shown to the table, a
    refusal alone does not end it, three of four agreeing dismiss the room."""
    c = client.c
    c.begin("a dismiss vote during the first hand")
    table = [client.player("V%d" % i) for i in range(4)]
    for i, p in enumerate(table):
        p.connect(server)
        p.check_logon_replies(p.log_on())
        p.expect(gp.PRIVATE_INFO, "the prompt")
        if i == 0:
            p.conv.send(10, 402, gp.build_create_private(0, 0x4008A | gp.RULE_ALWAYS))
        else:
            p.conv.send(10, 404, gp.build_join_private(number))
        p.conv.send(100, 1, gp.build_game_option())
        info = p.wait_for(gp.PRIVATE_ROOM_INFO, "the room's state")
        if info is None:
            return
        if i == 0:
            number = gp.read_room_info(info)["number"]
    for p in table:
        p.conv.send(100, 2, b"")
    for p in table:
        if p.wait_for((200, 100), "the deal of the first hand") is None:
            return
    for who, agree, agreed, refused in ((1, True, 1, 0), (2, False, 1, 1), (0, True, 2, 1)):
        table[who].conv.send(10, 406, gp.build_dismiss_vote(agree))
        for p in table:
            payload = p.wait_for(gp.PRIVATE_DISMISS, "the vote's state")
            if payload is None:
                return
            try:
                state = gp.read_dismiss_info(payload)
            except ValueError as e:
                c.check(False, "the vote's state: %s" % e)
                return
            c.check(len(state["agreed"]) == agreed and len(state["refused"]) == refused,
                    "%s: %d agreed, %d refused (got %s)" % (p.openid, agreed, refused, state))
            c.check(0 < state["seconds_left"] <= 3600, "%s: the vote's time left" % p.openid)
    table[3].conv.send(10, 406, gp.build_dismiss_vote(True))
    for p in table:
        payload = p.wait_for(gp.PRIVATE_END, "the room's end after the vote")
        if payload is not None:
            end = gp.read_private_end(payload)
            c.check(len(end["results"]) == 4 and len(end["statistics"]) == 32, "the end after a passed vote")
    for p in table:
        p.close()
