/*
 * Undoable edits of the effect on a level: colour-transform keys and channels, start and duration,
 * and drop-shadow settings. Each Execute finds its level again by id, and when the effect it needs
 * is not there it reports that nothing changed and returns null. Otherwise it applies the edit,
 * notifies observers and returns a command that reverses it, recording the present state before
 * overwriting it. Channel functions are passed around as deep copies, and install hands them over
 * to the transform. Undo and redo work by executing the returned command, which in turn returns
 * its own reverse.
 */
#include "scenetools/DC_EffectCommands.h"

#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "motion/CFunctionBase.h"
#include "motion/SPO_Settings.h"
#include "scenetools/DC_SceneCommandSupport.h"

#include <algorithm>
#include <cmath>

namespace {

AS_EffectLevel* findEffectLevel(CAnimationSetObj* project, const DopeSheetLevelId& id)
{
    return DC_SceneCommand::Find<AS_EffectLevel>(project, id);
}

template <class T>
T* findEffect(CAnimationSetObj* project, const DopeSheetLevelId& id, AS_EffectLevel** level = nullptr)
{
    AS_EffectLevel* found = findEffectLevel(project, id);
    if (level)
        *level = found;
    // Null covers both a missing level and an effect of another type; in the second case the level
    // is still reported through the pointer.
    return found ? dynamic_cast<T*>(found->GetEffect()) : nullptr;
}

CFunctionBase* channelOf(const FX_ColorTransform& ct, int i)
{
    // Channels are numbered 0 to 3 for the multiplicative red, green, blue and alpha and 4 to 7
    // for the additive ones, so 6 asks for channel 2 with the additive flag. install relies on
    // this same numbering.
    return ct.GetFunction(static_cast<FX_ColorTransform::Channel>(i % 4), i >= 4);
}

// Installs f as channel i; the transform refuses a function that is not
// linear, which is then destroyed here.
void install(FX_ColorTransform& ct, int i, CFunctionBase* f)
{
    // A null function leaves the present channel as it is.
    if (!f)
        return;
    switch (i) {
    case 0: ct.UpdateRedMultiplicative(f); break;
    case 1: ct.UpdateGreenMultiplicative(f); break;
    case 2: ct.UpdateBlueMultiplicative(f); break;
    case 3: ct.UpdateAlphaMultiplicative(f); break;
    case 4: ct.UpdateRedAdditive(f); break;
    case 5: ct.UpdateGreenAdditive(f); break;
    case 6: ct.UpdateBlueAdditive(f); break;
    case 7: ct.UpdateAlphaAdditive(f); break;
    default: break;
    }
    // Finding f in its channel afterwards shows that the transform took it over. The caller gives
    // up f in either case and must not touch it again.
    if (channelOf(ct, i) != f)
        delete f;
}

// A null function stays null, so a channel without one can be copied and later skipped by install.
CFunctionBase* copyOf(CFunctionBase* f) { return f ? f->Duplicate(true) : nullptr; }

void notifyKeys(CAnimationSetObj* project, SPO_SettingsMgr* settings, AS_EffectLevel* level)
{
    if (settings)
        settings->UpdateAllObserver(nullptr, SPO_SettingsUpdateData());
    DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::EffectCategory,
                            AS_DopeSheetUpdateData::ColorTransformKeyRemoved, level);
}

} // namespace

// ---- colour-transform keys ----

DC_AddColorTransformPointCommand::DC_AddColorTransformPointCommand(CAnimationSetObj* project,
                                                                   SPO_SettingsMgr* settings, DopeSheetLevelId level,
                                                                   int frame, const AS_DopeSheetId& scene)
    : m_project(project), m_settings(settings), m_level(level), m_frame(frame), m_context(scene)
{
}

DC_AddColorTransformPointCommand::~DC_AddColorTransformPointCommand() = default;

UT_Command* DC_AddColorTransformPointCommand::Execute()
{
    AS_EffectLevel* level = nullptr;
    auto* ct = findEffect<FX_ColorTransform>(m_project, m_level, &level);
    // A key already there: adding it again would make the undo remove it.
    if (!ct || (!HoldsChannels() && ct->IsKeyFrame(m_frame))) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The two modes differ: a command made by a deletion puts back all eight stored functions, a
    // plain one asks the transform for a new key. The release moves the functions out of this
    // command, so it can restore them once only; a later redo goes through newly made commands.
    if (HoldsChannels()) {
        for (int i = 0; i < 8; ++i)
            install(*ct, i, m_channels[static_cast<size_t>(i)].release());
    } else {
        ct->AddKeyFrame(m_frame);
    }
    auto* reverse =
        new DC_DeleteColorTransformPointCommand(m_project, m_settings, m_level, m_frame, m_context.GetSceneId());
    notifyKeys(m_project, m_settings, level);
    return reverse;
}

