#pragma once
// The import pins' common walk: a movie imported with the id clock and
// counter fixed, its levels built into a scene of their own, and each vector
// drawing the import made handed over in level and frame order.

#include "SwfDenseArtScene.h"
#include "SwfDriverTestSupport.h"

#include "core/base/UT_Id.h"
#include "core/platform/PL_FileSpecs.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace swfimport {

// `before` and `after` run around the building of the levels; `each` gets
// every drawing of the first `frames` frames with its frame. The number of
// drawings handed over. With `threads` set, as many decode the shapes.
inline int ImportDrawings(const QString& path, unsigned frames, const std::function<void()>& before,
                          const std::function<void()>& after,
                          const std::function<void(unsigned, GR_VectorDrawingObj&)>& each, int threads = -1)
{
    UT_SetIdClock([] { return UT_IdTime{6, 15, 12, 30, 0.0}; });
    UT_SetIdCounter(1000);
    swfdriver::SceneBuilder back(2);
    back.Scene().SetCurrentCamera(back.Camera("camera"));
    FL_FlashImport import(UT_String("imported.swf"), back.Scene(), nullptr);
    if (threads >= 0)
        import.SetDecodeThreads(unsigned(threads));
    std::unique_ptr<flaMovie> movie(import.ReadMovie(PL_FileSpec(UT_String(path)), nullptr, 0));
    int drawings = 0;
    if (movie) {
        std::vector<DopeSheetLevelId> levels;
        std::vector<CM_ColorId_t> newPalettes, addedColours;
        UT_String message;
        if (before)
            before();
        EXPECT_TRUE(import.BuildLevels(*movie, levels, newPalettes, addedColours, message));
        if (after)
            after();
        for (const DopeSheetLevelId& id : levels)
            if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(back.Scene().GetLevelPtr(id)))
                for (unsigned f = 0; f < frames; ++f)
                    if (AS_DopeSheetDrawingObj* cell = level->GetDrawing(f))
                        if (auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj())) {
                            each(f, *drawing);
                            ++drawings;
                        }
    }
    UT_SetIdClock(nullptr);
    return drawings;
}

// The dense art of `frames` frames, exported: the movie of a pin row.
inline std::function<QString(const QTemporaryDir&, std::unique_ptr<swfdriver::Exported>&)> DenseMovie(unsigned frames)
{
    return [frames](const QTemporaryDir&, std::unique_ptr<swfdriver::Exported>& keep) {
        swfdriver::SceneBuilder s;
        swfdense::DenseScene(s, frames);
        keep = swfdriver::Export(s);
        return keep->written ? keep->path : QString();
    };
}

// One pinned import: the movie, the frames read, the drawings it must give
// and the SHA-256 of its record.
struct PinRow {
    const char* name;
    std::function<QString(const QTemporaryDir&, std::unique_ptr<swfdriver::Exported>&)> movie;
    unsigned frames;
    int drawings;
    const char* sha256;
};

// Each row's movie put through `record` (the record, and the count of
// drawings it held): the count and the record's hash are the row's. With
// `twice`, a second import must give the same record.
inline void CheckPins(const std::vector<PinRow>& rows,
                      const std::function<QByteArray(const QString&, unsigned, int&)>& record, bool twice)
{
    for (const PinRow& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        std::unique_ptr<swfdriver::Exported> exported;
        const QString path = row.movie(folder, exported);
        ASSERT_FALSE(path.isEmpty());
        int drawings = 0;
        const QByteArray first = record(path, row.frames, drawings);
        if (twice) {
            int again = 0;
            EXPECT_EQ(record(path, row.frames, again), first);
        }
        EXPECT_EQ(drawings, row.drawings);
        EXPECT_EQ(QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex().toStdString(),
                  std::string(row.sha256))
            << first.size() << " bytes";
    }
}

} // namespace swfimport
