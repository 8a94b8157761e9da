#include "bitmap/BM_BmpVectorizeBase.h"

#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/commands/UT_Command.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/commands/UT_UndoRedoManager.h"

namespace {
BM_BmpVectorizeBase::UndoManagerSource& undoSource()
{
    static BM_BmpVectorizeBase::UndoManagerSource source;
    return source;
}
} // namespace

void BM_BmpVectorizeBase::SetUndoManagerSource(UndoManagerSource source) { undoSource() = std::move(source); }

BM_BmpVectorizeBase::BM_BmpVectorizeBase(const BM_VectorizeCells& cells, CAnimationSetObj* project)
    : BM_BmpVectorizeBase(cells, project, eBlackAndWhite)
{
}

BM_BmpVectorizeBase::BM_BmpVectorizeBase(const BM_VectorizeCells& cells, CAnimationSetObj* project,
                                         eVectorizationType type)
    : m_project(project), m_cells(cells.Clone()), m_type(type),
      m_stepName(UT_LoadString(UT_String("Bitmap Vectorization Import"), nullptr))
{
    m_threshold = type == eWithTexture ? kTextureThreshold : kDefaultThreshold;
}

BM_BmpVectorizeBase::BM_BmpVectorizeBase(const BM_VectorizeCells& cells, CAnimationSetObj* project,
                                         const std::vector<PL_FileSpec>& files, unsigned char threshold,
                                         unsigned int filterSetting, eVectorizationType type)
    : BM_BmpVectorizeBase(cells, project, type)
{
    m_filterSetting = filterSetting;
    m_threshold = type == eWithTexture ? kTextureThreshold : threshold;
    for (const PL_FileSpec& file : files) {
        if (BM_Bitmap* bitmap = BM_System::GetInstance()->Load(file, 0, false))
            m_bitmaps.push_back(BitmapStruct{bitmap, nullptr, -1, 1});
        else
            m_failedFiles.push_back(file);
    }
    // Files left out are reported whether some or all of them failed.
    if (!m_failedFiles.empty())
        UT_WarningMessage(UT_LoadString(UT_String("Some files could not be loaded and were not imported."), nullptr));
    if (m_bitmaps.empty())
        m_loaded = false;
    else
        setCurrentFromFirst();
}

BM_BmpVectorizeBase::BM_BmpVectorizeBase(const BM_VectorizeCells& cells, CAnimationSetObj* project,
                                         const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold,
                                         unsigned int filterSetting, eVectorizationType type)
    : BM_BmpVectorizeBase(cells, project, type)
{
    m_filterSetting = filterSetting;
    m_threshold = type == eWithTexture ? kTextureThreshold : threshold;
    for (const BM_Bitmap* bitmap : bitmaps)
        if (bitmap)
            m_bitmaps.push_back(BitmapStruct{bitmap->Duplicate(), nullptr, -1, 1});
    setCurrentFromFirst();
}

BM_BmpVectorizeBase::~BM_BmpVectorizeBase() { ClearBitmapList(); }

void BM_BmpVectorizeBase::setCurrentFromFirst()
{
    delete m_currentBitmap;
    m_currentBitmap = nullptr;
    m_hasBitmap = false;
    if (!m_bitmaps.empty() && m_bitmaps.front().bitmap) {
        m_currentBitmap = m_bitmaps.front().bitmap->Duplicate();
        m_hasBitmap = true;
    }
}

void BM_BmpVectorizeBase::Init(const BM_Bitmap* bitmap)
{
    delete m_currentBitmap;
    m_currentBitmap = bitmap ? bitmap->Duplicate() : nullptr;
    m_hasBitmap = m_currentBitmap != nullptr;
}

void BM_BmpVectorizeBase::AddSelection(const BM_VectorizeCells& cells)
{
    std::unique_ptr<BM_VectorizeCells> cursor = cells.Clone();
    if (!cursor || !cursor->HasBitmapElement())
        return;
    const int last = cursor->LastFrame();
    for (int frame = 0; frame <= last;) {
        GR_BitmapDrawingObj* drawing = nullptr;
        DopeSheetDrawingId id;
        BM_VZTBitmap* payload = nullptr;
        if (cursor->GetBitmapDrawing(frame, drawing, id, payload) && payload) {
            int start = frame;
            const int length = cursor->GetCurrentExposure(start);
            BM_Bitmap* image = payload->GetBitmap(false);
            m_bitmaps.push_back(BitmapStruct{image ? image->Duplicate() : nullptr, drawing, id, length});
            m_drawingMap[id] = DopeSheetDrawingId(-1);
            // Always forward, whatever the element reports.
            frame = start + length > frame ? start + length : frame + 1;
        } else {
            ++m_framesWithoutBitmap[frame];
            ++frame;
        }
    }
    setCurrentFromFirst();
}

bool BM_BmpVectorizeBase::VectorizeBmp(UT_Progress* progress, bool flag)
{
    UT_UndoRedoManager* undo = undoSource() ? undoSource()(m_project) : nullptr;
    const bool opened = undo && !undo->IsUndoMarkOpen();
    if (opened)
        undo->OpenUndoMark();
    UT_Command* command = nullptr;
    try {
        command = VectorizeBmpCommand(progress, flag);
    } catch (...) {
        if (opened)
            undo->CancelUndoMark();
        throw;
    }
    if (command) {
        if (undo) {
            undo->AddUndo(command, m_stepName);
            if (opened)
                undo->CloseUndoMark(m_stepName, nullptr);
        } else {
            delete command;
        }
    } else if (opened) {
        undo->CancelUndoMark();
    }
    return true;
}

void BM_BmpVectorizeBase::ClearBitmapList()
{
    delete m_currentBitmap;
    m_currentBitmap = nullptr;
    m_hasBitmap = false;
    for (BitmapStruct& entry : m_bitmaps)
        delete entry.bitmap;
    m_bitmaps.clear();
}
