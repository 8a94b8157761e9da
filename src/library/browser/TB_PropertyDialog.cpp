/*
 * Looks up the labels and the element table of a dialog by object name and fills them with one
 * item's properties. Both constructors end in Init, one after loading the form and the other after
 * taking a ready dialog. The setters then work on the pointers Init kept, and a control that was
 * not found stays null and its values are dropped.
 */
#include "library/browser/TB_PropertyDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <cmath>

TB_PropertyDialog::TB_PropertyDialog(QWidget* parent) : UI_DialogController(parent, "Property Dialog")
{
    LoadDialog("forms/TB_PropertiesDlg.ui", parent, true);
    Init();
}

TB_PropertyDialog::TB_PropertyDialog(QDialog* dialog) : UI_DialogController(nullptr, "Property Dialog")
{
    SetDialog(dialog);
    Init();
}

void TB_PropertyDialog::Init()
{
    QDialog* d = GetDialog();
    // Without a dialog the control pointers stay null, which the setters accept.
    if (!d)
        return;
    auto label = [d](const char* name) { return d->findChild<QLabel*>(QString::fromLatin1(name)); };
    m_pixmap = label("m_pixmapLabel");
    m_filename = label("m_filenameLabel");
    m_type = label("m_typeLabel");
    m_version = label("m_versionLabel");
    m_artist = label("m_artistNameLabel");
    m_copyright = label("m_copyrightLabel");
    m_size = label("m_sizeLabel");
    m_modified = label("m_modifiedLabel");
    m_source = label("m_sourceLabel");
    m_details = d->findChild<QTableWidget*>(QStringLiteral("m_detailsListView"));
    if (!m_details)
        return;
    m_details->setColumnCount(2);
    m_details->setRowCount(0);
    m_details->setHorizontalHeaderLabels({QCoreApplication::translate("TB_PropertyDialog", "Element Type"),
                                          QCoreApplication::translate("TB_PropertyDialog", "Frames")});
    const int width = m_details->width();
    // These are starting widths: a table 200 wide gives 150 and 100, more than fits, and the
    // stretch mode set below then sizes the first column to the room left by the second.
    m_details->setColumnWidth(0, static_cast<int>(std::trunc(width * 3 * 0.25)));
    m_details->setColumnWidth(1, static_cast<int>(std::trunc(width * 0.5)));
    m_details->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_details->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_details->verticalHeader()->hide();
}

void TB_PropertyDialog::SetLabel(QLabel* label, const QString& text)
{
    if (label)
        label->setText(text);
}

void TB_PropertyDialog::SetPixmap(const QPixmap& pixmap)
{
    // copy() makes a deep copy, so the label shares no pixels with the caller's picture.
    if (m_pixmap)
        m_pixmap->setPixmap(pixmap.copy());
}

void TB_PropertyDialog::SetFilename(const QString& text) { SetLabel(m_filename, text); }
void TB_PropertyDialog::SetType(const QString& text) { SetLabel(m_type, text); }
void TB_PropertyDialog::SetVersion(const QString& text) { SetLabel(m_version, text); }
void TB_PropertyDialog::SetArtistName(const QString& text) { SetLabel(m_artist, text); }
void TB_PropertyDialog::SetCopyright(const QString& text) { SetLabel(m_copyright, text); }
void TB_PropertyDialog::SetModified(const QString& text) { SetLabel(m_modified, text); }
void TB_PropertyDialog::SetSource(const QString& text) { SetLabel(m_source, text); }
void TB_PropertyDialog::SetSize(long size) { SetLabel(m_size, QString::number(size)); }

void TB_PropertyDialog::ClearDetailsTable()
{
    if (m_details)
        m_details->setRowCount(0);
}

void TB_PropertyDialog::AddDetailElement(const QString& element, int frames)
{
    if (!m_details)
        return;
    // The row count before the insert is the index of the new last row.
    const int row = m_details->rowCount();
    m_details->insertRow(row);
    // The table takes ownership of both cells and deletes them when the rows are cleared.
    m_details->setItem(row, 0, new QTableWidgetItem(element));
    m_details->setItem(row, 1, new QTableWidgetItem(QString::number(frames)));
    // Halves the height of the row just added. As each call inserts its own row, no row is halved
    // twice.
    m_details->setRowHeight(row, m_details->rowHeight(row) / 2);
}
