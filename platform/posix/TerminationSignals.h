// SIGTERM, SIGINT and SIGHUP turned into a readable descriptor (the
// self-pipe), so that a loop that waits (Qt's loop through a socket notifier,
// the XCB host loop in poll()) ends in order instead of being killed.
#pragma once

#include <csignal>
#include <iterator>

namespace vantorel::posix {

// While it lives, each of the three signals writes a byte into the pipe
// (ReadFd() becomes readable) and sets Raised(); the handlers that were in
// place before come back when it is destroyed. The newest one gets the
// signals while several live.
class TerminationSignals {
public:
    // Raises Exception when the pipe cannot be made or a handler cannot be
    // installed (nothing stays installed then).
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    int ReadFd() const { return readFd_; }
    // A signal has come since this one was made.
    bool Raised() const;
    // Reads every byte that waits in the pipe; true when there was one.
    bool Drain();

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    void Restore();

    int readFd_ = -1;
    int writeFd_ = -1;
    int previousWriteFd_ = -1;
    struct sigaction previous_[std::size(kSignals)] {};
    bool installed_[std::size(kSignals)] = {};
};

}  // namespace vantorel::posix
