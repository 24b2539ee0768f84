#pragma once
// The probe's replay command: the module started as the desktop host starts it (off-screen, the
// lobby's scene manager, the desktop bridge), signed in through the logon screen's WeChat button
// as the OAuth stub's identity with the given openid, then a RecordReplayer opens the records,
// picks the room and hand and prints the table's replay of it.
//
// Exit code 0 once the replay ran to its end and the records showed again; 1 (with the reason on
// standard error and an "error" line) when the openid is no identity of the deployment's
// wechat.json, the sign-in fails, the room or hand is not in the records, the table shows
// something else than the record, or a step takes longer than the time-out.

#include "tools/kqmj-probe/ProbeOptions.h"

#include <chrono>

namespace kqprobe {

int run_replay(const ProbeOptions& options, std::chrono::milliseconds timeout);

} // namespace kqprobe
