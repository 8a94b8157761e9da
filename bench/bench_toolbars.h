#pragma once
// The receiver of the toolbar benchmark: every action's command and update
// slot, whose checked state flips with each pass.

#include "gui/commands/GUT_CmdUI.h"

#include <QObject>

class BenchToolBox : public QObject {
    Q_OBJECT
public:
    BenchToolBox() { setObjectName("benchToolBox"); }
    int pass = 0;
public slots:
    void OnWork() {}
    void OnUpdateWork(GUT_CmdUI* ui)
    {
        ui->SetEnabled(true);
        ui->SetCheck((pass & 1) != 0);
    }
};
