// The scope of one mode's run: what the run puts into Platform is taken out
// again at its end, after the forms are destroyed while their backend still
// exists (also when an error leaves the run). Declare it after the services
// it hands to Platform, so that it ends before they do.
#pragma once

#include "platform/Platform.h"

namespace vantorel {

class TModeScope {
public:
    TModeScope() : saved_(Platform) {}
    ~TModeScope();
    TModeScope(const TModeScope&) = delete;
    TModeScope& operator=(const TModeScope&) = delete;

private:
    TPlatform saved_;
};

}  // namespace vantorel
