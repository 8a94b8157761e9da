#include "timeline/binding/TL_WebVorlLayerList.h"

#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "document/sound/AS_SoundLevel.h"
#include "timeline/layers/TL_FrameTypeCursors.h"
#include "timeline/layers/TL_LayerKinds.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {
using Kind = AS_DopeSheetLevelType::Kind;

unsigned long packColour(const PR_UserColorSettings::ColumnSettings& c)
{
    return static_cast<unsigned long>(c.m_red) | (static_cast<unsigned long>(c.m_green) << 8) |
           (static_cast<unsigned long>(c.m_blue) << 16);
}

bool isDrawingKind(int kind)
{
    return kind == Kind::kVectorDrawing || kind == Kind::kBitmap || kind == Kind::kPage;
}

// Camera, peg and sound layers do not count toward the scene's effective range.
bool countsForEffectiveRange(const TL_Layer* layer)
{
    return !dynamic_cast<const TL_CameraLayer*>(layer) && !dynamic_cast<const TL_PegLayer*>(layer) &&
           !dynamic_cast<const TL_SoundLayer*>(layer);
}
} // namespace

TL_WebVorlLayerList::TL_WebVorlLayerList()
    : m_dropModes{DD_DropMode::GetSPDefault(), DD_DropMode::GetSPDefault(), DD_DropMode::GetSPDefault()}
{
    // Waveforms are drawn from the start: the item is ticked (by the menu items) and they are computed now.
    RecomputeWaveforms();
}

TL_WebVorlLayerList::~TL_WebVorlLayerList()
{
    // A binding destroyed while connected must not stay on the channels,
    // nor be the shared colour picker's listener.
    StopListeningToColorPicker();
    unregister();
    ClearVector();
}

// ---- connection and notification ----

void TL_WebVorlLayerList::unregister()
{
    if (m_project && m_project->GetDopeSheetNotifProxy())
        m_project->GetDopeSheetNotifProxy()->RemoveObserver(this);
    if (m_cursor)
        m_cursor->RemoveObserver(this);
}

void TL_WebVorlLayerList::ConnectToDataSet(CAnimationSetObj* set, AS_CellIteratorObservable* cursor,
                                           SPO_SettingsMgr* settings)
{
    ClearVector();
    m_levelIds.clear();
    m_visible.clear();
    unregister();
    if (set) {
        set->GetDopeSheetNotifProxy()->AddObserver(this);
        if (cursor)
            cursor->AddObserver(this);
        m_project = set;
        m_cursor = cursor;
    } else {
        m_project = nullptr;
        m_cursor = nullptr;
    }
    m_settings = settings;
    SetSelection(TL_Selection());
    MarkForUpdate(true);
    Update(true);
    if (settings)
        NotifySelectionListeners();
}

void TL_WebVorlLayerList::MarkForUpdate(bool quiet)
{
    m_mark = true;
    if (!quiet)
        ReflectCellIteratorSelection();
}

void TL_WebVorlLayerList::MarkForUpdate(const DopeSheetLevelId&)
{
    // Every rebuild refreshes every layer: one mark serves any level.
    m_mark = true;
}

void TL_WebVorlLayerList::notifyCursor(int state)
{
    if (!m_cursor)
        return;
    AS_CellIteratorObserverData data(static_cast<AS_CellIteratorObserverData::State>(state));
    data.m_value = -1;
    m_cursor->UpdateAllObserver(this, data);
}

void TL_WebVorlLayerList::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (data.m_state == AS_CellIteratorObserverData::SelectionChanged) {
        if (m_cursor && m_cursor->GetCurrentLevelIdx(AS_COVisIdx::AllGroup) != -1)
            ReflectCellIteratorSelection();
        else
            SetInternalSelection(TL_Selection());
    } else if (data.m_state == AS_CellIteratorObserverData::FrameMoved) {
        MarkForUpdate(true);
    }
    if (data.m_state != AS_CellIteratorObserverData::FrameMoved &&
        data.m_state != AS_CellIteratorObserverData::PlaybackTick)
        NotifyListeners(0);
}

void TL_WebVorlLayerList::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_category == AS_DopeSheetUpdateData::CompositionOrderCategory ||
        data.m_kind == AS_DopeSheetUpdateData::LevelLockChanged) {
        forgetRemovedLevels();
        MarkForUpdate(true);
        NotifyListeners(0);
    }
}

