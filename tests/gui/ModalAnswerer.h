#pragma once
// Answers modal dialogs the way a user would: each queued answer waits for
// the next modal window to appear and be exposed, then acts on it (types into
// its fields, clicks its buttons with QTest). Real dialogs, no mocks. A
// dialog that nobody answers within the deadline is rejected and reported,
// so no test ever hangs on a modal window.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class ModalAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget* dialog)>;

    explicit ModalAnswerer(int deadlineMs = 20000)
        : m_deadline(deadlineMs)
    {
        m_clock.start();
        m_timer.setInterval(25);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    ~ModalAnswerer() override { m_timer.stop(); }

    // The answer for the next modal window that appears.
    void Then(Answer answer) { m_queue.push_back(std::move(answer)); }
    int Answered() const { return m_answered; }
    size_t Pending() const { return m_queue.size(); }
    const std::vector<std::string>& Failures() const { return m_failures; }

    // The visible button whose text, without "&", is text (null when none).
    static QAbstractButton* Button(QWidget* dialog, const QString& text)
    {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove('&') == text)
                return b;
        return nullptr;
    }
    static QStringList ButtonTexts(QWidget* dialog)
    {
        QStringList texts;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->text().isEmpty())
                texts << b->text().remove('&');
        texts.sort();
        return texts;
    }
    static void Click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Clicks the button with that text; a missing button rejects the dialog.
    static Answer ClickButton(const QString& text)
    {
        return [text](QWidget* dialog) {
            if (QAbstractButton* b = Button(dialog, text))
                Click(b);
            else if (auto* d = qobject_cast<QDialog*>(dialog))
                d->reject();
        };
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return overdue(modal);
        if (m_queue.empty())
            return overdue(modal);
        if (!QTest::qWaitForWindowExposed(modal, 2000))
            return;
        if (modal != QApplication::activeModalWidget())
            return;
        m_last = modal;
        m_seenAt.restart();
        Answer answer = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_answered;
        answer(modal);
    }
    // A window left unanswered past the deadline is closed.
    void overdue(QWidget* modal)
    {
        if (!modal || !modal->isVisible() || m_clock.elapsed() < m_deadline)
            return;
        m_failures.push_back(std::string("unanswered modal window: ") + modal->metaObject()->className() +
                             std::string(" \"") + modal->windowTitle().toStdString() + "\"");
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_seenAt;
    int m_deadline;
    std::deque<Answer> m_queue;
    QPointer<QWidget> m_last;
    int m_answered = 0;
    std::vector<std::string> m_failures;
};
