#pragma once
// The two validators: they run the update slots of every connected item once
// per burst of user events (idle validator) or of key presses (key-press
// validator), when the event loop is next idle.

#include <QObject>

#include <cstdint>
#include <functional>

class GUT_IdleTimeValidator : public QObject {
    Q_OBJECT
public:
    // A millisecond clock; tests inject their own.
    using Clock = std::function<int64_t()>;

    static GUT_IdleTimeValidator* GetInstance();

    // Connects validate() to receiver's slot (a SLOT() text), at most once.
    void ConnectItem(QObject* receiver, const char* slot);
    void DisconnectItem(QObject* receiver, const char* slot);

    bool IsPending() const { return m_pending; }
    // Passes run so far (one per OnValidate).
    uint64_t GetPassCount() const { return m_passes; }
    // Replaces the clock (null restores the steady clock) and restarts it.
    void SetClock(Clock clock);

    // A pass armed this long ago that never ran no longer blocks new ones.
    static constexpr int64_t kStaleMs = 2000;

signals:
    void validate();

public slots:
    void OnValidate();

protected:
    GUT_IdleTimeValidator();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void arm();
    int64_t elapsed() const { return m_clock() - m_start; }
    void restartClock() { m_start = m_clock(); }
    static bool PopupActive();

    bool m_pending = false;

private:
    Clock m_clock;
    int64_t m_start = 0;
    uint64_t m_passes = 0;
};

class GUT_KeyPressValidator : public GUT_IdleTimeValidator {
    Q_OBJECT
public:
    static GUT_KeyPressValidator* GetInstance();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GUT_KeyPressValidator() = default;
};
