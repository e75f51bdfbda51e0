// Reading small regular files in one pass without blocking.
#include "platform/posix/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace vantorel::posix {

bool UniqueFd::Close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    // Cleared before close(), so a later call, such as the destructor's, finds -1 and cannot close
    // a number the system has since given to another file.
    fd_ = -1;
    return close(fd) == 0;
}

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxSize) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return {FileReadStatus::Absent, {}, error};
        // Opening a socket by its path gives ENXIO.
        return {error == ENXIO ? FileReadStatus::NotRegular : FileReadStatus::Failed, {}, error};
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    if (fstat(fd.get(), &info) != 0) return {FileReadStatus::Failed, {}, errno};
    if (!S_ISREG(info.st_mode)) return {FileReadStatus::NotRegular, {}, 0};
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxSize) {
        return {FileReadStatus::TooLarge, {}, 0};
    }
    FileReadResult result{FileReadStatus::Read, std::string(static_cast<std::size_t>(info.st_size), '\0'), 0};
    std::size_t done = 0;
    for (;;) {
        // A full buffer does not prove the end; only a read of 0 does. With maxSize 100, a 10-byte
        // file fills the buffer, which grows to 101; the next read gives 0.
        if (done == result.Bytes.size()) {
            if (done > maxSize) return {FileReadStatus::TooLarge, {}, 0};
            result.Bytes.resize(std::min(done + 65536, maxSize + 1));
        }
        const ssize_t n = read(fd.get(), result.Bytes.data() + done, result.Bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {FileReadStatus::Failed, {}, errno};
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Cuts the unread tail, also when the file shrank after fstat.
    result.Bytes.resize(done);
    return result;
}

}  // namespace vantorel::posix
