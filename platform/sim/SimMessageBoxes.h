// Message boxes on the simulated backend: recorded, confirmed at once.
#pragma once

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
    }
    std::vector<RecordedBox> Boxes;
};

}  // namespace vantorel::sim
