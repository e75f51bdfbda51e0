// Termination signals turned into a readable descriptor (the self-pipe), so
// that a loop waiting in poll() ends in order instead of being killed.
#pragma once

#include <csignal>

namespace vantorel::x11 {

// While it lives, SIGTERM and SIGINT make ReadFd() readable and set Raised().
// One at a time.
class TermSignalPipe {
public:
    TermSignalPipe();  // raises Exception when the pipe cannot be made
    ~TermSignalPipe();
    TermSignalPipe(const TermSignalPipe&) = delete;
    TermSignalPipe& operator=(const TermSignalPipe&) = delete;

    int ReadFd() const { return readFd_; }
    bool Raised() const;

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    struct sigaction savedTerm_ {};
    struct sigaction savedInt_ {};
};

}  // namespace vantorel::x11