DC_DeleteColorTransformPointCommand::DC_DeleteColorTransformPointCommand(CAnimationSetObj* project,
                                                                         SPO_SettingsMgr* settings,
                                                                         DopeSheetLevelId level, int frame,
                                                                         const AS_DopeSheetId& scene)
    : m_project(project), m_settings(settings), m_level(level), m_frame(frame), m_context(scene)
{
}

UT_Command* DC_DeleteColorTransformPointCommand::Execute()
{
    AS_EffectLevel* level = nullptr;
    auto* ct = findEffect<FX_ColorTransform>(m_project, m_level, &level);
    // Without a key at this frame there is nothing to remove, and no reverse is made that would
    // add one.
    if (!ct || !ct->IsKeyFrame(m_frame)) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The undo puts the channels back as they are, so the removed key comes
    // back with its own values, not those interpolated after the removal.
    auto* reverse =
        new DC_AddColorTransformPointCommand(m_project, m_settings, m_level, m_frame, m_context.GetSceneId());
    // The copies have to be taken before RemoveKeyFrame, which changes the functions they are
    // taken from.
    for (int i = 0; i < 8; ++i)
        reverse->m_channels[static_cast<size_t>(i)].reset(copyOf(channelOf(*ct, i)));
    ct->RemoveKeyFrame(m_frame);
    notifyKeys(m_project, m_settings, level);
    return reverse;
}

// ---- one channel ----

DC_UpdateColorTransformCommand::FunctionWithInfo::FunctionWithInfo(int f, double v, CFunctionBase& source)
    : frame(f), value(v), function(source.Duplicate(true))
{
}

// Copies are deep, since each object deletes its own function in the destructor.
DC_UpdateColorTransformCommand::FunctionWithInfo::FunctionWithInfo(const FunctionWithInfo& other)
    : frame(other.frame), value(other.value), function(copyOf(other.function))
{
}

DC_UpdateColorTransformCommand::FunctionWithInfo&
DC_UpdateColorTransformCommand::FunctionWithInfo::operator=(const FunctionWithInfo& other)
{
    if (this != &other) {
        // The new copy is made before the old function is deleted, so an exception while copying
        // leaves this object unchanged.
        CFunctionBase* copy = copyOf(other.function);
        delete function;
        function = copy;
        frame = other.frame;
        value = other.value;
    }
    return *this;
}

DC_UpdateColorTransformCommand::FunctionWithInfo::~FunctionWithInfo() { delete function; }

DC_UpdateColorTransformCommand::DC_UpdateColorTransformCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                                               enCTDataType channel, const FunctionWithInfo& info,
                                                               const AS_DopeSheetId& scene)
    : m_channel(channel), m_frame(info.frame), m_value(info.value), m_function(copyOf(info.function)),
      m_level(level), m_project(project), m_context(scene)
{
}

DC_UpdateColorTransformCommand::~DC_UpdateColorTransformCommand() = default;

UT_Command* DC_UpdateColorTransformCommand::Execute()
{
    AS_EffectLevel* level = nullptr;
    auto* ct = findEffect<FX_ColorTransform>(m_project, m_level, &level);
    const int channel = static_cast<int>(m_channel);
    // The channel number has to be 0 to 7, the range install and channelOf agree on.
    if (!ct || !m_function || channel < 0 || channel > 7) {
        SetChangedNothing(true);
        return nullptr;
    }
    UT_Command* reverse = nullptr;
    // The reverse carries frame -1, which makes its own Execute skip the key move and put the old
    // function back whole.
    if (CFunctionBase* present = channelOf(*ct, channel))
        reverse = new DC_UpdateColorTransformCommand(m_project, m_level, m_channel,
                                                     FunctionWithInfo(-1, m_value, *present), m_context.GetSceneId());
    // The change is made on a copy, so m_function stays as given and this command could be
    // executed again.
    CFunctionBase* copy = m_function->Duplicate(true);
    if (m_frame >= 0) {
        // The function's keys count from the level's start: frame 12 on a level starting at 10 is
        // looked up at 2. A negative result means no key there, and the function is then installed
        // unaltered.
        const short key = copy->GetKeyPointNumber(m_frame - level->GetStartFrame());
        if (key >= 0) {
            // The frame passed is the one the key was looked up with, so the move alters the value
            // and leaves the timing alone.
            double value = m_value, frame = m_frame - level->GetStartFrame();
            copy->MovePoint(key, value, frame);
        }
    }
    // If the transform refuses the copy, the channel keeps its former function, yet the
    // notification is still sent.
    install(*ct, channel, copy);
    DC_SceneCommand::Notify(m_project, AS_DopeSheetUpdateData::EffectCategory,
                            AS_DopeSheetUpdateData::ColorTransformChanged, level);
    return reverse;
}

