#pragma once
// The WeChat profile handed to the logon scene after a sign-in.

#include <string>

struct WxUserInfo {
    std::string openid;     // "openid"
    std::string nickname;   // "nickname"
    int sex { 1 };          // 0 when "sex" is 2, otherwise 1
    std::string province;   // "province"
    std::string city;       // "city"
    std::string country;    // "country"
    std::string headimgurl; // "headimgurl"
    std::string unionid;    // "unionid"
};
