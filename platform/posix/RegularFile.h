// Whole-file reads of small regular files that never block: the open does
// not wait (a FIFO or a device in the file's place must not hold the
// caller), and the type and size are checked before a byte is read.
#pragma once

#include <cstddef>
#include <string>

namespace vantorel::posix {

// A file descriptor closed when it goes out of scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reported an error.
    bool Close();

private:
    int fd_;
};

enum class FileReadStatus {
    Read,        // Bytes holds the whole file
    Absent,      // no such file (or a part of the path is no folder)
    NotRegular,  // a folder, a FIFO, a device, a socket
    TooLarge,    // more than the bound
    Failed,      // it could not be opened or read (Error says why)
};

struct FileReadResult {
    FileReadStatus Status = FileReadStatus::Failed;
    std::string Bytes;
    int Error = 0;  // errno of a failed open or read
};

// The bytes of the regular file at `path` if it holds at most `maxSize`,
// read in one pass (a file that grows meanwhile is read to one byte past the
// bound at most).
FileReadResult ReadRegularFile(const std::string& path, std::size_t maxSize);

}  // namespace vantorel::posix
