/*
 * Starts the program under test as a child process and turns its end into an exit code and two
 * strings. RunCli hands over to RunCliThrough, which builds one quoted command line, sends both
 * outputs to files in the work folder, waits, reads them back and deletes them. Outside Windows a
 * second route serves tests that act while the program runs: SpawnCli returns a process id at
 * once, ReadAll drains a descriptor, WaitCli collects the status. Draining a pipe comes before
 * waiting, since a child blocked on a full one would not end.
 */
#include "CliRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace kelvorn_test {

namespace {

#ifdef _WIN32
// For the C runtime's argument parser: double quotes, backslashes doubled before a quote.
std::string Quote(const std::string& s) {
    // A backslash is plain unless its run ends at a quote, so runs are held back in `slashes`
    // until the next character is known. One backslash before a quote becomes three and the quote;
    // in C:\dir it stays single.
    std::string q = "\"";
    std::size_t slashes = 0;
    for (char c : s) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        q.push_back(c);
    }
    q.append(slashes * 2, '\\');
    q.push_back('"');
    return q;
}
// UTF-8 as the wide string it spells, so that every character reaches the program.
std::wstring Wide(const std::string& s) {
    // UTF-16 needs no more units than UTF-8 has bytes, so the buffer is large enough; an empty
    // string converts to 0 units and stays empty.
    std::wstring wide(s.size() + 1, L'\0');
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), wide.data(),
                              static_cast<int>(wide.size()))));
    return wide;
}
#else
// Between single quotes the shell leaves everything alone but the quote itself, which has to close
// the string, appear escaped and open it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q.push_back(c);
    }
    q.push_back('\'');
    return q;
}
#endif

// What the program printed, with the text-mode CR LF of Windows read back as "\n".
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::string s(std::istreambuf_iterator<char>(f), {});
#ifdef _WIN32
    std::string lf;
    // A CR goes only when LF follows, so a CR LF the program wrote itself, which text mode turns
    // into CR CR LF, reads back as CR LF.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) lf.push_back(s[i]);
    s = lf;
#endif
    return s;
}

}  // namespace

std::string CliPath() {
    const char* env = std::getenv("KELVORN_CLI");
    return env && *env ? env : KELVORN_CLI_PATH;
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& workDir) {
    return RunCliThrough({}, args, workDir);
}

CliResult RunCliThrough(const std::vector<std::string>& runner,
                        const std::vector<std::string>& args, const std::string& workDir) {
    // Gives each run in this process its own pair of file names.
    static int serial = 0;
    const std::filesystem::path base =
        std::filesystem::path(workDir) / ("cli-run-" + std::to_string(serial++));
    const std::string outPath = base.string() + ".out", errPath = base.string() + ".err";

    std::string command;
    for (const std::string& r : runner) command += Quote(r) + " ";
    command += Quote(CliPath());
    for (const std::string& a : args) command += " " + Quote(a);
#ifdef _WIN32
    // Straight to the program, not through cmd (which under wine now and then fails to find
    // it): standard input from NUL, output and errors into files.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto open = [&](const std::string& path, DWORD access, DWORD disposition) {
        return ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE in = open("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = open(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = open(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = out;
    start.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, so it gets a buffer that can change.
    std::wstring line = Wide(command);
    int exitCode = -1;
    // Under a busy wine a process now and then fails to start at all: a few more tries.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) ::Sleep(200);
        started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
                  err != INVALID_HANDLE_VALUE &&
                  ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &start, &process);
    }
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
#else
    command += " </dev/null >" + Quote(outPath) + " 2>" + Quote(errPath);
    const int status = std::system(command.c_str());
    const int exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    CliResult r;
    r.ExitCode = exitCode;
    r.Out = Slurp(outPath);
    r.Err = Slurp(errPath);
    std::error_code ec;
    std::filesystem::remove(outPath, ec);
    std::filesystem::remove(errPath, ec);
    return r;
}

#ifndef _WIN32
int SpawnCli(const std::vector<std::string>& args, int out, int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    // The actions run in the child in the order added: closing from 3 up has to follow the copies,
    // or `out` and `err` would be gone first.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // the test's own descriptors stay
    std::vector<std::string> all = {CliPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must not change until the spawn is done.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int WaitCli(int pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // SIGINT, number 2, gives 130, as a shell would report it.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// On a pipe the end comes when the last writer closes, so a caller must close its own copy of the
// writing end first or wait forever. A read error ends the loop too, as on a Linux terminal whose
// other side has closed.
std::string ReadAll(int fd) {
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        all.append(buf, static_cast<std::size_t>(n));
    return all;
}
#endif

// An empty line inside the text is kept: "a\n\nb\n" gives "a", "" and "b", and an empty text gives
// no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace kelvorn_test
