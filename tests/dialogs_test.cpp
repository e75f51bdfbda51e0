// Dialog controls on the simulated backend: scroll-bar clamping and change
// events, list selection, Enter and Escape, the tab chain, user actions served
// from the loop (refused while another form is modal, errors to the error
// box), typed text and the colour chooser.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DialogRecorder.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "sim_fixture.h"

namespace vantorel {
namespace {

// A small dialog: a bar, an edit box, a list, two pages with a check box, a
// panel holding a button, and OK / Cancel.
class TTestDialog : public TDialogForm {
public:
    // The tab orders differ from the order of creation on purpose of the checks: on the first page
    // Bar, Edit and Panel are made in that order but numbered 2, 1, 0. A chain that followed
    // creation would therefore fail the tab test.
    TTestDialog() {
        SetBounds(0, 0, 200, 150);
        Ok = &AddControl<TBitBtn>("Ok");
        Ok->SetKind(bkOK);
        Ok->SetTabOrder(1);
        Cancel = &AddControl<TBitBtn>("Cancel");
        Cancel->SetKind(bkCancel);
        Cancel->SetTabOrder(2);
        Pages = &AddControl<TPageControl>("Pages");
        Pages->SetTabOrder(0);
        First = &AddControl<TTabSheet>("First", Pages);
        Second = &AddControl<TTabSheet>("Second", Pages);
        Bar = &AddControl<TScrollBar>("Bar", First);
        Bar->SetTabOrder(2);
        Edit = &AddControl<TEdit>("Edit", First);
        Edit->SetTabOrder(1);
        Panel = &AddControl<TPanel>("Panel", First);
        Panel->SetTabOrder(0);
        Inner = &AddControl<TButton>("Inner", Panel);
        Box = &AddControl<TCheckBox>("Box", Second);
        List = &AddControl<TComboBox>("List", Second);
        List->SetItems({"a", "b", "c"});
        // The casts give the list one element type, since Ok and Cancel are TBitBtn and Inner is a
        // TButton. Each click adds the button's name, so Clicks also keeps the order of presses.
        for (TButton* b : {static_cast<TButton*>(Ok), static_cast<TButton*>(Cancel), Inner})
            b->OnClick = [this, b] { Clicks.push_back(b->Name); };
        // Reads the position back from the bar, so Changes holds the value after clamping, not the
        // one asked for.
        Bar->OnChange = [this] { Changes.push_back(Bar->Position()); };
    }
    TBitBtn* Ok;
    TBitBtn* Cancel;
    TPageControl* Pages;
    TTabSheet* First;
    TTabSheet* Second;
    TScrollBar* Bar;
    TEdit* Edit;
    TPanel* Panel;
    TButton* Inner;
    TCheckBox* Box;
    TComboBox* List;
    std::vector<std::string> Clicks;
    std::vector<std::int32_t> Changes;
};

class DialogTest : public SimFixture {
protected:
    // The recorder is put in before the form is created, so that the dialog has its widgets from
    // the start. CreateForm fills the dialog pointer, which the tests use from here on.
    void SetUp() override {
        SimFixture::SetUp();
        Platform.Widgets = &widgets;
        Application.CreateForm(dialog);
        Application.ShowMainForm();
    }
    // The user acts on a control; the loop serves it.
    void User(const TWinControl& control, TNotifyCode code, std::int32_t value = 0) {
        Post(NotificationEvent(control, code, value));
    }
    // Queues the event and then runs the loop, so the handlers have finished when this returns and
    // a test can check results at once.
    void Post(const TEvent& e) {
        sim.PostForeign(e.Window, e.Msg, e.WParam, e.LParam);
        Application.ProcessMessages();
    }
    // The key goes to the form's window, not to a control; the form decides from its focus which
    // button it presses.
    void Key(std::uint16_t key) {
        sim.KeyDown(dialog->Id(), key);
        Application.ProcessMessages();
    }
    // Adds one for each update that matches both name and property. The count runs from the last
    // time Updates was cleared, so tests clear it just before the step they measure.
    std::size_t UpdatesOf(const std::string& name, TControlProperty property) const {
        std::size_t n = 0;
        for (const auto& u : widgets.Updates) n += u.Control == name && u.Property == property;
        return n;
    }

