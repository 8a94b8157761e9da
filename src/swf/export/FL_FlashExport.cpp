/*
 * Builds an SWF movie from scenes in two passes over the same frames and then writes the file.
 * ExportPreloader, if wanted, comes first because it sets where the body starts; then PrepareScene
 * per scene, BeginExport once, ExportScene per scene in the same order, and EndExport last. In
 * both passes SceneLoop composes a frame, AddLevels turns the render data into a list, and
 * m_frameStep takes it. The preparing pass leaves scales, mask drawings and plan seeds for the
 * exporting pass. EndExport releases the movie, after which both passes return false.
 */
#include "swf/export/FL_FlashExport.h"

#include "core/base/UT_Progress.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "motion/AS_CameraLevelObj.h"
#include "render/VL_View.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "swf/export/FL_ExportBitmap.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_ExportMatrix.h"
#include "swf/export/FL_ExportMedia.h"
#include "swf/export/FL_ExportSound.h"
#include "swf/export/FL_Preloader.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaDump.h"
#include "swf/flaMovie.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>
#include <unistd.h>

namespace {

using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

QString tr(const char* text) { return QCoreApplication::translate("FL_FlashExport", text); }

int kindOf(const AS_DopeSheetLevelObj* level) { return level ? int(level->GetLevelType()) : -1; }

// The render data an entry's children (a group's, a media's) are in; null
// for a plain entry, whose reference is the render data it belongs to.
const AS_DopeSheetRenderData* nestedOf(const LevelInfo& entry, const AS_DopeSheetRenderData& owner)
{
    return entry.m_nested && entry.m_nested != &owner ? entry.m_nested : nullptr;
}

// The render data that gives an entry its palettes, scene and frame.
const AS_DopeSheetRenderData& contextOf(const LevelInfo& entry, const AS_DopeSheetRenderData& owner)
{
    return entry.m_nested ? *entry.m_nested : owner;
}

FX_Base* effectOf(AS_DopeSheetLevelObj* level)
{
    auto* effectLevel = dynamic_cast<AS_EffectLevel*>(level);
    return effectLevel ? effectLevel->GetEffect() : nullptr;
}

void combineColours(FL_Info& out, const LevelInfo& entry, const FL_Info& parent, const float* effectMult,
                    const float* effectAdd)
{
    for (int c = 0; c < 4; ++c) {
        float add = entry.m_colorAdd[c] * parent.colourMultipliers[c] + parent.colourOffsets[c];
        float mult = entry.m_colorMult[c] * parent.colourMultipliers[c];
        if (effectMult) {
            add = add * effectMult[c] + effectAdd[c];
            mult *= effectMult[c];
        }
        out.colourOffsets[c] = add;
        out.colourMultipliers[c] = mult;
    }
}

void setContext(FL_Info& out, const AS_DopeSheetRenderData& context)
{
    out.paletteList = context.GetPaletteList();
    out.sceneId = context.GetSceneId();
    out.frame = unsigned(std::max(0, context.GetFrame()));
}

// The level's drawing at the frame when it holds a vector drawing.
AS_DopeSheetDrawingObj* vectorCellAt(AS_DopeSheetLevelObj* level, unsigned frame)
{
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    AS_DopeSheetDrawingObj* drawing = drawings ? drawings->GetDrawing(frame) : nullptr;
    return drawing && dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) ? drawing : nullptr;
}

// The vector drawing in the level's cell at the frame, if any.
GR_VectorDrawingObj* vectorDrawingAt(AS_DopeSheetLevelObj* level, unsigned frame)
{
    AS_DopeSheetDrawingObj* drawing = vectorCellAt(level, frame);
    return drawing ? static_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
}

} // namespace

FL_FlashExport::FL_FlashExport(bool sceneplanning, unsigned frameRate, unsigned cameraWidth, unsigned cameraHeight,
                               bool protect, bool mediaAsSprites, bool paletteTag, unsigned jpegQuality,
                               bool compression, bool preloader, const CM_PaletteList& palettes,
                               const AS_DopeSheetId& scene, const VL_DrawingView* view, UT_Progress* progress)
    : m_cameraWidth(cameraWidth), m_cameraHeight(cameraHeight),
      m_aspect(cameraHeight > 0 ? float(cameraWidth) / float(cameraHeight) : 1.0f),
      m_mediaAsSprites(mediaAsSprites), m_compression(compression), m_preloader(preloader), m_progress(progress),
      m_scenePlanning(sceneplanning), m_palettes(&palettes), m_sceneId(scene), m_walkedScene(scene)
{
    // The negated test catches NaN and a zero width, and isfinite catches infinity, so the
    // division by m_aspect below stays finite.
    if (!(m_aspect > 0.0f) || !std::isfinite(m_aspect))
        m_aspect = 1.0f;
    m_renderData = std::make_unique<AS_DopeSheetRenderData>();
    m_renderData->SetPaletteList(const_cast<CM_PaletteList*>(&palettes));
    m_renderData->SetSceneId(scene);
    if (m_progress)
        m_progress->SetRange(0, 100, 1);
    m_drawingView = view ? std::make_unique<VL_DrawingView>(*view) : std::make_unique<VL_DrawingView>();
    m_sizeReporter = std::make_unique<FL_SizeReporter>(this);

    m_movie = std::make_unique<flaMovie>();
    m_movie->SetFrameSize(int(cameraWidth), int(cameraHeight));
    m_movie->SetFrameRate(int(frameRate));
    m_movie->m_protect = protect;
    m_movie->m_preloader = preloader;
    m_movie->m_paletteFlag = paletteTag;

    m_drawingView->SetAspectRatio(1.0);
    m_drawingView->SetTargetAspectRatio(1.0);

    // Drawing units (field centre, y up, 5000 across the standard field) to
    // movie units (fractions of the camera width, top left, y down).
    m_exportMatrix.IdentityMatrix();
    // The field centre (0, 0) lands on (0.5, 0.5 / aspect), and x = 2500 on the right edge at 1.0.
    // For a 4:3 camera the centre is (0.5, 0.375) and y = 1875 becomes 0, the top edge. The
    // exporters below receive this matrix, so it is complete before they are made.
    m_exportMatrix.Scale(1.0f / 5000.0f, -1.0f / 5000.0f, 1.0f);
    m_exportMatrix.Translate(0.5f, 0.5f / m_aspect, 0.0f);

    // The drawing exporter takes the bitmap exporter, and both take the movie and the reporter, so
    // this order of creation matters. EndExport and the destructor undo it backwards.
    m_bitmapExporter = std::make_unique<FL_ExportBitmap>(*m_movie, jpegQuality, m_exportMatrix, *m_sizeReporter);
    m_drawingExporter = std::make_unique<FL_ExportDrawing>(*m_movie, *m_bitmapExporter, palettes, m_exportMatrix,
                                                           *m_sizeReporter, scene);
    m_soundExporter = std::make_unique<FL_ExportSound>(this, *m_movie, *m_sizeReporter);
    m_mediaExporter = std::make_unique<FL_ExportMedia>(*this, *m_sizeReporter);
}

