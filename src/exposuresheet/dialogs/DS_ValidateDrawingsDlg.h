#pragma once
// The check list of drawings an update from their templates would replace:
// the user picks which to update and whether colours follow. OK writes each
// check mark into its record's update flag; Cancel leaves the records alone.

#include "gui/forms/UI_DialogController.h"

#include <QTreeWidgetItem>

class DD_DrawingUpdateInfo;
class DD_DrawingUpdateInfoCol;
class QCheckBox;
class QPushButton;
class QTreeWidget;

class DS_ValidateDrawingsListItem : public QTreeWidgetItem {
public:
    DS_ValidateDrawingsListItem(QTreeWidget* view, const QString& text, DD_DrawingUpdateInfo* record);
    DD_DrawingUpdateInfo* GetRecord() const { return m_record; }

private:
    DD_DrawingUpdateInfo* m_record; // not owned
};

class DS_ValidateDrawingsDlg : public UI_DialogController {
    Q_OBJECT
public:
    // The records belong to the caller and outlive the dialog.
    DS_ValidateDrawingsDlg(DD_DrawingUpdateInfoCol& records, QWidget* parent);

    bool GetUpdateColor() const;

public slots:
    void OnClearAll();
    void OnSelectAll();
    void Accept() override;

private:
    void Fill();
    void CheckAll(bool on);

    DD_DrawingUpdateInfoCol& m_records;
    QTreeWidget* m_listView = nullptr;
    QPushButton* m_clearAllButton = nullptr;
    QPushButton* m_selectAllButton = nullptr;
    QCheckBox* m_updateColorsCheckBox = nullptr;
};
