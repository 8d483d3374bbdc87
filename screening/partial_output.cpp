#include "partial_output.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PartialMark = ".parcial-";

// The one path the signal handler removes; a lock-free atomic is safe to read there.
std::atomic<const char*> PathToRemove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

struct sigaction PreviousInterrupt {};
struct sigaction PreviousTerminate {};

extern "C" void RemovePartialAndDie(int signal)
{
    if (const char* path = PathToRemove.exchange(nullptr))
        ::unlink(path);
    // Then die of the signal as if never caught, so the caller sees why the run ended.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// Catches `signal` unless it was ignored when the program started (a run under nohup stays so).
bool Catch(int signal, struct sigaction& previous)
{
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return false;
    struct sigaction action {};
    action.sa_handler = RemovePartialAndDie;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    return ::sigaction(signal, &action, nullptr) == 0;
}

bool ProcessIsRunning(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

TPartialOutput::TPartialOutput(const fs::path& output)
    : FOutput(output), FPath(output.string() + std::string(PartialMark) + std::to_string(::getpid()))
{
    // A file of that name is this process id's, so of a run long gone: replaced.
    ::unlink(FPath.c_str());
    // The handlers come first: a signal between the file's creation and theirs would leave the
    // file behind. One before the file exists removes nothing and the run dies as it would.
    PathToRemove = FPath.c_str();
    FCaughtInterrupt = Catch(SIGINT, PreviousInterrupt);
    FCaughtTerminate = Catch(SIGTERM, PreviousTerminate);
    const int fd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        PathToRemove = nullptr;
        return;
    }
    ::close(fd);
    FCreated = true;
}

TPartialOutput::~TPartialOutput()
{
    PathToRemove = nullptr;
    if (FCreated)
        ::unlink(FPath.c_str());
    if (FCaughtInterrupt)
        ::sigaction(SIGINT, &PreviousInterrupt, nullptr);
    if (FCaughtTerminate)
        ::sigaction(SIGTERM, &PreviousTerminate, nullptr);
}

bool TPartialOutput::Commit()
{
    // Out of the handler's reach first: a signal after this leaves the output whole.
    PathToRemove = nullptr;
    if (!FCreated || ::rename(FPath.c_str(), FOutput.c_str()) != 0)
        return false;
    FCreated = false;
    return true;
}

std::vector<fs::path> RemoveStalePartialOutputs(const fs::path& output)
{
    std::vector<fs::path> removed;
    const fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    const std::string prefix = output.filename().string() + std::string(PartialMark);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
            continue;
        if (ProcessIsRunning(std::stol(digits)))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            removed.push_back(it->path());
    }
    return removed;
}

bool IsRegularInput(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
