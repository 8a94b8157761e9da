/*
 * Constructing a RecordingImportProvider puts it into the shared _instance, so code that gets its
 * provider from there receives vectorisers that write into one VectorizeLog. The provider holds
 * the log by value and each RecordingVectorize refers to it, so a test can still read the log
 * after the vectorisers are gone, but the provider must outlive them. Construction and destruction
 * are counted, and each preview or conversion request adds an entry. The overrides convert
 * nothing: a preview is drawn from its arguments and a conversion returns no command.
 */
#pragma once
// An import provider whose vectoriser factory records what the windows ask
// of it: the vectorisers made and deleted, the bitmap and parameters of each
// preview, the files (or bitmaps), threshold, filter and type of an import
// and each conversion run. Its previews are the area's size on white with a black
// square threshold pixels wide, so what is shown tells what was asked.

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_Util.h"
#include "bitmap/IM_BmpVectorize.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/payloads/UT_ImportProviderAbstract.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <string>
#include <vector>

struct VectorizeLog {
    struct Preview {
        int bitmapWidth = 0, bitmapHeight = 0;
        QImage bitmap; // the bitmap previewed, as RGB
        int left = 0, top = 0, width = 0, height = 0;
        int threshold = 0;
        unsigned int filter = 0, texture = 0;
        // Only whether a progress object was passed is kept, not the pointer.
        bool progress = false;
    };
    // Filled by the constructors that take files or bitmaps. Each fills its own list and leaves
    // the other empty, which tells the two sorts of import apart.
    struct FileImport {
        std::vector<std::string> files;
        int threshold = 0;
        unsigned int filter = 0;
        int type = -1;
        // Kept for comparing addresses; the log does not own the project.
        CAnimationSetObj* project = nullptr;
        std::vector<QImage> bitmaps; // an import of bitmaps in memory: each as RGB
    };
    struct Run {
        size_t bitmaps = 0;
        bool flag = true;
        bool progress = false;
    };
    // The difference between the two is the number of vectorisers still alive: 2 made and 1
    // deleted leaves one.
    int made = 0, deleted = 0;
    std::vector<Preview> previews;
    std::vector<FileImport> imports;
    std::vector<Run> runs;
    // A test sets this to false to make GetPreview fail; the request is logged all the same.
    bool previewSucceeds = true;
};

class RecordingVectorize : public IM_BmpVectorize {
public:
    RecordingVectorize(VectorizeLog& log, const AS_CellIterator& cursor, CAnimationSetObj* project,
                       eVectorizationType type, bool flag)
        : IM_BmpVectorize(cursor, project, type, flag), m_log(log)
    {
        // This constructor adds no entry to imports, so only the count shows that it ran.
        ++m_log.made;
    }
    RecordingVectorize(VectorizeLog& log, const AS_CellIterator& cursor, CAnimationSetObj* project,
                       const std::vector<PL_FileSpec>& files, unsigned char threshold, unsigned int filter,
                       eVectorizationType type)
        : IM_BmpVectorize(cursor, project, files, threshold, filter, type), m_log(log)
    {
        ++m_log.made;
        VectorizeLog::FileImport import;
        for (const PL_FileSpec& file : files)
            import.files.push_back(file.GetName(true).utf8());
        import.threshold = threshold;
        import.filter = filter;
        import.type = type;
        import.project = project;
        m_log.imports.push_back(import);
    }
    RecordingVectorize(VectorizeLog& log, const AS_CellIterator& cursor, CAnimationSetObj* project,
                       const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold, unsigned int filter,
                       eVectorizationType type)
        : IM_BmpVectorize(cursor, project, bitmaps, threshold, filter, type), m_log(log)
    {
        ++m_log.made;
        VectorizeLog::FileImport import;
        for (const BM_Bitmap* bitmap : bitmaps) {
            // A null pointer in the list leaves this image null, and it is still appended, so the
            // entries keep the positions of the bitmaps passed in.
            QImage image;
            if (bitmap)
                BM_Util::Convert(*bitmap, image);
            import.bitmaps.push_back(image.convertToFormat(QImage::Format_RGB888));
        }
        import.threshold = threshold;
        import.filter = filter;
        import.type = type;
        import.project = project;
        m_log.imports.push_back(import);
    }
    // Writes through the reference, so a vectoriser deleted after its provider would write into a
    // log that no longer exists.
    ~RecordingVectorize() override { ++m_log.deleted; }

