// The setup dialog as Win32 common controls, run under Wine: the form's font
// is Arial with a character height (em) of 12 pixels, the dialog frame has no
// system menu nor caption-bar buttons, Tab visits the controls of the page in
// front in the design's order (scroll bars included), and an arrow key moves
// the scroll bar that has the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/sim/SimMessageBoxes.h"
#include "platform/sim/SimServices.h"
#include "platform/win32/GdiFonts.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Dialogs.h"
#include "settings/Globals.h"
#include "setup/Ssetup.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"

namespace vantorel::win32 {
namespace {

class Win32SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform.Backend = &backend;
        Platform.Widgets = &widgets;
        Platform.Fonts = &fonts;
        Platform.ProfileStore = &store;
        Platform.MessageBoxes = &boxes;
        Application.Reset();
        SaverSettings = {};
        RunTime = {};
        Application.CreateForm(vantorel::Setup);
        Application.ShowMainForm();
        Application.ProcessMessages();
    }
    void TearDown() override {
        Application.Reset();
        vantorel::Setup = nullptr;
        Platform = TPlatform{};
    }
    HWND W(const char* name) const {
        return reinterpret_cast<HWND>(widgets.WindowOf(*vantorel::Setup->FindControl(name)));
    }
    HWND Form() { return reinterpret_cast<HWND>(backend.NativeHandle(vantorel::Setup->Handle())); }
    // The control whose window has the focus or holds it (a list's text field).
    std::string Focused() const {
        for (HWND window = GetFocus(); window; window = GetParent(window))
            for (const auto& control : vantorel::Setup->WinControls())
                if (W(control->Name.c_str()) == window) return control->Name;
        return "(none)";
    }
    void Key(HWND window, WPARAM key) {
        SendMessageW(window, WM_KEYDOWN, key, 1);
        SendMessageW(window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
        Application.ProcessMessages();
    }

    Win32Backend backend;
    Win32Dialogs widgets{backend};
    GdiFonts fonts;
    sim::SimProfileStore store;
    sim::SimMessageBoxes boxes;
};

TEST_F(Win32SetupTest, TheFormFontIsArialOfTwelvePixelsCharacterHeight) {
    for (const char* name : {"Label1", "TimeCheckBox", "OKButton", "SizeEdit"}) {
        SCOPED_TRACE(name);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(W(name), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW logical{};
        ASSERT_NE(GetObjectW(font, sizeof logical, &logical), 0);
        EXPECT_EQ(logical.lfHeight, -12) << "a negative height asks for the character height";
        EXPECT_EQ(std::wstring(logical.lfFaceName), L"Arial");
    }
}

TEST_F(Win32SetupTest, TheDialogFrameHasNoSystemMenuNorCaptionButtons) {
    const LONG_PTR style = GetWindowLongPtrW(Form(), GWL_STYLE);
    EXPECT_NE(style & WS_CAPTION, 0);
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
}

TEST_F(Win32SetupTest, TabVisitsTheScrollBarsInTheDesignsOrderAndArrowsMoveThem) {
    struct Page {
        const char* page;
        int index;
        std::vector<std::string> chain;  // from OKButton on, once round
    };
    const Page pages[] = {
        {"Image", 1, {"OKButton", "CancelButton", "PageControl1", "SizeScrollBar", "SizeEdit", "BackgroundButton",
                      "TimeCheckBox", "TitleCheckBox", "PictureEdit", "ShuffleCheckBox", "FolderButton",
                      "BuiltInButton", "TestButton"}},
        {"Timing", 0, {"OKButton", "CancelButton", "PageControl1", "TimeScrollBar", "TimeEdit", "TestButton"}},
        {"Transition", 2, {"OKButton", "CancelButton", "PageControl1", "TransitionScrollBar", "TransitionEdit",
                           "TransitionComboBox", "TestButton"}},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.page);
        vantorel::Setup->PageControl1->SetActivePage(vantorel::Setup->PageControl1->Pages()[p.index]);
        Application.ProcessMessages();
        SetFocus(W("OKButton"));
        Application.ProcessMessages();
        std::vector<std::string> visited;
        for (std::size_t i = 0; i < p.chain.size(); ++i) {
            visited.push_back(Focused());
            Key(GetFocus(), VK_TAB);
        }
        EXPECT_EQ(visited, p.chain);
    }

    HWND bar = W("TransitionScrollBar");
    SetFocus(bar);
    Application.ProcessMessages();
    const std::int32_t before = vantorel::Setup->TransitionScrollBar->Position();
    Key(bar, VK_RIGHT);
    EXPECT_EQ(vantorel::Setup->TransitionScrollBar->Position(), before + 1);
    EXPECT_EQ(vantorel::Setup->TransitionEdit->Text(), std::to_string(before + 1));
    Key(bar, VK_LEFT);
    Key(bar, VK_LEFT);
    EXPECT_EQ(vantorel::Setup->TransitionScrollBar->Position(), before - 1);
}

}  // namespace
}  // namespace vantorel::win32
