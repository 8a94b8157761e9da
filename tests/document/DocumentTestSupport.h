/*
 * Supplies two minimal concrete element classes, so that the abstract level code can be stored,
 * loaded and queried in tests, along with helpers that turn memory files and disk folders into
 * values easy to compare.
 */
#pragma once
// Small concrete element kinds and helpers for the document tests.

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_CommonLevel.h"
#include "document/payloads/DD_DragDataStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline Bytes BytesOf(const DB_MemFile& f) { return Bytes(f.GetBuffer(), f.GetBuffer() + f.GetLength()); }

// A common part with one field of its own after the base record.
class TestCommonLevel : public AS_CommonLevel {
public:
    explicit TestCommonLevel(const AS_CommonLevelId& id = AS_CommonLevelId()) : AS_CommonLevel(id) {}
    // The base record comes first and the extra field last. Load must read in the same order, so
    // an error in the base record's length shows up as a wrong payload.
    void Store(CPersistentStore& s) const override
    {
        AS_CommonLevel::Store(s);
        s << payload;
    }
    void Load(CPersistentStore& s) override
    {
        AS_CommonLevel::Load(s);
        s >> payload;
    }
    int payload = 0;
};

// A clonable element of any kind with a fixed frame range.
class TestLevel : public AS_ClonableLevel {
public:
    // Has no common part, so a test that needs one must use the other constructor.
    TestLevel() : AS_ClonableLevel(nullptr, AS_DopeSheetLevelType(0)) {}
    TestLevel(AS_CommonLevel* common, int id, int kind) : AS_ClonableLevel(common, DopeSheetLevelId(id), kind) {}
    void ClearModifiedFlag(bool) override {}
    long Range() const override { return range; }
    long FirstFrame() const override { return first; }
    long LastFrame() const override { return last; }
    long LastDrawableFrame() const override { return drawable; }
    // Returns a new object that this class keeps no pointer to.
    DD_DragDataStore* CreateLevelProperties() override
    {
        auto* data = new DD_DragDataStore();
        CreateDragProperties(data);
        return data;
    }

    // The defaults describe an empty range: the last frame, -1, lies before the first, 0. Tests
    // set the fields directly.
    long range = 0, first = 0, last = -1, drawable = -1;
};

// Names (relative, "/" for folders) and sizes of everything under root.
inline std::map<std::string, long long> ListTree(const std::string& root)
{
    std::map<std::string, long long> out;
    QDirIterator it(QString::fromStdString(root), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(QString::fromStdString(root));
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const std::string rel = base.relativeFilePath(info.filePath()).toStdString();
        // Folders get a trailing slash and size -1, so they can be confused neither with a file of
        // the same name nor with an empty file, whose size is 0.
        out[info.isDir() ? rel + "/" : rel] = info.isDir() ? -1 : info.size();
    }
    return out;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// An unopenable file gives "<missing>", which keeps it distinct from an empty one.
inline std::string ReadText(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}
