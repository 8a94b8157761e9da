#pragma once
// Synchronous notification of timeline controls and models. Codes: 0 something
// changed, 1 a view is about to paint, 2 the current frame was moved by the
// user, 9898 and 9899 start and end of a current-frame drag.

#include <vector>

class TL_Notifier;

class TL_Listener {
public:
    virtual ~TL_Listener();
    // By default forwards to OnNotified(notifier).
    virtual void OnNotified(TL_Notifier* notifier, int code);
    // Nothing by default.
    virtual void OnNotified(TL_Notifier* notifier);
};

class TL_Notifier {
public:
    virtual ~TL_Notifier();
    // Appends unless already registered.
    void AddListener(TL_Listener& listener);
    void RemoveListener(TL_Listener& listener);
    // Every listener in registration order.
    void NotifyListeners(int code);
    const std::vector<TL_Listener*>& GetListeners() const { return m_listeners; }

private:
    std::vector<TL_Listener*> m_listeners;
};
