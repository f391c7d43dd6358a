// The desktop: the desktop's opener started with an argument vector, never through a shell.
#include "platform/system_browser.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/log.h"

extern char** environ;

namespace {

#if defined(__APPLE__)
constexpr const char* kOpener = "open";
#else
constexpr const char* kOpener = "xdg-open";
#endif

}  // namespace

bool OpenInSystemBrowser(const std::string& url) {
    char* argv[] = {const_cast<char*>(kOpener), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, kOpener, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Warning(std::string("Application.OpenURL: could not start ") + kOpener + ": " + std::strerror(rc));
        return false;
    }
    // Reap the opener when it exits so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}
