// Lock-file instance guards.
#include "platform/posix/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/UserPaths.h"

namespace vantorel::posix {

namespace {

// The guard's name becomes a file in the run-time folder, and an exclusive lock on that open file
// marks the running instance. LockGuard owns the descriptor, and the lock lasts as long as that
// descriptor stays open, so the caller must keep the returned guard for as long as it wants to
// count as the running instance.
class LockGuard : public IInstanceGuard {
public:
    explicit LockGuard(int fd) : fd_(fd) {}
    ~LockGuard() override { close(fd_); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    int fd_;
};

}  // namespace

PosixInstanceGuards::PosixInstanceGuards(std::string folder) : folder_(std::move(folder)) {}

InstanceGuardResult PosixInstanceGuards::Create(const std::string& name) {
    std::string folder = folder_.empty() ? RuntimeFolder() : folder_;
    // A slash in the name would lead out of the folder, so it gives an empty result like any other
    // failure.
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return {};
    std::string path = folder + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return {};
    auto guard = std::make_unique<LockGuard>(fd);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return {std::move(guard), false};
    // Another open of the file holds the lock: the guard returned here owns a descriptor without a
    // lock, and the flag tells the caller so.
    if (errno == EWOULDBLOCK) return {std::move(guard), true};
    return {};
}

}  // namespace vantorel::posix
