// Secret text: its page is locked and left out of core dumps, the process
// leaves no core file while a secret exists, and dumps again once it is gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/Secret.h"
#include "tests/temp_folder.h"

namespace vantorel::posix {
namespace {

namespace fs = std::filesystem;
using testing_files::Slurp;
using testing_files::TempFolder;

int Dumpable() { return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0); }

// The VmFlags of the mapping that holds `address` (/proc/self/smaps).
std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t first = 0, last = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> first >> dash >> last && dash == '-' && line.find(':') > line.find(' ')) {
            inside = at >= first && at < last;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line.substr(8) + " ";
        }
    }
    return {};
}

TEST(SecretText, TheProcessDumpsNoCoreWhileASecretLives) {
    ASSERT_EQ(Dumpable(), 1);
    {
        SecretText first("one");
        EXPECT_EQ(Dumpable(), 0);
        {
            SecretText second("two");
            EXPECT_EQ(Dumpable(), 0);
        }
        EXPECT_EQ(Dumpable(), 0) << "the first secret is still there";
    }
    EXPECT_EQ(Dumpable(), 1) << "ordinary crashes leave a core again";
}

TEST(SecretText, ItsPageIsLeftOutOfCoreDumpsAndLockedWhereAllowed) {
    SecretText secret("hidden");
    const std::string flags = MappingFlags(secret.CStr());
    ASSERT_FALSE(flags.empty()) << "no mapping holds the secret";
    EXPECT_NE(flags.find(" dd "), std::string::npos) << flags;
    rlimit memlock{};
    getrlimit(RLIMIT_MEMLOCK, &memlock);
    if (geteuid() == 0 || memlock.rlim_cur >= static_cast<rlim_t>(sysconf(_SC_PAGESIZE))) {
        EXPECT_TRUE(secret.Locked());
    }
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer turns mlock into a call that does nothing
    EXPECT_EQ(flags.find(" lo ") != std::string::npos, secret.Locked()) << flags;
#endif
}

// A text no file and no other memory of the test holds: made one letter at a
// time from the seed, in the secret itself or in the string the parent makes.
template <typename Sink>
void MakeSecretText(std::uint32_t seed, Sink&& sink) {
    for (int i = 0; i < 48; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char letter = static_cast<char>('A' + (seed >> 16) % 26);
        sink(letter);
    }
}

// Where core files land for a crashing child: in its working folder, when the
// system writes them as plain files there and the limit lets them be written.
bool CoresLandInTheWorkingFolder() {
#if defined(__SANITIZE_ADDRESS__)
    return false;  // the sanitizer's own memory makes the cores huge, and it turns them off
#else
    std::string pattern = Slurp("/proc/sys/kernel/core_pattern");
    if (pattern.empty() || pattern[0] == '|' || pattern.find('/') != std::string::npos) return false;
    rlimit core{};
    return getrlimit(RLIMIT_CORE, &core) == 0 && (core.rlim_max == RLIM_INFINITY || core.rlim_max > (64u << 20));
#endif
}

enum class Crash { WithTheSecret, WithTheSecretAndDumpingForced, AfterTheSecret };

// Forks a child that fills a secret and aborts as `crash` says; the core file
// it left in `folder` (empty when none) and the secret's text.
std::string CrashingChild(const fs::path& folder, Crash crash, std::string& text) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(2);
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = core.rlim_max;
        setrlimit(RLIMIT_CORE, &core);
        {
            SecretText secret;
            MakeSecretText(static_cast<std::uint32_t>(getpid()), [&](char c) { secret.Append({&c, 1}); });
            if (crash == Crash::WithTheSecretAndDumpingForced) prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
            if (crash != Crash::AfterTheSecret) abort();
        }
        abort();
    }
    int status = 0;
    waitpid(child, &status, 0);
    text.clear();
    MakeSecretText(static_cast<std::uint32_t>(child), [&](char c) { text += c; });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("core")) {
            std::string bytes = Slurp(entry.path());
            fs::remove(entry.path());
            EXPECT_TRUE(WCOREDUMP(status));
            return bytes.empty() ? std::string("(empty core)") : bytes;
        }
    }
    EXPECT_FALSE(WCOREDUMP(status));
    return {};
}

TEST(SecretText, ACrashWithASecretLeavesNoCoreThatHoldsIt) {
    if (!CoresLandInTheWorkingFolder()) GTEST_SKIP() << "this system does not write core files where a test can read them";
    TempFolder temp;
    std::string text;

    // Cores are written here: a crash after the secret has gone leaves one.
    EXPECT_FALSE(CrashingChild(temp.path(), Crash::AfterTheSecret, text).empty()) << "no core at all";
    // With the secret held the process is not dumpable: no core.
    EXPECT_TRUE(CrashingChild(temp.path(), Crash::WithTheSecret, text).empty());
    // Even a core written anyway leaves the secret's page out.
    const std::string core = CrashingChild(temp.path(), Crash::WithTheSecretAndDumpingForced, text);
    EXPECT_FALSE(core.empty()) << "no core with dumping forced on";
    EXPECT_EQ(core.find(text), std::string::npos) << "the secret is in the core";
}

}  // namespace
}  // namespace vantorel::posix
