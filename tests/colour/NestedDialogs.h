#pragma once
// Answers a dialog opened from inside another answered dialog (a file
// dialog behind a Browse button): polls on its own timer, since the outer
// answer is still running when the inner dialog's loop starts.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace colourtest {

class NestedAnswer {
public:
    // answer runs on the first modal window for which accept(window) holds.
    NestedAnswer(std::function<bool(QWidget*)> accept, std::function<void(QWidget*)> answer)
    {
        m_timer.setInterval(25);
        QObject::connect(&m_timer, &QTimer::timeout, [this, accept, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (m_done || modal == nullptr || !modal->isVisible() || !accept(modal))
                return;
            if (!QTest::qWaitForWindowExposed(modal, 2000))
                return;
            m_done = true;
            m_timer.stop();
            answer(modal);
        });
        m_timer.start();
    }
    bool Done() const { return m_done; }
    bool Accepted() const { return m_accepted && *m_accepted; }

    // Types path into a file dialog and presses its accept button; an empty
    // path cancels it. A dialog that will not take the file (its accept
    // button stays disabled) is cancelled rather than left waiting; Accepted()
    // tells whether the file was taken.
    static std::unique_ptr<NestedAnswer> ChooseFile(const QString& path)
    {
        auto accepted = std::make_shared<bool>(false);
        auto answer = std::make_unique<NestedAnswer>(
            [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
            [path, accepted](QWidget* w) {
                auto* files = qobject_cast<QFileDialog*>(w);
                if (path.isEmpty()) {
                    files->reject();
                    return;
                }
                auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
                auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
                if (edit == nullptr || box == nullptr) {
                    files->reject();
                    return;
                }
                edit->setText(path);
                QPushButton* ok = box->button(files->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                            : QDialogButtonBox::Open);
                if (!QTest::qWaitFor([&] { return ok && ok->isEnabled(); }, 5000)) {
                    files->reject();
                    return;
                }
                *accepted = true;
                QTest::mouseClick(ok, Qt::LeftButton);
            });
        answer->m_accepted = accepted;
        return answer;
    }
    // Records a message box's texts and clicks the button with that text.
    static std::unique_ptr<NestedAnswer> MessageBox(QString* seen, const QString& button)
    {
        return std::make_unique<NestedAnswer>(
            [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
            [seen, button](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (seen)
                    *seen = box->text() + "|" + box->informativeText();
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove('&') == button) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
                if (!box->buttons().isEmpty())
                    QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
            });
    }

private:
    QTimer m_timer;
    bool m_done = false;
    std::shared_ptr<bool> m_accepted;
};

} // namespace colourtest
