#pragma once
// Web views on the desktop: the system browser when there is a display, a log line otherwise.
// Only http and https addresses are opened. The browser is started directly (no shell), with
// the address as its only argument.

#include <string>
#include <sys/types.h>
#include <vector>

namespace host {

class WebViewLauncher {
public:
    enum class Display { Present, Absent };
    WebViewLauncher(Display display, std::string browser_command);
    ~WebViewLauncher();
    WebViewLauncher(const WebViewLauncher&) = delete;
    WebViewLauncher& operator=(const WebViewLauncher&) = delete;

    // True when the address was handed to the browser (or logged, without a display).
    bool open(const std::string& url);
    // Collects browsers that have exited; with `wait` also waits for the others (shutdown, tests).
    void reap(bool wait);

    static Display detect_display();

private:
    Display m_display;
    std::string m_browser_command;
    std::vector<pid_t> m_children;
};

} // namespace host
