// FindFirstFileA listings, GetFullPathNameA, and CreateFileA reads of plain
// files. Reparse points (links, junctions) are reported as links and their
// real place as unknown, so the scan never follows one.
#include "platform/win32/Win32FileSystem.h"

#include <algorithm>

#include "platform/win32/WinApi.h"

namespace vantorel::win32 {

namespace {

// Owns a search handle, which must go back through FindClose rather than CloseHandle. It may hold
// INVALID_HANDLE_VALUE, which the destructor skips; copying is deleted so that no handle is closed
// twice.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The same ownership for a file handle. A failed OpenPlain can be stored as it is and tested
// through get().
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// A plain disk file opened for reading, with its size; INVALID_HANDLE_VALUE otherwise.
HANDLE OpenPlain(const std::string& path, std::uint64_t& size) {
    // Sharing for writing lets the open succeed while another program is still writing the file,
    // so the size can be out of date by the time the bytes are read.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    LARGE_INTEGER length{};
    // CreateFileA also opens devices and pipes by name; only disk files pass. The handle has no
    // owner yet, so it is closed by hand.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return file;
}

// On entry the size of `bytes` is the number of bytes wanted; on success it is cut to the number
// read.
bool ReadUpTo(HANDLE file, std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Pieces of at most 16 MiB keep the count within a DWORD: 40 MiB are read as 16, 16 and 8.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
        DWORD got = 0;
        if (!::ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) return false;
        // A successful read of nothing is the end of the file, not an error.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return true;
}

}  // namespace

std::optional<std::vector<TFolderEntry>> Win32FileSystem::ListFolder(const std::string& path) {
    WIN32_FIND_DATAA data{};
    FindHandle find(FindFirstFileA(Join(path, "*").c_str(), &data));
    if (find.get() == INVALID_HANDLE_VALUE) {
        // Nothing matched, as in the root of an empty drive, which has no "." entry: an empty
        // list, not a failure.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<TFolderEntry>{};
        return std::nullopt;
    }
    std::vector<TFolderEntry> entries;
    do {
        const std::string name = data.cFileName;
        // `continue` goes to the loop condition, so the search still advances.
        if (name == "." || name == "..") continue;
        TFolderEntry entry;
        entry.Name = name;
        entry.Hidden = name[0] == '.' || (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
        entry.Link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // The directory bit is tested first, so a junction becomes a Folder with Link set.
        entry.Kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TEntryKind::Folder
                     : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) ? TEntryKind::Other
                                                                         : TEntryKind::File;
        entries.push_back(std::move(entry));
    } while (FindNextFileA(find.get(), &data));
    return entries;
}

std::string Win32FileSystem::Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    // "C:\pics" gets a backslash before the name, "C:\" does not get a second one.
    return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

std::string Win32FileSystem::RealPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return {};
    char buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    // When the buffer is too small the call returns the size it needs, which is not a text length.
    if (length == 0 || length >= sizeof buffer) return {};
    return std::string(buffer, length);
}

TReadStatus Win32FileSystem::ReadFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint64_t size = 0;
    FileHandle file(OpenPlain(path, size));
    if (file.get() == INVALID_HANDLE_VALUE) return TReadStatus::Unreadable;
    // Compared in 64 bits before the cast below can narrow it, and before any memory is taken.
    if (size > maxBytes) return TReadStatus::TooLarge;
    bytes.resize(static_cast<std::size_t>(size));
    return ReadUpTo(file.get(), bytes) ? TReadStatus::Ok : TReadStatus::Unreadable;
}

bool Win32FileSystem::ReadHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint64_t size = 0;
    FileHandle file(OpenPlain(path, size));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    // The size from OpenPlain is not needed here: a count of 16 on a 10-byte file returns true
    // with 10 bytes.
    bytes.resize(count);
    return ReadUpTo(file.get(), bytes);
}

}  // namespace vantorel::win32
