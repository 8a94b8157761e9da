/*
 * Gives an importer a real path for a library item, preferring the file already on disk and
 * otherwise spilling the item's bytes into a temporary folder. The caller's pointer owns that
 * folder, so the returned path lasts no longer than the pointer does. Missing data, or a folder or
 * file that cannot be made, yields an invalid spec.
 */
#include "document/templates/TB_ItemFile.h"

#include "document/payloads/DD_DragDataStore.h"
#include "document/templates/TB_TemplateNode.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

PL_FileSpec TB_ItemFile(const TB_TemplateNode& node, std::unique_ptr<QTemporaryDir>& folder)
{
    const PL_FileSpec stored = node.GetOrigFile();
    if (stored.IsValid() && !stored.GetFilePath().empty() && QFileInfo(stored.GetFilePath().ToQString()).isFile())
        return stored;
    std::unique_ptr<DD_DragDataStore> data(node.GetDataStore());
    if (!data || data->GetStoreSize() == 0 || !data->GetBuffer())
        return PL_FileSpec();
    const QString root = PL_FileSpec::PrivateCacheRoot().GetFilePath().ToQString();
    folder = std::make_unique<QTemporaryDir>(root + QStringLiteral("/item-XXXXXX"));
    if (!folder->isValid())
        return PL_FileSpec();
    // The element is named after the file: keep the item's name, never a path.
    QString name = node.GetName().ToQString();
    name.replace(QLatin1Char('/'), QLatin1Char('_')).remove(QChar(0));
    // With extension "png", "Tree.v2" becomes "Tree.v2.png", while "tree.PNG" stays as it is
    // because case is ignored.
    const QString extension = node.GetFileExtension().ToQString();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("item");
    // Readers pick their decoder by the extension; the element's name drops it again.
    if (!extension.isEmpty() && !name.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        name += QLatin1Char('.') + extension;
    QFile out(folder->filePath(name));
    const auto size = static_cast<qint64>(data->GetStoreSize());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(reinterpret_cast<const char*>(data->GetBuffer()), size) != size)
        return PL_FileSpec();
    // Closing flushes buffered bytes before a reader opens the path.
    out.close();
    return PL_FileSpec(UT_String(out.fileName()));
}
