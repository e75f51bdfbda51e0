// The self-pipe of the termination signals. Error policy: a pipe or a
// handler that cannot be put in place is an Exception, since a saver that a
// signal would kill halfway (grabs held, cursor hidden) must not start.
#include "platform/posix/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/Exceptions.h"

namespace vantorel::posix {

namespace {

// Only what a signal handler may touch: plain values of constant initialisation.
volatile std::sig_atomic_t gWriteFd = -1;
volatile std::sig_atomic_t gRaised = 0;

extern "C" void OnTerminationSignal(int signal) {
    const int saved = errno;
    gRaised = 1;
    const int fd = gWriteFd;
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw Exception("Cannot create the signal pipe");
    readFd_ = fds[0];
    writeFd_ = fds[1];
    previousWriteFd_ = gWriteFd;
    gRaised = 0;
    gWriteFd = writeFd_;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        installed_[i] = sigaction(kSignals[i], &action, &previous_[i]) == 0;
        if (!installed_[i]) {
            Restore();
            throw Exception("Cannot install the termination signal handlers");
        }
    }
}

TerminationSignals::~TerminationSignals() { Restore(); }

void TerminationSignals::Restore() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
        installed_[i] = false;
    }
    if (gWriteFd == writeFd_) gWriteFd = previousWriteFd_;
    if (readFd_ >= 0) close(readFd_);
    if (writeFd_ >= 0) close(writeFd_);
    readFd_ = writeFd_ = -1;
}

bool TerminationSignals::Raised() const { return gRaised != 0; }

bool TerminationSignals::Drain() {
    bool any = false;
    char bytes[64];
    while (readFd_ >= 0 && read(readFd_, bytes, sizeof bytes) > 0) any = true;
    return any;
}

}  // namespace vantorel::posix
