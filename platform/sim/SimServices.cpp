// Simulated profile store and instance guards.
#include "platform/sim/SimServices.h"

namespace vantorel::sim {

// Serves profile reads and writes from memory, and hands out guards that record held names in a
// set shared with their creator.
ProfileBytes SimProfileStore::Read(const std::string& fileName) {
    ++Reads;
    // Checked before Files, so a name in both reports Unreadable.
    if (Unreadable.contains(fileName)) return {ProfileStatus::Unreadable, {}};
    auto it = Files.find(fileName);
    if (it == Files.end()) return {ProfileStatus::Absent, {}};
    return {ProfileStatus::Present, it->second};
}

bool SimProfileStore::Replace(const std::string& fileName, const std::string& bytes) {
    if (WritesAllowed == 0) return false;
    // A negative count is left alone and stays unlimited; from 2, two calls succeed and the third
    // returns false with Files unchanged.
    if (WritesAllowed > 0) --WritesAllowed;
    Files[fileName] = bytes;
    ++Writes;
    return true;
}

namespace {

// Holds a name in the shared set until destroyed, like a handle the process closes.
class SimGuard : public IInstanceGuard {
public:
    SimGuard(std::shared_ptr<std::set<std::string>> held, std::string name)
        : held_(std::move(held)), name_(std::move(name)) {}
    ~SimGuard() override {
        // A guard created while the name was already held must not free it for the owner.
        if (owner_) held_->erase(name_);
    }
    bool owner_ = false;

private:
    // Shared ownership lets a guard outlive the SimInstanceGuards that made it.
    std::shared_ptr<std::set<std::string>> held_;
    std::string name_;
};

}  // namespace

InstanceGuardResult SimInstanceGuards::Create(const std::string& name) {
    if (FailCreate) return {};
    auto guard = std::make_unique<SimGuard>(held_, name);
    bool existed = held_->contains(name);
    if (!existed) {
        held_->insert(name);
        guard->owner_ = true;
    }
    return {std::move(guard), existed};
}

}  // namespace vantorel::sim
