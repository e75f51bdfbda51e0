// The PAM password check against test configurations (pam_permit, pam_deny,
// a broken module) and, when the test runs as root, a real pam_unix check of a
// user it creates for the purpose.
#include <gtest/gtest.h>
#include <security/pam_appl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/posix/PamCheck.h"

namespace vantorel::posix {
namespace {

namespace fs = std::filesystem;

// Runs password checks through CheckPassword against PAM service files that the tests write
// themselves, and compares the outcomes. The fixture gives a test its own configuration folder:
// Service puts a file there, and Check wraps the password in a SecretText and points CheckPassword
// at that folder. A service file therefore has to be written before the Check that names it. The
// status table and the user name test need no folder, so they stand outside the fixture.
class PamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place with a unique ending, so it needs a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "vantorel-pam-XXXXXX").string();
        confdir_ = mkdtemp(pattern.data());
    }
    // GoogleTest calls TearDown after a failed ASSERT or a skip in the test body too, so the
    // folder goes away on those paths as well.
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
    // The third row passes the password step and is still Refused, because the account step has to
    // agree as well. The fourth names a module that can't be loaded: nobody judged the password,
    // so the answer is Failed and not Refused.
    const Case cases[] = {
        {"auth required pam_permit.so\naccount required pam_permit.so\n", PamOutcome::Accepted},
        {"auth required pam_deny.so\naccount required pam_permit.so\n", PamOutcome::Refused},
        {"auth required pam_permit.so\naccount required pam_deny.so\n", PamOutcome::Refused},
        {"auth required pam_vantorel_no_such_module.so\naccount required pam_permit.so\n", PamOutcome::Failed},
    };
    for (const auto& c : cases) {
        // Opening the stream truncates the file, so one service name serves all the rows in turn.
        Service("vantorel02", c.Lines);
        EXPECT_EQ(Check("nobody", "x").Outcome, c.Outcome) << c.Lines;
    }
}

TEST_F(PamTest, AServiceThatIsNotConfiguredIsAFailureNotAnUnlock) {
    EXPECT_EQ(Check("nobody", "x", "vantorel02-missing").Outcome, PamOutcome::Failed);
}

// Every status PAM can answer, at the step where it came.
TEST(PamOutcomeOf, OnlyAFinishedYesUnlocksAndOnlyAClearNoRefuses) {
    struct Case {
        PamStep Step;
        int Status;
        PamOutcome Outcome;
    };
    // The step matters as much as the status: PAM_AUTH_ERR is Refused at Check but Failed at
    // Start, where no password has been looked at yet. PAM_NEW_AUTHTOK_REQD counts as Accepted,
    // since it reports a valid account whose password is due for a change.
    const Case cases[] = {
        {PamStep::Check, PAM_SUCCESS, PamOutcome::Accepted},
        {PamStep::Check, PAM_NEW_AUTHTOK_REQD, PamOutcome::Accepted},
        {PamStep::Check, PAM_AUTH_ERR, PamOutcome::Refused},
        {PamStep::Check, PAM_USER_UNKNOWN, PamOutcome::Refused},
        {PamStep::Check, PAM_MAXTRIES, PamOutcome::Refused},
        {PamStep::Check, PAM_CRED_INSUFFICIENT, PamOutcome::Refused},
        {PamStep::Check, PAM_ACCT_EXPIRED, PamOutcome::Refused},
        {PamStep::Check, PAM_PERM_DENIED, PamOutcome::Refused},
        {PamStep::Check, PAM_AUTHINFO_UNAVAIL, PamOutcome::Failed},
        {PamStep::Check, PAM_SYSTEM_ERR, PamOutcome::Failed},
        {PamStep::Check, PAM_BUF_ERR, PamOutcome::Failed},
        {PamStep::Check, PAM_CONV_ERR, PamOutcome::Failed},
        {PamStep::Check, PAM_SERVICE_ERR, PamOutcome::Failed},
        {PamStep::Check, PAM_ABORT, PamOutcome::Failed},
        {PamStep::Check, PAM_OPEN_ERR, PamOutcome::Failed},
        {PamStep::Start, PAM_SYSTEM_ERR, PamOutcome::Failed},
        {PamStep::Start, PAM_BUF_ERR, PamOutcome::Failed},
        {PamStep::Start, PAM_ABORT, PamOutcome::Failed},
        {PamStep::Start, PAM_AUTH_ERR, PamOutcome::Failed},
        {PamStep::Start, PAM_PERM_DENIED, PamOutcome::Failed},
    };
    for (const auto& c : cases) {
        // The message names the step and PAM's text for the status, because the same status stands
        // in the table under both steps.
        EXPECT_EQ(PamOutcomeOf(c.Step, c.Status), c.Outcome)
            << (c.Step == PamStep::Start ? "start " : "check ") << pam_strerror(nullptr, c.Status);
    }
}

// A real password check; needs root to create the user and read the shadow file.
TEST_F(PamTest, PamUnixChecksTheUsersRealPassword) {
    // Without root the condition is settled before the shell is started. The shell command returns
    // 0 just when both tools are found.
    if (geteuid() != 0 || std::system("command -v useradd >/dev/null && command -v chpasswd >/dev/null") != 0) {
        GTEST_SKIP() << "needs root with useradd and chpasswd";
    }
#ifdef __SANITIZE_ADDRESS__
    // pam_unix.so, loaded by PAM at run time, calls through a null pointer under
    // AddressSanitizer's interceptors; the plain build runs this check.
    GTEST_SKIP() << "pam_unix does not run under AddressSanitizer";
#endif
    // The process id keeps runs at the same time apart, and the remainder keeps the name short:
    // 1234567 gives vantorel-pam-34567, 18 characters.
    const std::string user = "vantorel-pam-" + std::to_string(getpid() % 100000);
    ASSERT_EQ(std::system(("useradd -M -s /usr/sbin/nologin " + user + " 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("echo '" + user + ":Corr3ct-Horse' | chpasswd").c_str()), 0);
    Service("vantorel02", "auth required pam_unix.so\naccount required pam_unix.so\n");
    // The three outcomes are collected first and compared after userdel, so the account is already
    // gone when a comparison fails.
    const PamOutcome right = Check(user, "Corr3ct-Horse").Outcome;
    const PamOutcome wrong = Check(user, "wrong").Outcome;
    // The right password under a name that doesn't exist has to look the same to the caller as a
    // wrong password.
    const PamOutcome unknown = Check(user + "-none", "Corr3ct-Horse").Outcome;
    std::system(("userdel " + user + " 2>/dev/null").c_str());
    EXPECT_EQ(right, PamOutcome::Accepted);
    EXPECT_EQ(wrong, PamOutcome::Refused);
    EXPECT_EQ(unknown, PamOutcome::Refused);
}

TEST(PamUser, TheCurrentUserIsTheOneTheSystemNames) {
    // `id -un` prints the name of the effective user. The deleter is pclose, so the pipe is closed
    // and the child waited for even when an ASSERT leaves the test early.
    std::unique_ptr<FILE, int (*)(FILE*)> id(popen("id -un", "r"), pclose);
    ASSERT_TRUE(id);
    char line[256] = {};
    ASSERT_TRUE(fgets(line, sizeof line, id.get()));
    // fgets keeps the line's newline, which has to go before the names are compared.
    std::string expected(line);
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(CurrentUserName(), expected);
}

}  // namespace
}  // namespace vantorel::posix
