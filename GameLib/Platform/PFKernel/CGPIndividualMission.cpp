/*
 * Queries and changes player profiles over a call mission and mirrors the own player's data into
 * the global user data. Public methods queue a closure; when it runs, a CB_ method notes the
 * request kind, and for a change the change itself, and sends the packet. The reply handlers
 * depend on that noted state, because they take from it which request an operation result belongs
 * to. A handler that accepts its reply updates the global data where it applies, then calls the
 * sink, then stops the mission; one that finds the reply too short refuses it instead.
 */
#include "GameLib/Platform/PFKernel/CGPIndividualMission.h"

#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/PacketHelper.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "GameLib/Platform/PFKernel/CallReply.h"
#include "GameLib/Platform/PFKernel/ServerText.h"

#include <cstring>

CGPIndividualMission::CGPIndividualMission(const char* url, int port)
    : CCallMission("CGPIndividualMission", url, port)
{
    addNetCall([this](void* data, int size) { onSubUserIndividual(data, size); }, SUB_GP_USER_INDIVIDUAL);
    addNetCall([this](void* data, int size) { onSubUserAccountInfo(data, size); }, SUB_GP_QUERY_ACCOUNTINFO);
    // Success and failure are handled alike for all kinds of change; the handlers tell them apart
    // by m_dwRequestKind.
    addNetCall([this](void* data, int size) { onSubOperateSuccess(data, size); }, SUB_GP_OPERATE_SUCCESS);
    addNetCall([this](void* data, int size) { onSubOperateFailure(data, size); }, SUB_GP_OPERATE_FAILURE);
}

void CGPIndividualMission::query(int userId)
{
    utility::log("CGPIndividualMission::query %d", userId);
    // The id is captured by value because the closure runs after this method may have returned.
    addLinkCallFun([this, userId] { CB_query(userId); });
    start();
}

void CGPIndividualMission::queryAccountInfo(int userId)
{
    utility::log("CGPIndividualMission::queryAccountInfo %d", userId);
    addLinkCallFun([this, userId] { CB_queryAccountInfo(userId); });
    start();
}

// Starts a change from the current gender. CB_modify sends the gender with every change, and a
// confirmed REQUEST_MODIFY copies it back, so a rename built from a zeroed record would also set
// the gender to 0.
tagModifyIndividual CGPIndividualMission::changeRecord() const
{
    tagModifyIndividual change {};
    change.cbGender = CGlobalUserInfo::getGender();
    return change;
}

void CGPIndividualMission::modifyName(const std::string& nickname)
{
    utility::log("CGPIndividualMission::modifyName");
    tagModifyIndividual change = changeRecord();
    // A nickname too long for the field is cut here, so the server and the later local update both
    // get the same shortened text.
    text_field::write(change.szNickName, nickname);
    queueModify(REQUEST_MODIFY, change);
}

void CGPIndividualMission::modifyHeadHttp(const std::string& headHttp)
{
    utility::log("CGPIndividualMission::modifyHeadHttp");
    tagModifyIndividual change = changeRecord();
    text_field::write(change.szHeadHttp, headHttp);
    // Head changes have a kind of their own, which the sink receives with the result.
    queueModify(REQUEST_MODIFY_HEAD, change);
}

void CGPIndividualMission::modifyUserGps(const std::string& location)
{
    utility::log("CGPIndividualMission::modifyUserGps");
    tagModifyIndividual change = changeRecord();
    text_field::write(change.szUserGps, location);
    queueModify(REQUEST_MODIFY, change);
}

void CGPIndividualMission::modifyGender(unsigned char gender)
{
    utility::log("CGPIndividualMission::modifyGender %d", gender);
    // Starts from zero and not from changeRecord(), as the gender is the very value being
    // replaced.
    tagModifyIndividual change {};
    change.cbGender = gender;
    queueModify(REQUEST_MODIFY, change);
}

void CGPIndividualMission::queueModify(unsigned kind, const tagModifyIndividual& change)
{
    // The closure holds a copy of the change; the reference points at a local variable of the
    // calling modify method, which is gone by the time the link runs it.
    addLinkCallFun([this, kind, change] { CB_modify(kind, change); });
    start();
}

void CGPIndividualMission::CB_query(int userId)
{
    // Set when the request goes out and not when it is queued: several requests may be waiting,
    // and the handlers need the kind of the one being answered.
    m_dwRequestKind = REQUEST_INDIVIDUAL;
    CMD_GP_QueryIndividual request { static_cast<std::uint32_t>(userId) };
    send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL, &request, sizeof request);
}

void CGPIndividualMission::CB_queryAccountInfo(int userId)
{
    m_dwRequestKind = REQUEST_ACCOUNT_INFO;
    // Resolved when the request goes out: one queued before the sign-in finished still names
    // the player who is signed in by then.
    CMD_GP_QueryAccountInfo request { userId < 0 ? CGlobalUserInfo::getUserID() : static_cast<std::uint32_t>(userId) };
    send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_ACCOUNTINFO, &request, sizeof request);
}

