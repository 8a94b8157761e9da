#pragma once
// The fixture of the toolbar tests on a real display: the tool box, its
// actions and their icons, a preference store of the test's own. A test adds
// its own resources in PutResources (before the actions are made) and builds
// its window after this SetUp.

#include "ToolbarTestSupport.h"
#include "gui/CommandTestSupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

class WindowToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        GUT_NullTarget::Init();
        UI_CarbonToolBar::ForgetIcons();
        ToolIcons::Put(res);
        PutResources();
        acts.Make(&owner, reg);
        GUT_ActionTargetList::GetInstance()->RegisterTarget(&box);
    }
    // After the test's own window is gone.
    void TearDown() override
    {
        UI_CarbonToolBar::ForgetIcons();
        SettleValidators();
    }
    virtual void PutResources() {}

    TempPreferences prefs;
    TempResources res;
    QObject owner;
    UI_Accelerators reg;
    ToolActions acts;
    ToolBox box;
};
