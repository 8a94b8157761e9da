#pragma once
// The spline-point paste-special dialog as the scene-planning tools see it:
// the paste specification it edits, the peg level it applies to and one
// flag. The dialog window implements it (installed through
// VZ_PasteSpecialMakers::splinePoint).

#include "core/commands/UT_Dialog.h"

class AS_PegLevelBase;
struct SP_SplinePointPasteSpec;

class CPasteSpecialDlgIntr : public UT_Dialog {
public:
    explicit CPasteSpecialDlgIntr(SP_SplinePointPasteSpec* spec) : m_spec(spec) {}
    ~CPasteSpecialDlgIntr() override = default;

    virtual void SetPars(SP_SplinePointPasteSpec* spec, AS_PegLevelBase* peg, bool flag)
    {
        m_spec = spec;
        m_peg = peg;
        m_flag = flag;
    }
    // 1 when the user accepted the dialog.
    virtual int Exec() = 0;
    SP_SplinePointPasteSpec* GetSpec() const { return m_spec; }
    AS_PegLevelBase* GetPegLevel() const { return m_peg; }
    bool GetFlag() const { return m_flag; }

protected:
    SP_SplinePointPasteSpec* m_spec = nullptr;
    AS_PegLevelBase* m_peg = nullptr;
    bool m_flag = false;
};
