// The setup dialog as real Qt widgets on Qt's offscreen platform: the window's
// frame, caption, size and place, every widget where the design puts it, the
// glyphs, Enter and Escape, and a user's scroll and colour choice travelling
// through the loop back into the widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QColorDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/posix/FreeTypeFonts.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSession.h"
#include "platform/sim/SimMessageBoxes.h"
#include "platform/sim/SimServices.h"
#include "saver/Scrn.h"
#include "settings/Globals.h"
#include "setup/Ssetup.h"

namespace vantorel::qt {
namespace {

// Drives the setup form through real Qt widgets and checks both what the screen shows and what
// reaches the form's own controls and settings. One session serves the whole suite, while each
// test gets its own backend, dialogs and simulated stores, which the rest of the program reaches
// through the global Platform. SetUp fills Platform before Open creates and shows the form. Tests
// then find widgets by control name and run the application's message loop after acting on them,
// since that loop carries changes between widgets and form.
class QtSetupTest : public ::testing::Test {
protected:
    // One Qt application for the suite, gone before the program's exit.
    static void SetUpTestSuite() {
        // Qt reads this variable when its application object is created, so it has to be set
        // before the session is built.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        session = std::make_unique<QtSession>("vantorel02");
    }
    static void TearDownTestSuite() { session.reset(); }

    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs; its resets accept
        // pointers that were never filled.
        ASSERT_TRUE(session->Available());
        backend = std::make_unique<QtBackend>(*session);
        widgets = std::make_unique<QtDialogs>(*backend);
        Platform.Backend = backend.get();
        Platform.Widgets = widgets.get();
        Platform.Fonts = &fonts;
        Platform.ProfileStore = &store;
        Platform.MessageBoxes = &boxes;
        Open();
    }
    void TearDown() override {
        // The order matters: Platform holds plain pointers, so it is emptied before the objects
        // behind them are destroyed, and the dialogs go before the backend they were built on.
        Application.Reset();
        vantorel::Setup = nullptr;
        Platform = TPlatform{};
        widgets.reset();
        backend.reset();
    }
    // Also called between the cases of one test. It puts settings, run-time state and stored files
    // back to their defaults, so a CONTROL.INI saved by one case cannot make the next one pass.
    void Open() {
        Application.Reset();
        SaverSettings = {};
        RunTime = {};
        store.Files.clear();
        Application.CreateForm(vantorel::Setup);
        Application.ShowMainForm();
        Application.ProcessMessages();
    }
    // The result of FindControl is dereferenced at once, so the name must belong to a control of
    // the form.
    QWidget* W(const char* name) const { return widgets->WidgetOf(*vantorel::Setup->FindControl(name)); }
    QWidget* Window() const { return backend->Widget(vantorel::Setup->Id()); }
    // A key pressed while `target` has the focus, as the window system delivers it.
    void Key(QWidget* target, int key) {
        target->setFocus();
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        Application.ProcessMessages();
    }

