// Simulated operating-system services: an in-memory profile store that can
// refuse writes, and named instance guards held in memory.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Platform.h"

namespace vantorel::sim {

class SimProfileStore : public IProfileStore {
public:
    ProfileBytes Read(const std::string& fileName) override;
    bool Replace(const std::string& fileName, const std::string& bytes) override;

    std::map<std::string, std::string> Files;   // bare name -> bytes
    std::set<std::string> Unreadable;           // names that exist but cannot be read
    int WritesAllowed = -1;                     // writes left before refusing; -1 = no limit
    int Writes = 0;                             // successful writes so far
    int Reads = 0;                              // reads so far, of any outcome
};

class SimInstanceGuards : public IInstanceGuards {
public:
    InstanceGuardResult Create(const std::string& name) override;
    bool Held(const std::string& name) const { return held_->contains(name); }

    bool FailCreate = false;  // the object cannot be created at all

private:
    std::shared_ptr<std::set<std::string>> held_ = std::make_shared<std::set<std::string>>();
};

}  // namespace vantorel::sim