// ---- re-timing ----

DC_GeneralEffectCommand::DC_GeneralEffectCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                                 enCTDataType kind, const stCTData_t& data,
                                                 const AS_DopeSheetId& scene)
    : m_kind(kind), m_data(data), m_level(level), m_project(project), m_context(scene)
{
    // The command takes ownership of the eight functions in the data, in channel order 0 to 7. The
    // pointers in m_data are then cleared, so that m_functions is their one holder.
    CFunctionBase* held[8] = {data.redMultiplicative, data.greenMultiplicative, data.blueMultiplicative,
                              data.alphaMultiplicative, data.redAdditive, data.greenAdditive, data.blueAdditive,
                              data.alphaAdditive};
    for (size_t i = 0; i < 8; ++i)
        m_functions[i].reset(held[i]);
    m_data.redMultiplicative = m_data.greenMultiplicative = m_data.blueMultiplicative = m_data.alphaMultiplicative =
        nullptr;
    m_data.redAdditive = m_data.greenAdditive = m_data.blueAdditive = m_data.alphaAdditive = nullptr;
}

DC_GeneralEffectCommand::~DC_GeneralEffectCommand() = default;

DC_GeneralEffectCommand::stCTData_t DC_GeneralEffectCommand::GetData() const
{
    // The pointers filled in here are lent: the command still owns the functions, and they are
    // valid only until it is executed as a restore or destroyed.
    stCTData_t d = m_data;
    d.redMultiplicative = m_functions[0].get();
    d.greenMultiplicative = m_functions[1].get();
    d.blueMultiplicative = m_functions[2].get();
    d.alphaMultiplicative = m_functions[3].get();
    d.redAdditive = m_functions[4].get();
    d.greenAdditive = m_functions[5].get();
    d.blueAdditive = m_functions[6].get();
    d.alphaAdditive = m_functions[7].get();
    return d;
}

UT_Command* DC_GeneralEffectCommand::Execute()
{
    AS_EffectLevel* level = findEffectLevel(m_project, m_level);
    AS_CommonEffect* common = level ? level->GetCommonEffect() : nullptr;
    // Of the values this enum can hold, only the re-time and restore kinds are handled.
    if (!common || (m_kind != eGeneralEffectRetime && m_kind != eGeneralEffectRestore)) {
        SetChangedNothing(true);
        return nullptr;
    }
    auto* ct = dynamic_cast<FX_ColorTransform*>(level->GetEffect());
    // The reverse: the present start, range and duration (the stored one,
    // which a static effect reads as 0), and for a re-time the channels.
    stCTData_t r;
    r.startFrame = level->GetStartFrame();
    r.range = static_cast<int>(level->Range());
    r.functionDuration = common->GetEffectDuration();
    // Only a re-time needs the channels kept, because it stretches them in place. The reverse of a
    // restore is again a re-time, which works from the duration alone.
    if (m_kind == eGeneralEffectRetime && ct) {
        r.redMultiplicative = copyOf(channelOf(*ct, 0));
        r.greenMultiplicative = copyOf(channelOf(*ct, 1));
        r.blueMultiplicative = copyOf(channelOf(*ct, 2));
        r.alphaMultiplicative = copyOf(channelOf(*ct, 3));
        r.redAdditive = copyOf(channelOf(*ct, 4));
        r.greenAdditive = copyOf(channelOf(*ct, 5));
        r.blueAdditive = copyOf(channelOf(*ct, 6));
        r.alphaAdditive = copyOf(channelOf(*ct, 7));
    }
    auto* reverse = new DC_GeneralEffectCommand(
        m_project, m_level, m_kind == eGeneralEffectRetime ? eGeneralEffectRestore : eGeneralEffectRetime, r,
        m_context.GetSceneId());

    // The start is cut to a whole frame and held at zero or above: 7.8 becomes 7 and -3 becomes 0.
    // From here on the values recorded in the reverse are overwritten, which is why it is built
    // first.
    level->SetStartFrame(std::max(static_cast<int>(std::trunc(m_data.startFrame)), 0));
    if (m_kind == eGeneralEffectRetime) {
        if (ct)
            ct->SetAllFunctionDuration(m_data.functionDuration);
    } else {
        // A restore gives its functions away. Where the level's effect is not a colour transform
        // they are destroyed instead, so either way the command ends up holding none.
        for (size_t i = 0; i < 8; ++i) {
            if (ct)
                install(*ct, static_cast<int>(i), m_functions[i].release());
            else
                m_functions[i].reset();
        }
    }
    level->SetFunctionDuration(m_data.functionDuration);
    level->SetRange(m_data.range);
    DC_SceneCommand::Notify(m_project, AS_DopeSheetUpdateData::EffectCategory, AS_DopeSheetUpdateData::EffectChanged,
                            level);
    return reverse;
}

