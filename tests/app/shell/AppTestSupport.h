#pragma once
// The shell's tests run inside the program's own application object, made
// by the test entry point (VzMakeTestApplication) the way main makes it.
// Start-up runs once per test program, on first use; each test installs the
// component kinds it needs and the fixture empties the factory afterwards.

#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/UT_MessageHandler.h"
#include "support/WaitFor.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// Waits until the dialog is the active modal window.
#define VZ_ASSERT_MODAL(dialog) VZ_WAIT_TRUE(QApplication::activeModalWidget() == &(dialog))

VZSApplication* App();

// Start-up runs once, before the first test, with every component kind
// installed and logging; this is what it did. The start action ran too.
struct StartupRecord {
    QStringList calls;
    std::string console;
};
const StartupRecord& Startup();

// Records what the shell asks of the components above it.
struct ComponentLog {
    QStringList calls;
    int canCloseAnswer = true;  // true: the document may close
    bool documentOpen = false;
    QWidget* startPage = nullptr;
    bool grabsKeyboard = false;

    // Installs every kind with members that log into calls.
    void InstallAll();
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VZS_ComponentFactory::Instance().Reset();
        m_messages = std::make_unique<UT_MsgHandlerSetter>(&recorder);
    }
    void TearDown() override
    {
        m_messages.reset();
        VZS_ComponentFactory::Instance().Reset();
    }

    UT_RecordingMessageHandler recorder;
    ComponentLog log;

private:
    std::unique_ptr<UT_MsgHandlerSetter> m_messages;
};
