// The PAM password check against test configurations (pam_permit, pam_deny,
// a broken module) and, when the test runs as root, a real pam_unix check of a
// user it creates for the purpose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/posix/PamCheck.h"

namespace vantorel::posix {
namespace {

namespace fs = std::filesystem;

class PamTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vantorel-pam-XXXXXX").string();
        confdir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(confdir_); }
    // A service file in the test's configuration folder.
    void Service(const std::string& name, const std::string& lines) { std::ofstream(confdir_ / name) << lines; }
    PamResult Check(const std::string& user, const char* password, const std::string& service = "vantorel02") {
        SecretText secret(password);
        return CheckPassword(user, secret, service, confdir_.string());
    }

    fs::path confdir_;
};

TEST_F(PamTest, TheConfigurationDecides) {
    struct Case {
        const char* Lines;
        PamOutcome Outcome;
    };
    const Case cases[] = {
        {"auth required pam_permit.so\naccount required pam_permit.so\n", PamOutcome::Accepted},
        {"auth required pam_deny.so\naccount required pam_permit.so\n", PamOutcome::Refused},
        {"auth required pam_permit.so\naccount required pam_deny.so\n", PamOutcome::Refused},
        {"auth required pam_vantorel_no_such_module.so\naccount required pam_permit.so\n", PamOutcome::Failed},
    };
    for (const auto& c : cases) {
        Service("vantorel02", c.Lines);
        EXPECT_EQ(Check("nobody", "x").Outcome, c.Outcome) << c.Lines;
    }
}

TEST_F(PamTest, AServiceThatIsNotConfiguredIsAFailureNotAnUnlock) {
    EXPECT_NE(Check("nobody", "x", "vantorel02-missing").Outcome, PamOutcome::Accepted);
}

// A real password check; needs root to create the user and read the shadow file.
TEST_F(PamTest, PamUnixChecksTheUsersRealPassword) {
    if (geteuid() != 0 || std::system("command -v useradd >/dev/null && command -v chpasswd >/dev/null") != 0) {
        GTEST_SKIP() << "needs root with useradd and chpasswd";
    }
#ifdef __SANITIZE_ADDRESS__
    // pam_unix.so, loaded by PAM at run time, calls through a null pointer under
    // AddressSanitizer's interceptors; the plain build runs this check.
    GTEST_SKIP() << "pam_unix does not run under AddressSanitizer";
#endif
    const std::string user = "vantorel-pam-" + std::to_string(getpid() % 100000);
    ASSERT_EQ(std::system(("useradd -M -s /usr/sbin/nologin " + user + " 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("echo '" + user + ":Corr3ct-Horse' | chpasswd").c_str()), 0);
    Service("vantorel02", "auth required pam_unix.so\naccount required pam_unix.so\n");
    const PamOutcome right = Check(user, "Corr3ct-Horse").Outcome;
    const PamOutcome wrong = Check(user, "wrong").Outcome;
    const PamOutcome unknown = Check(user + "-none", "Corr3ct-Horse").Outcome;
    std::system(("userdel " + user + " 2>/dev/null").c_str());
    EXPECT_EQ(right, PamOutcome::Accepted);
    EXPECT_EQ(wrong, PamOutcome::Refused);
    EXPECT_EQ(unknown, PamOutcome::Refused);
}

TEST(PamUser, TheCurrentUserHasAName) { EXPECT_FALSE(CurrentUserName().empty()); }

}  // namespace
}  // namespace vantorel::posix
