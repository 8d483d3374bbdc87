// The batch output is written to "<SALIDA>.parcial-<pid>" beside it and renamed over it only once
// whole. This unit keeps the operating system's part of that: the file made for the owner alone,
// removed when the run is stopped by SIGINT or SIGTERM, and a partial file left by a run that died
// (SIGKILL, a power cut) found and removed by the next run for the same output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TPartialOutput {
public:
    // Makes the partial file (mode 0600, never an existing one); Created() says whether it could.
    explicit TPartialOutput(const std::filesystem::path& output);
    // Removes the partial file unless Commit() renamed it, and gives the signals back.
    ~TPartialOutput();
    TPartialOutput(const TPartialOutput&) = delete;
    TPartialOutput& operator=(const TPartialOutput&) = delete;

    bool Created() const { return FCreated; }
    const std::string& Path() const { return FPath; }

    // Renames the partial file over the output; false if it could not.
    bool Commit();

private:
    std::filesystem::path FOutput;
    std::string FPath;
    bool FCreated = false;
    bool FCaughtInterrupt = false;
    bool FCaughtTerminate = false;
};

// Removes the partial files of `output` whose process is no longer running: regular files of this
// user named "<output>.parcial-<pid>". Returns the paths removed.
std::vector<std::filesystem::path> RemoveStalePartialOutputs(const std::filesystem::path& output);

// Whether `file` (a link followed) is a regular file, so reading it ends: not a device, a pipe or a
// folder.
bool IsRegularInput(const std::filesystem::path& file);