void TL_WebVorlLayerList::OnUpdateDopeSheet(const AS_DopeSheetUpdateData& data)
{
    using D = AS_DopeSheetUpdateData;
    switch (data.m_category) {
    case D::SceneCategory:
        forgetRemovedLevels();
        MarkForUpdate(true);
        if (data.m_kind == D::CurrentSceneChanged) {
            forgetRememberedChildren();
            // The picker would colour a layer of the scene left behind.
            StopListeningToColorPicker();
        }
        break;
    case D::LevelCategory:
        forgetRemovedLevels();
        if (data.m_kind == D::LevelRemovedRefresh) {
            MarkForUpdate(true);
            forgetRememberedChildren();
        } else if (data.m_level) {
            MarkForUpdate(data.m_level->GetLevelId());
        } else {
            for (const DopeSheetLevelId& id : data.m_levelIds)
                MarkForUpdate(id);
        }
        break;
    case D::DrawingLevelCategory:
        if (data.m_level)
            MarkForUpdate(data.m_level->GetLevelId());
        else
            MarkForUpdate(true);
        if (data.m_kind == D::DrawingRemoving)
            forgetRememberedChildren();
        break;
    case D::TimingCategory:
        if (data.m_cellIterator) {
            AS_CellIterator walk = *data.m_cellIterator;
            for (bool more = walk.FirstLevel(); more; more = walk.NextLevel())
                MarkForUpdate(walk.GetCurrentLevelId());
        }
        break;
    case D::CompositionOrderCategory:
        forgetRemovedLevels();
        MarkForUpdate(true);
        if (data.m_kind == D::CompositionOrderChanged)
            forgetRememberedChildren();
        break;
    case D::ScenePlanningCategory:
        if (data.m_level)
            MarkForUpdate(data.m_level->GetLevelId());
        else
            MarkForUpdate(true);
        break;
    default:
        MarkForUpdate(true);
        break;
    }
}

void TL_WebVorlLayerList::forgetRemovedLevels()
{
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    std::set<DopeSheetLevelId> present;
    if (order) {
        for (const AS_CompositionOrder::Node& node : order->GetNodes())
            present.insert(node.m_levelId);
    }
    for (size_t i = 0; i < m_layers.size() && i < m_levelIds.size(); ++i) {
        if (present.count(m_levelIds[i]))
            continue;
        if (auto* element = dynamic_cast<TL_ElementLayer*>(m_layers[i]))
            element->SetLevel(nullptr);
        else if (auto* sound = dynamic_cast<TL_SoundLayer*>(m_layers[i]))
            sound->SetLevel(nullptr);
    }
}

void TL_WebVorlLayerList::UpdateBeforeInput()
{
    if (m_mark)
        Update(true);
}

// ---- rebuild ----

void TL_WebVorlLayerList::ClearInternalLayers()
{
    ClearVector();
    m_levelIds.clear();
    m_visible.clear();
    SetSelection(TL_Selection());
}

void TL_WebVorlLayerList::ClearVector()
{
    for (TL_Layer* layer : m_layers)
        delete layer;
    m_layers.clear();
}

void TL_WebVorlLayerList::Update(bool shouldRestoreSelection)
{
    if (!m_mark)
        return;
    m_mark = false;
    ++m_rebuilds;
    if (!m_cursor) {
        m_selection = TL_Selection();
        return;
    }
    rebuild(shouldRestoreSelection);
}

void TL_WebVorlLayerList::setPegKeySymbols(TL_Track& track, AS_PegLevelBase& peg, AS_CompositionOrder& order,
                                           int from) const
{
    using F = TL_PegSymbol::FrameType;
    const int start = std::max(from, 0);
    const int count = track.GetNumberOfFrames() - start;
    if (count <= 0)
        return;
    // The cursors walk from the functions' frame 0, which lies at position from.
    TL_FrameTypeCursor3D path(peg.GetPegMotionPath(), start - from);
    TL_FrameTypeCursor2D rotation(peg.GetPegRotationAngle(), start - from);
    TL_FrameTypeCursor2D skew(peg.GetPegSkewingAngle(), start - from);
    TL_FrameTypeCursor2D scaleEW(peg.GetPegScaleEW(), start - from);
    TL_FrameTypeCursor2D scaleNS(peg.GetPegScaleNS(), start - from);
    TL_FrameTypeChildPegCursor children(&order, &peg);
    const size_t n = static_cast<size_t>(count);
    std::vector<unsigned char> p(n), r(n), k(n), e(n), ns(n), c(n);
    path.NextSymbols(count, p.data());
    rotation.NextSymbols(count, r.data());
    skew.NextSymbols(count, k.data());
    scaleEW.NextSymbols(count, e.data());
    scaleNS.NextSymbols(count, ns.data());
    children.NextSymbols(count, c.data());
    TL_PegSymbol* catalog[81];
    for (int i = 0; i < 81; ++i)
        catalog[i] = TL_PegLayer::GetKeyFrameSymbol(F(i % 3), F(i / 3 % 3), F(i / 9 % 3), F(i / 27));
    for (size_t i = 0; i < n; ++i) {
        const int index = p[i] + 3 * std::max(r[i], k[i]) + 9 * std::max(e[i], ns[i]) + 27 * c[i];
        track.SetFrameSymbol(start + static_cast<int>(i), catalog[index]);
    }
}