FL_FlashExport::~FL_FlashExport()
{
    // The exporters hold references to the movie and the reporter.
    m_mediaExporter.reset();
    m_matrixExporter.reset();
    m_soundExporter.reset();
    m_drawingExporter.reset();
    m_bitmapExporter.reset();
    m_flatteningLevel.reset();
    m_renderData.reset();
    m_movie.reset();
}

// Has to run before the first PrepareScene: m_bodyStart enters the frame indices of both passes,
// so moving it between them would make them address different frames.
void FL_FlashExport::ExportPreloader()
{
    if (!m_movie || !m_preloader)
        return;
    FL_ExportPreloader(*m_movie, true);
    // The scenes, the stream and the background reference follow the
    // preloader's two frames rather than overwriting them.
    m_bodyStart = FL_FirstBodyFrame(*m_movie);
    m_soundExporter->SetFirstMovieFrame(m_bodyStart);
}

// ---------------------------------------------------------------- passes

void FL_FlashExport::InitIterator(const AS_CellIterator& iterator)
{
    // The iterator is read, not changed: what is set up here is the matrix exporter for one scene.
    // Without scene planning, or when the current camera is not a camera level, camera stays null.
    AS_CameraLevelObj* camera = nullptr;
    AS_SPCompositionOrder* order = nullptr;
    if (m_scenePlanning) {
        order = iterator.GetCompositionOrder();
        if (CDopeSheetObj* scene = iterator.GetDopeSheet())
            camera = dynamic_cast<AS_CameraLevelObj*>(scene->GetCurrentCamera());
    }
    m_matrixExporter = std::make_unique<FL_ExportMatrix>(camera, order, double(m_aspect));
}

bool FL_FlashExport::PrepareScene(const AS_CellIterator& iterator)
{
    if (!m_movie)
        return false;
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    // KeyOf falls back to this scene for levels that do not come from a media, so it has to be set
    // before the loop.
    m_walkedScene = scene ? scene->GetDopeSheetId() : m_sceneId;
    m_exportPass = false;
    m_frameStep = &FL_FlashExport::PrepareLoopEndFrame;
    // Has to come before SceneLoop, which adds this scene's frames to m_frameTotal; the sounds
    // need the total without them. Media sounds are collected too unless media are to become
    // sprites.
    m_soundExporter->CollectStreamedSounds(iterator, m_frameTotal, !m_mediaAsSprites);
    InitIterator(iterator);
    AS_CellIterator copy(iterator);
    const bool completed = SceneLoop(copy);
    // The range becomes the frames counted so far, so after the last scene one step per exported
    // frame fills the bar.
    if (m_progress)
        m_progress->SetRange(0, m_frameTotal, 1);
    return completed;
}

// Runs once between the passes: until the last scene is prepared, a level's scale may still grow
// and a drawing may still turn out to be a mask, and the plan needs the final values.
void FL_FlashExport::BeginExport(int totalFrames)
{
    if (m_movie)
        m_soundExporter->ExportAllStreams(totalFrames);
    // Counting starts again, so ExportScene reaches the same movie frames that the preparing pass
    // made and coloured.
    m_frameTotal = 0;
    if (!m_drawingExporter)
        return;
    // Each drawing at the scale and mask the preparing pass settled, with
    // the palettes and scene its level reads its colours in.
    std::vector<FL_ExportDrawing::PlannedDrawing> plan;
    plan.reserve(m_planSeeds.size());
    for (const PlanSeed& seed : m_planSeeds) {
        // A level without a recorded scale is planned at 1.0, and a seed without palettes takes
        // the exporter's own palettes and scene together.
        const auto scale = m_levelScales.find(seed.levelKey);
        plan.push_back({seed.key, seed.levelKey.home, seed.levelKey.level, seed.cellFrame,
                        scale == m_levelScales.end() ? 1.0f : scale->second,
                        m_maskDrawings.count(seed.key) > 0,
                        seed.palettes ? seed.palettes : m_drawingExporter->GetPalette(),
                        seed.palettes ? seed.scene : m_drawingExporter->GetDopeSheetId()});
    }
    m_drawingExporter->SetPlan(std::move(plan));
}

bool FL_FlashExport::ExportScene(const AS_CellIterator& iterator)
{
    if (!m_movie)
        return false;
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    m_walkedScene = scene ? scene->GetDopeSheetId() : m_sceneId;
    m_currentSceneItem = m_sizeReporter->AddItem(scene ? scene->GetName() : UT_String(), 0);
    m_exportPass = true;
    m_frameStep = &FL_FlashExport::ExportLoopEndFrame;
    InitIterator(iterator);
    AS_CellIterator copy(iterator);
    // The planned drawings of this scene are looked up among its levels
    // while it is exported.
    m_drawingExporter->SetWalkedScene(scene);
    const bool completed = SceneLoop(copy);
    m_drawingExporter->SetWalkedScene(nullptr);
    m_flatteningLevel.reset();
    return completed;
}

