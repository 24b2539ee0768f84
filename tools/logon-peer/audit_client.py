"""The client audit: every logon conversation against a fresh server, checked field by field."""

import json
import os
import struct

import proto as pr
import stream as st


def notice_text(value):
    """The text a notice of the settings file stands for (list: "|"; table: "name=value&")."""
    if isinstance(value, list):
        return "|".join(value)
    if isinstance(value, dict):
        return "&".join("%s=%s" % (k, v) for k, v in value.items())
    return value


def run(client, args):
    c = client.c
    tag = os.urandom(4).hex()
    openid = "audit" + tag
    nickname = "测试玩家一号机"

    c.begin("first sign-in: refusal 1 or 3, registration on the same link, list, finish")
    first, _ = client.signin(openid, nickname, gender=1, expect_register=True)
    if not isinstance(first, dict):
        c.check(False, "first sign-in succeeded")
        return

    c.begin("second sign-in: no registration, the same account")
    second, _ = client.signin(openid, nickname, expect_register=False)
    if isinstance(second, dict):
        for field in ("user_id", "game_id", "face_id", "gender", "score", "insure",
                      "spreader_id", "accounts_raw"):
            c.check(second[field] == first[field], "%s unchanged (%r / %r)"
                    % (field, first[field], second[field]))
        client.check_gbk(second["nick"], "nickname", nickname[:6].encode("gbk"))

    c.begin("wrong password: another code as text; the link stays open for the next request")
    conv = client.open()
    got, conv = client.signin(openid, conv=conv, password=b"not-the-password")
    refused = isinstance(got, tuple) and got[0] == "refused" and got[1] is not None
    c.check(refused, "a wrong password is refused")
    if refused:
        c.check(got[1][0] not in pr.UNKNOWN_ACCOUNT_CODES, "with a code other than 1 or 3")
        c.check(len(got[1][1]) > 0, "and a text to show")
        again, _ = client.signin(openid, conv=conv, expect_register=False)
        c.check(isinstance(again, dict), "the right password on the same link signs in")
    conv.close()

    c.begin("registration of a known account is not refused with 1 or 3")
    conv = client.open()
    conv.send(pr.MDM_LOGON, pr.SUB_REGISTER_ACCOUNTS,
              pr.build_register(pr.cut_utf8(("WeiXin" + openid).encode(), 31), client.password,
                                1, b"dup"))
    msg = client.expect(conv, "answer to a second registration", (100, 101), (1,))
    if msg is not None and msg[1] == pr.SUB_LOGON_FAILURE:
        code_text = client.check_code_text(msg[2], "registration refusal")
        c.check(code_text is not None and code_text[0] not in pr.UNKNOWN_ACCOUNT_CODES,
                "refusal code is not 1 or 3")
    elif msg is not None:
        s = pr.read_logon_success(msg[2])
        c.check(s["user_id"] == first["user_id"], "it signs the same account in")
        c.note("a second registration of a known account signs it in")
    conv.close()

    c.begin("an account name over 31 bytes is cut to 31 and signs in as such")
    long_openid = ("L" + tag) * 5
    cut, _ = client.signin(long_openid, "长名", expect_register=True)
    c.check(isinstance(cut, dict), "the cut account registers and signs in")

    c.begin("a nickname of many GBK characters comes back whole")
    wide, _ = client.signin("wide" + tag, "龘龘龘龘龘龘龘", gender=2, expect_register=True)
    c.check(isinstance(wide, dict), "signed in")

    own = first["user_id"]
    c.begin("profile, account info and changes on one link, in order")
    conv = client.open()
    prof = client.query_profile(conv, own, "own profile")
    if prof:
        c.check(prof["user_id"] == own, "profile of the asked user ID")
    acct = client.query_account(conv, own, "own account info")
    if acct:
        for field in ("face_id", "user_id", "game_id", "kept_value", "spreader_id", "score",
                      "insure", "gender"):
            c.check(acct[field] == first[field], "account info %s equals the logon success's "
                    "(%r / %r)" % (field, acct[field], first[field]))
        c.check(acct["accounts"] == pr.fixed_text(first["accounts_raw"], 32),
                "account info accounts @67")
        client.check_gbk(acct["nick"], "account info nickname", nickname[:6].encode("gbk"))
    new_name = "新昵称ABC"
    head = "http://127.0.0.1/head/%s.png" % tag
    location = "28.228:112.939"
    for kind, value in ((pr.TAG_NICKNAME, new_name), (pr.TAG_HEAD, head),
                        (pr.TAG_LOCATION, location)):
        res = client.modify(conv, own, first["gender"], [(kind, value.encode("utf-8"))],
                            what="change type %d" % kind)
        c.check(res is not None and res[0] == pr.SUB_OPERATE_SUCCESS,
                "change type %d succeeds" % kind)
    res = client.modify(conv, own, first["gender"], [(pr.TAG_NICKNAME, b"intruder")],
                        password=b"bad-password", what="change with a wrong password")
    c.check(res is not None and res[0] == pr.SUB_OPERATE_FAILURE,
            "a change with a wrong password fails")
    acct = client.query_account(conv, own, "account info after the changes")
    if acct:
        client.check_gbk(acct["nick"], "nickname after the change", new_name.encode("gbk"))
    prof = client.query_profile(conv, own, "profile after the changes")
    if prof:
        c.check(prof["texts"].get(pr.TAG_HEAD) == head.encode(), "tag 10 is the new head address")
        c.check(prof["texts"].get(pr.TAG_LOCATION) == location.encode(),
                "tag 13 is the new location")
    other = client.query_profile(conv, wide["user_id"] if isinstance(wide, dict) else own,
                                 "another player's profile")
    if other and isinstance(wide, dict):
        c.check(other["user_id"] == wide["user_id"], "the other player's profile")
    client.query_profile(conv, 0x7FFFFFF0, "profile of an unknown user")
    msg, closed = conv.quiet_for(1.0)
    c.check(msg is None and not closed, "the server keeps the idle link open for the client "
            "to close")
    conv.close()

    c.begin("sign-in after the name change shows the new name")
    third, _ = client.signin(openid, nickname, expect_register=False)
    if isinstance(third, dict):
        client.check_gbk(third["nick"], "nickname @85", new_name.encode("gbk"))

    c.begin("notices: each key answered with its GBK text; unknown keys fail")
    conv = client.open()
    notices = {}
    if args.notices_config:
        with open(args.notices_config, "r", encoding="utf-8") as f:
            notices = json.load(f)["notices"]
    for key, value in notices.items():
        res = client.notice(conv, key.encode())
        if res is None:
            continue
        c.check(res[0] == pr.SUB_NOTICE_FOUND, "%s found (sub 501)" % key)
        client.check_gbk(res[2], "%s text" % key, notice_text(value).encode("gbk"))
        if key == "GameScriptNotic":
            c.check(res[1] == 0, "the configuration comes with code 0")
    res = client.notice(conv, b"NO_SUCH_KEY_" + tag.encode())
    c.check(res is not None and res[0] == pr.SUB_OPERATE_FAILURE, "an unknown key fails (901)")
    res = client.notice(conv, b"K" * 32)
    c.check(res is not None, "a key filling all 32 bytes (no terminator) is answered")
    conv.close()

    c.begin("records of a new account decode; an unknown record still gets its reply")
    conv = client.open()
    rooms = client.record_list(conv, own, "record list of a new account")
    for room in rooms or []:
        c.check(own in room["user_ids"], "listed room %d was played by the user"
                % room["room_num"])
    conv.close()
    # The record mission handles 550 and 551 only, so a server may answer an unknown record
    # with an empty room or by closing; both leave the client as it was.
    conv = client.open()
    conv.send(pr.MDM_USER, pr.SUB_RECORD_TOTAL, struct.pack("<II", 0, 0x7FFFFFF0))
    msg, closed = conv.quiet_for(args.timeout)
    if closed:
        c.note("an unknown record: the server closed the link")
    elif c.check(msg is not None and msg[:2] == (3, pr.SUB_RECORD_TOTAL),
                 "an unknown record gets a sub-551 reply or a close"):
        try:
            st.read_room_alone(msg[2])
        except st.StreamError as e:
            c.check(False, "the unknown record's reply decodes: %s" % e)
    conv.close()

    user = args.records_user
    if user:
        c.begin("records of user %d: list, then each room's detail equal to its list entry" % user)
        conv = client.open()
        rooms = client.record_list(conv, user) or []
        c.check(len(rooms) > 0, "the user has rooms")
        for room in rooms:
            got = client.record_detail(conv, room["record_id"])
            if got is None:
                continue
            detail, raw = got
            if not room["children"]:
                c.note("the list leaves out the hands of record %d" % room["record_id"])
                room = dict(room, children=detail["children"])
            c.check(raw == st.write_room_alone(room), "detail of record %d is the list entry, "
                    "byte for byte (hands aside)" % room["record_id"])
            c.check(len(detail["children"]) > 0, "the detail carries the hands")
            c.note("record %d: %d hands in %d bytes" % (room["record_id"],
                                                        len(detail["children"]), len(raw)))
            c.check(user in room["user_ids"], "user %d played room %d" % (user,
                                                                        room["room_num"]))
        conv.close()

    c.begin("a burst on one link: each reply releases the next request")
    conv = client.open()
    client.query_profile(conv, own, "burst profile")
    client.query_account(conv, own, "burst account info")
    client.notice(conv, b"KQ_QF_SHOP", "burst notice")
    client.record_list(conv, own, "burst record list")
    conv.send(pr.MDM_USER, pr.SUB_ACCOUNT_INFO, struct.pack("<I", own))
    client.expect(conv, "burst last reply", (pr.SUB_ACCOUNT_INFO,), (3,))
    conv.close()