// ---- drop shadow ----

FX_UpdateDropShadowCommand::FX_UpdateDropShadowCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                                       enDSDataType kind, const DropShadowData& data,
                                                       const AS_DopeSheetId& scene)
    : m_kind(kind), m_data(data), m_level(level), m_project(project), m_context(scene)
{
}

UT_Command* FX_UpdateDropShadowCommand::Execute()
{
    auto* shadow = findEffect<FX_DropShadow>(m_project, m_level);
    if (!shadow) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Every field is recorded whatever the kind, but the reverse has the same kind and so writes
    // back only what this command changes.
    DropShadowData r;
    r.originX = shadow->m_origin[0];
    r.originY = shadow->m_origin[1];
    r.xAxisX = shadow->m_xAxis[0];
    r.xAxisY = shadow->m_xAxis[1];
    r.yAxisX = shadow->m_yAxis[0];
    r.yAxisY = shadow->m_yAxis[1];
    r.alpha = static_cast<int>(std::lround(shadow->m_opacity * 255.0));
    r.color = static_cast<int>(shadow->m_color);
    r.hideElements = shadow->m_hideElements;
    auto* reverse = new FX_UpdateDropShadowCommand(m_project, m_level, m_kind, r, m_context.GetSceneId());
    // The 0 to 255 alpha is too coarse for an exact undo: an opacity of 0.5 is stored as 128,
    // which would come back as about 0.502. The reverse therefore also keeps the opacity itself.
    reverse->m_exactAlpha = shadow->m_opacity;

    const DropShadowData& d = m_data;
    // An exact opacity, present on commands made as a reverse, wins over the whole-number alpha,
    // which is divided by 255.
    const float alpha = m_exactAlpha ? *m_exactAlpha : static_cast<float>(d.alpha / 255.0);
    // Single kinds write one field and ignore the rest of the data, so a caller need fill in only
    // that field; eDSAll writes every field and needs them all.
    switch (m_kind) {
    case eDSXAxisX: shadow->m_xAxis[0] = d.xAxisX; break;
    case eDSXAxisY: shadow->m_xAxis[1] = d.xAxisY; break;
    case eDSYAxisX: shadow->m_yAxis[0] = d.yAxisX; break;
    case eDSYAxisY: shadow->m_yAxis[1] = d.yAxisY; break;
    case eDSOriginX: shadow->m_origin[0] = d.originX; break;
    case eDSOriginY: shadow->m_origin[1] = d.originY; break;
    case eDSAll:
        shadow->m_xAxis[0] = d.xAxisX;
        shadow->m_xAxis[1] = d.xAxisY;
        shadow->m_yAxis[0] = d.yAxisX;
        shadow->m_yAxis[1] = d.yAxisY;
        shadow->m_origin[0] = d.originX;
        shadow->m_origin[1] = d.originY;
        shadow->m_opacity = alpha;
        shadow->m_color = static_cast<uint32_t>(d.color);
        shadow->m_hideElements = d.hideElements;
        break;
    case eDSAlpha: shadow->m_opacity = alpha; break;
    case eDSColor: shadow->m_color = static_cast<uint32_t>(d.color); break;
    case eDSHideElements: shadow->m_hideElements = d.hideElements; break;
    }
    // No level is passed along, so observers learn that scene planning changed but not which level
    // did.
    DC_SceneCommand::Notify(m_project, AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::NoKind,
                            nullptr);
    return reverse;
}