bool FL_FlashExport::SceneLoop(AS_CellIterator& iterator)
{
    // Frames are walked by number: composing in exposure-sheet mode moves
    // the iterator's element, which its own frame steps depend on.
    const int top = iterator.GetTopFrame();
    const int bottom = std::max(top, iterator.GetBottomFrame());
    unsigned count = 0;
    bool completed = true;
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    for (int at = top;; ++at) {
        iterator.SetCurrentFrame(at);
        // With a two-frame preloader and 48 frames in earlier scenes, the third frame of this one
        // has index 2 + 48 + 2 = 52.
        const int index = m_bodyStart + int(m_frameTotal + count);
        m_movie->CreateFrameUpTo(index + 1);
        flaFrame& frame = *m_movie->GetFrame(index);
        if (scene) {
            const VS_RGBA background = scene->GetBackgroundColor();
            frame.SetBackGroundColor(background.red, background.green, background.blue, background.alpha);
        }

        AS_DopeSheetCompositor compositor;
        compositor.m_includeSounds = true;
        if (m_scenePlanning)
            compositor.Compose(m_renderData.get(), iterator.GetCompositionOrder(), at, DopeSheetLevelId(-1), nullptr,
                               false, false, false, true, VL_ViewType::CameraView);
        else
            compositor.ComposeDM(m_renderData.get(), &iterator, at);
        // Composing may have moved the iterator, and the frame step and the last-frame test below
        // read its position.
        iterator.SetCurrentFrame(at);
        // Set after composing because entries without nested data take their palettes and scene
        // from here through contextOf.
        m_renderData->SetPaletteList(const_cast<CM_PaletteList*>(m_palettes));
        m_renderData->SetSceneId(m_sceneId);

        FL_Info::LevelList list;
        const FL_Info root;
        AddLevels(list, *m_renderData, unsigned(at), false, root, nullptr);
        // False comes from a cancel or from lack of memory. The unfinished frame is not counted,
        // so m_frameTotal ends with complete frames.
        if (!(this->*m_frameStep)(iterator, list, frame, count)) {
            // The movie ends with the last complete frame. The object model
            // keeps a last frame asked to go, so one more is made to take it.
            if (index + 1 >= m_movie->GetFrameCount())
                m_movie->CreateFrames(1);
            m_movie->RemoveFramesToEnd(index);
            completed = false;
            break;
        }
        ++count;
        if (iterator.IsLastDrawableFrame() || at >= bottom)
            break;
    }
    m_frameTotal += count;
    return completed;
}

bool FL_FlashExport::PrepareLoopEndFrame(AS_CellIterator&, FL_Info::LevelList& list, flaFrame&, unsigned count)
{
    ForceBackgroundColour(m_bodyStart + int(count + m_frameTotal));
    PrepareLevels(list);
    return AdvanceProgressBar(false);
}

// Exports nothing. It records the largest scale of a level and the first place a drawing is seen,
// for BeginExport, ExportDrawingLevel and ExportFlattenedDrawingLevels to read.
void FL_FlashExport::PrepareLevels(const FL_Info::LevelList& list, bool planned)
{
    for (const auto& [level, info] : list) {
        const int kind = kindOf(level);
        if (kind == AS_DopeSheetLevelType::kVectorDrawing) {
            // The scale is the length of the transformed diagonal (1, 1) over its own length, the
            // square root of 2. A uniform factor of 2 gives 2; factors of 3 across and 1 down give
            // sqrt(10) / sqrt(2), about 2.24.
            const VS_Matrix& m = info->matrix;
            const double x = double(m.m[0]) + double(m.m[4]), y = double(m.m[1]) + double(m.m[5]),
                         z = double(m.m[2]) + double(m.m[6]);
            const float s = float(std::sqrt(x * x + y * y + z * z) / std::sqrt(2.0));
            const auto [known, added] = m_levelScales.emplace(KeyOf(level, *info), s);
            // emplace keeps the value already there, so a larger one is written by hand.
            // ExportDrawingLevel later uses this maximum in each frame, not the frame's own scale.
            if (!added && s > known->second)
                known->second = s;
            // A drawing that clips a group once is marked by its key and treated as a mask
            // wherever it is exported.
            if (info->numberToMask > 0)
                if (AS_DopeSheetDrawingObj* drawing = vectorCellAt(level, info->frame))
                    m_maskDrawings.insert(FL_ExportDrawing::KeyOf(*drawing));
            // planned is false for the members of a flattened group. They are merged into one
            // drawing instead of being exported singly, yet their scales are still needed for the
            // merged shape.
            if (AS_DopeSheetDrawingObj* drawing = planned ? vectorCellAt(level, info->frame) : nullptr) {
                const FL_ExportDrawing::DrawingKey key = FL_ExportDrawing::KeyOf(*drawing);
                // One seed per drawing, from its first appearance. It keeps the level key rather
                // than the scale, which may still grow until BeginExport looks it up.
                if (m_seeded.insert(key).second)
                    m_planSeeds.push_back({key, info->frame, KeyOf(level, *info), info->paletteList, info->sceneId});
            }
        } else if (kind == AS_DopeSheetLevelType::kEffect && info->children) {
            PrepareLevels(*info->children, false);
        }
    }
}

bool FL_FlashExport::ExportLoopEndFrame(AS_CellIterator& iterator, FL_Info::LevelList& list, flaFrame& frame,
                                        unsigned count)
{
    unsigned depth = unsigned(frame.GetMinDepth() + 1);
    const unsigned at = unsigned(std::max(0, iterator.GetCurrentFrame()));
    // RenderLevels fails on lack of memory and the progress step on a cancel. Either way the frame
    // gets no cost item and SceneLoop removes it.
    if (!RenderLevels(frame, at, list, depth, m_currentSceneItem) || !AdvanceProgressBar(true))
        return false;
    frame.SetCostCode(m_sizeReporter->AddItem(UT_FormatMessage(tr("Frame # %d").toUtf8().constData(), int(count + 1)),
                                              m_currentSceneItem));
    return true;
}

