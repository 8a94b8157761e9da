#pragma once
// Progress and cancellation for long operations in lower layers: an explicit
// progress window (UT_Progress) and a static gateway (UT_ProgressLogger).

#include "core/strings/UT_String.h"

#include <vector>

class UT_CancelObserver;

class UT_CancellerSubject {
public:
    virtual ~UT_CancellerSubject() = default;
    void AddObserver(UT_CancelObserver* observer);
    void RemoveObserver(UT_CancelObserver* observer);
    // Called by the GUI when the user presses cancel.
    void UpdateObserverForCancel();
    const std::vector<UT_CancelObserver*>& Observers() const { return m_observers; }

private:
    std::vector<UT_CancelObserver*> m_observers;
};

class UT_CancelObserver {
public:
    explicit UT_CancelObserver(UT_CancellerSubject* subject);
    virtual ~UT_CancelObserver();
    UT_CancelObserver(const UT_CancelObserver&) = delete;
    UT_CancelObserver& operator=(const UT_CancelObserver&) = delete;
    virtual void CancelCallBack() = 0;
    UT_CancellerSubject* GetSubject() const { return m_subject; }

private:
    UT_CancellerSubject* m_subject;
};

class UT_Progress : public UT_CancellerSubject {
public:
    virtual void SetRange(unsigned lower, unsigned upper, unsigned step) = 0;
    virtual unsigned GetLower() const = 0;
    virtual unsigned GetUpper() const = 0;
    virtual unsigned GetStep() const = 0;
    virtual void NextStep() = 0;
    virtual bool Cancelled() const = 0;
    virtual void SetPos(unsigned pos) = 0;
    virtual unsigned GetPos() const = 0;
    virtual void PeekAndPump() = 0;
    virtual void SetMsg(const UT_String& text) = 0;
    virtual void setCaption(const UT_String& text) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// A progress with no window, for callers that show none: it keeps the range
// and position it is given and is never cancelled. Tests override the calls
// they watch.
class UT_SilentProgress : public UT_Progress {
public:
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        m_lower = lower;
        m_upper = upper;
        m_step = step;
    }
    unsigned GetLower() const override { return m_lower; }
    unsigned GetUpper() const override { return m_upper; }
    unsigned GetStep() const override { return m_step; }
    void NextStep() override { m_pos += m_step; }
    bool Cancelled() const override { return false; }
    void SetPos(unsigned pos) override { m_pos = pos; }
    unsigned GetPos() const override { return m_pos; }
    void PeekAndPump() override {}
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}

private:
    unsigned m_lower = 0, m_upper = 0, m_step = 0, m_pos = 0;
};

class UT_ProgressLogger {
public:
    enum eStepType { eMainStep = 0, eDetailStep = 1 };

    virtual ~UT_ProgressLogger() = default;
    virtual void ProcessLogStep(eStepType type, const UT_String& text) = 0;
    virtual bool ProcessIsCanceled() = 0;
    virtual void ProcessUpdate() = 0;

    // Deletes the installed logger and installs impl (null uninstalls).
    static void SetImpl(UT_ProgressLogger* impl);
    static UT_ProgressLogger* GetImpl();
    static void LogStep(eStepType type, const UT_String& text);
    // False when none is installed; otherwise lets the GUI update, then asks.
    static bool Canceled();
};
