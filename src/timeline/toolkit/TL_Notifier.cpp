/*
 * Keeps a list of listeners without duplicates and calls them synchronously. Notifying enters
 * through the two-argument OnNotified, whose default drops the code, so a listener that ignores
 * codes overrides only the short form.
 */
#include "timeline/toolkit/TL_Notifier.h"

#include <algorithm>

TL_Listener::~TL_Listener() = default;

void TL_Listener::OnNotified(TL_Notifier* notifier, int)
{
    OnNotified(notifier);
}

void TL_Listener::OnNotified(TL_Notifier*) {}

TL_Notifier::~TL_Notifier() = default;

void TL_Notifier::AddListener(TL_Listener& listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end())
        m_listeners.push_back(&listener);
}

void TL_Notifier::RemoveListener(TL_Listener& listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), &listener), m_listeners.end());
}

void TL_Notifier::NotifyListeners(int code)
{
    // A copy: a listener may register another while being told.
    const std::vector<TL_Listener*> listeners = m_listeners;
    // A listener added meanwhile waits for the next call; one removed meanwhile is still told.
    for (TL_Listener* listener : listeners)
        listener->OnNotified(this, code);
}
