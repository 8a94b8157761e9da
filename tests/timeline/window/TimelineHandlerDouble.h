/*
 * Collects the names of the invoked slots in one list and enables the command state objects it is
 * handed. The command slots append their name directly; the OnUpdate slots go through record(),
 * which also enables the object. A test compares calls with the expected sequence and clears it
 * between its command pass and its update pass.
 */
#pragma once
// A command handler known to the dock only by its slot names: it records the
// calls and enables what it is asked about.

#include "gui/commands/GUT_CmdUI.h"

#include <QObject>
#include <QStringList>

class TimelineHandlerDouble : public QObject {
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void OnCut() { calls << "OnCut"; }
    void OnUpdateCut(GUT_CmdUI* ui) { record("OnUpdateCut", ui); }
    void OnCopy() { calls << "OnCopy"; }
    void OnUpdateCopy(GUT_CmdUI* ui) { record("OnUpdateCopy", ui); }
    void OnPaste() { calls << "OnPaste"; }
    void OnUpdatePaste(GUT_CmdUI* ui) { record("OnUpdatePaste", ui); }
    void OnDelete() { calls << "OnDelete"; }
    void OnUpdateDelete(GUT_CmdUI* ui) { record("OnUpdateDelete", ui); }
    void OnCutSpecial() { calls << "OnCutSpecial"; }
    void OnUpdateCutSpecial(GUT_CmdUI* ui) { record("OnUpdateCutSpecial", ui); }
    void OnPasteSpecial() { calls << "OnPasteSpecial"; }
    void OnUpdatePasteSpecial(GUT_CmdUI* ui) { record("OnUpdatePasteSpecial", ui); }
    void OnPasteSpecialAgain() { calls << "OnPasteSpecialAgain"; }
    void OnUpdatePasteSpecialAgain(GUT_CmdUI* ui) { record("OnUpdatePasteSpecialAgain", ui); }
    // Has no OnUpdate partner, unlike the other commands, so the class offers eleven commands but
    // ten updates.
    void OnSelectAll() { calls << "OnSelectAll"; }
    void OnDeselectAll() { calls << "OnDeselectAll"; }
    void OnUpdateDeselectAll(GUT_CmdUI* ui) { record("OnUpdateDeselectAll", ui); }
    void OnZoomIn() { calls << "OnZoomIn"; }
    void OnUpdateZoomIn(GUT_CmdUI* ui) { record("OnUpdateZoomIn", ui); }
    void OnZoomOut() { calls << "OnZoomOut"; }
    void OnUpdateZoomOut(GUT_CmdUI* ui) { record("OnUpdateZoomOut", ui); }

private:
    void record(const char* name, GUT_CmdUI* ui)
    {
        calls << name;
        // A null pointer is still recorded; there is just nothing to enable.
        if (ui)
            ui->SetEnabled(true);
    }
};
