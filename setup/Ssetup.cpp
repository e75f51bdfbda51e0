// The setup dialog's design, its loading at the first activation, OK, Cancel,
// the background colour and the test run.
#include "setup/Ssetup.h"

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "saver/Scrn.h"
#include "settings/ColorText.h"
#include "settings/Globals.h"
#include "slideshow/TransitionStyles.h"

namespace vantorel {

// Builds the setup dialog and carries the settings between its controls, SaverSettings and the
// profile file. The first activation loads the file into the controls; OK copies them back and
// saves, while Cancel closes without writing. The background colour takes its own path: choosing
// one changes SaverSettings at once, and the panel shows it. Test copies the controls to memory
// without saving and runs the saver window modally, with the RunTime flags telling that window to
// use the values in memory and to skip the password check.
TSetup* Setup = nullptr;

namespace {

// Adds one control and gives it its design box and tab order. The buttons and the page control at
// the dialog's own level pass a null parent. The constructor keeps the address of most returned
// controls in members, so a control must live as long as the form.
template <class T>
T& Place(TSetup& form, TWinControl* parent, std::string name, std::int32_t left, std::int32_t top,
         std::int32_t width, std::int32_t height, int tabOrder = 0) {
    T& control = form.AddControl<T>(std::move(name), parent);
    control.SetBounds(left, top, width, height);
    control.SetTabOrder(tabOrder);
    return control;
}

TDialogLabel& Text(TSetup& form, TWinControl* parent, std::string name, std::int32_t left, std::int32_t top,
                      std::int32_t width, std::int32_t height, std::string caption) {
    TDialogLabel& label = Place<TDialogLabel>(form, parent, std::move(name), left, top, width, height);
    label.SetCaption(std::move(caption));
    return label;
}

// The range is set before the position, so that a start such as 100 meets the bar's own limits of
// 10 to 250.
TScrollBar& Bar(TSetup& form, TWinControl* parent, std::string name, std::int32_t left, std::int32_t top,
                std::int32_t min, std::int32_t max, std::int32_t small, std::int32_t large, std::int32_t position) {
    TScrollBar& bar = Place<TScrollBar>(form, parent, std::move(name), left, top, 121, 21, 0);
    bar.SetRange(min, max);
    bar.SetSmallChange(small);
    bar.SetLargeChange(large);
    bar.SetPosition(position);
    return bar;
}

// The name is copied, not moved, because it also serves as the design text; FormActivate replaces
// that text with the bar's position.
TEdit& Box(TSetup& form, TWinControl* parent, std::string name, std::int32_t left, std::int32_t top, bool readOnly) {
    TEdit& edit = Place<TEdit>(form, parent, name, left, top, 50, 23, 1);
    edit.SetReadOnly(readOnly);
    edit.SetText(name);
    return edit;
}

}  // namespace

TSetup::TSetup() {
    SetCaption("Vantorel Saver 02 Setup");
    SetBounds(0, 0, 328, 252);
    SetColor(clBtnFace);
    SetFont(TFont{"Arial", 12, false, clBlack});
    ShowHint = true;

    OKButton = &Place<TBitBtn>(*this, nullptr, "OKButton", 8, 216, 73, 33, 0);
    OKButton->SetKind(bkOK);
    OKButton->SetCaption("Ok");
    CancelButton = &Place<TBitBtn>(*this, nullptr, "CancelButton", 136, 216, 73, 33, 1);
    CancelButton->SetKind(bkCancel);
    PageControl1 = &Place<TPageControl>(*this, nullptr, "PageControl1", 8, 8, 313, 201, 2);
    TestButton = &Place<TBitBtn>(*this, nullptr, "TestButton", 248, 216, 73, 33, 3);
    TestButton->SetCaption("Test");
    TestButton->SetGlyph("GLYPH_TEST", 2);
    ColorDialog1.Ctl3D = true;
    ColorDialog1.SetColor(clBlack);

    // One string is both the sheet's name and its visible caption, so renaming a page also changes
    // its tab.
    auto page = [&](std::string name) {
        TTabSheet& sheet = AddControl<TTabSheet>(name, PageControl1);
        sheet.SetCaption(name);
        return &sheet;
    };
    Timing = page("Timing");
    Image = page("Image");
    Transition = page("Transition");
    About = page("About");

    // Timing
    Label1 = &Text(*this, Timing, "Label1", 40, 8, 72, 15, "Display Time");
    // By the setting's formula of 100 ms a unit plus 5000 ms, the range 0 to 200 means holding a
    // picture for 5 to 25 seconds; the default setting of 50 gives 10 seconds.
    TimeScrollBar = &Bar(*this, Timing, "TimeScrollBar", 120, 8, 0, 200, 1, 10, 10);
    Label11 = &Text(*this, Timing, "Label11", 120, 28, 43, 15, "Smaller");
    Label12 = &Text(*this, Timing, "Label12", 208, 28, 36, 15, "Larger");
    TimeEdit = &Box(*this, Timing, "TimeEdit", 248, 8, true);

    // Image
    Label2 = &Text(*this, Image, "Label2", 88, 8, 23, 15, "Size");
    // Sizes 9 and 10 leave the clock hidden even when its check box is set, because the saver
    // window shows it only up to size 8.
    SizeScrollBar = &Bar(*this, Image, "SizeScrollBar", 120, 8, 1, 10, 1, 1, 1);
    Label9 = &Text(*this, Image, "Label9", 120, 28, 43, 15, "Smaller");
    Label6 = &Text(*this, Image, "Label6", 208, 28, 36, 15, "Larger");
    SizeEdit = &Box(*this, Image, "SizeEdit", 248, 8, true);
    TitleCheckBox = &Place<TCheckBox>(*this, Image, "TitleCheckBox", 8, 88, 97, 17, 4);
    TitleCheckBox->SetCaption("Display Title");
    TimeCheckBox = &Place<TCheckBox>(*this, Image, "TimeCheckBox", 8, 104, 97, 17, 3);
    TimeCheckBox->SetCaption("Display Time");
    BackPanel = &Place<TPanel>(*this, Image, "BackPanel", 8, 128, 97, 33, 2);
    BackPanel->SetCaption("BackPanel");
    // The button is a child of the panel, so its position counts from the panel's corner. It
    // covers 75 of the 97 pixels across, and the panel's colour stays visible around it.
    BackgroundButton = &Place<TButton>(*this, BackPanel, "BackgroundButton", 10, 5, 75, 25, 0);
    BackgroundButton->SetCaption("Background");
    ColorLabel = &Text(*this, Image, "ColorLabel", 112, 136, 61, 15, "ColorLabel");
    ColorLabel->SetVisible(false);
    PicturesLabel = &Text(*this, Image, "PicturesLabel", 8, 48, 45, 15, "Pictures");
    PictureEdit = &Place<TEdit>(*this, Image, "PictureEdit", 56, 45, 241, 21, 5);
    PictureEdit->SetReadOnly(true);
    ShuffleCheckBox = &Place<TCheckBox>(*this, Image, "ShuffleCheckBox", 8, 68, 97, 17, 6);
    ShuffleCheckBox->SetCaption("Shuffle");
    FolderButton = &Place<TButton>(*this, Image, "FolderButton", 160, 67, 66, 20, 7);
    // The escaped bytes are the UTF-8 form of an ellipsis.
    FolderButton->SetCaption("Folder\xE2\x80\xA6");
    BuiltInButton = &Place<TButton>(*this, Image, "BuiltInButton", 231, 67, 66, 20, 8);
    BuiltInButton->SetCaption("Built-in");
    // Needs PictureEdit to exist already, as it writes the text for the empty folder there.
    ShowPictureFolder({});

    // Transition
    Label7 = &Text(*this, Transition, "Label7", 16, 16, 90, 15, "Transition Steps");
    TransitionScrollBar = &Bar(*this, Transition, "TransitionScrollBar", 120, 16, 10, 250, 1, 1, 100);
    Label8 = &Text(*this, Transition, "Label8", 120, 44, 28, 15, "Less");
    Label10 = &Text(*this, Transition, "Label10", 208, 44, 27, 15, "More");
    TransitionEdit = &Place<TEdit>(*this, Transition, "TransitionEdit", 247, 16, 50, 23, 1);
    TransitionEdit->SetText("TransitionEdit");
    Label13 = &Text(*this, Transition, "Label13", 16, 64, 84, 15, "Transition Style");
    TransitionComboBox = &Place<TComboBox>(*this, Transition, "TransitionComboBox", 120, 64, 177, 23, 2);
    TransitionComboBox->ItemHeight = 15;
    std::vector<std::string> styleNames;
    // The list index is stored as TransitionSetup itself, so the order of the style table is part
    // of the file's meaning: reordering it would change what saved numbers select.
    for (const TTransitionStyle& style : kTransitionStyles) styleNames.emplace_back(style.Name);
    TransitionComboBox->SetItems(std::move(styleNames));

    // About; the centred texts stay in the middle of their boxes in a face narrower than the design's.
    Panel1 = &Place<TPanel>(*this, About, "Panel1", 0, 8, 305, 153, 0);
    Panel1->SetCaption("Panel1");
    const TFont title{"MS Sans Serif", 24, true, clBlack};
    ProductName = &Text(*this, Panel1, "ProductName", 91, 8, 131, 29, "Vantorel");
    ProductName->SetFont(title);
    ProductName->SetAlignment(taCenter);
    Label3 = &Text(*this, Panel1, "Label3", 52, 40, 193, 29, "Screen Saver 02");
    Label3->SetFont(title);
    Label3->SetAlignment(taCenter);
    Label4 = &Text(*this, Panel1, "Label4", 37, 72, 219, 20, "All pictures made for Vantorel");
    Label4->SetFont(TFont{"MS Sans Serif", 16, false, clWindowText});
    Label4->SetAlignment(taCenter);
    Label5 = &Text(*this, Panel1, "Label5", 80, 96, 139, 15, "Web: www.vantorel.example");
    // The space after the escape matters: a hexadecimal digit placed there would be read as part
    // of the last escaped byte.
    RightsLabel = &Text(*this, Panel1, "RightsLabel", 216, 130, 83, 15, "\xC2\xA9 Vantorel 2024");
    // VANTOREL_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    Comments = &Text(*this, Panel1, "Comments", 7, 112, 85, 30, "Version " VANTOREL_VERSION ", Vantorel team");
    Comments->SetWordWrap(true);
    Label5->SetAlignment(taCenter);

    PageControl1->SetActivePage(Image);
    CenterOnScreen();

    // Handlers are attached last, once every control they touch exists. TimeScrollBar is given its
    // position before TimeEdit is made, so an earlier handler could have used a box that was not
    // there.
    TimeScrollBar->OnChange = [this] { TimeScrollBarChange(); };
    SizeScrollBar->OnChange = [this] { SizeScrollBarChange(); };
    TransitionScrollBar->OnChange = [this] { TransitionScrollBarChange(); };
    BackgroundButton->OnClick = [this] { BackgroundButtonClick(); };
    FolderButton->OnClick = [this] { FolderButtonClick(); };
    BuiltInButton->OnClick = [this] { BuiltInButtonClick(); };
    OKButton->OnClick = [this] { OKButtonClick(); };
    CancelButton->OnClick = [this] { CancelButtonClick(); };
    TestButton->OnClick = [this] { TestButtonClick(); };
    OnCreate = [this] { FormCreate(); };
    OnActivate = [this] { FormActivate(); };
}

void TSetup::FormCreate() { FirstActivation = true; }

// Shows the stored colour text on the panel. A text that does not convert is reported once and the
// built-in colour is painted instead; SaverSettings.BackSetup keeps the bad text until OK or a new
// choice replaces it.
void TSetup::PaintBackPanel() {
    try {
        BackPanel->SetColor(StringToColor(SaverSettings.BackSetup));
    } catch (const EConvertError& error) {
        if (!colourErrorShown_) {
            // Set before the box opens, so that an activation while it is up, or the second call
            // in FormActivate, does not report the same text again.
            colourErrorShown_ = true;
            Application.ShowException(error);
        }
        BackPanel->SetColor(StringToColor(TSaverSettings{}.BackSetup));
    }
}

// Later activations only repaint the panel, so edits not yet saved survive a return to the dialog,
// for instance after a test run.
void TSetup::FormActivate() {
    PaintBackPanel();
    if (!FirstActivation) return;
    // Cleared before the load, so an activation arriving during it cannot start a second load.
    FirstActivation = false;
    LoadSettings();
    TransitionComboBox->SetItemIndex(SaverSettings.TransitionSetup);
    TimeScrollBar->SetPosition(SaverSettings.TimeSetup);
    SizeScrollBar->SetPosition(SaverSettings.SizeSetup);
    TransitionScrollBar->SetPosition(SaverSettings.StepSetup);
    // Painted again because the load may have brought in another colour text.
    PaintBackPanel();
    // The texts are read from the bars, not from the settings, so they show the positions that
    // CopyControlsToSettings will store.
    TimeEdit->SetText(std::to_string(TimeScrollBar->Position()));
    SizeEdit->SetText(std::to_string(SizeScrollBar->Position()));
    TransitionEdit->SetText(std::to_string(TransitionScrollBar->Position()));
    TimeCheckBox->SetChecked(SaverSettings.ClckSetup);
    TitleCheckBox->SetChecked(SaverSettings.TitlSetup);
    ShowPictureFolder(SaverSettings.PictureFolder);
    ShuffleCheckBox->SetChecked(SaverSettings.ShuffleSetup);
}

// pictureFolder_ holds the real value and the edit box is only its display: an empty folder
// appears as "Built-in pictures", which must not be read back as a path.
void TSetup::ShowPictureFolder(std::string folder) {
    pictureFolder_ = std::move(folder);
    PictureEdit->SetText(pictureFolder_.empty() ? "Built-in pictures" : pictureFolder_);
}

void TSetup::FolderButtonClick() {
    FolderDialog1.Folder = pictureFolder_;
    // A cancelled dialog leaves the current folder as it was.
    if (FolderDialog1.Execute()) ShowPictureFolder(FolderDialog1.Folder);
}

void TSetup::BuiltInButtonClick() { ShowPictureFolder({}); }

void TSetup::TimeScrollBarChange() { TimeEdit->SetText(std::to_string(TimeScrollBar->Position())); }
void TSetup::SizeScrollBarChange() { SizeEdit->SetText(std::to_string(SizeScrollBar->Position())); }
void TSetup::TransitionScrollBarChange() {
    TransitionEdit->SetText(std::to_string(TransitionScrollBar->Position()));
}

void TSetup::BackgroundButtonClick() {
    if (!ColorDialog1.Execute()) return;
    // Changes memory only; the file follows when OK is pressed, and a test run picks the colour up
    // from here.
    SaverSettings.BackSetup = ColorToString(ColorDialog1.Color());
    ColorLabel->SetCaption(SaverSettings.BackSetup);
    BackPanel->SetColor(StringToColor(SaverSettings.BackSetup));
}

// Leaves BackSetup out, because the colour has no control to read here: OK takes it from the
// panel, while Test uses the text in memory.
void TSetup::CopyControlsToSettings() {
    SaverSettings.TransitionSetup = TransitionComboBox->ItemIndex();
    SaverSettings.TimeSetup = TimeScrollBar->Position();
    SaverSettings.SizeSetup = SizeScrollBar->Position();
    SaverSettings.StepSetup = TransitionScrollBar->Position();
    SaverSettings.ClckSetup = TimeCheckBox->Checked();
    SaverSettings.TitlSetup = TitleCheckBox->Checked();
    SaverSettings.PictureFolder = pictureFolder_;
    SaverSettings.ShuffleSetup = ShuffleCheckBox->Checked();
}

void TSetup::OKButtonClick() {
    CopyControlsToSettings();
    // Taking the panel's colour replaces a text that did not convert with the valid fallback. It
    // also normalises the spelling: "$00800000" is saved as "clNavy".
    SaverSettings.BackSetup = ColorToString(BackPanel->Color());
    // A refused write raises here: the loop shows the error box and the dialog stays open.
    SaveSettings();
    Close();
}

void TSetup::CancelButtonClick() { Close(); }

void TSetup::TestButtonClick() {
    // The saver window's first activation clears this flag and skips LoadSettings, which would
    // otherwise overwrite the unsaved values copied below.
    RunTime.TestColourPending = true;
    CopyControlsToSettings();
    // LoadSettings normally makes this copy; as the test run skips it, the window would otherwise
    // paint with an older colour.
    RunTime.ActiveBackColour = SaverSettings.BackSetup;
    RunTime.TestRun = true;
    // The test window goes and TestRun is cleared however the run ends.
    struct TestWindow {
        // Covers an exception during creation or the run. After a normal end Scrn is already null,
        // so the form is not destroyed twice.
        ~TestWindow() {
            if (Scrn) Application.DestroyForm(*Scrn);
            Scrn = nullptr;
            RunTime.TestRun = false;
        }
    } window;
    // The window must be stored in the global Scrn, because PostStepMessage posts the slideshow's
    // steps through it.
    Application.CreateForm(Scrn);
    Scrn->FirstActivation = true;
    // Starts off the desktop's corner with no size; the window's first activation then gives it
    // the screen's bounds.
    Scrn->SetBounds(-1000, -1000, 0, 0);
    ShowModalOver(*Scrn);
    Application.DestroyForm(*Scrn);
    // Nulled at once, so that neither the guard above nor the idle handler uses the destroyed
    // form.
    Scrn = nullptr;
    SetFocus();
    RunTime.TestRun = false;
}

}  // namespace vantorel
