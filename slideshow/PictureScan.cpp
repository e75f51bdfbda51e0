// The picture folder's walk, its natural order and its picture test.
#include "slideshow/PictureScan.h"

#include <algorithm>
#include <array>

namespace vantorel {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

bool HasPictureExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    // A name such as ".png" counts as having no extension, so Step goes by the file's first bytes
    // instead.
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string ext;
    for (char c : name.substr(dot + 1)) ext += Lower(c);
    static constexpr std::array<std::string_view, 5> kExtensions{"jpg", "jpeg", "jpe", "jfif", "png"};
    return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

}  // namespace

// Walks both names in step, a digit run against a digit run or one character against one. Enter
// sorts with it, so the order must stay consistent for every pair of names.
int NaturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (Digit(a[i]) && Digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && Digit(a[ei])) ++ei;
            while (ej < b.size() && Digit(b[ej])) ++ej;
            // The last digit is always kept, so "000" becomes "0" and not an empty run.
            std::size_t si = i, sj = j;  // the value's digits, leading zeros left out
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            // Without leading zeros the longer run is the larger number: "img10" against "img2" is
            // two digits against one. No run is converted to an integer, so its length cannot
            // overflow one.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            const int digits = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
            if (digits != 0) return digits;
            i = ei;
            j = ej;
            continue;
        }
        const char ca = Lower(a[i]), cb = Lower(b[j]);
        // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Reached by pairs such as "img01" and "img1"; the bytes put "img01" first, and only identical
    // names give 0.
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

std::string TitleOf(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

bool LooksLikePicture(const std::vector<std::uint8_t>& head) {
    static constexpr std::array<std::uint8_t, 8> kPng{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return true;
    return head.size() >= kPng.size() && std::equal(kPng.begin(), kPng.end(), head.begin());
}

TPictureScan::TPictureScan(IFileSystem& files, std::string folder) : files_(files) {
    // The walk starts from the resolved path because Inside compares resolved link targets with
    // it.
    rootReal_ = files_.RealPath(folder);
    if (rootReal_.empty()) {
        done_ = true;
        return;
    }
    Enter(rootReal_);
    // An empty folder that can be listed still pushes a level, so it counts as readable; the first
    // Step then ends the walk.
    readable_ = !stack_.empty();
    done_ = stack_.empty();
}

void TPictureScan::Enter(const std::string& path) {
    auto entries = files_.ListFolder(path);
    // A folder that cannot be listed adds no level, and the walk goes on with its parent's next
    // entry.
    if (!entries) return;
    std::sort(entries->begin(), entries->end(),
              [](const TFolderEntry& a, const TFolderEntry& b) { return NaturalCompare(a.Name, b.Name) < 0; });
    stack_.push_back({path, std::move(*entries), 0});
}

bool TPictureScan::Inside(const std::string& realPath) const {
    const char separator = files_.Separator();
    // The closing separator keeps a sibling out: with the root "/pics", "/pics2/a.jpg" must not
    // match. A root that already ends in one, such as "/", gets no second.
    const std::string prefix = rootReal_.back() == separator ? rootReal_ : rootReal_ + separator;
    return realPath.size() > prefix.size() && realPath.compare(0, prefix.size(), prefix) == 0;
}

bool TPictureScan::Step(std::vector<TFolderPicture>& found) {
    if (done_) return false;
    while (!stack_.empty() && stack_.back().Next >= stack_.back().Entries.size()) stack_.pop_back();
    if (stack_.empty() || count_ >= kMaxFolderPictures) {
        stack_.clear();
        done_ = true;
        return false;
    }
    Level& level = stack_.back();
    // The entry is copied and Next moved on before Enter can run, since its push_back may move the
    // levels and leave `level` dangling.
    const TFolderEntry entry = level.Entries[level.Next++];
    if (entry.Hidden) return true;
    const std::string path = files_.Join(level.Path, entry.Name);
    if (entry.Kind == TEntryKind::Folder) {
        // The root is the first level, so at most 32 folders, root included, are open at once.
        if (!entry.Link && stack_.size() < kMaxFolderDepth) Enter(path);
        return true;
    }
    if (entry.Kind != TEntryKind::File) return true;
    if (entry.Link && !Inside(files_.RealPath(path))) return true;
    bool picture = HasPictureExtension(entry.Name);
    if (!picture) {
        std::vector<std::uint8_t> head;
        // Only files without a picture extension are opened here; 8 bytes are enough for the PNG
        // signature, the longer of the two.
        picture = files_.ReadHead(path, 8, head) && LooksLikePicture(head);
    }
    if (picture) {
        found.push_back({path, TitleOf(entry.Name)});
        ++count_;
    }
    return true;
}

}  // namespace vantorel
