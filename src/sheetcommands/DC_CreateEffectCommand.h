#pragma once
// Adds effect elements to a scene: per effect an effect element with a new
// effect object, followed by one parameter-group element per parameter,
// made visible in the scene and parented under the effect. One
// notification lists everything made; the inverse removes all of it.

#include "sheetcommands/DC_Command.h"

#include "core/strings/UT_String.h"
#include "document/project/AS_CompositionOrder.h"

class DC_CreateEffectCommand : public DC_Command {
public:
    // effectKind: 6 colour transform, 7 clip effect, 8 drop shadow.
    DC_CreateEffectCommand(CAnimationSetObj* project, bool notify, const UT_String& name, int count, int effectKind,
                           AS_COVisIdx column, const AS_DopeSheetId& scene);

    // A name that cannot be made unique shows an error; an effect the
    // factory cannot build fails too. On failure every element made in
    // earlier rounds is taken away again and the command changed nothing.
    UT_Command* Execute() override;

private:
    UT_String m_name;
    int m_effectKind;
    AS_COVisIdx m_column;
    int m_count;
};
