#pragma once
// The timeline's command handler as the scene tools use it: select all,
// deselect and delete reach the timeline's cells through it while the
// selection is not a motion point. The timeline (a library above) implements
// it on its command handler; the scene tool manager finds it behind the
// handler the document set-up hands over.

#include "app/editors/VZS_EditorInterfaces.h"

class GUT_CmdUI;

class TL_TimelineCommHandlerQTIntr : public virtual TL_TimelineCommandHandlerInterface {
public:
    ~TL_TimelineCommHandlerQTIntr() override = default;
    // Deletes the timeline's selected cells.
    virtual void OnDelete() = 0;
    virtual bool IsDeletePossible() = 0;
    virtual void OnSelectAll() = 0;
    virtual void OnDeselectAll() = 0;
    // Enabled while the timeline selection has layers.
    virtual void OnUpdateDeselectAll(GUT_CmdUI* cmd) = 0;
};
