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
// permissions apply to the game as they do for a player.
RunResult RunTiffinUnprivileged(const std::vector<std::string>& args);
// Another build of the game (a copy of it, say), run the same way.
RunResult RunBinary(const std::string& binary, const std::vector<std::string>& args, bool unprivileged = false);
std::string ReadFile(const std::string& path);
