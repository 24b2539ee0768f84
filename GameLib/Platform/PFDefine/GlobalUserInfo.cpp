/*
 * Keeps the one process-wide record of the signed-in player and gives static access to it. The
 * getters and notifiers go through GetInstance, and the getters return values, so a string already
 * handed out does not change on a later reset. Writing the data notifies nobody: code that changes
 * it through the raw pointers calls upPlayerInfo or LoginSucess afterwards, and these forward to
 * the one registered sink.
 */
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Platform/PFDefine/TextField.h"

CGlobalUserInfo::CGlobalUserInfo()
{
    // Runs before the pointer is set, so the first construction passes and only a further one is
    // reported.
    FV_ASSERT(m_pGlobalUserInfo == nullptr, "m_pGlobalUserInfo==0");
    if (!m_pGlobalUserInfo)
        m_pGlobalUserInfo = this;
}

CGlobalUserInfo::~CGlobalUserInfo()
{
    // An extra instance that never got registered must not clear the pointer to the registered
    // one.
    if (m_pGlobalUserInfo == this)
        m_pGlobalUserInfo = nullptr;
}

CGlobalUserInfo* CGlobalUserInfo::GetInstance()
{
    // Made on the first call, which the load-time call below guarantees happens before any scene
    // (and before any other file's static initialiser could miss it). Never destroyed.
    static CGlobalUserInfo* const instance = new CGlobalUserInfo();
    (void)instance;
    return m_pGlobalUserInfo;
}

namespace {

// The static pointer is constant-initialised to null before any dynamic initialiser runs, so what
// this call stores is not overwritten later during loading.
CGlobalUserInfo* const s_pLoadedGlobalUserInfo = CGlobalUserInfo::GetInstance();

} // namespace

void CGlobalUserInfo::ResetUserData()
{
    // Only the data is zeroed; the sink stays registered and is not told.
    m_GlobalUserData = {};
    m_IndividualUserData = {};
}

void CGlobalUserInfo::setSink(GlobalUserInfoSink* sink)
{
    GetInstance()->m_pSink = sink;
}

void CGlobalUserInfo::upPlayerInfo()
{
    if (GlobalUserInfoSink* sink = GetInstance()->m_pSink)
        sink->upPlayerInfo();
}

void CGlobalUserInfo::LoginSucess()
{
    if (GlobalUserInfoSink* sink = GetInstance()->m_pSink)
        sink->LoginSucess();
}

std::uint32_t CGlobalUserInfo::getUserID()
{
    return GetInstance()->m_GlobalUserData.dwUserID;
}

std::uint8_t CGlobalUserInfo::getGender()
{
    return GetInstance()->m_GlobalUserData.cbGender;
}

std::string CGlobalUserInfo::getNickName()
{
    return text_field::read(GetInstance()->m_GlobalUserData.szNickName);
}

std::string CGlobalUserInfo::getAccounts()
{
    return text_field::read(GetInstance()->m_GlobalUserData.szAccounts);
}

std::string CGlobalUserInfo::getHeadHttp()
{
    return text_field::read(GetInstance()->m_GlobalUserData.szHeadHttp);
}

std::string CGlobalUserInfo::getUserChannel()
{
    return text_field::read(GetInstance()->m_GlobalUserData.szUserChannel);
}

std::int64_t CGlobalUserInfo::getUserScore()
{
    return GetInstance()->m_GlobalUserData.lUserScore;
}

std::int64_t CGlobalUserInfo::getUserInsure()
{
    return GetInstance()->m_GlobalUserData.lUserInsure;
}

std::string CGlobalUserInfo::getPassword()
{
    return text_field::read(GetInstance()->m_GlobalUserData.szPassword);
}

std::string CGlobalUserInfo::getPhoneNumber()
{
    return text_field::read(GetInstance()->m_IndividualUserData.szPhoneNumber);
}
