#pragma once
// Head images of the stub's identities: PNG files drawn from the open id, in WeChat's sizes
// (0 = 640 pixels, 46, 64, 96, 132). Safe to use from the HTTP server's threads.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace kqsrv {

class HeadImages {
public:
    // The PNG bytes, or nothing for a size WeChat does not offer.
    std::optional<std::string> png(const std::string& openid, int size_code);

    // Pixel width of a size code; 0 when WeChat does not offer it.
    static int pixels_for(int size_code);

private:
    std::mutex m_mutex;
    std::map<std::pair<std::string, int>, std::string> m_cache;
};

} // namespace kqsrv