void TL_WebVorlLayerList::rebuild(bool shouldRestoreSelection)
{
    AS_SPCompositionOrder* spOrder = m_cursor->GetCompositionOrder();
    AS_CompositionOrder* order = spOrder;
    CDopeSheetObj* scene = m_cursor->GetDopeSheet();

    // What the selection held, by level id.
    std::vector<std::pair<DopeSheetLevelId, TL_CellsSelection>> recorded;
    DopeSheetLevelId recordedCurrent(-1);
    const bool hadSelection = m_selection.GetNumberOfLayers() > 0;
    if (shouldRestoreSelection) {
        TL_Selection walk = m_selection;
        for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer()) {
            if (i >= 0 && i < static_cast<int>(m_levelIds.size()))
                recorded.emplace_back(m_levelIds[static_cast<size_t>(i)], walk.GetCells());
        }
        const int current = m_selection.GetCurrentSelectedLayer();
        if (current >= 0 && current < static_cast<int>(m_levelIds.size()))
            recordedCurrent = m_levelIds[static_cast<size_t>(current)];
        if (scene)
            scene->InvalidateFrameRange();
    }

    // Layers of levels still in the order are kept; the others go.
    std::map<DopeSheetLevelId, int> newIndex;
    const int size = order ? order->GetSize() : 0;
    for (int i = 0; i < size; ++i)
        newIndex.emplace(order->GetLevelId(i), i);
    std::map<DopeSheetLevelId, TL_Layer*> kept;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        if (i < m_levelIds.size() && newIndex.count(m_levelIds[i]) && !kept.count(m_levelIds[i]))
            kept.emplace(m_levelIds[i], m_layers[i]);
        else
            delete m_layers[i];
    }
    m_layers.clear();
    m_levelIds.clear();

    TL_Track::SetDefaultBackgroundColor(packColour(PR_UserColorSettings::GetTimelineDefaultBackgroundColor()));
    PR_UserColorSettings* colours = m_project ? m_project->GetTimelineSettings() : nullptr;

    m_visible.clear();
    std::vector<TL_Layer*> layers;
    std::vector<DopeSheetLevelId> ids;
    layers.reserve(static_cast<size_t>(size));
    ids.reserve(static_cast<size_t>(size));
    int hideDepth = 1;
    bool hiding = false;
    bool showParameterGroups = true;

    for (int i = 0; i < size; ++i) {
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
        const DopeSheetLevelId id = order->GetLevelId(i);
        const int kind = level ? static_cast<int>(level->GetLevelType()) : -1;

        const bool note = order->IsNoteLevel(i);
        UT_String name = level ? level->GetDecoratedLevelName() : UT_String();
        if (note)
            name = UT_String(tr("Annotation")) + "-" + name;
        const int depth = order->GetLevelDepth(i);
        const bool collapsed = order->IsCollapsed(i);
        const bool visible = order->IsSceneVisible(i);
        const bool locked = level && level->IsScenePlanningLocked();
        const bool excluded = !order->IsConsidered(i);

        bool hasChildren = false;
        bool hasChildElements = false;
        if (i + 1 < size && order->GetLevelDepth(i + 1) > depth) {
            hasChildren = true;
            for (int j = i + 1; j < size && order->GetLevelDepth(j) > depth; ++j) {
                if (order->GetLevelDepth(j) != depth + 1)
                    continue;
                AS_DopeSheetLevelObj* child = order->GetLevelPtr(static_cast<unsigned>(j));
                const int childKind = child ? static_cast<int>(child->GetLevelType()) : -1;
                if (isDrawingKind(childKind) || childKind == Kind::kMediaLink) {
                    hasChildElements = true;
                    break;
                }
            }
        }

        const int frames = level ? static_cast<int>(level->Range()) : 0;
        const int first = frames != 0 ? static_cast<int>(level->FirstFrame()) : 0;
        const UT_String annotation = level ? level->GetAnnotation() : UT_String();
        unsigned long barColour = 0;
        bool hasBackground = false;
        unsigned long background = 0;
        if (colours && level) {
            barColour = packColour(colours->GetSettingForLevelObj(*level));
            if (colours->HasBackgroundColorForLevelObj(*level)) {
                hasBackground = true;
                background = packColour(colours->GetBackgroundColorForLevelObj(*level));
            }
        }
        const bool takesLock = isDrawingKind(kind) || kind == Kind::kPeg || kind == Kind::kMediaLink;

        TL_Layer* layer = nullptr;
        if (auto found = kept.find(id); found != kept.end()) {
            layer = found->second;
            kept.erase(found);
            layer->SetName(name);
            layer->SetDepth(depth);
            layer->SetVisibility(visible);
            layer->SetHasChildsAndCollapsed(hasChildren, collapsed, hasChildElements, true);
            layer->SetAnnotation(annotation);
            layer->SetExcluded(excluded);
            layer->SetLock(takesLock && locked);
            layer->SetNoteLevel(note);
            TL_Track* track = layer->GetTrack();
            track->SetStartFrame(first, true);
            track->SetNumberOfFrames(frames, true);
            track->SetBarColor(barColour);
            if (hasBackground)
                track->SetBackgroundColor(background);
            else
                track->ResetBackgroundColor();
        }

        if (isDrawingKind(kind) || kind < 0 || kind == Kind::kUnused6) {
            auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level);
            auto* element = dynamic_cast<TL_ElementLayer*>(layer);
            if (!element) {
                delete layer;
                element = new TL_ElementLayer(nullptr, drawing, name, depth, visible, hasChildren, collapsed, true,
                                              first, frames, 0, barColour, hasBackground, background, excluded,
                                              kind == Kind::kBitmap, locked, annotation);
                layer = element;
            }
            element->SetLevel(drawing);
            auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
            const int P = peg ? peg->GetPegDuration() : 0;
            const int S = peg ? peg->GetStartFrame() : 0;
            int barStart = 0;
            int barLength = 0;
            if (P > 0 && frames > 0) {
                barStart = std::min(S, first);
                barLength = std::max(S + P, first + frames) - barStart;
            } else if (P > 0) {
                barStart = S;
                barLength = P;
            } else if (frames > 0) {
                barStart = first;
                barLength = frames;
            }
            TL_Track* track = element->GetTrack();
            track->SetStartFrame(barStart, false);
            track->SetNumberOfFrames(barLength, false);
            track->SetExposureStartFrame(first);
            track->SetExposureNumberOfFrames(frames);
            if (drawing) {
                using E = TL_ExposureSymbol;
                TL_ExposureSymbol* symbols[5];
                for (int t = 0; t < 5; ++t)
                    symbols[t] = TL_ElementLayer::GetExposureSymbol(E::SymbolType(t));
                int runStart = -1;
                int runLength = -1;
                int previous = -1;
                auto closeRun = [&](int at) {
                    if (runStart == -1)
                        return;
                    track->AddBackgroundBox(runStart, runLength);
                    track->SetExposureSymbol(at, symbols[runLength == 1 ? E::kSingle : E::kLast]);
                };
                for (int k = 0; k < frames; ++k) {
                    const int f = first + k;
                    const int p = k + first - barStart;
                    const int cell = drawing->GetCellDrawingId(static_cast<unsigned>(f)).GetId();
                    if (cell == -1) {
                        closeRun(p - 1);
                        track->SetExposureSymbol(p, symbols[E::kNone]);
                        runStart = runLength = -1;
                    } else if (cell == previous) {
                        track->SetExposureSymbol(p, symbols[E::kInside]);
                        ++runLength;
                    } else {
                        closeRun(p - 1);
                        track->SetExposureSymbol(p, symbols[E::kFirst]);
                        runStart = f;
                        runLength = 1;
                    }
                    previous = cell;
                }
                closeRun(runStart + runLength - barStart - 1);
            }
            if (P > 0 && peg)
                setPegKeySymbols(*track, *peg, *order, S - barStart);
        } else if (kind == Kind::kSound) {
            auto* sound = dynamic_cast<AS_SoundLevel*>(level);
            auto* soundLayer = dynamic_cast<TL_SoundLayer*>(layer);
            if (!soundLayer) {
                delete layer;
                soundLayer = new TL_SoundLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, first,
                                               frames, 0, barColour, hasBackground, background, annotation,
                                               excluded, sound, *this);
                layer = soundLayer;
            }
            soundLayer->SetLevel(sound);
        } else if (kind == Kind::kPeg) {
            auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
            const int P = peg ? peg->GetPegDuration() : 0;
            auto* pegLayer = dynamic_cast<TL_PegLayer*>(layer);
            if (pegLayer) {
                pegLayer->SetPegDuration(P);
            } else {
                delete layer;
                pegLayer = new TL_PegLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, first, frames,
                                           0, barColour, hasBackground, background, annotation, excluded, locked, P,
                                           *this);
                layer = pegLayer;
            }
            if (peg)
                setPegKeySymbols(*pegLayer->GetTrack(), *peg, *order, 0);
        } else if (kind == Kind::kCamera) {
            const bool current = scene && scene->GetCurrentCamera() == level;
            auto* camera = dynamic_cast<TL_CameraLayer*>(layer);
            if (camera) {
                camera->SetSpecialFlag(current);
                camera->GetTrack()->SetNumberOfFrames(frames, true);
            } else {
                delete layer;
                layer = new TL_CameraLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, first, frames,
                                           0, barColour, hasBackground, background, annotation, current, excluded,
                                           *this);
            }
        } else if (kind == Kind::kMediaLink) {
            if (!dynamic_cast<TL_MediaLayer*>(layer)) {
                delete layer;
                layer = new TL_MediaLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, first, frames, 0,
                                          barColour, hasBackground, background, annotation, excluded, locked);
            }
            if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level)) {
                const int S = peg->GetStartFrame();
                const int P = peg->GetPegDuration();
                const int start = std::min(S, first);
                const int length = std::max(S + P, first + frames) - start;
                TL_Track* track = layer->GetTrack();
                track->SetStartFrame(start, true);
                track->SetNumberOfFrames(length, true);
                track->AddBackgroundBox(first, frames);
                setPegKeySymbols(*track, *peg, *order, S - start);
            }
        } else if (kind == Kind::kEffect) {
            auto* effect = dynamic_cast<AS_EffectLevel*>(level);
            const int E = effect ? effect->GetFunctionDuration() : 0;
            auto* effectLayer = dynamic_cast<TL_EffectLayer*>(layer);
            if (effectLayer) {
                effectLayer->SetEffectDuration(E);
            } else {
                delete layer;
                effectLayer = new TL_EffectLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, first,
                                                 frames, 0, barColour, hasBackground, background, annotation, excluded,
                                                 *this, E, effect && effect->HasParameters(),
                                                 effect && effect->IsEffectDynamic());
                layer = effectLayer;
            }
            for (int k = 0; effect && k < frames; ++k) {
                if (effect->IsKeyFrame(first + k))
                    effectLayer->GetTrack()->SetFrameSymbol(k, TL_EffectLayer::GetKeyFrameSymbol());
            }
            effectLayer->SetIncludeChildGroups(order->IncludeChildGroups(i));
            showParameterGroups = effectLayer->IncludeChildGroups();
        } else if (kind == Kind::kParamGroup) {
            if (!dynamic_cast<TL_EffectPrmLayer*>(layer)) {
                delete layer;
                const bool nextFixed =
                    i + 1 < size &&
                    dynamic_cast<AS_ParamGroupLevel*>(order->GetLevelPtr(static_cast<unsigned>(i + 1))) != nullptr;
                layer = new TL_EffectPrmLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, first,
                                              frames, 0, barColour, hasBackground, background, annotation, excluded,
                                              nextFixed, *this);
            }
        }

        layer->SetHasChildsAndCollapsed(hasChildren, collapsed, hasChildElements, true);
        layer->SetNoteLevel(note);

        bool shown = false;
        if (hiding && depth > hideDepth) {
            shown = false;
        } else if (kind == Kind::kParamGroup && !showParameterGroups) {
            hiding = true;
            hideDepth = depth;
        } else {
            shown = true;
            m_visible.push_back(i);
            hideDepth = depth;
            hiding = collapsed;
        }
        order->SetTimelineVisible(i, shown);

        layers.push_back(layer);
        ids.push_back(id);
    }
    for (auto& [id, layer] : kept)
        delete layer;
    m_layers = std::move(layers);
    m_levelIds = std::move(ids);

    if (!shouldRestoreSelection) {
        ReflectCellIteratorSelection();
        return;
    }
    if (!hadSelection) {
        m_cursor->SetEmptySelection();
        SetInternalSelection(TL_Selection());
        return;
    }
    TL_Selection restored;
    if (auto current = newIndex.find(recordedCurrent); current != newIndex.end()) {
        restored.SetCurrentSelectedLayer(current->second);
        for (const auto& [id, cells] : recorded) {
            auto at = newIndex.find(id);
            if (at == newIndex.end())
                continue;
            if (cells.IsCell())
                restored.AddLayer(at->second, cells);
            else
                restored.AddLayer(at->second);
        }
    }
    SetInternalSelection(restored);
    SetSelectionOnIterator(m_selection, *m_cursor, false, true, false);
    m_notifying = true;
    notifyCursor(AS_CellIteratorObserverData::FrameMoved);
    m_notifying = false;
}

