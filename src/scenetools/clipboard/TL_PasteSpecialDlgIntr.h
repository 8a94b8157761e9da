#pragma once
// The timeline's paste-special dialog as the scene views use it: it shows
// a drop mode, lets the user change it and answers whether it was accepted.
// The timeline implements it; tests use a double.

#include "core/commands/UT_Dialog.h"
#include "document/payloads/DD_DropMode.h"

class TL_PasteSpecialDlgIntr : public UT_Dialog {
public:
    ~TL_PasteSpecialDlgIntr() override = default;
    virtual void SetDropMode(const DD_DropMode& mode) = 0;
    // Non-zero when the user accepted the dialog.
    virtual int Exec() = 0;
    virtual DD_DropMode GetDropMode() const = 0;
};
