#pragma once
// What the client knows about the signed-in player.
//
// tagGlobalUserData is the raw account data, filled by the logon success reply and the
// account-info and profile replies; TAG_UserIndividual is the player's last profile. Both live in
// CGlobalUserInfo, one instance for the whole process, created when the program is loaded. It
// tells one listener (UserInfo) when the data changed and when a sign-in completed. Main thread
// only.

#include <cstdint>
#include <string>

// Texts are zero-terminated UTF-8 (the missions convert what the servers send in GBK) and cut
// between characters when they do not fit.
struct tagGlobalUserData {
    std::uint32_t dwUserID;
    std::uint32_t dwGameID; // the number shown to players
    std::uint32_t dwKeptValue; // stored, not read
    std::uint32_t dwSpreaderID; // the player's referrer
    char szAccounts[32];
    char szNickName[32];
    char szPassword[33]; // of the last sign-in request; never logged
    char szUserIP[32]; // the player's address as the server reports it
    char szUserChannel[32]; // distribution channel
    std::int64_t lUserScore;
    std::int64_t lUserInsure; // deposit, shown as room cards
    std::uint8_t cbGender;
    std::uint16_t wFaceID;
    char szHeadHttp[1024]; // address of the head image
    std::uint8_t cbKeptFlag; // stored, not read
};

// A player's profile texts as the profile reply carries them. Every text field has room for the
// longest text the reply may carry plus its terminator.
struct TAG_UserIndividual {
    std::uint32_t dwUserID;
    std::uint32_t dwStarTotal; // the reply's second value
    std::uint32_t dwStarCount; // the reply's third value
    char szUserIP[33];
    char szHeadHttp[257];
    char szUserChannel[33];
    char szUserGps[33]; // location, "lat:lng"
    // Kept on this client only: no request of the logon protocol carries it.
    char szPhoneNumber[33];
};

class GlobalUserInfoSink {
public:
    virtual ~GlobalUserInfoSink() = default;
    virtual void upPlayerInfo() = 0;
    virtual void LoginSucess() = 0;
};

class CGlobalUserInfo {
public:
    // The instance made at load time. A second instance is our bug: it is reported
    // ("m_pGlobalUserInfo==0") and never replaces the first.
    CGlobalUserInfo();
    ~CGlobalUserInfo();
    CGlobalUserInfo(const CGlobalUserInfo&) = delete;
    CGlobalUserInfo& operator=(const CGlobalUserInfo&) = delete;

    static CGlobalUserInfo* GetInstance();

    tagGlobalUserData* GetGlobalUserData() { return &m_GlobalUserData; }
    TAG_UserIndividual* GetIndividualUserData() { return &m_IndividualUserData; }
    // Back to the state before the first sign-in (a new player on the same run, and tests).
    void ResetUserData();

    // The listener is not owned; null switches the notifications off.
    static void setSink(GlobalUserInfoSink* sink);
    static void upPlayerInfo();
    static void LoginSucess();

    static std::uint32_t getUserID();
    static std::uint8_t getGender();
    static std::string getNickName();
    static std::string getAccounts();
    static std::string getHeadHttp();
    static std::string getUserChannel();
    static std::int64_t getUserScore();
    static std::int64_t getUserInsure();
    static std::string getPassword();
    static std::string getPhoneNumber();

private:
    static inline CGlobalUserInfo* m_pGlobalUserInfo = nullptr;

    tagGlobalUserData m_GlobalUserData {};
    TAG_UserIndividual m_IndividualUserData {};
    GlobalUserInfoSink* m_pSink { nullptr };
};