// ---- scenes ----

int TL_WebVorlLayerList::GetNumberOfScenes() const
{
    return m_project ? static_cast<int>(m_project->GetDopeSheetOrder().size()) : 0;
}

UT_String TL_WebVorlLayerList::GetSceneName(int index) const
{
    if (index < 0 || index >= GetNumberOfScenes())
        return UT_String();
    return m_project->GetDopeSheetOrder()[static_cast<size_t>(index)]->GetName();
}

int TL_WebVorlLayerList::GetCurrentScene() const
{
    if (!m_project)
        return 0;
    const auto& scenes = m_project->GetDopeSheetOrder();
    const auto at = std::find(scenes.begin(), scenes.end(), m_project->GetCurrentDopeSheet());
    return static_cast<int>(at - scenes.begin());
}

void TL_WebVorlLayerList::SetCurrentScene(int index)
{
    if (index < 0 || index >= GetNumberOfScenes())
        return;
    CDopeSheetObj* scene = m_project->GetDopeSheetOrder()[static_cast<size_t>(index)];
    m_project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
    m_project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged,
                                                         *scene);
}

// ---- layers ----

TL_Layer* TL_WebVorlLayerList::GetLayer(int row)
{
    if (row < 0 || row >= static_cast<int>(m_visible.size()))
        return nullptr;
    return GetInternalLayer(m_visible[static_cast<size_t>(row)]);
}