void FL_FlashExport::ForceBackgroundColour(int index)
{
    if (m_bodyStart == 0) {
        m_movie->ForceBackgroundColour(index);
        return;
    }
    flaFrame* first = m_movie->GetFrame(m_bodyStart);
    flaFrame* zero = m_movie->GetFrame(0);
    // The first body frame has no earlier body frame to be compared with, so it is left as it is.
    if (index <= m_bodyStart || !first || !zero)
        return;
    // The object model compares with its frame 0, the preloader's; the body
    // compares with its own first frame. The preloader frames are written as
    // their action records, so their colour field is free to borrow.
    unsigned char r, g, b, a, r0, g0, b0, a0;
    zero->GetBackGroundColor(r0, g0, b0, a0);
    first->GetBackGroundColor(r, g, b, a);
    zero->SetBackGroundColor(r, g, b, a);
    m_movie->ForceBackgroundColour(index);
    zero->SetBackGroundColor(r0, g0, b0, a0);
}

bool FL_FlashExport::AdvanceProgressBar(bool step)
{
    if (!m_progress)
        return true;
    // The total is not known in the preparing pass, so that pass does not step the bar but still
    // notices a cancel.
    if (step)
        m_progress->NextStep();
    else
        m_progress->PeekAndPump();
    return !m_progress->Cancelled();
}

// ---------------------------------------------------------------- level lists

void FL_FlashExport::AddLevels(FL_Info::LevelList& list, const AS_DopeSheetRenderData& entries, unsigned frame,
                               bool groupFlag, const FL_Info& parent, const AS_EffectLevel* shadow)
{
    // Just the first entry of this list counts as first, even if it is an effect; the group test
    // below depends on it.
    bool first = true;
    for (const LevelInfo& entry : entries.GetRenderingList()) {
        const bool isFirst = std::exchange(first, false);
        AS_DopeSheetLevelObj* level = entry.m_level;
        const int kind = kindOf(level);
        const AS_DopeSheetRenderData* nested = nestedOf(entry, entries);
        const bool childrenFlag = nested != nullptr;
        const AS_DopeSheetRenderData& context = contextOf(entry, entries);

        if (kind == AS_DopeSheetLevelType::kEffect && dynamic_cast<AS_EffectLevel*>(level)) {
            auto* effectLevel = static_cast<AS_EffectLevel*>(level);
            FX_Base* effect = effectLevel->GetEffect();
            auto* dropShadow = dynamic_cast<FX_DropShadow*>(effect);
            // A clip effect, or an effect met while a shadow is being collected, gets no record of
            // its own: its members join the current list, still as shadows in the second case.
            if (dynamic_cast<FX_ClipEffect*>(effect) || shadow) {
                if (nested)
                    AddLevels(list, *nested, frame, childrenFlag, parent, shadow);
                continue;
            }
            auto* children = new FL_Info::LevelList;
            if (childrenFlag)
                AddLevels(*children, *nested, frame, childrenFlag, parent, dropShadow ? effectLevel : nullptr);
            // The group's own record carries its parents' colours; the
            // effect's own transform (or the shadow's colour) comes on top.
            float mult[4], add[4];
            // mult and add hold nothing until one of these branches fills them, and a null mult
            // tells combineColours so. The colour transform is asked at the effect's effective
            // frame, the shadow at the plain frame.
            bool read = false;
            if (auto* transform = dynamic_cast<FX_ColorTransform*>(effect)) {
                transform->GetColorTransform(mult, add, effectLevel->GetEffectiveFrameNumber(int(frame)));
                read = true;
            } else if (dropShadow) {
                dropShadow->GetColorTransform(mult, add, int(frame));
                read = true;
            }
            auto* info = new FL_Info;
            combineColours(*info, entry, parent, read ? mult : nullptr, add);
            info->matrix.MatrixMult(entry.m_levelMatrix, parent.matrix);
            setContext(*info, context);
            info->home = parent.home;
            info->children = children;
            list.emplace_back(level, info);
            // The shadow record is already in the list, so the members come after it at higher
            // depths. They are listed a second time without the shadow, with their own colours.
            if (dropShadow && !dropShadow->m_hideElements && nested)
                AddLevels(list, *nested, frame, childrenFlag, parent, nullptr);
            continue;
        }

        // Inside a group, keyed entries after the first are dropped. ComputeNumberOfElementsToMask
        // repeats this test; if the two differed, a clip would cover the wrong number of depths.
        if (groupFlag && entry.m_groupKey != 0 && !isFirst)
            continue;
        if (kind == AS_DopeSheetLevelType::kMediaLink) {
            auto* link = dynamic_cast<AS_MediaLinkLevelObj*>(level);
            // Media links are noted in the preparing pass because the exporting pass is where the
            // question whether one can be a sprite gets asked.
            if (!m_exportPass && m_mediaAsSprites)
                m_mediaExporter->AddToSeenMediaLinkLevels(link, frame);
            // In the preparing pass the answer is no, so media are opened even in sprite mode and
            // their levels' scales get measured.
            if (!ShouldBeExportedAsSprite(level, frame)) {
                if (nested) {
                    // The media's own colours and placement become the parent of its levels. The
                    // home set here is part of their key, so equal level ids in two scenes do not
                    // share a scale or a cost item.
                    FL_Info self;
                    combineColours(self, entry, parent, nullptr, nullptr);
                    self.matrix.MatrixMult(entry.m_levelMatrix, parent.matrix);
                    // The media's levels are its own scene's.
                    self.home = nested->GetSceneId();
                    AddLevels(list, *nested, frame, true, self, nullptr);
                }
                continue;
            }
        }
        int numberToMask = 0;
        if (entry.m_groupKey == 1) {
            // The entry with key 1 carries the clip for its group. One that is not a vector
            // drawing level is left out, and the depth count leaves it out too.
            if (kind != AS_DopeSheetLevelType::kVectorDrawing)
                continue;
            // The count includes the matte's own depths; leaveOut in RenderLevels subtracts them
            // to find the rest.
            numberToMask = ComputeNumberOfElementsToMask(context, frame, groupFlag);
        }
        auto* info = new FL_Info;
        combineColours(*info, entry, parent, nullptr, nullptr);
        info->matrix.MatrixMult(entry.m_levelMatrix, parent.matrix);
        if (shadow) {
            auto* dropShadow = dynamic_cast<FX_DropShadow*>(shadow->GetEffect());
            // The shadow's colour replaces the combined one instead of multiplying with it.
            float mult[4] = {0, 0, 0, 0}, add[4] = {0, 0, 0, 0};
            if (dropShadow)
                dropShadow->GetColorTransform(mult, add, int(frame));
            std::copy(mult, mult + 4, info->colourMultipliers);
            std::copy(add, add + 4, info->colourOffsets);
            VS_Matrix shadowed;
            shadowed.MatrixMult(info->matrix, entry.m_shadowMatrix);
            info->matrix = shadowed;
        }
        setContext(*info, context);
        info->home = parent.home;
        // A sprite is placed through the camera at the scene's frame, not
        // at the frame inside its media.
        if (kind == AS_DopeSheetLevelType::kMediaLink)
            info->frame = unsigned(std::max(0, entries.GetFrame()));
        info->numberToMask = numberToMask;
        list.emplace_back(level, info);
    }
}

