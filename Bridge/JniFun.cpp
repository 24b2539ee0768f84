/*
 * Forwards the module's calls to host methods registered by name and signature. Each public method
 * builds a signature and an argument list, and call_static finds the method, runs it and passes
 * its text back. The signature is part of the lookup key, so its parameter codes have to agree
 * with what the host registered, or the call is only logged as an error. Results are returned at
 * once; only the recording path is kept between calls.
 */
#include "Bridge/JniFun.h"

#include "Bridge/BridgeLog.h"
#include "Bridge/NativeRegistry.h"
#include "Bridge/WebSafety.h"
#include "engine/platform/Files.h"

#include <ctime>

std::string JniFun::s_kRecordFileName;

namespace {

// The JNI descriptor of a Java string; "I" stands for int and "V" for void.
constexpr const char* kString = "Ljava/lang/String;";

// Looks the method up and calls it; false (after the error line) when the host lacks it.
bool call_static(const char* name, const std::string& signature, const NativeArgs& args, std::string* result)
{
    // The entry may be absent or hold an empty function; both count as a missing method, since
    // calling an empty one would fail.
    const NativeMethod* method = NativeRegistry::shared().find(name, signature);
    if (!method || !*method) {
        BridgeLogError("JniFun call %s error!", name);
        return false;
    }
    std::string answer = (*method)(args);
    if (result)
        *result = std::move(answer);
    return true;
}

// Joins the codes in JNI form: { kString, "I" } returning "V" gives "(Ljava/lang/String;I)V". The
// order of the parameters must follow that of the arguments.
std::string signature_of(std::initializer_list<const char*> parameters, const char* returns)
{
    std::string signature = "(";
    for (const char* parameter : parameters)
        signature += parameter;
    signature += ")";
    signature += returns;
    return signature;
}

// For methods without a result; the closing log line appears only if the method was found.
void call_void(const char* name, std::initializer_list<const char*> parameters, const NativeArgs& args)
{
    if (call_static(name, signature_of(parameters, "V"), args, nullptr))
        BridgeLog("JniFun call %s over!", name);
}

} // namespace

void JniFun::longinWX(const std::string& strAppID, const std::string& strAppSecret)
{
    call_void("LoginWX", { kString, kString }, { strAppID, strAppSecret });
}

void JniFun::shareImageWX(const std::string& strImagicPath, int nType)
{
    call_void("ShareImageWX", { kString, "I" }, { strImagicPath, nType });
}

void JniFun::shareTextWX(const std::string& strText, int nType)
{
    call_void("ShareTextWX", { kString, "I" }, { strText, nType });
}

void JniFun::shareUrlWX(const std::string& strUrl, const std::string& strTitle, const std::string& strDesc,
                        int nType)
{
    call_void("ShareUrlWX", { kString, kString, kString, "I" }, { strUrl, strTitle, strDesc, nType });
}

void JniFun::showWebView(const std::string& strUrl)
{
    // Update notices and download addresses come from servers: a file:, javascript: or
    // intent: address must never reach the host's browser.
    if (!web_safety::is_http_url(strUrl)) {
        BridgeLogError("JniFun showWebView refused an address that is not http or https");
        return;
    }
    // Calls call_static directly because a second log line follows on success.
    if (call_static("showWebView", signature_of({ kString }, "V"), { strUrl }, nullptr)) {
        BridgeLog("JniFun call %s over!", "showWebView");
        BridgeLog("JniFun call showWebView over!111");
    }
}

void JniFun::versionUpdate(const std::string& strUrl, const std::string& strDes, int nFileSize, int nType)
{
    call_void("versionUpdate", { kString, kString, "I", "I" }, { strUrl, strDes, nFileSize, nType });
}

void JniFun::startSoundRecord()
{
    // The name has a resolution of one second, so two recordings started within the same second
    // share a file name. At 1700000000 it is "1700000000.wav".
    std::string name = std::to_string(static_cast<long long>(std::time(nullptr))) + ".wav";
    // Set before the call, so it changes even when the host lacks the method. The host receives
    // the bare name, not this path.
    s_kRecordFileName = engine::Files::shared().writable_directory() + name;
    call_void("startSoundRecord", { kString }, { name });
}

std::string JniFun::stopSoundRecord()
{
    std::string path;
    // The path is the host's own answer and is not compared with s_kRecordFileName.
    if (!call_static("stopSoundRecord", signature_of({}, kString), {}, &path))
        return {};
    BridgeLog("JniFun call stopSoundRecord over :");
    // Passed as an argument, not as the format, so a percent sign in the path is printed as it is.
    BridgeLog("%s", path.c_str());
    return path;
}

void JniFun::startGPS()
{
    // The host answers later through GPSGetPos; the immediate text means nothing.
    std::string ignored;
    if (call_static("startGPS", signature_of({}, kString), {}, &ignored))
        BridgeLog("JniFun call %s over!", "startGPS");
}

std::string JniFun::getGPSLocation()
{
    std::string location;
    // Only a missing method gives "Error"; an empty answer from the host is returned as empty
    // text.
    if (!call_static("getGPSLocation", signature_of({}, kString), {}, &location))
        return "Error";
    BridgeLog("JniFun call %s over!", "getGPSLocation");
    return location;
}

void JniFun::startWeiXinPay(const std::string& strOrder)
{
    call_void("startWeiXinPay", { kString }, { strOrder });
}

void JniFun::startHuiPay(const std::string& strOrder)
{
    call_void("startHuiPay", { kString }, { strOrder });
}
