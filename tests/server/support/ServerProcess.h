#pragma once
// The kqmj-server executable as a child process of a test: started with arguments, its standard
// output read line by line, stopped by a signal (SIGKILL on destruction if still running).

#include "server/support/ChildProcess.h"

#include <chrono>
#include <string>
#include <vector>

namespace servertest {

class ServerProcess {
public:
    bool start(std::vector<std::string> arguments)
    {
        return m_child.start({ std::string(KQ_BINARY_DIR) + "/server/app/kqmj-server", std::move(arguments) });
    }

    // The next line of its standard output; empty at its end or after 30 s.
    std::string read_line() { return m_child.read_line(std::chrono::seconds(30)).value_or(std::string()); }

    int signal_and_wait(int signal)
    {
        m_child.signal(signal);
        return wait();
    }

    // Its exit status (128 + the signal that ended it); -1 if it is still running after 30 s.
    int wait() { return m_child.wait(std::chrono::seconds(30)); }

private:
    kqsrv::ChildProcess m_child;
};

} // namespace servertest
