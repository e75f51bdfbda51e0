// The POSIX services: profile files replaced atomically in their folder, the
// lock-file instance guard that goes away with its process, and the
// termination signals' self-pipe.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/posix/InstanceLock.h"
#include "platform/posix/ProfileStore.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/posix/UserPaths.h"
#include "tests/temp_folder.h"

namespace vantorel::posix {
namespace {

namespace fs = std::filesystem;

using testing_files::Slurp;
using testing_files::TempFolder;

TEST(PosixProfileStore, CreatesItsFolderAndReplacesTheFileWhole) {
    TempFolder temp;
    PosixProfileStore store((temp.path() / "a/b").string());
    // A folder that does not exist yet reads as Absent, not as an error; the first Replace makes
    // both missing levels.
    EXPECT_EQ(store.Read("CONTROL.INI").Status, ProfileStatus::Absent);
    ASSERT_TRUE(store.Replace("CONTROL.INI", "one\n"));
    // The second text ends in CR LF and has to come back byte for byte, with no line-end
    // conversion.
    ASSERT_TRUE(store.Replace("CONTROL.INI", "two\r\n"));
    auto read = store.Read("CONTROL.INI");
    EXPECT_EQ(read.Status, ProfileStatus::Present);
    EXPECT_EQ(read.Bytes, "two\r\n");
    // Nothing but the file itself is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path() / "a/b"), {}), 1);
}

TEST(PosixProfileStore, KeepsTheFilesModeAndASymbolicLink) {
    TempFolder temp;
    fs::path real = temp.path() / "real.ini";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // mode is set and the store reads it.
    std::ofstream(real) << "x\n";
    chmod(real.c_str(), 0640);
    fs::create_symlink(real, temp.path() / "CONTROL.INI");
    PosixProfileStore store(temp.path().string());
    ASSERT_TRUE(store.Replace("CONTROL.INI", "y\n"));
    // A new file renamed over the link itself would leave a plain file here and the old text in
    // real.ini. The write has to reach the link's target.
    EXPECT_TRUE(fs::is_symlink(temp.path() / "CONTROL.INI"));
    EXPECT_EQ(Slurp(real), "y\n");
    struct stat info {};
    stat(real.c_str(), &info);
    // The mask drops the file-type bits. The mode must be carried over to the new content, for a
    // newly created file would get its mode from the umask instead.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(PosixProfileStore, AFolderInThePlaceOfTheFileIsUnreadableAndRefused) {
    TempFolder temp;
    fs::create_directory(temp.path() / "CONTROL.INI");
    PosixProfileStore store(temp.path().string());
    // Unreadable is kept apart from Absent: something stands there that must not be taken for a
    // missing file and replaced.
    EXPECT_EQ(store.Read("CONTROL.INI").Status, ProfileStatus::Unreadable);
    EXPECT_FALSE(store.Replace("CONTROL.INI", "x"));

    Platform.ProfileStore = &store;
    TIniFile ini("CONTROL.INI");
    // Reading and writing fail differently: a read falls back to the caller's default without a
    // word, a write throws.
    EXPECT_EQ(ini.ReadString("S", "k", "fallback"), "fallback");
    try {
        ini.WriteString("S", "k", "v");
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to CONTROL.INI");
    }
    // Platform still points at the local store, so it is cleared before the store goes out of
    // scope.
    Platform = TPlatform{};
    EXPECT_TRUE(fs::is_directory(temp.path() / "CONTROL.INI"));
}

TEST(PosixProfileStore, AFileInThePlaceOfTheFolderRefusesTheWrite) {
    TempFolder temp;
    std::ofstream(temp.path() / "blocked") << "not a folder";
    PosixProfileStore store((temp.path() / "blocked").string());
    EXPECT_FALSE(store.Replace("CONTROL.INI", "x"));
    EXPECT_EQ(Slurp(temp.path() / "blocked"), "not a folder");
}

TEST(UserPaths, FollowTheXdgVariables) {
    setenv("XDG_CONFIG_HOME", "/some/config", 1);
    EXPECT_EQ(ConfigFolder(), "/some/config/vantorel02");
    // The XDG rules accept absolute paths only, so a relative value counts as unset and the folder
    // comes from HOME.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(ConfigFolder(), "/home/someone/.config/vantorel02");
    unsetenv("XDG_CONFIG_HOME");

    setenv("XDG_RUNTIME_DIR", "/run/user/1", 1);
    EXPECT_EQ(RuntimeFolder(), "/run/user/1");
    unsetenv("XDG_RUNTIME_DIR");
    // With no runtime folder given, the call itself creates one for this user under /tmp, open to
    // its owner alone.
    std::string folder = RuntimeFolder();
    EXPECT_EQ(folder, "/tmp/vantorel02-" + std::to_string(getuid()));
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link in that place would show its own mode
    // and not that of its target.
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(PosixInstanceGuards, TellWhetherTheGuardExistedUntilItsHolderEnds) {
    TempFolder temp;
    PosixInstanceGuards guards(temp.path().string());
    auto first = guards.Create("RozuzaVevedSemaphore");
    ASSERT_TRUE(first.Handle);
    EXPECT_FALSE(first.AlreadyExisted);
    // The first handle is held by this same process, so the guard has to notice a holder at home
    // as well as one in another process. The second caller still gets a handle.
    auto second = guards.Create("RozuzaVevedSemaphore");
    ASSERT_TRUE(second.Handle);
    EXPECT_TRUE(second.AlreadyExisted);
    // Both handles are dropped, since either one could keep the guard alive.
    first = {};
    second = {};
    // The result is a temporary and is released at the end of the statement, which leaves the
    // guard free for the child below.
    EXPECT_FALSE(guards.Create("RozuzaVevedSemaphore").AlreadyExisted);

    // A holder that ends without closing anything gives the guard back.
    pid_t child = fork();
    if (child == 0) {
        auto held = guards.Create("RozuzaVevedSemaphore");
        // _exit runs no destructors, so held is never released by code and only the end of the
        // process can free the guard. Code 3 tells the parent that the child did not get it.
        _exit(held.Handle && !held.AlreadyExisted ? 0 : 3);
    }
    int status = 0;
    // The child must have ended before the guard is asked for again, or it could still be holding
    // it.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(guards.Create("RozuzaVevedSemaphore").AlreadyExisted);
}

TEST(PosixInstanceGuards, AGuardThatCannotBeMadeGivesNoHandle) {
    TempFolder temp;
    // Unlike the profile store, the guard does not create its folder.
    EXPECT_FALSE(PosixInstanceGuards((temp.path() / "missing").string()).Create("RozuzaVevedSemaphore").Handle);
    fs::create_symlink("/etc/passwd", temp.path() / "RozuzaVevedSemaphore");
    EXPECT_FALSE(PosixInstanceGuards(temp.path().string()).Create("RozuzaVevedSemaphore").Handle);
}

// The zero timeout makes poll answer at once, so an empty pipe gives false instead of blocking. An
// error or hang-up alone does not count as readable.
bool Readable(int fd) {
    pollfd watch{fd, POLLIN, 0};
    return poll(&watch, 1, 0) == 1 && (watch.revents & POLLIN);
}

// A handler of the test's own, to see which handler a signal reaches.
volatile std::sig_atomic_t gOwnHandlerRuns = 0;
// A volatile sig_atomic_t is the kind of variable a signal handler may write, hence the plain
// counter.
extern "C" void OwnHandler(int) { gOwnHandlerRuns = gOwnHandlerRuns + 1; }

TEST(TerminationSignals, EachSignalWakesThePipeAndTheOldHandlerComesBack) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction own {}, before {};
        own.sa_handler = OwnHandler;
        sigemptyset(&own.sa_mask);
        // The handler found here is kept in before and put back at the end of the round, so later
        // tests meet the signal as it was.
        ASSERT_EQ(sigaction(signal, &own, &before), 0);
        gOwnHandlerRuns = 0;
        {
            TerminationSignals signals;
            EXPECT_FALSE(signals.Raised());
            EXPECT_FALSE(Readable(signals.ReadFd()));
            // raise returns only after the handler has run in this thread, so the checks can
            // follow without waiting.
            std::raise(signal);
            EXPECT_TRUE(signals.Raised()) << signal;
            EXPECT_TRUE(Readable(signals.ReadFd())) << signal;
            EXPECT_EQ(gOwnHandlerRuns, 0) << "the old handler ran for " << signal;
            EXPECT_TRUE(signals.Drain());
            EXPECT_FALSE(Readable(signals.ReadFd())) << "drained, yet readable for " << signal;
            // The first Drain emptied the pipe and said so; the second finds nothing and has to
            // return without blocking.
            EXPECT_FALSE(signals.Drain());
        }
        // If the default action had been put back instead of OwnHandler, this signal would end the
        // test process.
        std::raise(signal);
        EXPECT_EQ(gOwnHandlerRuns, 1) << "the old handler of " << signal << " is not back";
        sigaction(signal, &before, nullptr);
    }
}

TEST(TerminationSignals, TheNewestGetsTheSignalAndHandsItBackWhenItEnds) {
    TerminationSignals outer;
    {
        TerminationSignals inner;
        std::raise(SIGTERM);
        EXPECT_TRUE(Readable(inner.ReadFd()));
        EXPECT_FALSE(Readable(outer.ReadFd()));
    }
    // The inner object must restore the outer one's handler, not the default, or this SIGTERM
    // would end the process.
    std::raise(SIGTERM);
    EXPECT_TRUE(Readable(outer.ReadFd())) << "the outer pipe no longer hears the signal";
}

}  // namespace
}  // namespace vantorel::posix
