// TSetup, the setup dialog: four pages of controls for the settings,
// OK (save and close), Cancel (close), Test (a test run of the real saver
// window with the settings as the controls hold them) and the background
// colour chooser.
#pragma once

#include <string>

#include "platform/Dialogs.h"

namespace vantorel {

class TSetup : public TDialogForm {
public:
    TSetup();

    // Controls of the design.
    TBitBtn* OKButton = nullptr;
    TBitBtn* CancelButton = nullptr;
    TPageControl* PageControl1 = nullptr;
    TBitBtn* TestButton = nullptr;
    TColorDialog ColorDialog1;

    TTabSheet* Timing = nullptr;
    TDialogLabel* Label1 = nullptr;
    TScrollBar* TimeScrollBar = nullptr;
    TDialogLabel* Label11 = nullptr;
    TDialogLabel* Label12 = nullptr;
    TEdit* TimeEdit = nullptr;

    TTabSheet* Image = nullptr;
    TDialogLabel* Label2 = nullptr;
    TScrollBar* SizeScrollBar = nullptr;
    TDialogLabel* Label9 = nullptr;
    TDialogLabel* Label6 = nullptr;
    TEdit* SizeEdit = nullptr;
    TCheckBox* TitleCheckBox = nullptr;
    TCheckBox* TimeCheckBox = nullptr;
    TPanel* BackPanel = nullptr;
    TButton* BackgroundButton = nullptr;
    TDialogLabel* ColorLabel = nullptr;
    // The picture folder, in the band between the size bar and the check boxes.
    TDialogLabel* PicturesLabel = nullptr;
    TEdit* PictureEdit = nullptr;  // the folder, or "Built-in pictures"
    TCheckBox* ShuffleCheckBox = nullptr;
    TButton* FolderButton = nullptr;
    TButton* BuiltInButton = nullptr;
    TFolderDialog FolderDialog1;

    TTabSheet* Transition = nullptr;
    TDialogLabel* Label7 = nullptr;
    TScrollBar* TransitionScrollBar = nullptr;
    TDialogLabel* Label8 = nullptr;
    TDialogLabel* Label10 = nullptr;
    TEdit* TransitionEdit = nullptr;
    TDialogLabel* Label13 = nullptr;
    TComboBox* TransitionComboBox = nullptr;

    TTabSheet* About = nullptr;
    TPanel* Panel1 = nullptr;
    TDialogLabel* ProductName = nullptr;
    TDialogLabel* Label3 = nullptr;
    TDialogLabel* Label4 = nullptr;
    TDialogLabel* Label5 = nullptr;
    TDialogLabel* RightsLabel = nullptr;
    TDialogLabel* Comments = nullptr;

    bool FirstActivation = true;

    void FormCreate();
    void FormActivate();
    void TimeScrollBarChange();
    void SizeScrollBarChange();
    void TransitionScrollBarChange();
    void BackgroundButtonClick();
    void FolderButtonClick();
    void BuiltInButtonClick();
    void OKButtonClick();
    void CancelButtonClick();
    void TestButtonClick();

private:
    // Settings from the list, the bars and the boxes (what OK and Test share).
    void CopyControlsToSettings();
    // BackPanel in the colour BackSetup names; a text that does not convert is
    // reported once and leaves the built-in colour.
    void PaintBackPanel();
    // The folder the dialog holds (empty: the built-in pictures) and its field.
    void ShowPictureFolder(std::string folder);

    std::string pictureFolder_;

    bool colourErrorShown_ = false;
};

// The setup dialog of the configure mode.
extern TSetup* Setup;

}  // namespace vantorel
