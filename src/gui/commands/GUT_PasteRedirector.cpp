/*
 * Splits a paste into two steps that share one remembered strategy: updatePaste stores the first
 * one that claims the record, and paste runs whatever is stored, or does nothing when that is
 * null.
 */
#include "gui/commands/GUT_PasteRedirector.h"

#include <algorithm>

GUT_PasteRedirector& GUT_PasteRedirector::GetInstance()
{
    static GUT_PasteRedirector* instance = new GUT_PasteRedirector;
    return *instance;
}

void GUT_PasteRedirector::RegisterPaster(GUT_PasteStrategyInterface* strategy)
{
    if (strategy)
        m_strategies.push_back(strategy);
}

void GUT_PasteRedirector::UnregisterPaster(GUT_PasteStrategyInterface* strategy)
{
    if (!strategy)
        return;
    auto found = std::find(m_strategies.begin(), m_strategies.end(), strategy);
    if (found != m_strategies.end())
        m_strategies.erase(found);
    // Strategies are not owned, so the remembered pointer must go too.
    if (m_current == strategy)
        m_current = nullptr;
}

void GUT_PasteRedirector::updatePaste(GUT_CmdUI* record)
{
    for (GUT_PasteStrategyInterface* strategy : m_strategies)
        if (strategy->updatePasteStrategy(record)) {
            m_current = strategy;
            return;
        }
}

void GUT_PasteRedirector::paste()
{
    if (m_current)
        m_current->pasteStrategy();
}
