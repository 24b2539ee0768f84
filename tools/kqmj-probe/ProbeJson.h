#pragma once
// The probe's output: one JSON object per line, always with a "result" member first. Texts are
// UTF-8 (the server's GBK texts are converted); the account name is masked, because with the
// one deployment password it is all it takes to sign in as that player.

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFKernel/GameRecordStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kqprobe {

class JsonLine {
public:
    explicit JsonLine(std::string_view result);
    ~JsonLine();
    JsonLine(const JsonLine&) = delete;
    JsonLine& operator=(const JsonLine&) = delete;

    JsonLine& add(std::string_view name, std::string_view text);
    JsonLine& add(std::string_view name, const char* text) { return add(name, std::string_view(text ? text : "")); }
    JsonLine& add(std::string_view name, std::int64_t value);
    JsonLine& add(std::string_view name, bool value);
    JsonLine& add(std::string_view name, const std::vector<int>& values);
    JsonLine& add(std::string_view name, const std::vector<std::string>& texts);
    // A member whose value is already JSON (an object or array built elsewhere).
    JsonLine& add_raw(std::string_view name, std::string_view json);

    // The finished line, without a line feed.
    std::string str();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

std::string user_data_line(const tagGlobalUserData& user);
std::string kind_line(CGameKindItem& kind);
std::string server_line(CGameServerItem& server);
std::string profile_line(const TAG_UserIndividual& profile);
std::string account_info_line(const CMD_GP_UserAccountInfo& info);
std::string room_line(std::string_view result, const tagPrivateRandTotalRecord& room);

// Writes the line and a line feed to standard output at once (other processes read it live).
void print_line(const std::string& line);

} // namespace kqprobe
