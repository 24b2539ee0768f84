/*
 * Signs a player in or registers a new account, and collects the server lists that arrive on the
 * same connection. The public calls store the request and its type and start the link;
 * onEventTCPSocketLink then sends the packet that the type selects. Incoming messages are split by
 * main command into logon and list messages, and each handler answers whether it accepted its
 * message. A successful logon fills the global user data, list records go to CServerListData, and
 * the finish message stops the mission and reports completion.
 */
#include "GameLib/Platform/PFKernel/CGPLoginMission.h"

#include "Bridge/JniFun.h"
#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "GameLib/Platform/PFKernel/ServerText.h"

#include <cstring>

namespace {

// Reads an array message of whole records; false (nothing read) when the size is not a whole
// multiple of the record.
template <typename Record, typename Insert>
bool for_each_record(void* data, int dataSize, Insert insert)
{
    // For a 12-byte record, 24 bytes give two inserts, 30 bytes leave a remainder of 6 and give
    // none, and 0 bytes count as a valid empty list.
    if (dataSize < 0 || dataSize % static_cast<int>(sizeof(Record)) != 0)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int at = 0; at < dataSize; at += static_cast<int>(sizeof(Record))) {
        // A fresh copy on each pass, which avoids reading the payload through a misaligned
        // pointer. It ends with the pass, so insert must not keep its address.
        Record record;
        std::memcpy(&record, bytes + at, sizeof record);
        insert(record);
    }
    return true;
}

} // namespace

CGPLoginMission::CGPLoginMission(const char* url, int port)
    : CSocketMission(url, port)
{
}

void CGPLoginMission::loginAccount(const CMD_GP_LogonAccounts& account)
{
    // The request is stored because it can only be sent once the link is up. Both fields must be
    // set before start(), as onEventTCPSocketLink reads them; a later call replaces a request not
    // yet sent.
    m_kLoginAccount = account;
    m_cbMissionType = MISSION_LOGIN_ACCOUNT;
    start();
}

void CGPLoginMission::registerServer(const CMD_GP_RegisterAccounts& account)
{
    m_kRegisterAccount = account;
    m_cbMissionType = MISSION_REGISTER;
    start();
}

bool CGPLoginMission::onEventTCPSocketLink()
{
    utility::log("CGPLoginMission::onEventTCPSocketLink");
    switch (m_cbMissionType) {
    case MISSION_LOGIN_ACCOUNT:
        sendLoginAccount();
        break;
    case MISSION_REGISTER:
        sendRegisterPacket();
        break;
    // A link without a chosen request sends nothing and is still accepted.
    default:
        break;
    }
    return true;
}

void CGPLoginMission::sendLoginAccount()
{
    utility::log("CGPLoginMission::sendLoginAccount");
    tagGlobalUserData* userData = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // The password is put into the global user data here because onSubLogonSuccess fills in the
    // other account fields but not this one. Reading it through text_field bounds it to its field.
    text_field::write(userData->szPassword, text_field::read(m_kLoginAccount.password));
    send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, &m_kLoginAccount, sizeof m_kLoginAccount);
}

void CGPLoginMission::sendRegisterPacket()
{
    utility::log("CGPLoginMission::sendRegisterPacket");
    tagGlobalUserData* userData = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    text_field::write(userData->szPassword, text_field::read(m_kRegisterAccount.password));
    send(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, &m_kRegisterAccount, sizeof m_kRegisterAccount);
}

// A closed link is only logged; the sink hears of errors through onEventTCPSocketError.
bool CGPLoginMission::onEventTCPSocketShut()
{
    utility::log("CGPLoginMission::onEventTCPSocketShut");
    return true;
}

bool CGPLoginMission::onEventTCPSocketError(int errorCode)
{
    utility::log("CGPLoginMission::onEventTCPSocketError code[%d]", errorCode);
    if (m_pIGPLoginMissionSink)
        m_pIGPLoginMissionSink->onGPError(errorCode);
    return true;
}

bool CGPLoginMission::onEventTCPSocketRead(int mainCmd, int subCmd, void* data, int dataSize)
{
    utility::log("onEventTCPSocketRead main:%d sub:%d size:%d", mainCmd, subCmd, dataSize);
    switch (mainCmd) {
    case MDM_GP_LOGON:
        return onLogonMessage(subCmd, data, dataSize);
    case MDM_GP_SERVER_LIST:
        return onServerListMessage(subCmd, data, dataSize);
    default:
        // An unknown main command trips the assertion and is answered with false, as is an unknown
        // logon sub-command.
        FV_ASSERT_FAILED("");
        return false;
    }
}

bool CGPLoginMission::onLogonMessage(int subCmd, void* data, int dataSize)
{
    switch (subCmd) {
    case SUB_GP_LOGON_SUCCESS:
        return onSubLogonSuccess(data, dataSize);
    case SUB_GP_LOGON_FAILURE:
        return onSubLogonFailure(data, dataSize);
    case SUB_GP_LOGON_FINISH:
        return onSubLogonFinish();
    case SUB_GP_LOGON_NOTE:
        utility::log("CGPLoginMission logon note");
        return true;
    case SUB_GP_MATCH_SIGNUP:
        // The match feature is not part of this client: the sign-up list is accepted and left.
        utility::log("CGPLoginMission match sign-up list: %d bytes", dataSize);
        return true;
    case SUB_GP_LOGON_IGNORED:
        return true;
    case SUB_GP_UPDATE_NOTIFY:
        return onSubUpdateNotify(data, dataSize);
    default:
        FV_ASSERT_FAILED("");
        return false;
    }
}

