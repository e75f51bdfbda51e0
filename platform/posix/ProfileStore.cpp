// Reading and atomically replacing profile files.
#include "platform/posix/ProfileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/posix/UserPaths.h"

namespace vantorel::posix {

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Creates the folder and its missing parents; true when it is a folder afterwards.
bool MakeFolders(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    auto slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The file a write must replace: a symbolic link's target, so the link stays.
std::string ResolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), resolved)) {
        return resolved;
    }
    return path;
}

}  // namespace

PosixProfileStore::PosixProfileStore(std::string folder)
    : folder_(folder.empty() ? ConfigFolder() : std::move(folder)) {}

std::string PosixProfileStore::PathOf(const std::string& fileName) const { return folder_ + "/" + fileName; }

ProfileBytes PosixProfileStore::Read(const std::string& fileName) {
    Fd fd(open(PathOf(fileName).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return {errno == ENOENT || errno == ENOTDIR ? ProfileStatus::Absent : ProfileStatus::Unreadable, {}};
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {ProfileStatus::Unreadable, {}};
    ProfileBytes result{ProfileStatus::Present, {}};
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {ProfileStatus::Unreadable, {}};
        if (n == 0) break;
        result.Bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

bool PosixProfileStore::Replace(const std::string& fileName, const std::string& bytes) {
    if (!MakeFolders(folder_)) return false;
    const std::string target = ResolvedTarget(PathOf(fileName));
    const std::string folder = target.substr(0, target.find_last_of('/'));

    mode_t mode = 0644;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return false;
        mode = info.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }

    std::string temp = target + ".XXXXXX";
    Fd fd(mkstemp(temp.data()));
    if (fd.get() < 0) return false;
    bool ok = fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0 && fd.Close() &&
              rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
    return true;
}

}  // namespace vantorel::posix
