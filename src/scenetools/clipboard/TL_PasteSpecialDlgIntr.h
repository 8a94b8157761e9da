#pragma once
// The timeline's paste-special dialog as the scene views use it: it shows
// a drop mode, lets the user change it and answers whether it was accepted.
// The timeline implements it; tests use a double.

#include "core/commands/UT_Dialog.h"
#include "document/payloads/DD_DropMode.h"

class TL_PasteSpecialDlgIntr : public UT_Dialog {
public:
    // What the dialog is asked for; it enables its boxes by it.
    enum Config { kCutSpecial = 0, kDragAndDrop = 1, kPasteSpecial = 2, kAddDefaultKeyframe = 3 };

    ~TL_PasteSpecialDlgIntr() override = default;
    // Non-zero when the user accepted the dialog (1: OK).
    virtual int Exec() = 0;
    // How the last run ended (1: OK).
    virtual int Result() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetDropMode(const DD_DropMode& mode) = 0;
    virtual DD_DropMode GetDropMode() const = 0;
};