bool CGPLoginMission::onServerListMessage(int subCmd, void* data, int dataSize)
{
    switch (subCmd) {
    // The type list is only logged; the kind, server and match lists are the ones stored.
    case SUB_GP_LIST_TYPE:
        utility::log("CGPLoginMission type list: %d bytes", dataSize);
        return true;
    case SUB_GP_LIST_KIND:
        return onSubGameKindList(data, dataSize);
    case SUB_GP_LIST_SERVER:
        return onSubGameServerList(data, dataSize);
    case SUB_GP_LIST_MATCH:
        return onSubGameMatchList(data, dataSize);
    case SUB_GP_LIST_FINISH:
        CServerListData::shared()->OnEventListFinish();
        return true;
    default:
        // Online counts arrive under a whole range of sub-commands, which a single case label
        // cannot cover. They are accepted and logged but not stored; anything outside the range
        // gets false.
        if (subCmd >= SUB_GP_ONLINE_FIRST && subCmd <= SUB_GP_ONLINE_LAST) {
            utility::log("CGPLoginMission online counts: sub %d, %d bytes", subCmd, dataSize);
            return true;
        }
        return false;
    }
}

bool CGPLoginMission::onSubLogonSuccess(void* data, int dataSize)
{
    // Only the fixed part is required, since the nickname after it varies in length.
    if (dataSize < static_cast<int>(CMD_GP_LogonSuccess_FIXED)) {
        utility::log("CGPLoginMission logon success of %d bytes refused", dataSize);
        return false;
    }
    // Zeroed first because the copy covers the fixed part alone; the nickname behind it is read
    // from the payload itself.
    CMD_GP_LogonSuccess success {};
    std::memcpy(&success, data, CMD_GP_LogonSuccess_FIXED);

    tagGlobalUserData* userData = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    userData->wFaceID = success.faceId;
    userData->dwUserID = success.userId;
    userData->dwGameID = success.gameId;
    userData->dwKeptValue = success.keptValue;
    userData->dwSpreaderID = success.spreaderId;
    userData->cbKeptFlag = success.keptFlag;
    userData->lUserScore = success.userScore;
    userData->lUserInsure = success.userInsure;
    userData->cbGender = success.gender;
    text_field::write(userData->szAccounts, text_field::read(success.accounts));
    // The nickname runs to its zero or the end of the payload; in UTF-8 it may need more room
    // than the field has, so it is cut between characters.
    std::string nickname = server_text::at(data, dataSize, CMD_GP_LogonSuccess_FIXED);
    text_field::write(userData->szNickName, server_text::to_utf8(nickname));

    // The notification and the sink come after the last field is written, so that whoever reacts
    // to them reads the new player's data. The link stays open here; onSubLogonFinish stops it.
    CGlobalUserInfo::upPlayerInfo();
    if (m_pIGPLoginMissionSink)
        m_pIGPLoginMissionSink->onGPLoginSuccess();
    return true;
}

bool CGPLoginMission::onSubLogonFailure(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(CMD_GP_LogonFailure_FIXED)) {
        utility::log("CGPLoginMission logon failure of %d bytes refused", dataSize);
        return false;
    }
    std::uint32_t code = 0;
    std::memcpy(&code, data, sizeof code);
    // Converted to UTF-8 before it is passed on, unlike the result texts of CGPIndividualMission.
    // The pointer given to the sink is valid during the call only.
    std::string text = server_text::to_utf8(server_text::at(data, dataSize, CMD_GP_LogonFailure_FIXED));
    if (m_pIGPLoginMissionSink)
        m_pIGPLoginMissionSink->onGPLoginFailure(code, text.c_str());
    return true;
}

bool CGPLoginMission::onSubLogonFinish()
{
    // Stopping comes before the sink call, so a sink that starts another request from
    // onGPLoginComplete does not have it stopped right afterwards. LoginSucess() runs last, after
    // the sink has returned.
    stop();
    if (m_pIGPLoginMissionSink)
        m_pIGPLoginMissionSink->onGPLoginComplete();
    CGlobalUserInfo::LoginSucess();
    return true;
}

bool CGPLoginMission::onSubUpdateNotify(void* data, int dataSize)
{
    // The address starts behind the fixed part, so a shorter notice has none to read and is
    // refused before the web view is opened.
    if (dataSize < static_cast<int>(CMD_GP_UpdateNotify_FIXED)) {
        utility::log("CGPLoginMission update notice of %d bytes refused", dataSize);
        return false;
    }
    // The address comes from a server: JniFun opens nothing but http and https.
    JniFun::showWebView(server_text::at(data, dataSize, CMD_GP_UpdateNotify_FIXED));
    return true;
}

bool CGPLoginMission::onSubGameKindList(void* data, int dataSize)
{
    // A list with a cut record is refused as a whole, before the first insert, so no partial list
    // is stored from that message.
    return for_each_record<tagGameKind>(
        data, dataSize, [](tagGameKind& kind) { CServerListData::shared()->InsertGameKind(&kind); });
}

bool CGPLoginMission::onSubGameServerList(void* data, int dataSize)
{
    return for_each_record<tagGameServer>(
        data, dataSize, [](tagGameServer& server) { CServerListData::shared()->InsertGameServer(&server); });
}

bool CGPLoginMission::onSubGameMatchList(void* data, int dataSize)
{
    // Whole records mark their servers; a cut record at the end is left out.
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Compares the bytes left with the record size, so a remainder ends the loop without failing
    // the message: with 12-byte records, 30 bytes give two inserts and the last 6 are skipped. An
    // empty or negative size gives no pass at all.
    for (int at = 0; dataSize - at >= static_cast<int>(sizeof(tagGameMatch));
         at += static_cast<int>(sizeof(tagGameMatch))) {
        tagGameMatch match;
        std::memcpy(&match, bytes + at, sizeof match);
        CServerListData::shared()->InsertGameMatch(&match);
    }
    return true;
}
