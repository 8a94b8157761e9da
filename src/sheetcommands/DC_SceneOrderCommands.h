#pragma once
// Moving a scene in the project's scene list and showing or hiding it. The
// two commands carry no scene context and always notify; each returns a
// command of its own class as its inverse.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"

class AS_DopeSheetObserverInterface;
class CAnimationSetObj;

class DC_ReorderScene : public UT_Command {
public:
    // from: a position in the scene list; to: a gap (0 before the first
    // scene, the list's length after the last). sender is named in the
    // notification and may be null.
    DC_ReorderScene(CAnimationSetObj* project, unsigned int from, unsigned int to,
                    AS_DopeSheetObserverInterface* sender);

    // Moving to gap from or from + 1 changes nothing and returns an inverse
    // that changes nothing either; a position past the list is refused.
    UT_Command* Execute() override;

    unsigned int GetFrom() const { return m_from; }
    unsigned int GetTo() const { return m_to; }

private:
    CAnimationSetObj* m_project;
    unsigned int m_from;
    unsigned int m_to;
    AS_DopeSheetObserverInterface* m_sender;
};

class DC_ToggleSceneVisibility : public UT_Command {
public:
    DC_ToggleSceneVisibility(CAnimationSetObj* project, const AS_DopeSheetId& scene);

    // A scene the project does not hold is refused as changed nothing.
    UT_Command* Execute() override;
    size_t GetSize() const override { return sizeof(*this); }

private:
    CAnimationSetObj* m_project;
    AS_DopeSheetId m_scene;
};
