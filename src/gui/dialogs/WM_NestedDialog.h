#pragma once
// A dialog that can sit inside the side web-message dialog: it tells its host
// when it ended (dlgDone) after the dialog's own accept or reject ran.

#include <QDialog>

class WM_NestedDialog : public QDialog {
    Q_OBJECT
public:
    WM_NestedDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags flags = {});

signals:
    void dlgDone();

public slots:
    void accept() override;
    void reject() override;
};
