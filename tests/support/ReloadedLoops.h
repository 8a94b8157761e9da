#pragma once

#include "document/elements/AS_PegLevelBase.h"

// An element's loop settings as reading it back gives them: an element with
// a common peg part turns a cycle loop into a fixed length of its range when
// it is read, before its cells are (so of length 0). Round trips of commands
// that create elements settle the new elements so right after the doing,
// as the redo reads them back from the undo's snapshot.
inline void SettleAsReloaded(AS_DopeSheetLevelObj* level)
{
    auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
    if (peg && peg->GetCommonPegLevel() && peg->GetLoopType() != AS_PegLevelBase::LoopFixedLength) {
        peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
        peg->SetLoopValue(0);
    }
}
