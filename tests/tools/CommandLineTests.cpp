// The command line of every program, as a user meets it: --help prints the usage on standard
// output and exits 0; an unknown option, a missing value or a bad one is named on standard error
// and exits 2, before the program starts any work.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs each program with the command lines of a table and compares exit status, standard output
// and standard error with what the row expects. run() starts the program with posix_spawn, which
// is handed this environment, waits for it with a time limit and returns its output as strings.
// The single test walks the table, so a new program or option needs only a new row.
extern char** environ;

namespace {

struct ProgramRun {
    // Stays -1 if the program cannot be started and is also -1 if a signal ended it, so it can
    // never equal the 0 or 2 that the table expects.
    int exit_code { -1 };
    std::string out;
    std::string err;
};

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program with no input and its output in files; a program that does not stop within
// a minute (one that ignored its command line and started working) is killed and fails.
ProgramRun run(const char* program, const std::vector<std::string>& arguments)
{
    // Relies on KQ_TEST_TMP, which TestEnvironment sets before main runs unless the caller already
    // did.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("KQ_TEST_TMP")) / "command-line";
    std::filesystem::create_directories(folder);
    const std::string out_path = (folder / "out.txt").string();
    const std::string err_path = (folder / "err.txt").string();

    std::vector<std::string> words { program };
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words must be complete before the pointers are
    // taken and must outlive the spawn. Adding a word later could move the strings and leave the
    // pointers dangling.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from /dev/null gives end of file at once, so a program that reads its input does not
    // wait for the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Files, unlike pipes, cannot fill up and block the child while the parent waits for its exit.
    // Truncating matters because every run uses the same two files, and a shorter output would
    // otherwise keep the tail of the previous one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // The program is taken as a path, without a search through PATH. Failure is reported by the
    // returned error number, and then there is no child to wait for.
    int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return result;
    }