    static inline std::unique_ptr<QtSession> session;
    std::unique_ptr<QtBackend> backend;
    std::unique_ptr<QtDialogs> widgets;
    posix::FreeTypeFonts fonts;
    sim::SimProfileStore store;
    sim::SimMessageBoxes boxes;
};

TEST_F(QtSetupTest, WindowIsAFixedCentredDialogWithTheImagePageInFrontAndOkFocused) {
    QWidget* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Vantorel Saver 02 Setup");
    EXPECT_EQ(window->size(), QSize(328, 252));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
    const QRect screen = window->screen()->geometry();
    EXPECT_EQ(window->geometry().center(), QRect(screen.topLeft(), screen.size()).center());
    auto* tabs = qobject_cast<QTabWidget*>(W("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Image");
    EXPECT_EQ(window->focusWidget(), W("OKButton"));
    EXPECT_EQ(QFontInfo(window->font()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(window->font()).pixelSize(), 12) << "a character height (em) of 12 pixels";
    EXPECT_GT(QFontMetrics(window->font()).height(), 12) << "the cell is taller than the em";
    EXPECT_EQ(QFontInfo(W("TimeCheckBox")->font()).pixelSize(), 12) << "the controls take the form's font";
}

// Tab visits every control of the page in front in the design's order, the
// three scroll bars included, and an arrow key moves the bar with the focus.
TEST_F(QtSetupTest, TabVisitsTheScrollBarsInTheDesignsOrderAndArrowsMoveThem) {
    struct Page {
        const char* page;
        std::vector<std::string> chain;  // from OKButton on, once round
    };
    const Page pages[] = {
        {"Image", {"OKButton", "CancelButton", "PageControl1", "SizeScrollBar", "SizeEdit", "BackgroundButton",
                   "TimeCheckBox", "TitleCheckBox", "PictureEdit", "ShuffleCheckBox", "FolderButton", "BuiltInButton",
                   "TestButton"}},
        {"Timing", {"OKButton", "CancelButton", "PageControl1", "TimeScrollBar", "TimeEdit", "TestButton"}},
        {"Transition", {"OKButton", "CancelButton", "PageControl1", "TransitionScrollBar", "TransitionEdit",
                        "TransitionComboBox", "TestButton"}},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.page);
        auto* tabs = static_cast<QTabWidget*>(W("PageControl1"));
        tabs->setCurrentWidget(W(p.page));
        Application.ProcessMessages();
        W("OKButton")->setFocus();
        std::vector<std::string> visited;
        for (std::size_t i = 0; i < p.chain.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // The control whose widget has the focus or holds the widget that has it (a tab bar, a list's field).
            const TWinControl* control = nullptr;
            // Climbs from the focused widget towards the window and stops at the first one that
            // belongs to a control. With the focus on the tab bar, the bar itself matches nothing
            // and its parent gives PageControl1. Because the nearest match wins, an edit field is
            // reported as itself and not as the page around it.
            for (QWidget* w = focus; w && !control; w = w->parentWidget())
                for (const auto& c : vantorel::Setup->WinControls())
                    if (W(c->Name.c_str()) == w) control = c.get();
            visited.push_back(control ? control->Name : focus->objectName().toStdString());
            QTest::keyClick(focus, Qt::Key_Tab);
            Application.ProcessMessages();
        }
        EXPECT_EQ(visited, p.chain);
    }

    // The loop above ended on the Transition page, so this bar is in front and can take the focus.
    // Its starting position needs room on both sides: from 5, Right gives 6 and the two Left keys
    // then give 4.
    auto* bar = static_cast<QScrollBar*>(W("TransitionScrollBar"));
    ASSERT_NE(bar->focusPolicy() & Qt::TabFocus, 0);
    const std::int32_t before = vantorel::Setup->TransitionScrollBar->Position();
    Key(bar, Qt::Key_Right);
    EXPECT_EQ(vantorel::Setup->TransitionScrollBar->Position(), before + 1);
    EXPECT_EQ(static_cast<QLineEdit*>(W("TransitionEdit"))->text().toStdString(), std::to_string(before + 1));
    Key(bar, Qt::Key_Left);
    Key(bar, Qt::Key_Left);
    EXPECT_EQ(vantorel::Setup->TransitionScrollBar->Position(), before - 1);
}

TEST_F(QtSetupTest, WidgetsSitWhereTheDesignPutsThem) {
    struct Place {
        const char* name;
        QRect geometry;
    };
    // Each rectangle is x, y, width and height relative to the widget's parent. BackgroundButton
    // at 10, 5 is therefore measured from the corner of BackPanel, and TimeScrollBar and
    // SizeScrollBar can share one rectangle because they sit on different pages.
    const Place places[] = {
        {"OKButton", {8, 216, 73, 33}},         {"CancelButton", {136, 216, 73, 33}},
        {"PageControl1", {8, 8, 313, 201}},     {"TestButton", {248, 216, 73, 33}},
        {"TimeScrollBar", {120, 8, 121, 21}},   {"TimeEdit", {248, 8, 50, 23}},
        {"Label1", {40, 8, 72, 15}},            {"SizeScrollBar", {120, 8, 121, 21}},
        {"SizeEdit", {248, 8, 50, 23}},         {"TitleCheckBox", {8, 88, 97, 17}},
        {"TimeCheckBox", {8, 104, 97, 17}},     {"BackPanel", {8, 128, 97, 33}},
        {"BackgroundButton", {10, 5, 75, 25}},  {"TransitionScrollBar", {120, 16, 121, 21}},
        {"TransitionEdit", {247, 16, 50, 23}},  {"TransitionComboBox", {120, 64, 177, 23}},
        {"Panel1", {0, 8, 305, 153}},           {"ProductName", {91, 8, 131, 29}},
        {"Label4", {37, 72, 219, 20}},          {"Comments", {7, 112, 85, 30}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        QWidget* widget = W(p.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), p.geometry);
    }
    EXPECT_EQ(W("BackgroundButton")->parentWidget(), W("BackPanel"));
    EXPECT_EQ(W("SizeScrollBar")->parentWidget(), W("Image"));
    // Asked relative to its page, so the answer does not depend on which page is in front.
    EXPECT_FALSE(W("ColorLabel")->isVisibleTo(W("Image")));
    EXPECT_EQ(static_cast<QLineEdit*>(W("SizeEdit"))->text(), "8");
    EXPECT_TRUE(static_cast<QLineEdit*>(W("SizeEdit"))->isReadOnly());
    EXPECT_FALSE(static_cast<QLineEdit*>(W("TransitionEdit"))->isReadOnly());
}

TEST_F(QtSetupTest, ButtonsShowTheirGlyphsWithTheCornerColourTransparent) {
    for (const char* name : {"OKButton", "CancelButton", "TestButton"}) {
        SCOPED_TRACE(name);
        const QIcon icon = static_cast<QPushButton*>(W(name))->icon();
        ASSERT_FALSE(icon.isNull());
        const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
        EXPECT_EQ(normal.size(), QSize(16, 16));
        // The bottom left pixel of the 16 by 16 glyph must have alpha 0, which shows that the
        // background colour was masked out.
        EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0);
        EXPECT_NE(normal, disabled);
    }
}

TEST_F(QtSetupTest, EnterPressesOkAndEscapePressesCancel) {
    struct Case {
        const char* focus;
        int key;
        bool saved;
    };
    // Enter on an edit, a check box or a scroll bar acts as OK, but a focused CancelButton takes
    // Enter for itself.
    const Case cases[] = {
        {"OKButton", Qt::Key_Return, true},      {"SizeScrollBar", Qt::Key_Return, true},
        {"SizeEdit", Qt::Key_Enter, true},       {"TimeCheckBox", Qt::Key_Return, true},
        {"CancelButton", Qt::Key_Return, false}, {"SizeScrollBar", Qt::Key_Escape, false},
        {"OKButton", Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.focus << " key " << c.key);
        Open();
        Key(W(c.focus), c.key);
        EXPECT_TRUE(Application.Terminated());
        // OK and Cancel both end the application, so only the saved file tells them apart.
        EXPECT_EQ(store.Files.contains("CONTROL.INI"), c.saved);
    }
}

TEST_F(QtSetupTest, UserScrollAndColourChoiceComeBackThroughTheLoop) {
    auto* bar = static_cast<QScrollBar*>(W("SizeScrollBar"));
    // Acts like a click on the bar's arrow, one step up from the default 8, where setValue would
    // skip the signal for a user action.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Application.ProcessMessages();
    EXPECT_EQ(vantorel::Setup->SizeScrollBar->Position(), 9);
    EXPECT_EQ(static_cast<QLineEdit*>(W("SizeEdit"))->text(), "9");

    QColor started;
    // The colour chooser is modal and holds up the code that opened it, so the answer is queued
    // before the click and runs inside the chooser's own loop. The assertion in the lambda leaves
    // only the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        started = chooser->currentColor();
        chooser->setCurrentColor(QColor(255, 0, 0));
        chooser->accept();
    });
    static_cast<QPushButton*>(W("BackgroundButton"))->click();
    Application.ProcessMessages();
    EXPECT_EQ(started, QColor(0, 0, 0));
    // Pure red is stored under its colour name, and the panel's palette shows that the choice also
    // reached the widget.
    EXPECT_EQ(SaverSettings.BackSetup, "clRed");
    EXPECT_EQ(W("BackPanel")->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_TRUE(boxes.Boxes.empty());
}

}  // namespace
}  // namespace vantorel::qt
