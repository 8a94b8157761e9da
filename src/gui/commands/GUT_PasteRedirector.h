#pragma once
// Hands the exposure sheet's paste to whichever registered strategy claims
// it: the first, in registration order, whose update answers true.

#include "gui/commands/GUT_CmdUI.h"

#include <vector>

class GUT_PasteStrategyInterface {
public:
    virtual bool updatePasteStrategy(GUT_CmdUI* record) = 0;
    virtual void pasteStrategy() = 0;

protected:
    ~GUT_PasteStrategyInterface() = default;
};

class GUT_PasteRedirector {
public:
    static GUT_PasteRedirector& GetInstance();

    void RegisterPaster(GUT_PasteStrategyInterface* strategy);
    void UnregisterPaster(GUT_PasteStrategyInterface* strategy);

    void updatePaste(GUT_CmdUI* record);
    void paste();

    GUT_PasteStrategyInterface* GetCurrentStrategy() const { return m_current; }

private:
    GUT_PasteRedirector() = default;
    std::vector<GUT_PasteStrategyInterface*> m_strategies;
    GUT_PasteStrategyInterface* m_current = nullptr;
};
