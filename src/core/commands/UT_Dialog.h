#pragma once
// UT_Dialog: the base of the dialogs a command may consult while it executes
// (UT_Command::setDialog). The lower layers know a dialog only through an
// interface derived from it; the windows above implement it with widgets,
// tests with a double.

class UT_Dialog {
public:
    UT_Dialog() = default;
    UT_Dialog(const UT_Dialog&) = delete;
    UT_Dialog& operator=(const UT_Dialog&) = delete;
    virtual ~UT_Dialog() = default;
};
