/*
 * Logs a reply that could not be read, with its mission and size, then disconnects that mission's
 * socket.
 */
#include "GameLib/Platform/PFKernel/CallReply.h"

#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Kernel/network/CCallMission.h"

namespace call_reply {

void refuse(CCallMission& mission, const char* reply, int dataSize)
{
    utility::log("%s: %s of %d bytes refused", mission.getName().c_str(), reply, dataSize);
    mission.getSocketEngine()->disconnect();
}

} // namespace call_reply