    TRecordingWidgets widgets;
    TTestDialog* dialog = nullptr;
};

TEST_F(DialogTest, ScrollBarClampsAndReportsOnlyRealChanges) {
    struct Case {
        std::int32_t min, max, start, set;
        bool byUser;
        std::int32_t position;
        bool changed;
    };
    // An event follows the position after clamping, not the request: 201 on a bar at 200 with
    // maximum 200 clamps back to 200 and reports nothing, while 500 on a bar at 10 moves to 200
    // and reports 200 once.
    const Case cases[] = {
        {0, 200, 10, 500, false, 200, true}, {1, 10, 5, 0, false, 1, true},  {10, 250, 100, 5, false, 10, true},
        {0, 200, 10, 10, false, 10, false},  {0, 200, 200, 201, false, 200, false},
        {0, 200, 10, 42, true, 42, true},    {0, 200, 10, 10, true, 10, false}, {1, 10, 10, 99, true, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " from " << c.start << " set " << c.set
                                          << (c.byUser ? " by the user" : ""));
        // The range goes first, so that the start is not clamped to the range of the case before.
        // Both calls may fire OnChange, hence the clearing after them.
        dialog->Bar->SetRange(c.min, c.max);
        dialog->Bar->SetPosition(c.start);
        dialog->Changes.clear();
        if (c.byUser)
            User(*dialog->Bar, TNotifyCode::Scroll, c.set);
        else
            dialog->Bar->SetPosition(c.set);
        EXPECT_EQ(dialog->Bar->Position(), c.position);
        EXPECT_EQ(dialog->Changes, c.changed ? std::vector<std::int32_t>{c.position} : std::vector<std::int32_t>{});
    }
}

TEST_F(DialogTest, ScrollBarRangeChangeClampsAndBadRangeIsAnError) {
    dialog->Bar->SetRange(0, 200);
    dialog->Bar->SetPosition(150);
    dialog->Changes.clear();
    // Shrinking the range moves the position from 150 to the new maximum of 100, and that counts
    // as one change.
    dialog->Bar->SetRange(0, 100);
    EXPECT_EQ(dialog->Bar->Position(), 100);
    EXPECT_EQ(dialog->Changes, std::vector<std::int32_t>{100});
    // A minimum above the maximum is refused, and the old minimum of 0 stays in place.
    EXPECT_THROW(dialog->Bar->SetRange(5, 4), Exception);
    EXPECT_EQ(dialog->Bar->Min(), 0);
}

TEST_F(DialogTest, ComboBoxSelection) {
    struct Case {
        int start, set, index;
        const char* text;
        bool viewTold;
    };
    // With three items the valid indexes are 0 to 2; 3, -5 and 30 all end as -1 with an empty
    // text. From -1, setting 30 still sends the view one update although the index stays -1, while
    // setting -1 sends none.
    const Case cases[] = {
        {-1, 1, 1, "b", true}, {1, 1, 1, "b", false}, {1, 3, -1, "", true},
        {1, -5, -1, "", true}, {-1, 30, -1, "", true}, {-1, -1, -1, "", false}, {2, 0, 0, "a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " -> " << c.set);
        // Setting the start can itself update the view, so the record is cleared before the step
        // under test.
        dialog->List->SetItemIndex(c.start);
        widgets.Updates.clear();
        dialog->List->SetItemIndex(c.set);
        EXPECT_EQ(dialog->List->ItemIndex(), c.index);
        EXPECT_EQ(dialog->List->Text(), c.text);
        EXPECT_EQ(UpdatesOf("List", TControlProperty::ItemIndex), c.viewTold ? 1u : 0u);
    }
    // The list lies on the second page, so that page is brought to the front before the user picks
    // from it.
    dialog->Pages->SetActivePage(dialog->Second);
    User(*dialog->List, TNotifyCode::Select, 2);
    EXPECT_EQ(dialog->List->ItemIndex(), 2);
}

TEST_F(DialogTest, EnterAndEscapePressTheirButtons) {
    struct Case {
        const char* focus;  // nothing: the first of the tab chain
        std::uint16_t key;
        const char* pressed;
    };
    // A focused button takes Enter itself, as Cancel and Inner do; from the edit box Enter falls
    // to Ok. Escape presses Cancel even when Ok has the focus. The row without a focus must stay
    // first, because later rows leave the focus where they put it.
    const Case cases[] = {
        {nullptr, VK_RETURN, "Ok"}, {"Edit", VK_RETURN, "Ok"},      {"Cancel", VK_RETURN, "Cancel"},
        {"Inner", VK_RETURN, "Inner"}, {"Edit", VK_ESCAPE, "Cancel"}, {"Ok", VK_ESCAPE, "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.focus ? c.focus : "(first)") << " key " << c.key);
        if (c.focus) dialog->FindControl(c.focus)->SetFocus();
        dialog->Clicks.clear();
        Key(c.key);
        EXPECT_EQ(dialog->Clicks, std::vector<std::string>{c.pressed});
    }
    // A disabled form ignores the key, so Enter presses nothing.
    dialog->SetEnabled(false);
    dialog->Clicks.clear();
    Key(VK_RETURN);
    EXPECT_TRUE(dialog->Clicks.empty());
}

TEST_F(DialogTest, TabChainFollowsTabOrderIntoThePageInFront) {
    // Asks for the chain anew at each call, since it changes with the page in front.
    auto names = [&] {
        std::vector<std::string> out;
        for (TWinControl* c : dialog->TabChain()) out.push_back(c->Name);
        return out;
    };
    // The page control comes first, then the controls of its front page, then Ok and Cancel. The
    // panel is not a stop itself: its button Inner takes the place that the panel's tab order 0
    // gives.
    EXPECT_EQ(names(), (std::vector<std::string>{"Pages", "Inner", "Edit", "Bar", "Ok", "Cancel"}));
    EXPECT_EQ(dialog->ActiveControl(), dialog->Pages);
    // The value is the page index counted from zero, so 1 brings the second page forward.
    User(*dialog->Pages, TNotifyCode::PageChange, 1);
    EXPECT_EQ(dialog->Pages->ActivePage(), dialog->Second);
    EXPECT_EQ(names(), (std::vector<std::string>{"Pages", "Box", "List", "Ok", "Cancel"}));
    EXPECT_THROW(dialog->Edit->SetFocus(), Exception);  // on the page behind
}

TEST_F(DialogTest, UserActionsWaitForTheLoopAndErrorsGoToTheErrorBox) {
    dialog->Ok->OnClick = [] { throw Exception("Broken handler"); };
    // Posted by hand rather than through User, which would run the loop at once and hide that the
    // click waits.
    const TEvent click = NotificationEvent(*dialog->Ok, TNotifyCode::Click);
    sim.PostForeign(click.Window, click.Msg, click.WParam, click.LParam);
    EXPECT_TRUE(boxes.Boxes.empty());  // nothing runs before the loop serves it
    Application.ProcessMessages();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    // The box shows the exception's message with a full stop added.
    EXPECT_EQ(boxes.Boxes[0].Text, "Broken handler.");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Stop);
    // The loop goes on after a handler has thrown: the next click is served as usual. Ok is
    // missing from Clicks because its recording handler was replaced above.
    User(*dialog->Cancel, TNotifyCode::Click);
    EXPECT_EQ(dialog->Clicks, std::vector<std::string>{"Cancel"});
}

TEST_F(DialogTest, InputIsRefusedWhileAnotherFormIsModal) {
    TForm* other = nullptr;
    Application.CreateForm(other);
    dialog->Bar->SetRange(0, 10);
    // Scheduled before the modal call, because that call returns only once the other form has
    // closed. The actions thus run inside the modal loop, and Close at the end is what lets the
    // test go on.
    sim.After(10, [&] {
        User(*dialog->Bar, TNotifyCode::Scroll, 7);
        User(*dialog->Box, TNotifyCode::Toggle, 1);
        User(*dialog->Ok, TNotifyCode::Click);
        Key(VK_ESCAPE);
        other->Close();
    });
    // Drops the updates made by the setup, so the counts below come from the refused actions
    // alone.
    widgets.Updates.clear();
    dialog->ShowModalOver(*other);
    EXPECT_EQ(dialog->Bar->Position(), 0);
    EXPECT_FALSE(dialog->Box->Checked());
    EXPECT_TRUE(dialog->Clicks.empty());
    // The widgets are put back to what the controls hold.
    EXPECT_EQ(UpdatesOf("Bar", TControlProperty::Position), 1u);
    EXPECT_EQ(UpdatesOf("Box", TControlProperty::Checked), 1u);
    // The dialog takes input again once the modal form is gone.
    EXPECT_TRUE(dialog->Enabled());
}

TEST_F(DialogTest, TypedTextReachesOnlyEditableBoxes) {
    // Type gives the event that the widget would send, and Post delivers it through the loop.
    Post(widgets.Type(*dialog->Edit, "typed"));
    EXPECT_EQ(dialog->Edit->Text(), "typed");
    EXPECT_EQ(UpdatesOf("Edit", TControlProperty::Caption), 0u);  // the widget shows it already
    dialog->Edit->SetReadOnly(true);
    Post(widgets.Type(*dialog->Edit, "again"));
    EXPECT_EQ(dialog->Edit->Text(), "typed");
}

TEST_F(DialogTest, ColourChooserStartsFromItsOwnColourAndGivesPlainColours) {
    TColorDialog chooser;
    // One answer for each Execute, in order: a plain colour, a cancelled choice and a system
    // colour.
    widgets.ColorAnswers = {0x123456, std::nullopt, clBtnFace};
    EXPECT_TRUE(chooser.Execute());
    EXPECT_EQ(chooser.Color(), 0x123456);
    EXPECT_FALSE(chooser.Execute());
    EXPECT_EQ(chooser.Color(), 0x123456);
    EXPECT_TRUE(chooser.Execute());
    // The system colour is stored as the plain colour it stands for at that moment.
    EXPECT_EQ(chooser.Color(), ColorToRGB(clBtnFace));
    // The third start is still 0x123456, which shows that the cancelled second choice left the
    // colour alone.
    EXPECT_EQ(widgets.ColorStarts, (std::vector<TColor>{clBlack, 0x123456, 0x123456}));
    // Without a widget service the chooser throws instead of reporting a cancelled choice.
    Platform.Widgets = nullptr;
    EXPECT_THROW(chooser.Execute(), Exception);
}

}  // namespace
}  // namespace vantorel