int FL_FlashExport::ComputeNumberOfElementsToMask(const AS_DopeSheetRenderData& entries, unsigned frame,
                                                  bool groupFlag)
{
    // Counts exactly the depths the level list gives these entries, so a
    // clip matte covers its group and nothing after it.
    int count = 0;
    bool first = true;
    for (const LevelInfo& entry : entries.GetRenderingList()) {
        const bool isFirst = std::exchange(first, false);
        AS_DopeSheetLevelObj* level = entry.m_level;
        const int kind = kindOf(level);
        const AS_DopeSheetRenderData* nested = nestedOf(entry, entries);
        if (kind == AS_DopeSheetLevelType::kEffect && dynamic_cast<AS_EffectLevel*>(level)) {
            FX_Base* effect = effectOf(level);
            // The members' depths are used in three ways: clipped members count singly, a
            // flattened group counts as one, and a shadow adds one below its members. A shadow
            // over a group with 3 depths takes 4, or 1 when the members are hidden.
            const int n = nested ? ComputeNumberOfElementsToMask(*nested, frame, true) : 0;
            if (dynamic_cast<FX_ClipEffect*>(effect)) {
                count += n;
            } else if (auto* dropShadow = dynamic_cast<FX_DropShadow*>(effect)) {
                // The flattened shadow, then the members unless hidden.
                count += (n > 0 ? 1 : 0) + (dropShadow->m_hideElements ? 0 : n);
            } else {
                // A flattened group is one shape.
                count += n > 0 ? 1 : 0;
            }
            continue;
        }
        if (groupFlag && entry.m_groupKey != 0 && !isFirst)
            continue;
        if (entry.m_groupKey == 1 && kind != AS_DopeSheetLevelType::kVectorDrawing)
            continue;
        if (kind == AS_DopeSheetLevelType::kMediaLink) {
            // Has to ask the same question as AddLevels and RenderLevels: a sprite takes one
            // depth, an opened media as many as its levels.
            if (ShouldBeExportedAsSprite(level, frame))
                count += 1;
            else if (nested)
                count += ComputeNumberOfElementsToMask(*nested, frame, true);
            continue;
        }
        if (kind == AS_DopeSheetLevelType::kVectorDrawing) {
            // The shape's depth, then one per text character of the drawing.
            GR_VectorDrawingObj* drawing =
                vectorDrawingAt(level, unsigned(std::max(0, contextOf(entry, entries).GetFrame())));
            // A drawing with three texts takes four depths; an empty cell still counts one.
            count += 1 + (drawing ? FL_ExportDrawing::CountTexts(*drawing) : 0);
        } else if (kind != AS_DopeSheetLevelType::kSound) {
            count += 1;
        }
    }
    return count;
}

// Gives the depths RenderLevels uses up for one list entry, so that leaveOut can skip entries by
// depth. It has to match the switch there and the count above.
int FL_FlashExport::DepthsOf(AS_DopeSheetLevelObj* level, const FL_Info& info, unsigned frame) const
{
    switch (kindOf(level)) {
    case AS_DopeSheetLevelType::kVectorDrawing: {
        GR_VectorDrawingObj* drawing = vectorDrawingAt(level, info.frame);
        return 1 + (drawing ? FL_ExportDrawing::CountTexts(*drawing) : 0);
    }
    case AS_DopeSheetLevelType::kBitmap:
    case AS_DopeSheetLevelType::kPeg:
    case AS_DopeSheetLevelType::kCamera: return 1;
    case AS_DopeSheetLevelType::kMediaLink:
        return ShouldBeExportedAsSprite(level, frame) ? 1 : 0;
    case AS_DopeSheetLevelType::kEffect: return info.children && !info.children->empty() ? 1 : 0;
    default: return 0;
    }
}

bool FL_FlashExport::ShouldBeExportedAsSprite(AS_DopeSheetLevelObj* level, unsigned frame) const
{
    if (!m_exportPass || !m_mediaAsSprites)
        return false;
    return m_mediaExporter->CanBeExportedAsSprite(dynamic_cast<AS_MediaLinkLevelObj*>(level), frame);
}

// ---------------------------------------------------------------- rendering

