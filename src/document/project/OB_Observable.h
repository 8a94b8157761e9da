#pragma once
// OB_Observable: a list of observers of one channel, notified synchronously
// in registration order. Interface is the observer interface, Data the update
// record (passed by reference) and Method the interface's update method.
//
// The observable never owns its observers; they register and unregister
// themselves. An observer may add or remove observers (itself included)
// while a notification runs: a removed observer is not called afterwards,
// an added one is called from the next notification on.

#include <algorithm>
#include <vector>

template <class Interface, class Data, void (Interface::*Method)(Data&)>
class OB_Observable {
public:
    OB_Observable() = default;
    OB_Observable(const OB_Observable&) = default;
    OB_Observable& operator=(const OB_Observable&) = default;
    virtual ~OB_Observable() = default;

    // Appends; an observer added twice is called twice.
    void AddObserver(Interface* observer) { m_observers.push_back(observer); }
    // Removes the first entry equal to observer; absent pointers are ignored.
    void RemoveObserver(Interface* observer)
    {
        auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it != m_observers.end())
            m_observers.erase(it);
        ++m_generation;
    }

    // Calls every registered observer but sender (a null sender excludes
    // nobody), in registration order.
    virtual void UpdateAllObserver(Interface* sender, Data& data)
    {
        // Walk a copy, so that changes of the list during the pass are safe.
        const std::vector<Interface*> pass = m_observers;
        const unsigned long generation = m_generation;
        for (size_t i = 0; i < pass.size(); ++i) {
            Interface* observer = pass[i];
            if (observer == sender)
                continue;
            // After a removal, call only those still registered (as often as
            // they still are, for the entries not yet passed).
            if (generation != m_generation && !stillRegistered(pass, i))
                continue;
            (observer->*Method)(data);
        }
    }

    const std::vector<Interface*>& GetObservers() const { return m_observers; }
    size_t GetObserverCount() const { return m_observers.size(); }

private:
    // True when pass[i] is registered more often than it occurs before i.
    bool stillRegistered(const std::vector<Interface*>& pass, size_t i) const
    {
        Interface* observer = pass[i];
        const auto registered = std::count(m_observers.begin(), m_observers.end(), observer);
        const auto before = std::count(pass.begin(), pass.begin() + static_cast<long>(i), observer);
        return registered > before;
    }

    std::vector<Interface*> m_observers;
    unsigned long m_generation = 0;
};