// Builds the packet as a fixed head (gender, user id, password) followed directly by tagged texts.
// The change is kept in m_kModifyIndividual first, because onSubOperateSuccess has no other source
// for the values the server accepted.
void CGPIndividualMission::CB_modify(unsigned kind, const tagModifyIndividual& change)
{
    m_dwRequestKind = kind;
    m_kModifyIndividual = change;

    unsigned char buffer[sizeof(CMD_GP_ModifyIndividual) + LEN_MODIFY_TAGGED] {};
    CMD_GP_ModifyIndividual fixed {};
    fixed.gender = change.cbGender;
    // User id and password are read at sending time, so a change queued earlier goes out under the
    // player signed in now.
    fixed.userId = CGlobalUserInfo::getUserID();
    text_field::write(fixed.password, CGlobalUserInfo::getPassword());
    std::memcpy(buffer, &fixed, sizeof fixed);

    // The protocol's order of types; this client only ever fills 1, 10, 12 and 13.
    CSendPacketHelper tagged(buffer + sizeof fixed, static_cast<unsigned short>(LEN_MODIFY_TAGGED));
    // The strings are terminated copies that stay alive until the AddPacket calls have used their
    // c_str().
    std::string nickname = text_field::read(change.szNickName);
    std::string headHttp = text_field::read(change.szHeadHttp);
    std::string channel = text_field::read(change.szUserChannel);
    std::string location = text_field::read(change.szUserGps);
    tagged.AddPacket(nickname.c_str(), DTP_GP_UI_NICKNAME);
    tagged.AddPacket(headHttp.c_str(), DTP_GP_UI_HEAD_HTTP);
    tagged.AddPacket(channel.c_str(), DTP_GP_UI_CHANNEL);
    tagged.AddPacket(location.c_str(), DTP_GP_UI_LOCATION);
    // Sends the fixed head and the part of the tagged area in use, not the whole buffer.
    send(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL, buffer, static_cast<int>(sizeof fixed + tagged.GetDataSize()));
}

void CGPIndividualMission::onSubUserIndividual(void* data, int dataSize)
{
    // The cast to int matters: compared with an unsigned sizeof, a negative dataSize would turn
    // into a huge number and pass.
    if (dataSize < static_cast<int>(sizeof(CMD_GP_UserIndividual))) {
        call_reply::refuse(*this, "profile", dataSize);
        return;
    }
    CMD_GP_UserIndividual fixed;
    // Copied into a local because the payload pointer need not be aligned for the struct.
    std::memcpy(&fixed, data, sizeof fixed);
    TAG_UserIndividual profile {};
    profile.dwUserID = fixed.userId;
    profile.dwStarTotal = fixed.starTotal;
    profile.dwStarCount = fixed.starCount;

    // One row for each text type that is taken over: limit bounds the bytes accepted from the
    // packet, size is the room in the profile field.
    struct Text {
        std::uint16_t type;
        std::size_t limit;
        char* field;
        std::size_t size;
    };
    const Text texts[] = {
        { DTP_GP_UI_HEAD_HTTP, LEN_HEAD_HTTP, profile.szHeadHttp, sizeof profile.szHeadHttp },
        { DTP_GP_UI_IP, LEN_USER_IP, profile.szUserIP, sizeof profile.szUserIP },
        { DTP_GP_UI_CHANNEL, LEN_CHANNEL, profile.szUserChannel, sizeof profile.szUserChannel },
        { DTP_GP_UI_LOCATION, LEN_LOCATION, profile.szUserGps, sizeof profile.szUserGps },
    };
    bool anyText = false;
    // The size check above guarantees that the remaining length is not negative; it is 0 when the
    // reply has no tagged part.
    CRecvPacketHelper tagged(static_cast<const unsigned char*>(data) + sizeof fixed,
        static_cast<unsigned short>(dataSize - static_cast<int>(sizeof fixed)));
    for (;;) {
        // Zeroed on each pass, so a type of 0 after GetData() ends the loop and no type is left
        // over from the entry before.
        tagDataDescribe describe {};
        const void* entry = tagged.GetData(describe);
        if (describe.wDataType == 0)
            break;
        for (const Text& text : texts) {
            // An entry of an unknown type matches no row and is passed over. One longer than its
            // limit is dropped whole, not shortened, so its profile field stays empty.
            if (text.type != describe.wDataType || describe.wDataSize > text.limit)
                continue;
            // The entry need not be terminated, so the read is bounded by the size the entry
            // declares.
            text_field::write(text.field, text.size, text_field::read(entry, describe.wDataSize));
            anyText = true;
        }
    }

    // A profile of another player goes to the sink only and must not touch the global data.
    if (profile.dwUserID == CGlobalUserInfo::getUserID()) {
        CGlobalUserInfo* info = CGlobalUserInfo::GetInstance();
        tagGlobalUserData* userData = info->GetGlobalUserData();
        // An empty text counts as not sent, so the value known so far is kept. This holds for the
        // three texts copied here; the kept profile below is replaced as a whole.
        if (profile.szUserIP[0])
            text_field::write(userData->szUserIP, text_field::read(profile.szUserIP));
        if (profile.szHeadHttp[0])
            text_field::write(userData->szHeadHttp, text_field::read(profile.szHeadHttp));
        if (profile.szUserChannel[0])
            text_field::write(userData->szUserChannel, text_field::read(profile.szUserChannel));
        // The own profile is kept; what only this client knows (the phone number) stays.
        TAG_UserIndividual* kept = info->GetIndividualUserData();
        // Taken out as a string first, since the assignment below overwrites the whole record,
        // phone number included.
        std::string phone = text_field::read(kept->szPhoneNumber);
        *kept = profile;
        text_field::write(kept->szPhoneNumber, phone);
        CGlobalUserInfo::upPlayerInfo();
    }
    // Called before onGPIndividualInfo, and only if at least one tagged text was taken over. The
    // profile is a local variable, so the sink must copy what it wants to keep.
    if (anyText && m_pIGPIndividualMissionSink)
        m_pIGPIndividualMissionSink->onGPAccountInfoHttpIP(&profile);
    if (m_pIGPIndividualMissionSink)
        m_pIGPIndividualMissionSink->onGPIndividualInfo(static_cast<int>(m_dwRequestKind));
    stop();
}

