// Reading and atomically replacing profile files.
//
// Only a regular file of at most kMaxProfileFileSize is a profile file, read
// without blocking (platform/posix/RegularFile.h). Anything else reads as
// unreadable, so it gives the defaults and is never replaced.
// A replace writes an unnamed file in the target's folder (O_TMPFILE), gives
// it a name only once it is complete and on disk, and renames that over the
// target; where the file system has no unnamed files, a named temporary file
// takes its place. Either way the target is the old file or the new one, and
// the next replace removes temporary files that an ended process left.
#include "platform/posix/ProfileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/posix/RegularFile.h"
#include "platform/posix/UserPaths.h"

namespace vantorel::posix {

namespace {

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

// A file that may be replaced: it has a write bit (the read-only attribute of
// Windows holds for every user, root included) and the caller may write it.
bool MayReplace(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Temporary names are the target's name, a dot and six letters or digits.
constexpr std::size_t kSuffixLength = 6;

bool IsTemporaryName(std::string_view name, std::string_view target) {
    if (name.size() != target.size() + 1 + kSuffixLength || !name.starts_with(target) || name[target.size()] != '.') {
        return false;
    }
    for (char c : name.substr(target.size() + 1)) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

// Removes the caller's own temporary files of `target` that an ended replace
// left in `folder` (only one instance of the program runs, so none is in use).
void RemoveLeftovers(const std::string& folder, std::string_view target) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        if (!IsTemporaryName(entry->d_name, target)) continue;
        struct stat info {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid()) {
            unlinkat(dirfd(dir.get()), entry->d_name, 0);
        }
    }
}

// A fresh temporary name for `target`.
std::string TemporaryName(const std::string& target) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char noise[kSuffixLength] = {};
    (void)!getrandom(noise, sizeof noise, 0);  // without noise the names collide and the named way takes over
    std::string name = target + ".";
    for (unsigned char n : noise) name += kLetters[n % (sizeof kLetters - 1)];
    return name;
}

// Writes the bytes with the mode, flushed to disk; the descriptor stays open.
bool Fill(int fd, mode_t mode, const std::string& bytes) {
    return fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
}

// The unnamed way: the file gets a name only when it is complete. Nothing
// when the file system cannot make unnamed files; else the named, complete
// temporary file (empty when the write failed).
std::optional<std::string> WriteUnnamed(const std::string& folder, const std::string& target, mode_t mode,
                                        const std::string& bytes) {
    UniqueFd fd(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.get() < 0) return std::nullopt;
    if (!Fill(fd.get(), mode, bytes)) return std::string{};
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string temp = TemporaryName(target);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            linkat(fd.get(), "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0) {
            if (fd.Close()) return temp;
            unlink(temp.c_str());
            return std::string{};
        }
        if (errno != EEXIST) break;
    }
    return std::nullopt;  // no way to name it here: the named way
}

// The named way: a temporary file beside the target, made with mkstemp.
std::string WriteNamed(const std::string& target, mode_t mode, const std::string& bytes) {
    std::string temp = target + "." + std::string(kSuffixLength, 'X');
    UniqueFd fd(mkstemp(temp.data()));
    if (fd.get() < 0) return {};
    if (Fill(fd.get(), mode, bytes) && fd.Close()) return temp;
    unlink(temp.c_str());
    return {};
}

}  // namespace

PosixProfileStore::PosixProfileStore(std::string folder)
    : folder_(folder.empty() ? ConfigFolder() : std::move(folder)) {}

std::string PosixProfileStore::PathOf(const std::string& fileName) const { return folder_ + "/" + fileName; }

ProfileBytes PosixProfileStore::Read(const std::string& fileName) {
    auto file = ReadRegularFile(PathOf(fileName), kMaxProfileFileSize);
    switch (file.Status) {
        case FileReadStatus::Read: return {ProfileStatus::Present, std::move(file.Bytes)};
        case FileReadStatus::Absent: return {ProfileStatus::Absent, {}};
        case FileReadStatus::NotRegular:
        case FileReadStatus::TooLarge:
        case FileReadStatus::Failed: return {ProfileStatus::Unreadable, {}};
    }
    return {ProfileStatus::Unreadable, {}};
}

bool PosixProfileStore::Replace(const std::string& fileName, const std::string& bytes) {
    if (bytes.size() > kMaxProfileFileSize || !MakeFolders(folder_)) return false;
    const std::string target = ResolvedTarget(PathOf(fileName));
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = target.substr(0, slash);

    mode_t mode = 0644;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kMaxProfileFileSize ||
            !MayReplace(target, info)) {
            return false;
        }
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }

    RemoveLeftovers(folder, std::string_view(target).substr(slash + 1));
    std::optional<std::string> temp = WriteUnnamed(folder, target, mode, bytes);
    if (!temp) temp = WriteNamed(target, mode, bytes);
    if (temp->empty()) return false;
    if (rename(temp->c_str(), target.c_str()) != 0) {
        unlink(temp->c_str());
        return false;
    }
    // Make the rename itself durable.
    UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
    return true;
}

}  // namespace vantorel::posix
