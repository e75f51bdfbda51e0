// The desktop's message boxes are real modal Qt boxes with the given title,
// text and icon, which a termination signal ends (run on Qt's offscreen
// platform).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <csignal>

#include "platform/Application.h"
#include "platform/qt/QtBackend.h"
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

    // A termination signal while a box shows (an error box over the saver)
    // ends the box; the close of the forms waits in the backend's loop.
    QtBackend backend(session);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        Application.Reset();
        bool rescued = false;
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            rescued = true;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Ok)->click();
        });
        rescue.start(5000);
        boxes.ShowMessageBox("Vantorel02", "'red' is not a valid colour.", MessageIcon::Stop);
        rescue.stop();
        EXPECT_FALSE(rescued) << "the box stayed after the signal";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        TEvent event;
        EXPECT_TRUE(backend.PollEvent(event));
        EXPECT_TRUE(Application.Terminated()) << "no close request after the box";
    }
    Application.Reset();
}

}  // namespace
}  // namespace vantorel::qt