TL_Layer* TL_WebVorlLayerList::GetInternalLayer(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_layers.size()))
        return nullptr;
    return m_layers[static_cast<size_t>(index)];
}

int TL_WebVorlLayerList::FindInternalLayerIndexFromLevelId(const DopeSheetLevelId& level) const
{
    const auto at = std::find(m_levelIds.begin(), m_levelIds.end(), level);
    return at == m_levelIds.end() ? -1 : static_cast<int>(at - m_levelIds.begin());
}

int TL_WebVorlLayerList::FindInternalSameLevelPreviousLayerIndex(int index) const
{
    const TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return -1;
    const int depth = layer->GetDepth();
    for (int i = index - 1; i >= 0; --i) {
        const int d = m_layers[static_cast<size_t>(i)]->GetDepth();
        if (d < depth)
            return -1;
        if (d == depth)
            return i;
    }
    return -1;
}

int TL_WebVorlLayerList::FindInternalSameLevelNextLayerIndex(int index) const
{
    const TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return -1;
    const int depth = layer->GetDepth();
    for (int i = index + 1; i < static_cast<int>(m_layers.size()); ++i) {
        const int d = m_layers[static_cast<size_t>(i)]->GetDepth();
        if (d < depth)
            return -1;
        if (d == depth)
            return i;
    }
    return -1;
}