bool FL_FlashExport::RenderLevels(flaFrame& movieFrame, unsigned frame, const FL_Info::LevelList& list,
                                  unsigned& depth, unsigned parentItem)
{
    // A level left out of this frame (its placement refused: behind the
    // camera) keeps the depths counted for it, and what it would have
    // clipped is not shown unclipped; the group's depths stay taken so the
    // levels above do not move. False when the list is used up.
    auto leaveOut = [&](size_t& i) {
        // With numberToMask 5 and one depth of its own, a refused matte moves depth by 1 and then
        // by 4, and the loop passes over the following entries until those 4 are used up.
        AS_DopeSheetLevelObj* level = list[i].first;
        const FL_Info& info = *list[i].second;
        const int own = DepthsOf(level, info, frame);
        depth += unsigned(own);
        if (info.numberToMask <= 0)
            return true;
        // The entries that take the rest of the group's depths (a drawing
        // with texts takes several); sounds in between take none and still
        // play.
        const int rest = std::max(0, info.numberToMask - own);
        depth += unsigned(rest);
        // i is the index of the loop below, held by reference, so moving it here is what makes
        // that loop skip the clipped entries.
        for (int left = rest; left > 0 && i + 1 < list.size();) {
            ++i;
            AS_DopeSheetLevelObj* skipped = list[i].first;
            if (kindOf(skipped) == AS_DopeSheetLevelType::kSound)
                ExportSoundLevel(movieFrame, *list[i].second, skipped, parentItem);
            left -= DepthsOf(skipped, *list[i].second, frame);
        }
        return i + 1 < list.size();
    };
    for (size_t i = 0; i < list.size(); ++i) {
        AS_DopeSheetLevelObj* level = list[i].first;
        const FL_Info& info = *list[i].second;
        switch (kindOf(level)) {
        case AS_DopeSheetLevelType::kVectorDrawing:
            if (!ExportDrawingLevel(movieFrame, info, depth, level, parentItem)) {
                // False from the drawing can mean two things: lack of memory ends the export,
                // while a refused placement or an empty cell just leaves the level out.
                if (m_drawingExporter->IsOutOfMemory())
                    return false;
                if (!leaveOut(i))
                    return true;
            }
            break;
        case AS_DopeSheetLevelType::kBitmap: {
            bool placed = true;
            if (!ExportBitmapLevel(movieFrame, info, depth, level, parentItem, placed))
                return false;
            if (!placed) {
                if (!leaveOut(i))
                    return true;
                break;
            }
            // The bitmap export takes depth by value, so the step is made here; drawings get depth
            // by reference instead.
            ++depth;
            break;
        }
        case AS_DopeSheetLevelType::kSound: ExportSoundLevel(movieFrame, info, level, parentItem); break;
        // Pegs and cameras place nothing here but take a depth, because
        // ComputeNumberOfElementsToMask counted one for them.
        case AS_DopeSheetLevelType::kPeg:
        case AS_DopeSheetLevelType::kCamera: ++depth; break;
        case AS_DopeSheetLevelType::kMediaLink:
            if (ShouldBeExportedAsSprite(level, frame)) {
                ExportMediaLevelAsSprite(movieFrame, frame, info, depth, level, parentItem);
                // Taken even when the sprite was not placed, so the levels above keep their
                // depths.
                ++depth;
            }
            break;
        case AS_DopeSheetLevelType::kEffect:
            ExportFlattenedDrawingLevels(movieFrame, info, frame, level, depth, parentItem);
            break;
        default: break;
        }
    }
    return true;
}

FL_FlashExport::LevelKey FL_FlashExport::KeyOf(const AS_DopeSheetLevelObj* level, const FL_Info& entry) const
{
    // A home of -1 means the level belongs to the scene being walked, not to a media. The pair of
    // scene and level id is the key for both scales and cost items.
    return {entry.home != -1 ? entry.home : m_walkedScene, level ? level->GetLevelId().GetId() : -1};
}

unsigned FL_FlashExport::GetLevelCostCode(const AS_DopeSheetLevelObj* level, const FL_Info& entry,
                                          unsigned parentItem)
{
    // The first call for a level makes its item under parentItem; later calls return the same code
    // and ignore parentItem.
    const LevelKey key = KeyOf(level, entry);
    const auto known = m_levelCostCodes.find(key);
    if (known != m_levelCostCodes.end())
        return known->second;
    const unsigned code = m_sizeReporter->AddItem(level ? level->GetLevelName() : UT_String(), parentItem);
    m_levelCostCodes.emplace(key, code);
    return code;
}

unsigned FL_FlashExport::GetLevelCostCode(const AS_DopeSheetLevelObj* level, unsigned parentItem)
{
    return GetLevelCostCode(level, FL_Info(), parentItem);
}

// The caller owns the result. Null means the level cannot be placed in this frame, for instance
// because it is behind the camera, and callers leave it out.
flaMatrix* FL_FlashExport::LevelMatrix(const FL_Info& info) const
{
    if (!m_matrixExporter)
        return nullptr;
    if (m_scenePlanning) {
        SP_Cube cube;
        m_renderData->GetBoundingCube(cube);
        return m_matrixExporter->BuildMatrix(info.matrix, info.frame, cube);
    }
    // No drawing view: inside a sprite, the media's own field.
    return m_drawingView ? m_matrixExporter->BuildMatrix(info.matrix, *m_drawingView)
                         : m_matrixExporter->BuildMatrix(info.matrix);
}

bool FL_FlashExport::ExportDrawingLevel(flaFrame& movieFrame, const FL_Info& info, unsigned& depth,
                                        AS_DopeSheetLevelObj* level, unsigned parentItem)
{
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    // Asked before the cell is tested, so a level with an empty cell still gets its item in the
    // report.
    const unsigned code = GetLevelCostCode(level, info, parentItem);
    if (!drawings || !drawings->GetDrawing(info.frame))
        return false;
    std::unique_ptr<flaMatrix> matrix(LevelMatrix(info));
    if (!matrix)
        return false;
    AS_DopeSheetDrawingObj* drawing = vectorCellAt(level, info.frame);
    const bool mask = drawing && m_maskDrawings.count(FL_ExportDrawing::KeyOf(*drawing));
    // A media's levels may read their colours from other palettes, so the exporter's context is
    // saved, switched for this level and put back below for whoever uses the exporter next.
    const CM_PaletteList* savedPalettes = m_drawingExporter->GetPalette();
    const AS_DopeSheetId savedScene = m_drawingExporter->GetDopeSheetId();
    if (info.paletteList)
        m_drawingExporter->SetColorContext(*info.paletteList, info.sceneId);
    const auto scale = m_levelScales.find(KeyOf(level, info));
    const bool placed = m_drawingExporter->ExportLevel(movieFrame, depth, info.frame, matrix.get(), *drawings, code,
                                                       info.GetFlaColorTransform(), info.numberToMask,
                                                       scale == m_levelScales.end() ? 1.0f : scale->second, mask);
    if (savedPalettes)
        m_drawingExporter->SetColorContext(*savedPalettes, savedScene);
    return placed;
}

