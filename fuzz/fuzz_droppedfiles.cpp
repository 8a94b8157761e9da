// Files dropped from another program: the URI list under "text/uri-list"
// read as the drop receivers read it (local file URLs only), then screened
// as the timeline screens them before an import (readable files only, the
// others named), and what was accepted used: each file opened and read
// through the image gateway, and the lot sorted by what imports it.
//
// Input: the bytes under "text/uri-list".
#include "FuzzSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "sheetcommands/toolkit/DD_QtDropReceiver.h"
#include "timeline/binding/TL_WebVorlLayerList.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A folder of things a drop may name: an image, a text file, an empty
// file, a folder, a file nobody may read.
std::string DropFolder()
{
    static const std::string folder = [] {
        const std::string root = vzfuzz::FreshFolder("drop");
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(QString::fromStdString(root + "/sky.png"), "PNG");
        vzfuzz::WriteFile(root + "/notes.txt", "not an image");
        vzfuzz::WriteFile(root + "/empty.png", "");
        vzfuzz::WriteFile(root + "/locked.png", "locked");
        QFile::setPermissions(QString::fromStdString(root + "/locked.png"), QFileDevice::Permissions());
        vzfuzz::FreshFolder("drop/folder.png");
        return root;
    }();
    return folder;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const std::string folder = vzfuzz::Root() + "/drop";
    std::vector<std::string> seeds;
    std::string list;
    for (const char* name : {"sky.png", "notes.txt", "empty.png", "locked.png", "folder.png", "gone.png"})
        list += QUrl::fromLocalFile(QString::fromStdString(folder + "/" + name)).toEncoded().toStdString() + "\r\n";
    seeds.push_back(list);
    seeds.push_back("# a comment\r\nhttp://127.0.0.1:9/far.png\r\nfile://elsewhere/tmp/x.png\r\n" +
                    QUrl::fromLocalFile(QString::fromStdString(folder + "/sky.png")).toEncoded().toStdString());
    seeds.push_back("file:///%00\r\nfile:///dev/null\r\nfile://localhost" + folder + "/sky.png\n");
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DropFolder();
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::vector<UT_String> paths = DD_QtDropReceiver::LocalPathsFromUris(mime);
    const DD_DragExternalFileDescriptor dropped(paths, false);
    if (dropped.m_paths.size() > paths.size())
        Fail("the descriptor holds more paths than were dropped");
    std::vector<UT_String> refused;
    const std::vector<UT_String> accepted = TL_WebVorlLayerList::ScreenDroppedFiles(paths, refused);
    if (accepted.size() + refused.size() != paths.size())
        Fail("a dropped path was neither taken nor refused");

    std::vector<PL_FileSpec> files;
    for (const UT_String& path : accepted) {
        const QString name = path.ToQString();
        const QFileInfo info(name);
        if (!info.isFile() || !info.isReadable())
            Fail("an unreadable dropped path was taken");
        // What was taken is opened and read as an import reads it.
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            Fail("a taken file cannot be opened");
        const QByteArray head = file.read(64);
        QImageReader reader(name);
        reader.setAllocationLimit(16);
        const QImage image = reader.read();
        if (!image.isNull() && (image.width() <= 0 || image.height() <= 0))
            Fail("an image of no size was read");
        files.emplace_back(path);
        (void)head;
    }
    std::vector<PL_FileSpec> vectorArt, plugIns;
    TL_WebVorlLayerList::SortImportFiles(files, vectorArt, plugIns);
    return 0;
}
