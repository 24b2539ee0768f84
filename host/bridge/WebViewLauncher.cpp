/*
 * Opens a web address in a browser process and keeps that process's id until it has exited. open()
 * checks the address, then either logs it or starts the browser and stores the pid; reap() removes
 * the pids that have ended. Each open() begins with a reap, so exited browsers do not pile up as
 * zombies during a long run.
 */
#include "host/bridge/WebViewLauncher.h"

#include "Bridge/WebSafety.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program.
extern char** environ;

namespace host {

WebViewLauncher::WebViewLauncher(Display display, std::string browser_command)
    : m_display(display), m_browser_command(std::move(browser_command))
{
}

WebViewLauncher::~WebViewLauncher()
{
    // Does not wait, so a browser still open does not hold up shutdown.
    reap(false);
}

WebViewLauncher::Display WebViewLauncher::detect_display()
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY" }) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as no display.
        if (value && *value)
            return Display::Present;
    }
    return Display::Absent;
}

bool WebViewLauncher::open(const std::string& url)
{
    reap(false);
    if (!web_safety::is_http_url(url)) {
        engine::log_error("HOST: web view refused: not an http or https address");
        return false;
    }
    std::string shown = web_safety::url_for_log(url);
    if (m_display == Display::Absent || m_browser_command.empty()) {
        engine::log_format(engine::LogLevel::Info, "HOST: web view (no display): %s", shown.c_str());
        return true;
    }
    std::string program = m_browser_command;
    // argv wants writable char pointers, hence the copies.
    std::string argument = url;
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    // The result is the error number itself, so errno is not consulted.
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        engine::log_format(engine::LogLevel::Error, "HOST: cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    m_children.push_back(pid);
    engine::log_format(engine::LogLevel::Info, "HOST: web view opened in %s: %s", program.c_str(), shown.c_str());
    return true;
}

void WebViewLauncher::reap(bool wait)
{
    auto finished = [wait](pid_t pid) {
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
        } while (done < 0 && errno == EINTR);
        // With WNOHANG waitpid gives 0 for a child still running, the only result that keeps a pid
        // in the list.
        return done != 0; // exited, or not our child any more
    };
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(), finished), m_children.end());
}

} // namespace host
