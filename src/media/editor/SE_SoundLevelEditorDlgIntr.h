#pragma once
// The editor dialog as the edit command sees it: it is handed the command's
// copy of the clips and runs modally; 1 from Exec is OK.

#include "sheetcommands/sound/SE_SoundLevelEditing.h"

#include <vector>

class AS_DopeSheetSoundCell;

class SE_SoundLevelEditorDlgIntr : public SE_SoundLevelEditorDlg {
public:
    virtual int Exec() = 0;
    virtual int Result() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // The cells (the command's copy, edited in place) and the streamed flag
    // stay the caller's; the colour is the element's (0x00BBGGRR).
    virtual void SetPars(std::vector<AS_DopeSheetSoundCell>* cells, bool& streamed, long frameRate,
                         unsigned long colour) = 0;
};
