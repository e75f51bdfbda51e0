// The POSIX profile store against files that are not settings files or may
// not be written: pipes, devices, huge files, read-only files, and processes
// killed in the middle of a save.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/posix/ProfileStore.h"
#include "tests/temp_folder.h"

namespace vantorel::posix {
namespace {

namespace fs = std::filesystem;
using testing_files::Slurp;
using testing_files::TempFolder;

// Runs the POSIX profile store on real files in a fresh temporary folder, directly and through
// TIniFile. A test sets up the awkward file, notes its state with StateOf where nothing may
// change, reads or saves, and then compares state, content and the folder's names, so that a
// leftover temporary file shows too. Work that may block, must change user or gets killed runs in
// a forked child. WriteError goes through the global Platform and resets it before it returns.
constexpr int kTimedOut = -1;

// Runs `work` in a child process and gives its exit code, or kTimedOut when
// it has not ended by the deadline (it is killed then).
int InChild(const std::function<int()>& work, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    int ends[2];
    // Any negative result differs from the 0 that callers expect, so a failed pipe fails the test
    // as well.
    if (pipe(ends) != 0) return -2;
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // _exit skips the exit handlers and stream buffers copied from the parent. A failed EXPECT
        // in the child would not reach the parent's result, so the work reports by its return
        // value, of which only the low eight bits survive.
        _exit(work());  // the pipe's write end closes with the child
    }
    // The parent must drop its own write end: while it is open, the child's exit does not hang up
    // the pipe and poll would wait out the whole deadline.
    close(ends[1]);
    pollfd done{ends[0], POLLIN, 0};
    // Nothing is written to the pipe. The child's exit closes the last write end, and the hang-up
    // makes poll return 1; 0 means that the deadline passed.
    const int ready = poll(&done, 1, static_cast<int>(deadline.count()));
    close(ends[0]);
    // The kill comes before waitpid, which would otherwise block on a child that never ends.
    if (ready <= 0) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (ready <= 0) return kTimedOut;
    // A child that died by a signal gives 128 plus its number, for example 128 + 11 = 139 for
    // SIGSEGV, so a crash is not taken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The file's identity and content, to see that nothing replaced it.
struct FileState {
    // A new file renamed over the old one has another inode, so a replacement shows even when mode
    // and size are equal.
    ino_t Inode = 0;
    mode_t Mode = 0;
    off_t Size = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const fs::path& path) {
    struct stat info {};
    // lstat describes a symbolic link itself and not its target, so a link replaced by a regular
    // file is seen as a change.
    lstat(path.c_str(), &info);
    return {info.st_ino, info.st_mode, info.st_size};
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// TIniFile over the store: the message of a refused write, or "" when it was written.
std::string WriteError(PosixProfileStore& store) {
    // TIniFile reaches the store through this global, so it is set before the write and reset
    // afterwards; the pointer must not outlive the caller's store.
    Platform.ProfileStore = &store;
    std::string message;
    try {
        TIniFile("CONTROL.INI").WriteString("S", "k", "new");
    } catch (const EIniFileException& e) {
        message = e.Message();
    }
    Platform = TPlatform{};
    return message;
}

TEST(ProfileStoreFiles, WhatIsNotARegularFileReadsAsUnreadableWithoutBlockingAndIsNeverReplaced) {
    struct Case {
        const char* Name;
        std::function<void(const fs::path&)> Make;
    };
    const Case cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const fs::path file = temp.path() / "CONTROL.INI";
        c.Make(file);
        const auto before = StateOf(file);
        PosixProfileStore store(temp.path().string());
        // In a child, so that a read that blocks or never ends fails the test instead of holding it.
        const int status = InChild([&] {
            auto read = store.Read("CONTROL.INI");
            if (read.Status != ProfileStatus::Unreadable || !read.Bytes.empty()) return 1;
            // Exit code 1 stands for a wrong read and 2 for a write that was not refused with the
            // usual message.
            return WriteError(store) == "Unable to write to CONTROL.INI" ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << (status == kTimedOut ? "the read or the write did not end" : "read or written");
        EXPECT_EQ(StateOf(file), before);
        EXPECT_EQ(Names(temp.path()), std::set<std::string>{"CONTROL.INI"});
    }
}

TEST(ProfileStoreFiles, AFileOverTheSizeBoundIsNoSettingsFileAndIsKept) {
    struct Case {
        std::uintmax_t Size;
        ProfileStatus Status;
    };
    // The bound is inclusive: a file of exactly kMaxProfileFileSize bytes is read, one byte more
    // is not.
    const Case cases[] = {
        {kMaxProfileFileSize, ProfileStatus::Present},
        {kMaxProfileFileSize + 1, ProfileStatus::Unreadable},
        {100'000'000, ProfileStatus::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        TempFolder temp;
        const fs::path file = temp.path() / "CONTROL.INI";
        // The stream is a temporary, closed at the end of the statement, so the text is on file
        // before the resize pads it with zero bytes.
        std::ofstream(file) << "[S]\nk=old\n";
        fs::resize_file(file, c.Size);  // sparse: the size costs no disk
        PosixProfileStore store(temp.path().string());
        auto read = store.Read("CONTROL.INI");
        EXPECT_EQ(read.Status, c.Status);
        if (c.Status == ProfileStatus::Present) {
            EXPECT_EQ(read.Bytes.size(), c.Size);
            EXPECT_TRUE(read.Bytes.starts_with("[S]\nk=old\n"));
            continue;
        }
        EXPECT_TRUE(read.Bytes.empty());
        Platform.ProfileStore = &store;
        // The file does begin with k=old; getting the default shows that an oversized file is not
        // read in part.
        EXPECT_EQ(TIniFile("CONTROL.INI").ReadString("S", "k", "default"), "default");
        Platform = TPlatform{};
        const auto before = StateOf(file);
        EXPECT_EQ(WriteError(store), "Unable to write to CONTROL.INI");
        EXPECT_EQ(StateOf(file), before);
        EXPECT_EQ(Names(temp.path()), std::set<std::string>{"CONTROL.INI"});
    }
}

TEST(ProfileStoreFiles, AReadOnlyFileIsRefusedBeforeAnythingIsReplaced) {
    struct Case {
        const char* Name;
        mode_t Mode;
        bool Refused;
    };
    // There is no exception for root here, so the first three modes must be refused even to a user
    // whom the system would let write.
    const Case cases[] = {
        {"no write bit", 0444, true},
        {"owner may only read", 0400, true},
        {"read and execute only", 0555, true},
        {"owner may write", 0600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const fs::path file = temp.path() / "CONTROL.INI";
        const std::string old = "; kept\r\n[S]\r\nk=old\r\n";
        std::ofstream(file, std::ios::binary) << old;
        chmod(file.c_str(), c.Mode);
        const auto before = StateOf(file);
        PosixProfileStore store(temp.path().string());
        const std::string error = WriteError(store);
        if (c.Refused) {
            EXPECT_EQ(error, "Unable to write to CONTROL.INI");
            EXPECT_EQ(StateOf(file), before);
            // "new" is as long as "old", so a write in place would leave inode, mode and size
            // alike; only the content gives it away.
            EXPECT_EQ(Slurp(file), old);
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(Slurp(file), "; kept\r\n[S]\r\nk=new\r\n");
            // Only the mode is compared, as a successful save may give the file another inode.
            EXPECT_EQ(StateOf(file).Mode, before.Mode);
        }
        EXPECT_EQ(Names(temp.path()), std::set<std::string>{"CONTROL.INI"});
    }
}

TEST(ProfileStoreFiles, AFileTheCallerMayNotWriteIsRefusedEvenInAWritableFolder) {
    TempFolder temp;
    const fs::path file = temp.path() / "CONTROL.INI";
    std::ofstream(file) << "[S]\nk=old\n";
    // Root may write any file with a write bit, so the writer is another user then.
    const bool root = geteuid() == 0;
    const uid_t writer = root ? 65534 : geteuid();
    if (root) {
        // The writer owns the folder and could rename a new file over the old one; the file's own
        // permissions are the only obstacle.
        ASSERT_EQ(chown(temp.path().c_str(), writer, writer), 0);
        chmod(file.c_str(), 0644);  // root's, others may only read
    } else {
        // The system checks an owner against the owner bits alone. A write bit is set for the
        // group, so looking for just any write bit would wrongly let this save through.
        chmod(file.c_str(), 0464);  // the owner may only read, though the group may write
    }
    const auto before = StateOf(file);
    const int status = InChild([&] {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. The child does this, so the parent keeps its rights.
        if (root && (setgid(writer) != 0 || setuid(writer) != 0)) return 2;
        PosixProfileStore store(temp.path().string());
        return WriteError(store) == "Unable to write to CONTROL.INI" ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(StateOf(file), before);
    EXPECT_EQ(Slurp(file), "[S]\nk=old\n");
    EXPECT_EQ(Names(temp.path()), std::set<std::string>{"CONTROL.INI"});
}

TEST(ProfileStoreFiles, ASaveRemovesOnlyTheTemporaryFilesOfItsOwnPattern) {
    TempFolder temp;
    // A temporary name is the file's name, a dot and six letters or digits. These miss it by
    // length (abc12, abc1234), by a character (ab-123) or by the base name (OTHER.INI); dir123
    // fits but is a folder.
    const std::set<std::string> kept = {"CONTROL.INI", "CONTROL.INI.keep", "CONTROL.INI.abc12", "CONTROL.INI.abc1234",
                                        "CONTROL.INI.ab-123", "OTHER.INI.abc123", "CONTROL.INI.dir123"};
    for (const auto& name : kept) std::ofstream(temp.path() / name) << "x";
    // The loop above made this name a plain file too, so it is swapped for a folder here.
    fs::remove(temp.path() / "CONTROL.INI.dir123");
    fs::create_directory(temp.path() / "CONTROL.INI.dir123");
    for (const char* stale : {"CONTROL.INI.a1B2c3", "CONTROL.INI.XyZ789"}) std::ofstream(temp.path() / stale) << "old";
    PosixProfileStore store(temp.path().string());
    ASSERT_TRUE(store.Replace("CONTROL.INI", "new\n"));
    EXPECT_EQ(Names(temp.path()), kept);
    EXPECT_EQ(Slurp(temp.path() / "CONTROL.INI"), "new\n");
}

TEST(ProfileStoreFiles, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileAndNoTemporaryOne) {
    TempFolder temp;
    const fs::path file = temp.path() / "CONTROL.INI";
    // The two contents differ in letter and length, so a cut or mixed file equals neither.
    const std::string contents[2] = {std::string(200'000, 'a') + "\n", std::string(300'000, 'b') + "\n"};
    PosixProfileStore store(temp.path().string());
    ASSERT_TRUE(store.Replace("CONTROL.INI", contents[0]));
    for (int round = 0; round < 40; ++round) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            // Saves for ever, one byte on the pipe after each.
            for (int i = 0;; ++i) {
                store.Replace("CONTROL.INI", contents[i % 2]);
                if (write(ends[1], "s", 1) != 1) _exit(1);
            }
        }
        close(ends[1]);
        // Killed after one to three finished saves, somewhere in the next.
        for (int saves = 0; saves <= round % 3; ++saves) {
            pollfd ready{ends[0], POLLIN, 0};
            // The time limit makes a child that stops saving fail the test instead of hanging it.
            ASSERT_EQ(poll(&ready, 1, 20000), 1);
            char byte;
            ASSERT_EQ(read(ends[0], &byte, 1), 1);
        }
        kill(child, SIGKILL);
        // The file is read only after the child is gone, so no save is still running during the
        // comparison.
        waitpid(child, nullptr, 0);
        close(ends[0]);
        const std::string now = Slurp(file);
        ASSERT_TRUE(now == contents[0] || now == contents[1]) << "round " << round << ": " << now.size() << " bytes";
    }
    // A killed save may leave its temporary file behind. The names are checked only after this
    // undisturbed save, which has to clear such leftovers away.
    ASSERT_TRUE(store.Replace("CONTROL.INI", "last\n"));
    EXPECT_EQ(Names(temp.path()), std::set<std::string>{"CONTROL.INI"});
    EXPECT_EQ(Slurp(file), "last\n");
}

}  // namespace
}  // namespace vantorel::posix
