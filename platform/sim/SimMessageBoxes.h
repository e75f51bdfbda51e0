// Message boxes on the simulated backend: recorded, confirmed at once (after
// the test's own look at the moment of the box, when it has one).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace vantorel::sim {

struct RecordedBox {
    std::string Title;
    std::string Text;
    MessageIcon Icon;
};

class SimMessageBoxes : public IMessageBoxes {
public:
    void ShowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) override {
        Boxes.push_back({title, text, icon});
        if (While) While();
    }
    std::vector<RecordedBox> Boxes;
    std::function<void()> While;  // runs while the box shows
};

}  // namespace vantorel::sim
