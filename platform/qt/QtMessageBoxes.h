// Message boxes on the desktop (QMessageBox); on standard error when no
// display can be reached, so that no report is ever lost.
#pragma once

#include "platform/Platform.h"

namespace vantorel::qt {

class QtSession;

class QtMessageBoxes : public IMessageBoxes {
public:
    explicit QtMessageBoxes(QtSession& session) : session_(session) {}
    void ShowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) override;

private:
    QtSession& session_;
};

}  // namespace vantorel::qt
