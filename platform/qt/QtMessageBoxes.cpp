// QMessageBox for the platform's modal message boxes.
#include "platform/qt/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/qt/QtSession.h"

namespace vantorel::qt {

namespace {

// Writes each message to standard error first, then shows it in a modal box if the session has a
// display, blocking until the box is closed.
QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Stop: return QMessageBox::Critical;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtMessageBoxes::ShowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    // Comes before the display check, so the text is written in either case.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    if (!session_.Available()) return;
    // Called before the box is built, because a QWidget needs an existing QApplication.
    session_.App();
    QMessageBox box(ToQt(icon), QString::fromUtf8(title.c_str()), QString::fromUtf8(text.c_str()),
                    QMessageBox::Ok);
    box.setObjectName("vantorelMessageBox");
    box.exec();
}

}  // namespace vantorel::qt
