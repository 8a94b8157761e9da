/*
 * Delivers a cancel request to registered observers, and forwards log steps and cancel queries to
 * one installed logger. Observers register themselves on construction and unregister on
 * destruction, so a non-null subject must outlive them. With no logger installed, logging does
 * nothing.
 */
#include "core/base/UT_Progress.h"

#include <algorithm>
#include <memory>

void UT_CancellerSubject::AddObserver(UT_CancelObserver* observer)
{
    // Keeping each observer once lets RemoveObserver stop at the first match.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void UT_CancellerSubject::RemoveObserver(UT_CancelObserver* observer)
{
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end())
        m_observers.erase(it);
}

void UT_CancellerSubject::UpdateObserverForCancel()
{
    // A callback may unregister observers: walk a copy and skip those removed.
    std::vector<UT_CancelObserver*> snapshot = m_observers;
    for (UT_CancelObserver* o : snapshot)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->CancelCallBack();
}

UT_CancelObserver::UT_CancelObserver(UT_CancellerSubject* subject)
    : m_subject(subject)
{
    if (m_subject)
        m_subject->AddObserver(this);
}

UT_CancelObserver::~UT_CancelObserver()
{
    if (m_subject)
        m_subject->RemoveObserver(this);
}

namespace {
std::unique_ptr<UT_ProgressLogger>& installed()
{
    // Built on first use, so other static initialisers may already call in here.
    static std::unique_ptr<UT_ProgressLogger> logger;
    return logger;
}
} // namespace

void UT_ProgressLogger::SetImpl(UT_ProgressLogger* impl)
{
    // Takes ownership: impl must come from new.
    installed().reset(impl);
}

UT_ProgressLogger* UT_ProgressLogger::GetImpl() { return installed().get(); }

void UT_ProgressLogger::LogStep(eStepType type, const UT_String& text)
{
    if (UT_ProgressLogger* l = installed().get())
        l->ProcessLogStep(type, text);
}

bool UT_ProgressLogger::Canceled()
{
    UT_ProgressLogger* l = installed().get();
    if (!l)
        return false;
    // Update first, so that a cancel press handled during it already counts in the answer below.
    l->ProcessUpdate();
    return l->ProcessIsCanceled();
}
