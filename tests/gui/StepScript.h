#pragma once
// A sequence of input steps run from a timer, so it keeps going while the
// toolkit runs a modal loop (a drag) started by one of the steps. A step runs
// once its delay has passed and its condition (if any) holds; a step whose
// condition does not hold within the time limit fails the script.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class StepScript : public QObject {
public:
    struct Step {
        std::string name;
        int delayMs = 30;
        std::function<bool()> ready; // may be empty
        std::function<void()> action;
    };

    void Add(std::string name, std::function<void()> action, int delayMs = 30,
             std::function<bool()> ready = {})
    {
        m_steps.push_back({std::move(name), delayMs, std::move(ready), std::move(action)});
    }

    void Start(int limitMs = 10000)
    {
        m_limit = limitMs;
        m_next = 0;
        m_since.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start(10);
    }

    bool Finished() const { return m_next >= m_steps.size() || !m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }

private:
    void Tick()
    {
        if (Finished()) {
            m_timer.stop();
            return;
        }
        Step& s = m_steps[m_next];
        if (m_since.elapsed() < s.delayMs)
            return;
        if (s.ready && !s.ready()) {
            if (m_since.elapsed() > m_limit) {
                m_failure = "step \"" + s.name + "\" never became ready";
                m_timer.stop();
            }
            return;
        }
        ++m_next;
        m_since.restart();
        if (s.action)
            s.action();
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_limit = 10000;
    QElapsedTimer m_since;
    QTimer m_timer;
    std::string m_failure;
};
