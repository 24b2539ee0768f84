#pragma once
// Calls from the module to the host application's class "Native" (all static, main thread).
//
// Each call looks the host method up by name and signature (NativeRegistry). A method the host
// does not have logs "JniFun call <name> error!" and yields the default result; otherwise the
// call is made and logs "JniFun call <name> over!". The host does its work on its own threads
// and answers, where it answers at all, through the Native callbacks (NativeCallbacks.h).

#include <initializer_list>
#include <string>

class JniFun {
public:
    // The host starts WeChat authorisation; the answer comes back as WxLoginGetAccessToken or
    // WxLoginGetFailToken. Callers pass two empty texts: the host knows the app id and secret.
    static void longinWX(const std::string& strAppID, const std::string& strAppSecret);
    static void shareImageWX(const std::string& strImagicPath, int nType);
    static void shareTextWX(const std::string& strText, int nType);
    static void shareUrlWX(const std::string& strUrl, const std::string& strTitle, const std::string& strDesc,
                           int nType);
    // Only http and https addresses reach the host; anything else is refused with a log line.
    static void showWebView(const std::string& strUrl);
    static void versionUpdate(const std::string& strUrl, const std::string& strDes, int nFileSize, int nType);

    // Names the recording "<seconds since 1970>.wav" (it holds AMR-NB) in the writable
    // directory, keeps the full path in s_kRecordFileName and asks the host to record into it.
    static void startSoundRecord();
    // The recorded file's path; "" when the host has no such method.
    static std::string stopSoundRecord();

    static void startGPS();
    // The location text; "Error" when the host has no such method.
    static std::string getGPSLocation();

    static void startWeiXinPay(const std::string& strOrder);
    static void startHuiPay(const std::string& strOrder);

    // Full path of the last recording started.
    static std::string s_kRecordFileName;
};
