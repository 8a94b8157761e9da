#pragma once
// The program started as main() starts it with a new project (unless an
// earlier test of the same run made one), its main window shown at
// 1200 x 800 and the docked timeline given 300 px. A void helper so that its
// assertions can stop it; the caller checks the result.

#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZSApplication.h"
#include "core/settings/PR_Preferences.h"
#include "support/WaitFor.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"

#include <QDockWidget>

#include <gtest/gtest.h>

inline VZSApplication* ShellApp() { return static_cast<VZSApplication*>(MainApplication::Instance()); }

inline void ShowDockedTimeline(TL_WebVorlTimeline*& timeline)
{
    timeline = nullptr;
    if (!VZSWorkingDocument::Get()) {
        PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 4);
        PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
        ShellApp()->ManageStartup();
    }
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    MainMainWindow* window = ShellApp()->MainWindow();
    ASSERT_NE(window, nullptr);
    window->resize(1200, 800);
    window->show();
    VZ_WAIT_TRUE(window->isVisible());
    auto* docked = dynamic_cast<TL_WebVorlTimeline*>(ShellApp()->Timeline());
    ASSERT_NE(docked, nullptr);
    QWidget* dock = ShellApp()->TimelineDockWindow()->GetNativeWindow();
    ASSERT_NE(dock, nullptr);
    VZ_WAIT_TRUE(dock->isVisible());
    QWidget* up = dock->parentWidget();
    while (up && !qobject_cast<QDockWidget*>(up))
        up = up->parentWidget();
    ASSERT_NE(up, nullptr);
    window->resizeDocks({qobject_cast<QDockWidget*>(up)}, {300}, Qt::Vertical);
    timeline = docked;
}
