/*
 * Starts programs by fork and exec. Run, behind the three Run functions of the header, waits for
 * the child and returns its exit code and output, while StartTiffin returns at once and leaves the
 * waiting to the caller. The unprivileged variant goes through UnprivilegedGame, which builds a
 * readable copy on first use and keeps it in a static holder until the process exits.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {
// Reads until end of file or an error. Bytes are appended by count, so zero bytes in the output
// are kept.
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
    // Files rather than pipes: the parent reads only after the child has ended, and a child with
    // much output would block on a full pipe while the parent waits.
    char outTemplate[] = "/tmp/tiffin-out-XXXXXX";
    char errTemplate[] = "/tmp/tiffin-err-XXXXXX";
    const int outFd = mkstemp(outTemplate);
    const int errFd = mkstemp(errTemplate);
    std::vector<std::string> argv0{binary};
    argv0.insert(argv0.end(), args.begin(), args.end());
    // These pointers refer into argv0's strings, so argv0 must not change or go before execv. The
    // list must end in a null pointer.
    std::vector<char*> argv;
    for (auto& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        if (unprivileged && geteuid() == 0) {
            constexpr gid_t kNobody = 65534;
            // Groups and gid go before uid, because after setuid the process may no longer change
            // them. The output files are already open, so the child can still write to them. Exit
            // code 126 marks a failure here, 127 a failed exec.
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
        }
        execv(argv[0], argv.data());
        // _exit skips static destructors, so a failed child does not delete the parent's shared
        // game copy.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code and reports -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Parent and child share one file offset, which the child's writing left at the end; without
    // the rewind Drain would read nothing.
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

namespace fs = std::filesystem;

namespace {
// True when every folder from the root down to dir lets others pass (the x bit), so a user
// without rights can reach what lies in it.
bool OthersCanEnter(const fs::path& dir) {
    std::error_code ec;
    fs::path walked;
    // Checks the path from the top: for /a/b it tests /, /a and /a/b, and the first closed folder
    // or error ends the walk with false.
    for (const fs::path& part : fs::absolute(dir, ec)) {
        walked /= part;
        const fs::perms p = fs::status(walked, ec).permissions();
        if (ec || (p & fs::perms::others_exec) == fs::perms::none) return false;
    }
    return true;
}

// The system's temporary folder unless it is private (a TMPDIR inside a 0700 home), then /tmp.
fs::path SharedTempRoot() {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (!ec && OthersCanEnter(tmp)) return tmp;
    return "/tmp";
}

struct CopyHolder {
    fs::path root;
    UnprivilegedCopy copy;
    ~CopyHolder() {
        // The error code form keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};
}  // namespace

void MakeReadableByAll(const std::string& path) {
    const auto open = [](const fs::path& p) {
        // Folders, and files their owner may already run, get the x bits; other files do not. A
        // 0700 program becomes 0755 and a 0600 data file 0644.
        const bool enterable = fs::is_directory(p) || (fs::status(p).permissions() & fs::perms::owner_exec) != fs::perms::none;
        const fs::perms x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read |
                               (enterable ? x : fs::perms::none));
    };
    open(path);
    if (fs::is_directory(path))
        for (const auto& entry : fs::recursive_directory_iterator(path)) open(entry.path());
}

const UnprivilegedCopy& UnprivilegedGame() {
    static CopyHolder holder = [] {
        CopyHolder h;
        std::random_device rd;
        h.root = SharedTempRoot() / ("tiffin-shared-" + std::to_string(rd()) + std::to_string(rd()));
        const fs::path bin = h.root / "bin";
        fs::create_directories(bin);
        const fs::path game = bin / "tiffin";
        fs::copy_file(TIFFIN_BINARY, game);
        const fs::path stamp = std::string(TIFFIN_BINARY) + ".assets.stamp";
        if (fs::exists(stamp)) fs::copy_file(stamp, bin / "tiffin.assets.stamp");
        // The window's front end, which the game loads from beside itself.
        const fs::path window = fs::path(TIFFIN_BINARY).parent_path() / "tiffin-window.so";
        if (fs::exists(window)) fs::copy_file(window, bin / "tiffin-window.so");
        fs::copy(TIFFIN_SOURCE_ASSETS, bin / "assets", fs::copy_options::recursive);
        // Done after the last copy, so the root, bin and all that was copied into them are
        // covered.
        MakeReadableByAll(h.root.string());
        h.copy = {game.string(), (bin / "assets").string()};
        return h;
    }();
    return holder.copy;
}

RunResult RunTiffin(const std::vector<std::string>& args) { return Run(TIFFIN_BINARY, args, false); }
RunResult RunTiffinUnprivileged(const std::vector<std::string>& args) { return Run(UnprivilegedGame().game, args, true); }
RunResult RunBinary(const std::string& binary, const std::vector<std::string>& args, bool unprivileged) {
    return Run(binary, args, unprivileged);
}

int StartTiffin(const std::vector<std::string>& args, int stderrFd) {
    std::vector<std::string> argv0{TIFFIN_BINARY};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        // With the default of -1 the child keeps the test's own stderr.
        if (stderrFd >= 0) dup2(stderrFd, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
