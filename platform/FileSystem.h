// What the picture folder needs of the file system: the entries of a folder,
// the real place of a path, and the bytes of a file. The POSIX and the Win32
// backends implement it; the scan's rules (hidden entries, links, limits)
// are neutral code in slideshow/PictureScan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

enum class TEntryKind : std::uint8_t { File, Folder, Other };

struct TFolderEntry {
    std::string Name;
    TEntryKind Kind = TEntryKind::Other;  // of the link's target for a link; Other when it leads nowhere
    bool Hidden = false;                  // a name with a leading dot, or the system's hidden mark
    bool Link = false;                    // a symbolic link (or another redirection of the system)
};

enum class TReadStatus : std::uint8_t { Ok, Unreadable, TooLarge };

// Every call may come from a thread of its own: implementations keep no state
// between calls.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // The folder's entries without "." and "..", in no particular order;
    // nothing when the folder cannot be read.
    virtual std::optional<std::vector<TFolderEntry>> ListFolder(const std::string& path) = 0;
    // `folder` and `name` joined with the system's separator.
    virtual std::string Join(const std::string& folder, const std::string& name) = 0;
    // The absolute path with every link resolved; empty when it cannot be told.
    virtual std::string RealPath(const std::string& path) = 0;
    // The system's path separator.
    virtual char Separator() = 0;
    // The whole file (a regular file only) when it holds at most `maxBytes`;
    // TooLarge past that, with nothing read beyond the limit.
    virtual TReadStatus ReadFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) = 0;
    // At most the first `count` bytes of a regular file; false when it cannot be read.
    virtual bool ReadHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>& bytes) = 0;
};

}  // namespace vantorel
