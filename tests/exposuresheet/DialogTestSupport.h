#pragma once
// Runs an exposure-sheet dialog the way the window does (Exec() on the
// stack) while a driver, started inside the modal loop, types and clicks
// into the real window with QTest. Messages go to a recorder instead of a
// box, so a refused OK leaves the dialog open for the next step. A driver
// that leaves the dialog open is reported and the dialog rejected, so no
// test hangs.

#include "core/settings/UT_MessageHandler.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "support/WaitFor.h"
#include "support/RunQueueClock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Runs act on the next visible modal T that match accepts, once it shows. A
// dialog the action leaves open fails the test and is rejected, so no test hangs.
template <class T>
void WhenModal(std::function<void(T*)> act, std::function<bool(T*)> match = [](T*) { return true; })
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, match] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && match(dialog)) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            QTimer::singleShot(10000, dialog, [dialog] {
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->reject();
                }
            });
            act(dialog);
        } else if (clock->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
        }
    });
    timer->start();
}

// Answers the next file dialog with the given names of folder (none cancels):
// the names as typed into the name field, then Open. answered, when given,
// turns true once the dialog has been answered.
inline void AnswerFileDialog(const QString& folder, const QStringList& names, bool* answered = nullptr)
{
    WhenModal<QFileDialog>([folder, names, answered](QFileDialog* dialog) {
        if (answered)
            *answered = true;
        if (names.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        QString typed;
        for (const QString& n : names)
            typed += QStringLiteral("\"%1\" ").arg(n);
        edit->setText(typed.trimmed());
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Runs ImageMagick's convert with args.
inline void Magick(const QStringList& args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("convert"), args);
    ASSERT_TRUE(vztest::WaitForFinished(p, 20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

struct RecordedMessage {
    int type;
    std::string title, text;
};

class MessageRecorder : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        messages.push_back({type, title.utf8(), text.utf8()});
        return 1;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const RecordedMessage& m : messages)
            out.push_back(m.text);
        return out;
    }
    std::vector<RecordedMessage> messages;
};

class DialogTest : public ::testing::Test {
protected:
    DialogTest() : m_setter(&recorder) {}

    template <class T>
    static T* Child(UI_DialogController& dlg, const char* name)
    {
        T* child = dlg.GetDialog()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    static void ClickOK(UI_DialogController& dlg)
    {
        auto* pair = Child<UI_OKCancelButtons>(dlg, "m_OKCancelButtons");
        if (pair != nullptr)
            QTest::mouseClick(pair->getOKButton(), Qt::LeftButton);
    }
    static void ClickCancel(UI_DialogController& dlg)
    {
        auto* pair = Child<UI_OKCancelButtons>(dlg, "m_OKCancelButtons");
        if (pair != nullptr)
            QTest::mouseClick(pair->getCancelButton(), Qt::LeftButton);
    }
    // Replaces a field's text by typing, as a user who selected it all.
    static void Retype(QLineEdit* edit, const QString& text)
    {
        if (edit == nullptr)
            return;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void Retype(QSpinBox* spin, const QString& text)
    {
        if (spin == nullptr)
            return;
        spin->setFocus();
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Backspace);
        QTest::keyClicks(spin, text);
    }

    // Exec() with drive running inside its modal loop once the window is up.
    int Run(UI_DialogController& dlg, const std::function<void()>& drive)
    {
        QDialog* dialog = dlg.GetDialog();
        bool driven = false;
        QTimer::singleShot(0, dialog, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QApplication::setActiveWindow(dialog);
            drive();
            driven = true;
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the driver left the dialog open";
                dlg.Reject();
            }
        });
        const int result = dlg.Exec();
        EXPECT_TRUE(driven);
        return result;
    }

    MessageRecorder recorder;

private:
    UT_MsgHandlerSetter m_setter;
};
