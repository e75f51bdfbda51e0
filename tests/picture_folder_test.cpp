// The picture folder's scan (natural order, hidden entries, links, the
// limit) and its order (natural with wrap-around, shuffled rounds).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "slideshow/PictureOrder.h"
#include "slideshow/PictureScan.h"
#include "tests/native_files.h"
#include "tests/picture_fixtures.h"

namespace vantorel {
namespace {

using namespace fixtures;

// Tests which pictures a folder scan finds and in what order a slideshow then shows them. ScanAll
// drives a TPictureScan to its end, step by step, and turns the results into paths relative to the
// root that read alike on all systems. Scans run on the native file system over temporary folders,
// or on ManyFiles, which invents its entries. The order tests need no files: TPictureOrder deals
// in indexes and is told with each Next how many pictures are known and whether the scan has
// finished.
std::vector<std::string> ScanAll(IFileSystem& files, const std::string& folder, std::vector<std::string>* titles = nullptr) {
    TPictureScan scan(files, folder);
    std::vector<TFolderPicture> found;
    // Step returns true while there is more to do and adds to found as it goes, so the loop body
    // stays empty.
    while (scan.Step(found)) {
    }
    EXPECT_TRUE(scan.Done());
    std::vector<std::string> paths;
    // The found paths begin with the resolved folder, whose length can differ from the given one
    // when the temporary folder is reached through a link. For root /m, /m/p0.jpg becomes p0.jpg.
    const std::string root = files.RealPath(folder);
    for (const auto& p : found) {
        paths.push_back(p.Path.substr(root.size() + 1));
        std::replace(paths.back().begin(), paths.back().end(), '\\', '/');
        if (titles) titles->push_back(p.Title);
    }
    return paths;
}

TEST(PictureFolderTest, NaturalOrderComparesNumbersByValueAndLettersWithoutCase) {
    struct Case {
        const char* A;
        const char* B;
        int Expected;
    };
    // Ties in value are still decided: img007 comes before img7 and Photo before photo, so names
    // that differ get a fixed order. The last row has 20 and 21 digits, more than 64 bits hold, so
    // digits can't simply be converted to an integer.
    const Case cases[] = {
        {"img2", "img10", -1},   {"img10", "img2", 1},     {"IMG2", "img10", -1},  {"a", "B", -1},
        {"img007", "img7", -1},  {"img7", "img007", 1},    {"x1y2", "x1y10", -1},  {"abc", "abc", 0},
        {"abc", "abcd", -1},     {"2024-1-9", "2024-1-10", -1}, {"Photo", "photo", -1}, {"z", "10", 1},
        {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(NaturalCompare(c.A, c.B), c.Expected) << c.A << " vs " << c.B;
}

TEST(PictureFolderTest, TitleIsTheNameWithoutItsLastExtension) {
    // A dot at the very start doesn't begin an extension, so .hidden keeps its name, while x.
    // loses its bare dot.
    const std::pair<const char*, const char*> cases[] = {
        {"Beach.jpg", "Beach"}, {"a.b.png", "a.b"}, {"noext", "noext"}, {".hidden", ".hidden"}, {"x.", "x"},
    };
    for (const auto& [name, title] : cases) EXPECT_EQ(TitleOf(name), title) << name;
}

TEST(PictureFolderTest, TheScanWalksSubfoldersInNaturalOrderAndTakesPicturesByNameOrContent) {
    TTempFolder root, outside;
    const auto jpeg = MakeJpeg(8, 8, Quadrants(8, 8));
    const auto png = MakePng(8, 8, [](std::int32_t, std::int32_t) { return 0xFF000000u; });
    WriteFile(root.Path() / "img10.jpg", jpeg);
    WriteFile(root.Path() / "img2.PNG", png);
    WriteFile(root.Path() / "Img1.jpeg", jpeg);
    WriteFile(root.Path() / "b" / "inner.jpg", jpeg);
    WriteFile(root.Path() / "b" / "deeper" / "x.png", png);
    WriteFile(root.Path() / "a2" / "only.jpg", jpeg);
    WriteFile(root.Path() / "photo.dat", png);         // a PNG by its content
    WriteText(root.Path() / "notes.txt", "not a picture");  // neither by name nor content
    WriteText(root.Path() / "fake.jpg", "text named like a picture");  // taken; found bad when shown
    WriteFile(root.Path() / ".hidden.jpg", jpeg);
    WriteFile(root.Path() / ".cache" / "thumb.jpg", jpeg);
    WriteFile(outside.Path() / "secret.jpg", jpeg);
    WriteFile(outside.Path() / "dir" / "more.jpg", jpeg);
    // Within a folder the subfolders come first, so b/deeper/x.png stands before b/inner.jpg and
    // both before the files of the root. fake.jpg is listed on the strength of its name, photo.dat
    // on its content.
    std::vector<std::string> expected = {"a2/only.jpg", "b/deeper/x.png", "b/inner.jpg", "fake.jpg", "Img1.jpeg",
                                         "img2.PNG",    "img10.jpg",      "photo.dat"};
#ifndef _WIN32
    namespace fs = std::filesystem;
    // Of the five links just link-in.jpg is expected: it leads to a file inside the root. The
    // links that leave the root, the dangling one and the link to a folder add nothing; following
    // linkdir-in would list the pictures of b twice.
    fs::create_symlink(outside.Path() / "secret.jpg", root.Path() / "link-out.jpg");
    fs::create_symlink(outside.Path() / "dir", root.Path() / "linkdir-out");
    fs::create_symlink(root.Path() / "Img1.jpeg", root.Path() / "link-in.jpg");
    fs::create_symlink(root.Path() / "b", root.Path() / "linkdir-in");
    fs::create_symlink(root.Path() / "missing.jpg", root.Path() / "link-dangling.jpg");
    expected.insert(expected.begin() + 7, "link-in.jpg");  // between img10 and photo
#endif
    TNativeFileSystem files;
    std::vector<std::string> titles;
    EXPECT_EQ(ScanAll(files, root.String(), &titles), expected);
    EXPECT_EQ(titles.front(), "only");
    // Index 4 lies before the place where the link was inserted, so it is Img1.jpeg with and
    // without the links.
    EXPECT_EQ(titles[4], "Img1");
}

TEST(PictureFolderTest, AMissingOrUnreadableFolderFindsNothing) {
    TNativeFileSystem files;
    TTempFolder root;
    for (const std::string& folder : {root.String() + "/nope", std::string()}) {
        TPictureScan scan(files, folder);
        std::vector<TFolderPicture> found;
        // The first Step already says there is nothing more to do. FolderReadable is what tells
        // such a folder from one that is merely empty.
        EXPECT_FALSE(scan.Step(found));
        EXPECT_TRUE(found.empty());
        EXPECT_FALSE(scan.FolderReadable());
    }
}

// A folder of many pictures without touching the disk.
class ManyFiles final : public IFileSystem {
public:
    explicit ManyFiles(std::size_t count) : count_(count) {}
    std::optional<std::vector<TFolderEntry>> ListFolder(const std::string& path) override {
        std::vector<TFolderEntry> entries;
        if (path == "/m") {
            for (std::size_t i = 0; i < count_; ++i) entries.push_back({"p" + std::to_string(i) + ".jpg", TEntryKind::File});
            entries.push_back({"sub", TEntryKind::Folder});
        } else if (path == "/m/sub" || path.find("/d") != std::string::npos) {
            entries.push_back({"d", TEntryKind::Folder});  // ever deeper
        }
        ++listed;
        return entries;
    }
    std::string Join(const std::string& f, const std::string& n) override { return f + "/" + n; }
    // Paths resolve to themselves, so nothing here looks like a link out of the folder.
    std::string RealPath(const std::string& path) override { return path; }
    char Separator() override { return '/'; }
    TReadStatus ReadFile(const std::string&, std::size_t, std::vector<std::uint8_t>&) override { return TReadStatus::Unreadable; }
    // No content can be read, so the pictures can be accepted by their .jpg names alone.
    bool ReadHead(const std::string&, std::size_t, std::vector<std::uint8_t>&) override { return false; }
    int listed = 0;

private:
    std::size_t count_;
};

TEST(PictureFolderTest, TheScanStopsAtTenThousandPicturesAndAtItsDepth) {
    ManyFiles files(12000);
    TPictureScan scan(files, "/m");
    std::vector<TFolderPicture> found;
    while (scan.Step(found)) {
    }
    // 12000 files are on offer, so the count must stop exactly at the limit and not at the end of
    // a folder.
    EXPECT_EQ(found.size(), kMaxFolderPictures);
    ManyFiles few(3);
    EXPECT_EQ(ScanAll(few, "/m").size(), 3u);
    // The root counts as the first level: with a limit of 4 the listed folders would be /m,
    // /m/sub, /m/sub/d and /m/sub/d/d.
    EXPECT_EQ(few.listed, static_cast<int>(kMaxFolderDepth));  // the root and its chain of subfolders
}

TEST(PictureFolderTest, NaturalOrderWrapsAndSkipsBadPictures) {
    // Natural order draws no random numbers, so no draw function is given.
    TPictureOrder order(false, nullptr);
    std::vector<std::size_t> seen;
    // Two known while more may come: it waits after them.
    EXPECT_EQ(order.Next(2, false), 0u);
    EXPECT_EQ(order.Next(2, false), 1u);
    // No value here means wait, not the end: the order keeps its place, and the first call with
    // five known pictures goes on with 2.
    EXPECT_EQ(order.Next(2, false), std::nullopt);
    // Index 3 is marked before the order has been told of more than two pictures; the mark has to
    // hold until that index comes up.
    order.MarkBad(3);
    for (int i = 0; i < 6; ++i) seen.push_back(*order.Next(5, true));
    // From 2 the order passes over 3 to 4, wraps to 0 and 1, and skips 3 again in the second
    // round.
    EXPECT_EQ(seen, (std::vector<std::size_t>{2, 4, 0, 1, 2, 4}));
    TPictureOrder allBad(false, nullptr);
    allBad.MarkBad(0);
    allBad.MarkBad(1);
    // With no good picture left, Next has to give up instead of searching round and round.
    EXPECT_EQ(allBad.Next(2, true), std::nullopt);
}

TEST(PictureFolderTest, ShuffledRoundsShowEachPictureOnceInNewOrdersWithoutARepeatAtTheSeam) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(7);
    // Gives an index from 0 to n - 1. n must be at least 1, since n - 1 would wrap around for
    // zero.
    auto draw = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    constexpr std::size_t kCount = 6;
    TPictureOrder order(true, draw);
    order.MarkBad(4);
    std::set<std::vector<std::size_t>> orders;
    std::optional<std::size_t> last;
    for (int round = 0; round < 40; ++round) {
        std::vector<std::size_t> shown;
        // One of the six pictures is bad, so a round is five calls. Both flags tell the order that
        // the scan is complete, so a value comes back each time.
        for (std::size_t i = 0; i + 1 < kCount; ++i) shown.push_back(*order.Next(kCount, true));
        // A copy is sorted, because the order as shown is still needed for the check at the seam
        // and for the set of orders.
        std::vector<std::size_t> sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<std::size_t>{0, 1, 2, 3, 5})) << "round " << round;
        if (last) {
            // If one round ends with 3, the next must not begin with 3, or the same picture would
            // be shown twice in a row.
            ASSERT_NE(shown.front(), *last) << "round " << round;
        }
        last = shown.back();
        orders.insert(shown);
    }
    // Five pictures have 120 possible orders, so 40 honest shuffles give well over 20 different
    // ones, while a shuffle made once and repeated would give one.
    EXPECT_GT(orders.size(), 20u);  // rounds differ
    TPictureOrder single(true, draw);
    // With a single picture the rule against a repeat at the seam can't be kept and has to give
    // way.
    EXPECT_EQ(single.Next(1, true), 0u);
    EXPECT_EQ(single.Next(1, true), 0u);  // the only picture comes again
}

}  // namespace
}  // namespace vantorel
