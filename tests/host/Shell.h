#pragma once
// Runs shell commands for the tests that drive whole programs.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace host_test {

struct Outcome {
    int status { -1 };
    std::string output;
};

// Runs a shell command with standard error merged into the output; `timeout` bounds it, so a
// hung program fails the test instead of stalling the suite.
inline Outcome shell(const std::string& command)
{
    Outcome run;
    std::string bounded = "timeout -k 5 120 sh -c '" + command + "' 2>&1";
    FILE* pipe = ::popen(bounded.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer {};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), got);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

} // namespace host_test