bool FL_FlashExport::ExportBitmapLevel(flaFrame& movieFrame, const FL_Info& info, unsigned depth,
                                       AS_DopeSheetLevelObj* level, unsigned parentItem, bool& placed)
{
    // There are two results: the return value is false when the export failed, and placed is false
    // when the level is left out. An empty cell reports success with placed true, so it still
    // takes its depth.
    placed = true;
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    const unsigned code = GetLevelCostCode(level, info, parentItem);
    if (!drawings || !drawings->GetDrawing(info.frame))
        return true;
    std::unique_ptr<flaMatrix> matrix(LevelMatrix(info));
    if (!matrix) {
        // Behind the camera in this frame: left out of it, not a failure.
        placed = false;
        return true;
    }
    return m_bitmapExporter->ExportLevel(movieFrame, info.frame, matrix.get(), *drawings, code, int(depth),
                                         info.GetFlaColorTransform(), info.numberToMask);
}

void FL_FlashExport::ExportSoundLevel(flaFrame& movieFrame, const FL_Info& info, AS_DopeSheetLevelObj* level,
                                      unsigned parentItem)
{
    auto* sound = dynamic_cast<AS_SoundLevel*>(level);
    if (!sound)
        return;
    const unsigned code = GetLevelCostCode(level, info, parentItem);
    // Sound elements stream by default: one already in the mixed stream
    // starts no event sound as well.
    std::vector<SE_SoundBufferIntrf*> buffers;
    // One buffer of the level found in the stream is enough to drop the event sound for the whole
    // level.
    sound->GetBuffers(buffers);
    for (const SE_SoundBufferIntrf* buffer : buffers)
        if (m_soundExporter->AlreadyExportAsStream(buffer))
            return;
    m_soundExporter->ExportLevel(movieFrame, info.frame, *sound, code);
}

void FL_FlashExport::ExportMediaLevelAsSprite(flaFrame& movieFrame, unsigned frame, const FL_Info& info,
                                              unsigned depth, AS_DopeSheetLevelObj* level, unsigned parentItem)
{
    auto* link = dynamic_cast<AS_MediaLinkLevelObj*>(level);
    if (!link || !link->GetMediaSequenceUnderSeq(int(frame), 1))
        return;
    const unsigned code = GetLevelCostCode(level, info, parentItem);
    std::unique_ptr<flaMatrix> matrix(LevelMatrix(info));
    if (!matrix)
        return;
    m_mediaExporter->ExportLevelAsSprite(movieFrame, frame, info, depth, link, code, *matrix);
}

void FL_FlashExport::ExportFlattenedDrawingLevels(flaFrame& movieFrame, const FL_Info& info, unsigned frame,
                                                  AS_DopeSheetLevelObj* effectLevel, unsigned& depth,
                                                  unsigned parentItem)
{
    const FL_Info::LevelList* children = info.children;
    // An empty group returns before the guard below exists, so it takes no depth, which agrees
    // with DepthsOf.
    if (!children || children->empty())
        return;
    const unsigned start = depth;
    // Whatever comes out, the group takes one depth.
    struct OneDepth {
        unsigned& depth;
        unsigned start;
        // Runs on the way out of each return below. If ExportLevel has already moved depth it is
        // left alone, otherwise it moves by one.
        ~OneDepth()
        {
            if (depth == start)
                ++depth;
        }
    } oneDepth{depth, start};

    // Built on first use and kept until the scene ends; each flattened group adds a new drawing to
    // it.
    if (!m_flatteningLevel)
        m_flatteningLevel.reset(AS_VectorGraphicLevelObj::BuildLevel(UT_String(), DopeSheetLevelId(-1)));
    const DopeSheetDrawingId id = m_flatteningLevel->CreateDrawing();
    AS_DopeSheetDrawingObj* target = m_flatteningLevel->GetDrawing(id);
    if (!target)
        return;
    m_flatteningLevel->SetCellDrawingId(id, frame, 1);
    auto* merged = new GR_VectorDrawingObj;

    // Ends as the depth of the last vector drawing in the group. The members' positions go into
    // the merged drawing itself, so the group is placed by an identity matrix that carries just
    // this depth.
    float z = 0.0f;
    for (const auto& [child, childInfo] : *children)
        if (kindOf(child) == AS_DopeSheetLevelType::kVectorDrawing)
            z = childInfo->matrix.m[14];
    FL_Info groupInfo;
    groupInfo.matrix = VS_Matrix::CreateIdentity();
    groupInfo.matrix.m[14] = z;
    groupInfo.frame = frame;
    std::unique_ptr<flaMatrix> groupMatrix(LevelMatrix(groupInfo));
    if (!groupMatrix) {
        target->SetDrawingObj(merged);
        return;
    }
    float scale = 0.0f;
    for (const auto& [child, childInfo] : *children) {
        if (kindOf(child) != AS_DopeSheetLevelType::kVectorDrawing)
            continue;
        // This matrix is just a test: a member that cannot be placed in this frame is left out of
        // the merge.
        std::unique_ptr<flaMatrix> own(LevelMatrix(*childInfo));
        if (!own)
            continue;
        if (GR_VectorDrawingObj* source = vectorDrawingAt(child, childInfo->frame)) {
            // Into the group's plane: the child's placement less the group's depth.
            VS_Matrix m = childInfo->matrix;
            // With a group depth of 3, a member at depth 5 is merged at 2 and one at 3 is merged
            // at 0; the group matrix supplies the 3 again.
            m.m[14] -= z;
            m_drawingExporter->MergeDrawings(source, merged, m);
        }
        // The merged shape takes the largest scale among its members, as measured in the preparing
        // pass. If none of them has one, 1.0 is used.
        const auto known = m_levelScales.find(KeyOf(child, *childInfo));
        if (known != m_levelScales.end())
            scale = std::max(scale, known->second);
    }
    // Set after the merge: the drawing's stamp then names this content, so
    // a group of another frame or scene never reuses its shape.
    target->SetDrawingObj(merged);
    const unsigned code = GetLevelCostCode(effectLevel, info, parentItem);
    // The colours applied are the group's; those of the members are not read here. The result can
    // be ignored because the guard takes the depth in either case.
    m_drawingExporter->ExportLevel(movieFrame, depth, frame, groupMatrix.get(), *m_flatteningLevel, code,
                                   info.GetFlaColorTransform(), info.numberToMask, scale > 0.0f ? scale : 1.0f, true);
}

