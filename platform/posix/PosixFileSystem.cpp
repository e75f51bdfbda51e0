// Folder listing with lstat/stat, realpath, and file reads that never block
// on a FIFO or a device (only regular files are read).
#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace vantorel::posix {

namespace {

// Lists folders and reads files for callers that must not hang or stop on odd entries. Listing
// looks at each entry itself and, for a link, at its target as well. ReadFile and ReadHead share
// one path: OpenRegular opens and checks the file, an Fd owns the descriptor, and ReadUpTo fills a
// buffer sized beforehand, which sets the upper limit of what is read. Failures come back as an
// empty optional, an empty string, a status or false.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Owns a descriptor and closes it on every way out of a function. It accepts -1 from a failed
// open, and it cannot be copied, since two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

TEntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return TEntryKind::File;
    if (S_ISDIR(mode)) return TEntryKind::Folder;
    return TEntryKind::Other;
}

}  // namespace

// Nothing means the folder could not be opened; an empty list means it has no entries to show.
// Entries come in the order readdir gives, which is not sorted.
std::optional<std::vector<TFolderEntry>> PosixFileSystem::ListFolder(const std::string& path) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir) return std::nullopt;
    std::vector<TFolderEntry> entries;
    while (dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        TFolderEntry out;
        out.Name = name;
        out.Hidden = name[0] == '.';
        const std::string full = Join(path, name);
        struct stat info {};
        // An entry may vanish between readdir and lstat; it is left out and the listing goes on.
        if (lstat(full.c_str(), &info) != 0) continue;
        out.Link = S_ISLNK(info.st_mode);
        if (out.Link) {
            struct stat target {};
            // stat follows the link, so a link to a folder counts as a folder. A link whose target
            // cannot be reached stays in the list as Other.
            out.Kind = stat(full.c_str(), &target) == 0 ? KindOf(target.st_mode) : TEntryKind::Other;
        } else {
            out.Kind = KindOf(info.st_mode);
        }
        entries.push_back(std::move(out));
    }
    return entries;
}

std::string PosixFileSystem::Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // Avoids a doubled slash: "/" and "a" give "/a", "/p" and "a" give "/p/a".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string PosixFileSystem::RealPath(const std::string& path) {
    // With a null buffer realpath allocates the result with malloc, so it must go back through
    // free.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// A regular file opened for reading (never waiting on a FIFO); -1 otherwise.
static int OpenRegular(const std::string& path, struct stat& info) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    // The check is made on the open descriptor, not the path, so it holds for the very file that
    // is read afterwards.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads up to bytes.size() bytes; false on an error. The vector is cut to what was read.
static bool ReadUpTo(int fd, std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // the end, or the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

TReadStatus PosixFileSystem::ReadFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    struct stat info {};
    Fd fd(OpenRegular(path, info));
    if (fd.get() < 0) return TReadStatus::Unreadable;
    // Tested before the buffer is sized, so a huge file costs no memory; a file of exactly
    // maxBytes is still read.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return TReadStatus::TooLarge;
    // The buffer fixes the amount: a file that grows after this point is read only up to the size
    // measured at opening.
    bytes.resize(static_cast<std::size_t>(info.st_size));
    return ReadUpTo(fd.get(), bytes) ? TReadStatus::Ok : TReadStatus::Unreadable;
}

bool PosixFileSystem::ReadHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    struct stat info {};
    Fd fd(OpenRegular(path, info));
    if (fd.get() < 0) return false;
    // A file shorter than count is no error: ReadUpTo cuts the buffer to what was there and
    // reports success.
    bytes.resize(count);
    return ReadUpTo(fd.get(), bytes);
}

}  // namespace vantorel::posix
