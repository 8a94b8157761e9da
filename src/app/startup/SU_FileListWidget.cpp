/*
 * Turns a list of entries into a column of clickable labels and keeps the user's choice until
 * someone collects it. A click on a line looks up its entry by id, while the browse line makes a
 * new entry from the path picked in a dialog. Both store the result in m_selection and emit
 * FileSelected, upon which the receiver calls GetSelectedFile. A rebuild drops a choice not yet
 * collected.
 */
#include "app/startup/SU_FileListWidget.h"
#include <QMap>
#include <QFileInfo>
#include <QDir>

#include "app/startup/SU_FileLabelWidget.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_ConfigStrings.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QVBoxLayout>

SU_FileListWidget::SU_FileListWidget(QWidget* parent) : QWidget(parent) {}

SU_FileListWidget::~SU_FileListWidget()
{
    // Deleting a child takes it off its parent's list, so the base destructor does not delete
    // these labels a second time.
    for (SU_FileLabelWidget* label : m_labels)
        delete label;
    delete m_browseLabel;
}

void SU_FileListWidget::InitializeContents(const std::list<SU_Tutorial>& entries, const UT_String& browseCaption,
                                           const PL_FileSpec& browseFolder, int maxCount)
{
    m_selection.reset();
    m_browseFolder = browseFolder;
    // The copy is kept because OnFileSelected searches it long after this call has returned.
    m_entries = entries;

    for (SU_FileLabelWidget* label : m_labels) {
        disconnect(label, &SU_FileLabelWidget::Clicked, this, nullptr);
        delete label;
    }
    m_labels.clear();
    // Must go before the new layout is made, since a widget accepts one layout at a time.
    delete m_layout;
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(3);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // With margins of 0 this is the list's own maximum width, which must be set before this call
    // because the labels cut their captions to it.
    const int labelWidth = maximumWidth() - 2 * m_layout->contentsMargins().left();

    // Two projects of one name are told apart by the folder that holds them.
    QMap<QString, int> named;
    {
        // Counts just the entries that will be shown. With maxCount 2 and the captions A, B, A,
        // the second A gets no line, so the first one needs no folder name.
        int counted = 0;
        for (const SU_Tutorial& entry : m_entries)
            if (counted++ < maxCount)
                ++named[entry.caption().ToQString()];
    }
    int made = 0;
    for (const SU_Tutorial& entry : m_entries) {
        if (made >= maxCount)
            break;
        auto* label = new SU_FileLabelWidget(this);
        label->setMaximumWidth(labelWidth);
        label->Initialize(entry);
        if (named.value(entry.caption().ToQString()) > 1) {
            const QFileInfo target(entry.target().ToQString());
            // A project's main file lies in the project's folder; its place is that folder's parent.
            const QDir project = target.suffix().compare("vzp", Qt::CaseInsensitive) == 0
                                     ? target.dir()
                                     : QDir(target.absoluteFilePath());
            // For "/jobs/spring/film/film.vzp" the project folder is "/jobs/spring/film", its
            // parent "/jobs/spring", and the place "spring". The caption becomes "film (in
            // spring)".
            const QString place = QFileInfo(project.absolutePath()).dir().dirName();
            const QPixmap icon = entry.icon();
            // Repeats the set-up with the longer caption but the same id, so the click still finds
            // the entry. Both strings go into one arg call, so a "%2" inside a caption is not
            // replaced.
            label->Initialize(entry.tutorialID(),
                              UT_String(tr("%1 (in %2)").arg(entry.caption().ToQString(), place)),
                              entry.tooltip(), entry.target(), &icon);
        }
        m_labels.push_back(label);
        m_layout->addWidget(label, 0, Qt::AlignLeft);
        connect(label, &SU_FileLabelWidget::Clicked, this, &SU_FileListWidget::OnFileSelected);
        // A child added to a parent that is already visible stays hidden until it is shown.
        label->show();
        ++made;
    }
    if (made == 0) {
        // A line that answers no click.
        auto* label = new SU_FileLabelWidget(this);
        label->setMaximumWidth(labelWidth);
        label->Initialize(0, UT_String(tr("No file is available")), UT_String(), UT_String(), nullptr);
        // Kept with the other labels so that the next rebuild deletes it too; m_labels therefore
        // holds one label even when there are no entries.
        m_labels.push_back(label);
        m_layout->addWidget(label, 0, Qt::AlignLeft);
        label->show();
    }

    if (m_browseLabel != nullptr) {
        disconnect(m_browseLabel, nullptr, this, nullptr);
        delete m_browseLabel;
        m_browseLabel = nullptr;
    }
    if (!browseCaption.empty() && !m_browseFolder.GetFilePath().empty()) {
        m_browseLabel = new SU_FileLabelWidget(this);
        m_browseLabel->setMaximumWidth(labelWidth);
        const QPixmap folder = QFileIconProvider().icon(QFileIconProvider::Folder).pixmap(16, 16);
        // The index follows the last line's count but plays no part in the click, as OpenBrowseDlg
        // takes no argument.
        m_browseLabel->Initialize(made + 1, browseCaption, browseCaption, browseCaption, &folder);
        connect(m_browseLabel, &SU_FileLabelWidget::Clicked, this, &SU_FileListWidget::OpenBrowseDlg);
        m_layout->addSpacing(3);
        m_layout->addWidget(m_browseLabel, 0, Qt::AlignLeft);
        m_browseLabel->show();
    }
    m_layout->addStretch();
}

// On false, out is left untouched. On true the stored choice is cleared, so a second call returns
// false.
bool SU_FileListWidget::GetSelectedFile(SU_Tutorial& out)
{
    if (!m_selection)
        return false;
    out = *m_selection;
    m_selection.reset();
    return true;
}

void SU_FileListWidget::OnFileSelected(int id)
{
    for (const SU_Tutorial& entry : m_entries) {
        if (entry.tutorialID() == id) {
            m_selection = std::make_unique<SU_Tutorial>(entry);
            break;
        }
    }
    // Sent even when no entry has this id, so receivers must check what GetSelectedFile returns.
    emit FileSelected();
}

QString SU_FileListWidget::BrowseFilter(const UT_String& format, const UT_String& product)
{
    QString filter = UT_FormatMessage(format.c_str(), product.c_str()).ToQString();
    // The replacements run over the finished text, so they change the format's own characters as
    // well as the product name's.
    filter.replace(QLatin1Char('-'), QLatin1Char(' '));
    filter.replace(QChar(0x00E9), QLatin1Char('e'));
    return filter;
}

QString SU_FileListWidget::BrowseFilter()
{
    UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance();
    const UT_String format = strings ? strings->GetTranslatedConfigString(UT_ConfigStrings::kOpenDocumentFilter)
                                     : UT_Config<UT_ConfigStrings>::GetConfig(UT_ConfigStrings::kOpenDocumentFilter);
    return BrowseFilter(format, UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString10_ProductName));
}

void SU_FileListWidget::OpenBrowseDlg()
{
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), m_browseFolder.GetFilePath().ToQString(),
                                                      BrowseFilter());
    // A cancelled dialog gives an empty path; an earlier choice then stays as it was and no signal
    // is sent.
    if (path.isEmpty())
        return;
    m_selection = std::make_unique<SU_Tutorial>(UT_String(), UT_String(path), UT_String(), UT_String(), QPixmap());
    emit FileSelected();
}