// ---------------------------------------------------------------- the file

UT_String FL_FlashExport::LimitMessage(const flaFormatLimit& limit, const UT_String& path)
{
    QString why;
    switch (limit.GetKind()) {
    case flaFormatLimit::kFrameCount:
        why = tr("it has %1 frames, and an SWF movie holds at most %2. Export a shorter range of frames.")
                  .arg(limit.GetValue())
                  .arg(limit.GetLimit());
        break;
    case flaFormatLimit::kSpriteFrameCount:
        why = tr("an element in it is exported as a clip of %1 frames, and an SWF clip holds at most %2.")
                  .arg(limit.GetValue())
                  .arg(limit.GetLimit());
        break;
    case flaFormatLimit::kTextOffset:
        // Both numbers are divided by 20, the twips in an SWF pixel, and the sign is dropped: a
        // value of -40000 is shown as 2000 pixels.
        why = tr("a text lies about %1 pixels from the centre of its drawing, and an SWF movie places a text at most "
                 "%2 pixels from it. Move the text nearer the drawing's centre.")
                  .arg(std::abs(limit.GetValue()) / 20)
                  .arg(limit.GetLimit() / 20);
        break;
    }
    // Both texts go in through one arg call, which replaces the markers in a single pass. With two
    // chained calls, a path that contains %2 would have the reason inserted into it.
    return UT_String(tr("Unable to write the movie %1: %2").arg(path.ToQString(), why));
}

void FL_FlashExport::Fail(WriteResult result, const UT_String& message)
{
    m_writeResult = result;
    m_error = message;
    UT_WarningMessage(message);
}

bool FL_FlashExport::EndExport(const PL_FileSpec& file)
{
    // A second call ends here, as the first one released the movie. No warning is shown in this
    // case.
    if (!m_movie) {
        m_writeResult = WriteResult::kNoMovie;
        return false;
    }
    const UT_String path(QString::fromStdString(file.GetUTF8Path()));
    bool written = false;
    try {
        // The reporter is handed to the dump, so the header with the total size is made after the
        // file is written. The total is divided by 8 there to print bytes.
        flaDump dump(int(m_cameraWidth), m_sizeReporter.get());
        written = m_movie->DumpMovieToFile(file, dump, m_compression);
        if (written) {
            const UT_String header = UT_FormatMessage(
                tr("Export report for %1$S\nTotal size: %2$d bytes\nCamera size: %3$d x %4$d pixels\nFrame rate: %5$d fps")
                    .toUtf8()
                    .constData(),
                path.c_str(), int(m_sizeReporter->GetTotalSize() / 8), int(m_cameraWidth), int(m_cameraHeight),
                m_movie->GetFrameRate());
            m_sizeReporter->AddHeader(header);
            m_writeResult = WriteResult::kWritten;
        } else {
            // Tell a folder that cannot be written from a write that broke
            // off (a full disk, a size limit).
            const QFileInfo info(path.ToQString());
            const bool folderWritable = ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) == 0;
            const bool fileWritable = !info.exists() || ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) == 0;
            if (!folderWritable || !fileWritable)
                Fail(WriteResult::kFolderNotWritable,
                     UT_FormatMessage(tr("Unable to write the movie %1$S: the file or its folder cannot be written to.")
                                          .toUtf8()
                                          .constData(),
                                      path.c_str()));
            else
                Fail(WriteResult::kWriteFailed,
                     UT_FormatMessage(tr("Unable to write the movie %1$S: the disk is full or the file could not be "
                                         "written completely.")
                                          .toUtf8()
                                          .constData(),
                                      path.c_str()));
        }
    } catch (const flaFormatLimit& limit) {
        // written may already be true when the exception came from building the report, so each
        // handler clears it.
        written = false;
        Fail(WriteResult::kFailed, LimitMessage(limit, path));
    } catch (const std::bad_alloc&) {
        written = false;
        Fail(WriteResult::kOutOfMemory, UT_String(tr("Unable to generate full movie: No enough memory")));
    } catch (const std::exception& e) {
        written = false;
        Fail(WriteResult::kFailed,
             UT_FormatMessage(tr("Unable to generate full movie: %1$s").toUtf8().constData(), e.what()));
    } catch (...) {
        written = false;
        Fail(WriteResult::kFailed, UT_String(tr("Unable to generate full movie")));
    }
    // The exporters keep references to the movie: they go with it.
    m_mediaExporter.reset();
    m_soundExporter.reset();
    // Read before the exporter goes, as the count is lost with it.
    if (m_drawingExporter)
        m_drawingsPreparedAhead = m_drawingExporter->GetUsedAheadCount();
    m_drawingExporter.reset();
    m_bitmapExporter.reset();
    m_flatteningLevel.reset();
    m_movie.reset();
    return written;
}