int TL_WebVorlLayerList::GetVisibleIndex(int internal) const
{
    const auto at = std::lower_bound(m_visible.begin(), m_visible.end(), internal);
    return at != m_visible.end() && *at == internal ? static_cast<int>(at - m_visible.begin()) : -1;
}

// ---- selection ----

TL_Selection TL_WebVorlLayerList::GetSelection() const
{
    TL_Selection out;
    TL_Selection walk = m_selection;
    for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer()) {
        const int row = GetVisibleIndex(i);
        if (row != -1)
            out.AddLayer(row, walk.GetCells());
    }
    out.SetCurrentSelectedLayer(GetVisibleIndex(m_selection.GetCurrentSelectedLayer()));
    return out;
}

void TL_WebVorlLayerList::SetSelection(const TL_Selection& selection)
{
    TL_Selection internal;
    TL_Selection walk = selection;
    int firstInternal = -1;
    for (int row = walk.GetFirstLayer(); row != -1; row = walk.GetNextLayer()) {
        if (row < 0 || row >= static_cast<int>(m_visible.size()))
            continue;
        const int index = m_visible[static_cast<size_t>(row)];
        if (firstInternal == -1)
            firstInternal = index;
        internal.AddLayer(index, walk.GetCells());
    }
    internal.SetCurrentSelectedLayer(firstInternal);
    SetInternalSelection(internal);
}

void TL_WebVorlLayerList::SetInternalSelection(const TL_Selection& selection)
{
    const int current = selection.GetCurrentSelectedLayer();
    for (int i = 0; i < static_cast<int>(m_layers.size()); ++i) {
        TL_Layer* layer = m_layers[static_cast<size_t>(i)];
        layer->SetCurrentMode(i == current);
        const bool included = selection.IsLayerIncluded(i);
        if (included != m_selection.IsLayerIncluded(i) || included != layer->IsSelected()) {
            layer->SetSelectedMode(included);
            layer->Refresh();
        }
    }
    m_selection = selection;
}

void TL_WebVorlLayerList::DeselectAll()
{
    SetInternalSelection(TL_Selection());
    NotifySelectionListeners();
    NotifyListeners(0);
}

void TL_WebVorlLayerList::AddChildsToSelection(TL_Selection& selection)
{
    std::vector<int> selected;
    TL_Selection walk = selection;
    for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer())
        selected.push_back(i);
    for (int i : selected) {
        const TL_Layer* layer = GetInternalLayer(i);
        if (!layer)
            continue;
        for (int j = i + 1; j < static_cast<int>(m_layers.size()) &&
                            m_layers[static_cast<size_t>(j)]->GetDepth() > layer->GetDepth();
             ++j)
            selection.AddLayer(j);
    }
}

void TL_WebVorlLayerList::SetSelectionWithChilds(const TL_Selection& selection)
{
    SetSelection(selection);
    TL_Selection withChildren = m_selection;
    AddChildsToSelection(withChildren);
    SetInternalSelection(withChildren);
}

bool TL_WebVorlLayerList::ChildIsSelected(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_visible.size()))
        return false;
    const int index = m_visible[static_cast<size_t>(row)];
    const int depth = m_layers[static_cast<size_t>(index)]->GetDepth();
    for (int j = index + 1; j < static_cast<int>(m_layers.size()) &&
                            m_layers[static_cast<size_t>(j)]->GetDepth() > depth;
         ++j) {
        if (m_selection.IsLayerIncluded(j) && GetVisibleIndex(j) == -1)
            return true;
    }
    return false;
}

bool TL_WebVorlLayerList::IsSelectionComplete() const
{
    TL_Selection walk = m_selection;
    for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer()) {
        if (!dynamic_cast<const TL_EffectPrmLayer*>(GetInternalLayer(i)))
            continue;
        for (int j = i - 1; j >= 0; --j) {
            if (dynamic_cast<const TL_EffectLayer*>(m_layers[static_cast<size_t>(j)])) {
                if (!m_selection.IsLayerIncluded(j))
                    return false;
                break;
            }
        }
    }
    return true;
}

void TL_WebVorlLayerList::NotifySelectionListeners()
{
    TL_LayerList::NotifySelectionListeners();
    if (!m_cursor)
        return;
    SetSelectionOnIterator(m_selection, *m_cursor, false, true, false);
    notifyCursor(AS_CellIteratorObserverData::SelectionChanged);
    m_notifying = true;
    notifyCursor(AS_CellIteratorObserverData::FrameMoved);
    m_notifying = false;
}