    bool GetPreview(QPixmap& out, UT_Rect area, unsigned char threshold, unsigned int filterFlags,
                    unsigned int texture, UT_Progress* progress) override
    {
        VectorizeLog::Preview p;
        // Without a current bitmap the entry keeps its size of 0 by 0 and a null image.
        if (const BM_Bitmap* bitmap = GetCurrentBitmap()) {
            p.bitmapWidth = int(bitmap->GetWidth());
            p.bitmapHeight = int(bitmap->GetHeight());
            BM_Util::Convert(*bitmap, p.bitmap);
            p.bitmap = p.bitmap.convertToFormat(QImage::Format_RGB888);
        }
        p.left = area.Left();
        p.top = area.Top();
        p.width = area.Width();
        p.height = area.Height();
        p.threshold = threshold;
        p.filter = filterFlags;
        p.texture = texture;
        p.progress = progress != nullptr;
        m_log.previews.push_back(p);
        // Checked after the entry is stored and before out is touched, so a failed preview is
        // logged and leaves the caller's pixmap as it was.
        if (!m_log.previewSucceeds)
            return false;
        out = QPixmap(area.Width(), area.Height());
        out.fill(Qt::white);
        QPainter painter(&out);
        // The threshold is used as a width in pixels: 40 on an area of 100 by 80 blackens columns
        // and rows 0 to 39, and 0 leaves the picture white. Filter and texture do not change the
        // picture, so they can be checked in the log only.
        painter.fillRect(0, 0, threshold, threshold, Qt::black);
        return true;
    }
    UT_Command* VectorizeBmpCommand(UT_Progress* progress, bool flag) override
    {
        // The bitmaps are counted at the time of the call, so the entry shows the list as it stood
        // when the conversion was asked for.
        m_log.runs.push_back({GetBitmapList().size(), flag, progress != nullptr});
        return nullptr;
    }
    void VectorizeBitmapDrawingObj(GR_BitmapDrawingObj*) override {}

private:
    VectorizeLog& m_log;
};

class RecordingImportProvider : public UT_ImportProviderAbstract {
public:
    // m_previous takes the old value before the body overwrites it. Nested providers therefore
    // have to be destroyed in reverse order of construction, or _instance ends up pointing at one
    // already gone.
    RecordingImportProvider() : m_previous(_instance) { _instance = this; }
    ~RecordingImportProvider() override { _instance = m_previous; }

    IM_BmpVectorize* CreateBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                        eVectorizationType type, bool flag) override
    {
        // The provider keeps no pointer to the new object. Deleting it is up to the caller, and
        // log.deleted shows whether that happened.
        return new RecordingVectorize(log, cursor, project, BM_BmpVectorizeBase::eVectorizationType(type), flag);
    }
    IM_BmpVectorize* CreateFilesBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                             const std::vector<PL_FileSpec>& files, unsigned char threshold,
                                             unsigned int filter, eVectorizationType type) override
    {
        // The cast passes the number on unchanged, so the type in the log is the one the caller
        // gave.
        return new RecordingVectorize(log, cursor, project, files, threshold, filter,
                                      BM_BmpVectorizeBase::eVectorizationType(type));
    }
    IM_BmpVectorize* CreateBitmapsBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                               const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold,
                                               unsigned int filter, eVectorizationType type) override
    {
        return new RecordingVectorize(log, cursor, project, bitmaps, threshold, filter,
                                      BM_BmpVectorizeBase::eVectorizationType(type));
    }
    // The rest of the provider is not asked for by the vectorise windows.
    std::shared_ptr<AS_BitmapVectorizer> GetBitmapVectorizer(const AS_CellIterator&, CAnimationSetObj*,
                                                             eVectorizationType, bool) override
    {
        return nullptr;
    }
    bool IsMovieFormatSupported(const UT_String&) override { return false; }
    bool ImportFromBuffer(const UT_String&, CDopeSheetObj&, UT_Progress*, char*, unsigned int) override
    {
        return false;
    }
    UT_Command* ExecuteFlashImportCommand(const unsigned char*, unsigned long, const UT_String&, CDopeSheetObj&,
                                          CAnimationSetObj*, UT_Progress*) override
    {
        return nullptr;
    }
    UT_Command* ExecuteMovieClipImportCmd(const PL_FileSpec&, const UT_String&, int, float, CDopeSheetObj&,
                                          CAnimationSetObj*, UT_Progress*) override
    {
        return nullptr;
    }

    // Public so that tests can read it and set previewSucceeds. Nothing here clears it, so entries
    // add up over the provider's life.
    VectorizeLog log;

private:
    UT_ImportProviderAbstract* m_previous;
};
