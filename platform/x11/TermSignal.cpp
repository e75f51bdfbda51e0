// The self-pipe for SIGTERM and SIGINT.
#include "platform/x11/TermSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/Exceptions.h"

namespace vantorel::x11 {

namespace {

// Only what a signal handler may touch: plain values of constant initialisation.
volatile std::sig_atomic_t gWriteFd = -1;
volatile std::sig_atomic_t gRaised = 0;

extern "C" void OnTermSignal(int) {
    gRaised = 1;
    const char byte = 1;
    // The result is dropped on purpose: the pipe does not block, and when it is full it is
    // readable already, which is all the waiting loop needs.
    if (gWriteFd >= 0) (void)!write(gWriteFd, &byte, 1);
}

}  // namespace

TermSignalPipe::TermSignalPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw Exception("Cannot create the signal pipe");
    readFd_ = fds[0];
    writeFd_ = fds[1];
    // The flag and the descriptor are set before the handlers go in, so that the first signal
    // finds both ready.
    gRaised = 0;
    gWriteFd = writeFd_;
    struct sigaction action {};
    action.sa_handler = OnTermSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &savedTerm_);
    sigaction(SIGINT, &action, &savedInt_);
}

TermSignalPipe::~TermSignalPipe() {
    // The old handlers return first, then the descriptor is withdrawn and closed, so that a later
    // signal does not write to a closed descriptor.
    sigaction(SIGTERM, &savedTerm_, nullptr);
    sigaction(SIGINT, &savedInt_, nullptr);
    gWriteFd = -1;
    close(readFd_);
    close(writeFd_);
}

bool TermSignalPipe::Raised() const { return gRaised != 0; }

}  // namespace vantorel::x11
