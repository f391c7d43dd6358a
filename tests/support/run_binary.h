#pragma once
// Runs the real tiffin binary with arguments (no shell: fork/exec), capturing its output.
#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;
    std::string out;  // stdout
    std::string err;  // stderr
};

RunResult RunTiffin(const std::vector<std::string>& args);
// The same, as a user without root's rights (nobody) when the tests run as root, so that file
// permissions apply to the game as they do for a player. That user runs a copy of the game with
// its assets beside it (see UnprivilegedGame), so the run never depends on where the checkout and
// the build lie or on who may enter them.
RunResult RunTiffinUnprivileged(const std::vector<std::string>& args);
// A copy of the built game, its build stamp and the shipped assets that any user may read, in a
// folder any user may enter; made once per test process and removed at its exit.
struct UnprivilegedCopy {
    std::string game;  // the binary; its assets are beside it, as an installed game keeps them
    std::string assets;  // the copy of the shipped assets
};
const UnprivilegedCopy& UnprivilegedGame();
// Makes a file or a tree readable (and its folders and programs enterable) by any user.
void MakeReadableByAll(const std::string& path);
// Another build of the game (a copy of it, say), run the same way.
RunResult RunBinary(const std::string& binary, const std::vector<std::string>& args, bool unprivileged = false);
// Starts the real game in the background with arguments (no shell), its output dropped or, with
// `stderrFd`, its errors sent there; returns its process id for the test to signal and wait on.
int StartTiffin(const std::vector<std::string>& args, int stderrFd = -1);
std::string ReadFile(const std::string& path);
