/*
 * Starts a program as a child process, waits for it to end and returns its exit code with both
 * output streams as strings. The streams go to temporary files, not pipes, so a child with much to
 * say cannot block on a full pipe while the parent waits.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {
std::string Drain(int fd) {
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
    return s;
}
}  // namespace

namespace {
RunResult Run(const std::string& binary, const std::vector<std::string>& args, bool unprivileged) {
    RunResult r;
    char outTemplate[] = "/tmp/tiffin-out-XXXXXX";
    char errTemplate[] = "/tmp/tiffin-err-XXXXXX";
    const int outFd = mkstemp(outTemplate);
    const int errFd = mkstemp(errTemplate);
    std::vector<std::string> argv0{binary};
    argv0.insert(argv0.end(), args.begin(), args.end());
    // The pointers lead into argv0's strings, so argv0 must not change from here on.
    std::vector<char*> argv;
    for (auto& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        // Groups go first and the user last, since after setuid the process may no longer change
        // its groups.
        if (unprivileged && geteuid() == 0) {
            constexpr gid_t kNobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and buffers copied from the
        // test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The child wrote through the same file offsets, which now stand at the end.
    lseek(outFd, 0, SEEK_SET);
    lseek(errFd, 0, SEEK_SET);
    r.out = Drain(outFd);
    r.err = Drain(errFd);
    close(outFd);
    close(errFd);
    unlink(outTemplate);
    unlink(errTemplate);
    return r;
}

}  // namespace

RunResult RunTiffin(const std::vector<std::string>& args) { return Run(TIFFIN_BINARY, args, false); }
RunResult RunTiffinUnprivileged(const std::vector<std::string>& args) { return Run(TIFFIN_BINARY, args, true); }
RunResult RunBinary(const std::string& binary, const std::vector<std::string>& args, bool unprivileged) {
    return Run(binary, args, unprivileged);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