void TL_WebVorlLayerList::ReflectCellIteratorSelection()
{
    TL_Selection selection;
    if (m_cursor && !m_cursor->IsEmptySelection()) {
        AS_CellIterator walk = *m_cursor;
        const bool whole = m_cursor->IsWholeLevelsSelection();
        const int top = m_cursor->GetTopFrame();
        const int bottom = m_cursor->GetBottomFrame();
        for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
            const int index = walk.GetCurrentLevelIdx(AS_COVisIdx::AllGroup);
            if (index == -1)
                continue;
            if (whole)
                selection.AddLayer(index);
            else
                selection.AddLayer(index, TL_CellsSelection(top, bottom - top + 1));
        }
        selection.SetCurrentSelectedLayer(m_cursor->GetCurrentLevelIdx(AS_COVisIdx::AllGroup));
    }
    SetInternalSelection(selection);
}

void TL_WebVorlLayerList::SetSelectionOnIterator(const TL_Selection& selection, AS_CellIterator& cursor,
                                                 bool useBars, bool setFrames, bool fromFrameZero) const
{
    if (selection.GetNumberOfLayers() == 0) {
        cursor.SetEmptySelection();
        return;
    }
    const AS_COVisIdx current(AS_COVisIdx::AllGroup, selection.GetCurrentSelectedLayer());
    if (setFrames) {
        AS_COVisIdxCol levels;
        TL_Selection walk = selection;
        int first = 0;
        int last = 0;
        bool whole = true;
        if (selection.HasCellSelected() || useBars) {
            bool any = false;
            for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer()) {
                levels.emplace_back(AS_COVisIdx::AllGroup, i);
                const TL_CellsSelection cells = walk.GetCells();
                int from = 0;
                int to = -1;
                if (cells.IsCell()) {
                    from = cells.GetStartCell();
                    to = from + cells.GetNumberOfCells() - 1;
                    whole = false;
                } else if (const TL_Layer* layer = GetInternalLayer(i)) {
                    from = layer->GetTrack()->GetStartFrame();
                    to = from + layer->GetTrack()->GetNumberOfFrames() - 1;
                    whole = true;
                }
                if (to < from)
                    continue;
                first = any ? std::min(first, from) : from;
                last = any ? std::max(last, to) : to;
                any = true;
            }
        } else {
            for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer())
                levels.emplace_back(AS_COVisIdx::AllGroup, i);
            first = last = cursor.GetCurrentFrame();
        }
        std::sort(levels.begin(), levels.end(),
                  [](const AS_COVisIdx& a, const AS_COVisIdx& b) { return a.GetIndex() < b.GetIndex(); });
        if (fromFrameZero)
            first = 0;
        cursor.SetSelection(levels, first, last);
        cursor.SetWholeLevelsSelection(whole);
        cursor.SetCurrentPos(cursor.GetCurrentFrame(), current);
        return;
    }
    AS_COVisIdxCol levels;
    if (!GetSelectedLayerRange(levels, true, false, false, false))
        return;
    TL_Selection walk = selection;
    walk.GetFirstLayer();
    const TL_CellsSelection cells = walk.GetCells();
    if (!cells.IsCell()) {
        cursor.SetSelection(levels);
    } else {
        const int start = fromFrameZero ? 0 : cells.GetStartCell();
        cursor.SetSelection(levels, start, cells.GetStartCell() + cells.GetNumberOfCells() - 1);
    }
    cursor.SetCurrentPos(cursor.GetCurrentFrame(), current);
}

bool TL_WebVorlLayerList::GetSelectedLayerRange(AS_COVisIdxCol& out, bool withHiddenChildren, bool currentIfEmpty,
                                                bool topOnly, bool allDescendants) const
{
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    std::vector<int> selected;
    TL_Selection walk = m_selection;
    for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer())
        selected.push_back(i);
    if (selected.empty() && currentIfEmpty && m_cursor) {
        const int current = m_cursor->GetCurrentLevelIdx(AS_COVisIdx::AllGroup);
        if (current != -1)
            selected.push_back(current);
    }
    std::sort(selected.begin(), selected.end());
    if (selected.empty())
        return false;
    const int size = order ? order->GetSize() : 0;
    const int lastSelected = selected.back();
    std::set<int> appended;
    auto append = [&](int index) {
        if (appended.insert(index).second)
            out.emplace_back(AS_COVisIdx::AllGroup, index);
    };
    const std::set<int> isSelected(selected.begin(), selected.end());
    for (size_t k = 0; k < selected.size(); ++k) {
        const int entry = selected[k];
        append(entry);
        if (!order)
            continue;
        if (topOnly) {
            while (k + 1 < selected.size() && order->IsAncestorOf(entry, selected[k + 1]))
                ++k;
        } else if (order->IsCollapsed(entry) || allDescendants) {
            for (int j = entry + 1; j <= lastSelected && j < size && order->IsAncestorOf(entry, j); ++j) {
                if (!isSelected.count(j))
                    append(j);
            }
        }
    }
    if (!topOnly && order) {
        const bool all = order->IsCollapsed(lastSelected) || allDescendants;
        for (int j = lastSelected + 1; j < size && order->IsAncestorOf(lastSelected, j); ++j) {
            if (all)
                append(j);
            else if (withHiddenChildren && order->GetParentIdx(j) == lastSelected && !order->IsTimelineVisible(j))
                append(j);
        }
    }
    return true;
}