    // A pidfd becomes readable when its process ends, which lets poll wait for the exit with a
    // time limit, something waitpid cannot do.
    int pid_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pid_fd >= 0) {
        pollfd ready { pid_fd, POLLIN, 0 };
        // One ready descriptor means the program has ended; 0 means that 60,000 ms passed. The
        // child has not been reaped yet, so its pid cannot have been reused when it is killed.
        if (poll(&ready, 1, 60'000) != 1) {
            ADD_FAILURE() << program << " still runs after a minute";
            kill(pid, SIGKILL);
        }
        close(pid_fd);
    }
    int status = 0;
    // Reaps the child in either case and has to come before the files are read, since only then is
    // the output complete.
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

struct Case {
    const char* program;
    // The name the program must use for itself in its output, kept apart from the path it is
    // started by.
    const char* name;
    std::vector<std::string> arguments;
    int exit_code;
    // What the usage (exit 0, standard output) or the error (standard error) must say.
    std::string says;
};

// Bad rows are otherwise plausible lines, so that the error can be tied to one option.
// "--logon-port 65536" is one above the highest port, a row ending in an option such as "--port"
// lacks its value, and "--create" with "--join 110000" combines two choices that exclude each
// other.
const Case kCases[] = {
    { KQ_PROGRAM_KQMJ_SERVER, "kqmj-server", { "--help" }, 0, "--logon-port" },
    { KQ_PROGRAM_KQMJ_SERVER, "kqmj-server", { "--no-such-option" }, 2, "--no-such-option" },
    { KQ_PROGRAM_KQMJ_SERVER, "kqmj-server", { "--data", "d", "--logon-port" }, 2, "--logon-port" },
    { KQ_PROGRAM_KQMJ_SERVER, "kqmj-server", { "--logon-port", "65536" }, 2, "--logon-port" },
    { KQ_PROGRAM_KQMJ_PROBE, "kqmj-probe", { "--help" }, 0, "records" },
    { KQ_PROGRAM_KQMJ_PROBE, "kqmj-probe", { "notice", "--help" }, 0, "--key" },
    { KQ_PROGRAM_KQMJ_PROBE, "kqmj-probe",
        { "login", "--address", "127.0.0.1", "--port", "1", "--openid", "x", "--no-such-option" }, 2,
        "--no-such-option" },
    { KQ_PROGRAM_KQMJ_PROBE, "kqmj-probe", { "login", "--address", "127.0.0.1", "--port" }, 2, "--port" },
    { KQ_PROGRAM_KQMJ_PROBE, "kqmj-probe", { "play", "--address", "127.0.0.1", "--port", "1", "--openid", "x" }, 2,
        "--create or --join" },
    { KQ_PROGRAM_KQMJ_PROBE, "kqmj-probe",
        { "play", "--address", "127.0.0.1", "--port", "1", "--openid", "x", "--create", "--join", "110000" }, 2,
        "--join" },
    { KQ_PROGRAM_KQMJ_PROBE, "kqmj-probe",
        { "play", "--address", "127.0.0.1", "--port", "1", "--openid", "x", "--create", "--rules", "12xz" }, 2,
        "hexadecimal" },
    { KQ_PROGRAM_KQMJ_PROBE, "kqmj-probe",
        { "play", "--address", "127.0.0.1", "--port", "1", "--openid", "x", "--join", "110000", "--rules", "1" }, 2,
        "--rules" },
    { KQ_PROGRAM_KQMJ_CARDS, "kqmj-cards", { "--help" }, 0, "\"op\":\"analyse\"" },
    { KQ_PROGRAM_KQMJ_CARDS, "kqmj-cards", { "--no-such-option" }, 2, "--no-such-option" },
    { KQ_PROGRAM_KQMJ_SELFPLAY, "kqmj-selfplay", { "--help" }, 0, "--variant" },
    { KQ_PROGRAM_KQMJ_SELFPLAY, "kqmj-selfplay", { "--no-such-option" }, 2, "--no-such-option" },
    { KQ_PROGRAM_KQMJ_SELFPLAY, "kqmj-selfplay", { "--variant", "riichi" }, 2, "--variant" },
    { KQ_PROGRAM_KQMJ_HOST, "kqmj-host", { "--help" }, 0, "--headless" },
    { KQ_PROGRAM_KQMJ_HOST, "kqmj-host", { "-h" }, 0, "--headless" },
    { KQ_PROGRAM_KQMJ_HOST, "kqmj-host", { "--no-such-option" }, 2, "--no-such-option" },
    { KQ_PROGRAM_KQMJ_HOST, "kqmj-host", { "--headless", "--frames" }, 2, "--frames" },
    { KQ_PROGRAM_KQMJ_ARTGEN, "kqmj-artgen", { "--help" }, 0, "section" },
    { KQ_PROGRAM_KQMJ_ARTGEN, "kqmj-artgen", { "--no-such-option" }, 2, "--no-such-option" },
    { KQ_PROGRAM_KQMJ_ARTGEN, "kqmj-artgen", { "folder", "no-such-section" }, 2, "no section named no-such-section" },
    { KQ_PROGRAM_KQSRV_ECHO, "kqsrv_echo", { "--help" }, 0, "--heartbeat-ms" },
    { KQ_PROGRAM_KQSRV_ECHO, "kqsrv_echo", { "--no-such-option" }, 2, "--no-such-option" },
    { KQ_PROGRAM_KQSRV_ECHO, "kqsrv_echo", { "--heartbeat-ms" }, 2, "--heartbeat-ms" },
    { KQ_PROGRAM_KQ_WIRE_CLIENT, "kq_wire_client", { "--help" }, 0, "--first-size" },
    { KQ_PROGRAM_KQ_WIRE_CLIENT, "kq_wire_client", { "--port", "1", "--no-such-option" }, 2, "--no-such-option" },
    { KQ_PROGRAM_KQ_WIRE_CLIENT, "kq_wire_client", { "--port", "1", "--connections" }, 2, "--connections" },
};

TEST(ToolCommandLines, help_prints_the_usage_and_a_bad_line_names_the_option)
{
    for (const Case& c : kCases) {
        std::string line = c.name;
        for (const std::string& argument : c.arguments)
            line += " " + argument;
        // Adds the command line to every failure message below; all rows share one test, so a
        // failure would otherwise not tell which row it belongs to.
        SCOPED_TRACE(line);
        ProgramRun result = run(c.program, c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        if (c.exit_code == 0) {
            EXPECT_NE(result.out.find(std::string("Usage: ") + c.name), std::string::npos) << result.out;
            EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
            // Help must leave standard error empty, so usage text printed there fails even if the
            // status is 0.
            EXPECT_EQ(result.err, "");
        } else {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: the error has to begin with, say, "kqmj-server: ".
            EXPECT_EQ(result.err.rfind(std::string(c.name) + ": ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "") << "nothing ran";
        }
    }
}

} // namespace
