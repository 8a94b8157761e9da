/*
 * Runs the open and save dialogs and remembers, per key, the folder last used. Both calls start
 * from the stored folder, run the dialog inside a DialogScope and store the answer's folder only
 * once it is accepted. A multiple selection is then grouped by the name before its trailing digits
 * and ordered by number within each group. Saving loops until the name is valid and any
 * replacement is confirmed, or the user cancels.
 */
#include "gui/dialogs/GUT_FileDialog.h"

#include "core/base/UT_Logging.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <map>

bool GUT_FileDialog::g_inFileDialog = false;

namespace {

const UT_String kUserFilePathGroup("UserFilePath");

QString tr(const char* text)
{
    return QCoreApplication::translate("GUT_FileDialog", text);
}

// Disables the caller's window and raises the flag while a dialog runs; both
// are undone however the dialog ends.
class DialogScope {
public:
    explicit DialogScope(QWidget* parent) : m_parent(parent)
    {
        if (m_parent)
            m_parent->setEnabled(false);
        GUT_FileDialog::g_inFileDialog = true;
    }
    ~DialogScope()
    {
        GUT_FileDialog::g_inFileDialog = false;
        if (m_parent)
            m_parent->setEnabled(true);
    }
    // A copy would enable the window and lower the flag a second time, possibly while the dialog
    // is still open.
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    QWidget* m_parent;
};

// The toolkit's own dialog, application-modal. It has no parent (a disabled
// parent would disable it too) and is centred over the caller's window.
void prepare(QFileDialog& dialog, QWidget* parent)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (parent) {
        const QRect frame = parent->window()->frameGeometry();
        // The size must be settled before it is used for centring. With the frame's centre at
        // (500, 400) and a dialog of 600 by 400, the top left corner goes to (200, 200).
        dialog.adjustSize();
        dialog.move(frame.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
}

UT_String message(const char* format, const UT_String& name)
{
    // The format is translated before the name goes in, so the lookup sees the fixed text; the
    // numbered placeholder lets a translation put the name where it needs it.
    const UT_String translated(tr(format));
    return UT_FormatMessage(translated.c_str(), name.c_str());
}

} // namespace

PL_FileSpec GUT_GetUserFilePath(const char* key, const PL_FileSpec& defaultFolder)
{
    const PL_FileSpec stored = PR_Preferences::LoadUserPathPref(kUserFilePathGroup, UT_String(key), defaultFolder);
    return stored.IsValid() ? stored : defaultFolder;
}

void GUT_SetUserFilePath(const char* key, const PL_FileSpec& folder)
{
    PR_Preferences::StoreUserPathPref(kUserFilePathGroup, UT_String(key), folder);
}

UT_String GUT_FileDialog::CleanFilter(const UT_String& filter)
{
    UT_String cleaned(filter);
    // Works on the copy, one unit for one unit: "Vidéo-clip" becomes "Video clip".
    for (unsigned short& u : cleaned) {
        if (u == '-')
            u = ' ';
        else if (u == 0x00E9)
            u = 'e';
    }
    return cleaned;
}

// Splits a file name, without its extension, into a prefix and its trailing digits: "shot012.tga"
// gives "shot" and "012", and "shot.v2.png" gives "shot.v" and "2". The result is always true. The
// number is left untouched when the whole base is digits, so callers pass in empty strings.
bool ExtractParts(const PL_FileSpec& file, UT_String& prefix, UT_String& number)
{
    // The rule reads the file name alone: a dot in a folder's name must not
    // decide where a name without extension ends.
    const UT_String name = file.GetName(true);
    UT_String base;
    const size_t dot = name.rfind('.');
    if (dot == UT_String::npos)
        base = name;
    else if (dot >= 1)
        base = name.substr(0, dot);

    // Walks back from the end over the digits; i stops just after the last character that is not
    // one.
    size_t i = base.size();
    while (i > 0 && base[i - 1] >= '0' && base[i - 1] <= '9')
        --i;
    if (i > 0) {
        prefix = base.substr(0, i);
        number = base.substr(i);
    } else {
        // A name made of digits alone, such as "2024.png", is all prefix, so it forms a group of
        // its own instead of joining others under an empty prefix.
        prefix = base;
    }
    return true;
}

bool _FileLess(const PL_FileSpec& a, const PL_FileSpec& b)
{
    // Compares by value, not by text, so "shot2" comes before "shot10". A file without a number
    // counts as 0.
    auto numberOf = [](const PL_FileSpec& f) {
        UT_String prefix, number;
        ExtractParts(f, prefix, number);
        return number.empty() ? 0 : UT_W2Int(number);
    };
    return numberOf(a) < numberOf(b);
}

std::vector<PL_FileSpec> UT_FileList::Vectorize() const
{
    std::vector<PL_FileSpec> sorted = m_files;
    // Equal numbers, such as those of "a1.png" and "a01.png", keep the order in which the files
    // were added.
    std::stable_sort(sorted.begin(), sorted.end(), _FileLess);
    return sorted;
}

std::vector<PL_FileSpec> GUT_FileDialog::GroupAndOrder(const std::vector<PL_FileSpec>& files)
{
    // The map sorts by prefix, so groups come out in that order rather than in the order of
    // selection: b2, a10, a2 becomes a2, a10, b2. Extensions play no part, so "a1.png" and
    // "a2.tga" share a group.
    std::map<UT_String, UT_FileList> groups;
    for (const PL_FileSpec& f : files) {
        UT_String prefix, number;
        ExtractParts(f, prefix, number);
        auto it = groups.find(prefix);
        if (it == groups.end())
            groups.emplace(prefix, UT_FileList(prefix, f));
        else
            it->second.Add(f);
    }
    std::vector<PL_FileSpec> result;
    result.reserve(files.size());
    for (const auto& [prefix, list] : groups) {
        const std::vector<PL_FileSpec> ordered = list.Vectorize();
        result.insert(result.end(), ordered.begin(), ordered.end());
    }
    return result;
}

std::vector<PL_FileSpec> GUT_FileDialog::GetOpenFileName(bool multiple, const PL_FileSpec& defaultFolder,
                                                         const UT_String& filter, QWidget* parent,
                                                         const char* key, const UT_String& caption)
{
    const PL_FileSpec start = GUT_GetUserFilePath(key, defaultFolder);
    const UT_String cleaned = CleanFilter(filter);
    qCDebug(lcGui).noquote() << "New filter: " + cleaned.ToQString();

    QStringList answers;
    {
        // Declared before the dialog and so destroyed after it: the caller's window is enabled
        // again only once the dialog is gone.
        DialogScope scope(parent);
        QFileDialog dialog(nullptr, caption.ToQString(), start.GetFilePath().ToQString(), cleaned.ToQString());
        dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        prepare(dialog, parent);
        if (dialog.exec() == QDialog::Accepted)
            answers = dialog.selectedFiles();
    }

    std::vector<PL_FileSpec> result;
    for (const QString& path : answers) {
        if (!path.isEmpty())
            result.emplace_back(UT_String(path));
        // A single choice ends at the first path that is not empty.
        if (!multiple && !result.empty())
            break;
    }
    // Cancelling returns an empty list and leaves the stored folder as it was.
    if (result.empty())
        return result;

    PL_FileSpec folder(result.front());
    folder.Up();
    GUT_SetUserFilePath(key, folder);
    return multiple ? GroupAndOrder(result) : result;
}

PL_FileSpec GUT_FileDialog::GetSaveAsFileName(const PL_FileSpec& defaultFolder, const UT_String& defaultName,
                                              const UT_String& filter, const UT_String& extension,
                                              QWidget* parent, const char* key, const UT_String& caption)
{
    PL_FileSpec initial = GUT_GetUserFilePath(key, defaultFolder);
    initial.Add(defaultName); // the folder alone when the name cannot be added

    // Each round shows the dialog anew. An invalid name or a refused replacement starts another
    // round; cancelling returns a default PL_FileSpec.
    for (;;) {
        QString answer;
        {
            DialogScope scope(parent);
            QFileDialog dialog(nullptr, caption.ToQString(), QString(), filter.ToQString());
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The dialog could only ask about the name as typed, before SetExtension is applied;
            // the question below is about the final file.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
            const QFileInfo at(initial.GetFilePath().ToQString());
            // If the proposal is a folder alone, the dialog opens in it with no name selected;
            // otherwise it opens in the parent folder with the name filled in.
            if (at.isDir()) {
                dialog.setDirectory(at.absoluteFilePath());
            } else {
                dialog.setDirectory(at.absolutePath());
                dialog.selectFile(at.fileName());
            }
            prepare(dialog, parent);
            if (dialog.exec() == QDialog::Accepted)
                answer = dialog.selectedFiles().value(0);
        }
        if (answer.isEmpty())
            return PL_FileSpec();

        const UT_String name(QFileInfo(answer).fileName());
        // This check comes before initial is changed, so after the warning the dialog offers the
        // previous proposal, not the rejected name.
        if (!ValidateFileName(name)) {
            UT_MessageBox(UT_MessageHandler::kWarning, UT_String(tr("Save As")),
                          message("%1$S\n\rThe above filename is invalid.", name), UT_String(), UT_String(),
                          UT_String());
            continue;
        }

        PL_FileSpec file{UT_String(answer)};
        file.SetExtension(extension);
        // If the user declines to replace the file, the next round starts from this name and
        // folder.
        initial = file;
        if (file.IsFile() && file.TestAccess(false) == 0) {
            const int answerReplace = UT_MessageBox(
                UT_MessageHandler::kInformation, UT_String(tr("Save As")),
                message("%1$S already exists.  Do you want to replace it?", file.GetName(true)),
                UT_String(tr("Yes")), UT_String(tr("No")), UT_String());
            // Only the first button, Yes, goes on; any other answer returns to the dialog.
            if (answerReplace != 1)
                continue;
        }

        // Up changes the object it is called on, so it works on a copy and the full path is still
        // there to return.
        PL_FileSpec folder(file);
        folder.Up();
        GUT_SetUserFilePath(key, folder);
        return file;
    }
}
