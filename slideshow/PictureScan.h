// The scan of a picture folder: JPEG and PNG files in the folder and its
// subfolders, found one by one in natural name order, so that the first
// picture is known at once and the rest follow while the show runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace vantorel {

struct TFolderPicture {
    std::string Path;
    std::string Title;  // the file name without its extension
};

// The most pictures a folder gives; the scan stops there.
inline constexpr std::size_t kMaxFolderPictures = 10000;
// Subfolders deeper than this are not entered.
inline constexpr std::size_t kMaxFolderDepth = 32;

// Natural order: letters without regard to case, runs of digits by their
// value ("img2" before "img10"); texts that compare equal so fall back to
// their bytes. Returns < 0, 0 or > 0.
int NaturalCompare(std::string_view a, std::string_view b);

// The file name without its last extension (a leading dot is no extension).
std::string TitleOf(std::string_view fileName);

// Whether the bytes begin as a JPEG or a PNG file does.
bool LooksLikePicture(const std::vector<std::uint8_t>& head);

// A depth-first walk in natural order of each folder's entries, which is the
// natural order of the pictures' paths. Hidden entries are skipped; a linked
// file counts only when it lies inside the folder; linked folders are not
// entered (what lies inside is walked anyway, what lies outside is not ours).
// A file counts when its name ends in a picture extension or its first bytes
// are a JPEG's or a PNG's.
class TPictureScan {
public:
    TPictureScan(IFileSystem& files, std::string folder);

    // Looks at one more entry; a picture found goes to the end of `found`.
    // False once the walk is over (then it never adds again).
    bool Step(std::vector<TFolderPicture>& found);
    bool Done() const { return done_; }
    // Whether the folder itself could be read.
    bool FolderReadable() const { return readable_; }

private:
    struct Level {
        std::string Path;
        std::vector<TFolderEntry> Entries;
        std::size_t Next = 0;
    };
    void Enter(const std::string& path);
    bool Inside(const std::string& realPath) const;

    IFileSystem& files_;
    std::string rootReal_;
    std::vector<Level> stack_;
    std::size_t count_ = 0;
    bool done_ = false;
    bool readable_ = false;
};

}  // namespace vantorel