bool TL_WebVorlLayerList::GetSelectedIterator(AS_CellIterator& out) const
{
    AS_COVisIdxCol levels;
    if (!m_cursor || !GetSelectedLayerRange(levels, true, false, false, false) || levels.empty())
        return false;
    size_t run = 1;
    while (run < levels.size() && levels[run].GetIndex() == levels[run - 1].GetIndex() + 1)
        ++run;
    AS_CellIterator copy = *m_cursor;
    const int top = copy.GetTopFrame();
    const int bottom = copy.GetBottomFrame();
    copy.SetSelection(AS_COVisIdx::AllGroup, top, levels.front().GetIndex(), bottom, levels[run - 1].GetIndex());
    out = copy;
    return true;
}

// ---- frames ----

int TL_WebVorlLayerList::GetNumberOfFrames(bool withGhost) const
{
    int frames = 0;
    for (int index : m_visible)
        frames = std::max(frames, m_layers[static_cast<size_t>(index)]->GetMaximumFrame(withGhost) + 1);
    return frames;
}

int TL_WebVorlLayerList::GetEffectiveStartFrame() const
{
    bool any = false;
    int start = 0;
    for (const TL_Layer* layer : m_layers) {
        if (!countsForEffectiveRange(layer) || !layer->IsShown() || layer->GetTrack()->GetNumberOfFrames() < 1)
            continue;
        start = any ? std::min(start, layer->GetTrack()->GetStartFrame()) : layer->GetTrack()->GetStartFrame();
        any = true;
    }
    return start;
}

int TL_WebVorlLayerList::GetEffectiveNumberOfFrames(bool withGhost) const
{
    int end = 0;
    for (const TL_Layer* layer : m_layers) {
        if (countsForEffectiveRange(layer) && layer->IsShown())
            end = std::max(end, layer->GetMaximumFrame(withGhost) + 1);
    }
    return end - GetEffectiveStartFrame();
}

int TL_WebVorlLayerList::GetEffectiveExposureStartFrame() const
{
    bool any = false;
    int start = 0;
    for (const TL_Layer* layer : m_layers) {
        const TL_Track* track = layer->GetTrack();
        if (!countsForEffectiveRange(layer) || !layer->IsShown() || track->GetExposureNumberOfFrames() < 1)
            continue;
        start = any ? std::min(start, track->GetExposureStartFrame()) : track->GetExposureStartFrame();
        any = true;
    }
    return start;
}

int TL_WebVorlLayerList::GetEffectiveExposureNumberOfFrames(bool) const
{
    bool any = false;
    int last = 0;
    for (const TL_Layer* layer : m_layers) {
        const TL_Track* track = layer->GetTrack();
        if (!countsForEffectiveRange(layer) || !layer->IsShown())
            continue;
        const int end = track->GetExposureStartFrame() + track->GetExposureNumberOfFrames() - 1;
        last = any ? std::max(last, end) : end;
        any = true;
    }
    return any ? last - GetEffectiveExposureStartFrame() + 1 : 0;
}

int TL_WebVorlLayerList::GetSelectionStartFrame() const
{
    if (!m_cursor)
        return 0;
    AS_CellIterator copy = *m_cursor;
    SetSelectionOnIterator(m_selection, copy, false, false, false);
    return copy.GetTopFrame();
}

int TL_WebVorlLayerList::GetSelectionNumberOfFrames() const
{
    bool any = false;
    int first = 0;
    int last = 0;
    TL_Selection walk = m_selection;
    for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer()) {
        const TL_CellsSelection cells = walk.GetCells();
        int from = 0;
        int to = -1;
        if (cells.IsCell()) {
            from = cells.GetStartCell();
            to = from + cells.GetNumberOfCells() - 1;
        } else if (const TL_Layer* layer = GetInternalLayer(i); layer && layer->GetTrack()->GetNumberOfFrames() > 0) {
            from = layer->GetTrack()->GetStartFrame();
            to = from + layer->GetTrack()->GetNumberOfFrames() - 1;
        }
        if (to < from)
            continue;
        first = any ? std::min(first, from) : from;
        last = any ? std::max(last, to) : to;
        any = true;
    }
    return any ? last - first + 1 : 0;
}

bool TL_WebVorlLayerList::TestHidedLayer() const
{
    for (const TL_Layer* layer : m_layers) {
        if (!dynamic_cast<const TL_PegLayer*>(layer) && !layer->IsShown())
            return true;
    }
    return false;
}
