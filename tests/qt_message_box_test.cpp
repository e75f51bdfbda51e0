// The desktop's message boxes are real modal Qt boxes with the given title,
// text and icon (run on Qt's offscreen platform).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtSession.h"

namespace vantorel::qt {
namespace {

TEST(QtMessageBoxes, ShowsAModalStopBoxUntilConfirmed) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QtSession session("vantorel02");
    ASSERT_TRUE(session.Available());
    session.App();

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBoxes boxes(session);
    boxes.ShowMessageBox("Application Error", "Exception X in module m at 00000000.\nBad.", MessageIcon::Stop);
    EXPECT_EQ(title, "Application Error");
    EXPECT_EQ(text, "Exception X in module m at 00000000.\nBad.");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace vantorel::qt
