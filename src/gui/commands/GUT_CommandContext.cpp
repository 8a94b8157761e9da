#include "gui/commands/GUT_CommandContext.h"

#include "document/project/AS_CommandScene.h"

// The document's palette commands restore their scene by the same rule.
void GUT_CommandContext::Restore() const { AS_RestoreCommandScene(m_scene); }
