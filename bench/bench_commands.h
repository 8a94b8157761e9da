#pragma once
// The receiver of the command-validation benchmark: a window whose update
// slot every action reaches along the focus chain.

#include "gui/commands/GUT_CmdUI.h"

#include <QWidget>

class BenchTarget {
public:
    virtual ~BenchTarget() = default;
    virtual void UpdateWork(GUT_CmdUI* ui) = 0;
};

class BenchWindow : public QWidget, public BenchTarget {
    Q_OBJECT
public:
    int updates = 0;
    void UpdateWork(GUT_CmdUI* ui) override
    {
        ++updates;
        ui->SetCheck(updates & 1);
    }
public slots:
    void OnWork() {}
    void OnUpdateWork(GUT_CmdUI* ui) { UpdateWork(ui); }
};
