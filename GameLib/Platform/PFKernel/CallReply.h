#pragma once
// What the call missions share when a reply cannot be read.

class CCallMission;

namespace call_reply {

// Drops the link as the socket engine does for a refused message: the reply is logged as refused,
// the connection closes, and the mission reconnects for the calls still queued (the call whose
// reply this was is not repeated).
void refuse(CCallMission& mission, const char* reply, int dataSize);

} // namespace call_reply
