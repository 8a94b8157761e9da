#pragma once
// A column of file lines made from entries, an optional "Browse..." line
// that opens a file dialog, and the entry the user chose, handed over once.
// Every InitializeContents rebuilds the column.

#include "app/startup/SU_Tutorial.h"
#include "core/platform/PL_FileSpecs.h"

#include <QWidget>

#include <list>
#include <memory>

class QVBoxLayout;
class SU_FileLabelWidget;

class SU_FileListWidget : public QWidget {
    Q_OBJECT
public:
    explicit SU_FileListWidget(QWidget* parent);
    ~SU_FileListWidget() override;

    // At most maxCount lines from entries; "No file is available" when none;
    // the browse line when browseCaption and browseFolder are both given.
    void InitializeContents(const std::list<SU_Tutorial>& entries, const UT_String& browseCaption,
                            const PL_FileSpec& browseFolder, int maxCount);
    // Hands over the chosen entry once; false when there is none.
    bool GetSelectedFile(SU_Tutorial& out);

    const std::list<SU_FileLabelWidget*>& Labels() const { return m_labels; }
    SU_FileLabelWidget* BrowseLabel() const { return m_browseLabel; }
    const PL_FileSpec& BrowseFolder() const { return m_browseFolder; }
    // The open dialog's filter: the format with the product name, hyphens
    // as spaces and "é" as "e".
    static QString BrowseFilter(const UT_String& format, const UT_String& product);
    // The filter from the configuration, as the browse dialog uses it.
    static QString BrowseFilter();

signals:
    void FileSelected();

public slots:
    void OnFileSelected(int id);
    void OpenBrowseDlg();

private:
    std::list<SU_FileLabelWidget*> m_labels;
    std::list<SU_Tutorial> m_entries;
    PL_FileSpec m_browseFolder;
    std::unique_ptr<SU_Tutorial> m_selection;
    SU_FileLabelWidget* m_browseLabel = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
