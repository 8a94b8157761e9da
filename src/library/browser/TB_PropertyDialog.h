#pragma once
// The information window of a library item: picture, file name, type,
// version, artist, copyright, size, modification date, source and, for a
// template, one row per element with its frame count. It only shows what
// the item list puts in; closing it hides it.

#include "gui/forms/UI_DialogController.h"

#include <QPixmap>
#include <QString>

class QDialog;
class QLabel;
class QTableWidget;
class QWidget;

class TB_PropertyDialog : public UI_DialogController {
    Q_OBJECT
public:
    // Built from "forms/TB_PropertiesDlg.ui".
    explicit TB_PropertyDialog(QWidget* parent);
    // On a dialog laid out elsewhere (taken); the controls it lacks are
    // simply not filled.
    explicit TB_PropertyDialog(QDialog* dialog);

    void SetPixmap(const QPixmap& pixmap);
    void SetFilename(const QString& text);
    void SetType(const QString& text);
    void SetVersion(const QString& text);
    void SetArtistName(const QString& text);
    void SetCopyright(const QString& text);
    void SetModified(const QString& text);
    void SetSource(const QString& text);
    void SetSize(long size);
    void ClearDetailsTable();
    void AddDetailElement(const QString& element, int frames);

    QTableWidget* GetDetailsTable() const { return m_details; }

private:
    void Init();
    static void SetLabel(QLabel* label, const QString& text);

    QLabel* m_pixmap = nullptr;
    QLabel* m_filename = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_artist = nullptr;
    QLabel* m_copyright = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_modified = nullptr;
    QLabel* m_source = nullptr;
    QTableWidget* m_details = nullptr;
};
