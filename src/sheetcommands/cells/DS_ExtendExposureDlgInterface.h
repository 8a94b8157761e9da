#pragma once
// The extend-exposure dialog as the extend command sees it: a modal frame
// picker the exposure-sheet window implements. Frames are shown 1-based.

#include "core/commands/UT_Dialog.h"

class DS_ExtendExposureDlgInterface : public UT_Dialog {
public:
    // Runs modally; 1 when the user accepted.
    virtual int Exec() = 0;
    // The chosen frame, as shown (1-based).
    virtual int GetFrame() const = 0;
    // The value shown when the dialog opens.
    virtual void SetFrame(int frame) = 0;
    // Frames before first + 1 (as shown) are refused with a message.
    virtual void setFirstFrame(int first) = 0;
    virtual void setMaxValue(unsigned int maximum) = 0;
};