void CGPIndividualMission::onSubUserAccountInfo(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(sizeof(CMD_GP_UserAccountInfo))) {
        call_reply::refuse(*this, "account info", dataSize);
        return;
    }
    CMD_GP_UserAccountInfo info;
    std::memcpy(&info, data, sizeof info);
    // As with the profile, an answer about another player reaches the sink but leaves the global
    // data alone.
    if (info.userId == CGlobalUserInfo::getUserID()) {
        tagGlobalUserData* userData = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
        userData->wFaceID = info.faceId;
        userData->dwUserID = info.userId;
        userData->dwGameID = info.gameId;
        userData->dwKeptValue = info.keptValue;
        userData->dwSpreaderID = info.spreaderId;
        userData->lUserScore = info.userScore;
        userData->lUserInsure = info.userInsure;
        userData->cbGender = info.gender;
        text_field::write(userData->szAccounts, text_field::read(info.accounts));
        text_field::write(userData->szUserIP, text_field::read(info.userIp));
        // The nickname alone is converted here. Its UTF-8 form can be longer than the received
        // one, and write() then cuts it between characters to fit.
        text_field::write(userData->szNickName, server_text::to_utf8(text_field::read(info.nickName)));
        CGlobalUserInfo::upPlayerInfo();
    }
    // The sink gets the record as received, so its nickName is still unconverted, unlike the one
    // in the global data.
    if (m_pIGPIndividualMissionSink)
        m_pIGPIndividualMissionSink->onGPAccountInfo(&info);
    stop();
}

void CGPIndividualMission::onSubOperateSuccess(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(CMD_GP_Operate_FIXED)) {
        call_reply::refuse(*this, "operation success", dataSize);
        return;
    }
    // The global data changes only now that the server has confirmed, and only for REQUEST_MODIFY;
    // for any other kind the result just goes to the sink.
    if (m_dwRequestKind == REQUEST_MODIFY) {
        tagGlobalUserData* userData = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
        // The gender is copied without a test because every change carries one. The texts are
        // copied only if filled: after a rename szHeadHttp is empty, and the stored address must
        // survive.
        userData->cbGender = m_kModifyIndividual.cbGender;
        if (m_kModifyIndividual.szNickName[0])
            text_field::write(userData->szNickName, text_field::read(m_kModifyIndividual.szNickName));
        if (m_kModifyIndividual.szHeadHttp[0])
            text_field::write(userData->szHeadHttp, text_field::read(m_kModifyIndividual.szHeadHttp));
        if (m_kModifyIndividual.szUserChannel[0])
            text_field::write(userData->szUserChannel, text_field::read(m_kModifyIndividual.szUserChannel));
        CGlobalUserInfo::upPlayerInfo();
    }
    std::string text = server_text::at(data, dataSize, CMD_GP_Operate_FIXED);
    if (m_pIGPIndividualMissionSink)
        m_pIGPIndividualMissionSink->onGPIndividualSuccess(static_cast<int>(m_dwRequestKind), text.c_str());
    stop();
}

// A refused change needs no undoing, since nothing was written to the global data when it was
// sent. The noted kind tells the sink which request failed.
void CGPIndividualMission::onSubOperateFailure(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(CMD_GP_Operate_FIXED)) {
        call_reply::refuse(*this, "operation failure", dataSize);
        return;
    }
    std::string text = server_text::at(data, dataSize, CMD_GP_Operate_FIXED);
    if (m_pIGPIndividualMissionSink)
        m_pIGPIndividualMissionSink->onGPIndividualFailure(static_cast<int>(m_dwRequestKind), text.c_str());
    stop();
}
