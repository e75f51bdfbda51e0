// The single-instance guard on POSIX: an exclusive, non-blocking lock on a
// file of the guard's name in the run-time folder; the kernel drops the lock
// when its holder's process ends.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace vantorel::posix {

class PosixInstanceGuards : public IInstanceGuards {
public:
    // `folder` empty: the run-time folder of the user.
    explicit PosixInstanceGuards(std::string folder = {});
    InstanceGuardResult Create(const std::string& name) override;

private:
    std::string folder_;
};

}  // namespace vantorel::posix
