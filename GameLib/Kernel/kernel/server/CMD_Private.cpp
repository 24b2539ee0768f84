/*
 * Passes two private-room records through the binary stream one field at a time, with bSend handed
 * on to every StreamField call.
 */
#include "GameLib/Kernel/kernel/server/CMD_Private.h"

// The call order is the stream order; moving a line would shift the fields after it.
void CMD_GF_Private_Room_Info::StreamValue(datastream& kData, bool bSend)
{
    StreamField(kData, bSend, bPlayCoutIdex);
    StreamField(kData, bSend, cbGameType);
    StreamField(kData, bSend, bGameRuleIdex);
    StreamField(kData, bSend, bStartGame);
    StreamField(kData, bSend, dwPlayCout);
    StreamField(kData, bSend, dwRoomNum);
    StreamField(kData, bSend, dwCreateUserID);
    StreamField(kData, bSend, dwPlayTotal);
    StreamField(kData, bSend, kWinLoseScore);
    StreamField(kData, bSend, bStartGame2);
}

void CMD_GF_Private_End_Info::StreamValue(datastream& kData, bool bSend)
{
    StreamField(kData, bSend, lPlayerWinLose);
    StreamField(kData, bSend, lPlayerAction);
}
