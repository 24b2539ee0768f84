#pragma once
// The remote configuration: after every sign-in the logon server's text "GameScriptNotic" is
// fetched and applied to the script values, then the version check runs (again whenever the
// application returns to the foreground).
//
// The configuration is "name=value&name=value...": each entry with exactly one "=" overwrites the
// string script value of that name; other entries are skipped. The version check opens "DownUrl"
// in the host's web view when "ServerVersion" is set and differs from "ClientVersion" (the web
// view opens nothing but http and https addresses).
//
// An engine object, created once by the scene manager (which holds the reference), registered as
// its own singleton and as a sign-in callback of UserInfo.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Platform/PFKernel/CGPublicNoticMission.h"

#include "engine/core/Ref.h"

#include <string>

class GameScriptNet : public engine::Ref, public CGPublicNoticMissionSink, public FvSingletonBase<GameScriptNet> {
public:
    static constexpr const char* kConfigKey = "GameScriptNotic";

    // Builds the notice mission with the script values "address" and "Port".
    GameScriptNet();

    void LogonSucess();
    void onGPPublicNoticeResult(std::string key, int code, const char* text) override;
    void OnGetConfig();

    CGPublicNoticMission& getPublicNoticMission() { return m_kPublicNotice; }

protected:
    ~GameScriptNet() override;

private:
    void applyConfig(const std::string& utf8);

    CGPublicNoticMission m_kPublicNotice;
};
