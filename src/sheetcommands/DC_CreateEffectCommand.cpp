/*
 * Builds the requested number of effect elements in rounds, each round adding one effect element
 * and then its parameter groups to the scene. Everything added is recorded in ids, which serves
 * both the rollback when a later step fails and the inverse returned on success. Observers are
 * told once, after the last round, so a failed creation sends no level list notification from
 * here.
 */
#include "sheetcommands/DC_CreateEffectCommand.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/elements/FX_Effects.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_LevelCommands.h"

#include <QCoreApplication>

#include <memory>

DC_CreateEffectCommand::DC_CreateEffectCommand(CAnimationSetObj* project, bool notify, const UT_String& name,
                                               int count, int effectKind, AS_COVisIdx column,
                                               const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_name(name), m_effectKind(effectKind), m_column(column), m_count(count)
{
}

UT_Command* DC_CreateEffectCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    // Uses scene without a check, so it may be called only after the null test below.
    const auto fail = [&]() -> UT_Command* {
        // Nothing made by an unfinished creation may stay without an undo step.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            scene->DeleteLevel(*it, true);
        SetChangedNothing(true);
        return nullptr;
    };
    if (!scene || m_count <= 0) {
        SetChangedNothing(true);
        return nullptr;
    }
    const AS_DopeSheetLevelObjFactory& factory = AS_DopeSheetLevelObjFactory::_instance;
    for (int round = 0; round < m_count; ++round) {
        // Asked anew in each round, after the previous round's element joined the scene, so the
        // name is checked against those elements too.
        const UT_String name = scene->UniqLevelName(m_name);
        if (name.empty()) {
            UT_ErrorMessage(UT_String(
                QCoreApplication::translate("DC_Level", "Unable to create the level(s) using the given name.")));
            return fail();
        }
        std::unique_ptr<FX_Base> effect(FX_Factory::GetInstance()->BuildEffect(m_effectKind));
        if (!effect)
            return fail();
        // Read while the unique_ptr still owns the effect; after release below that pointer is
        // null.
        const std::vector<UT_String> parameters = effect->GetParamList();
        AS_DSEffectLevelInfo info(effect.get());
        AS_DopeSheetLevelObj* level =
            factory.CreateLevel(AS_DopeSheetLevelType(AS_DopeSheetLevelType::kEffect), name, scene->GetNextLevelId(), info);
        // Ownership has not been given up yet, so the effect is freed on this return.
        if (!level)
            return fail();
        effect.release(); // the element holds it now
        scene->AddLevel(level, false);
        ids.push_back(level->GetLevelId());
        commons.push_back(level->GetCommonLevelId());
        for (const UT_String& parameter : parameters) {
            AS_DopeSheetLevelObj* group =
                factory.CreateLevel(AS_DopeSheetLevelType(AS_DopeSheetLevelType::kParamGroup), parameter,
                                    scene->GetNextLevelId(), 0, 0, 0);
            if (!group)
                return fail();
            commons.push_back(group->GetCommonLevelId());
            // Groups are listed after their effect element, so the reverse walk in fail deletes
            // them before their parent.
            ids.push_back(group->GetLevelId());
            scene->AddLevel(group, false);
            if (AS_SPCompositionOrder* order = scene->GetSPCompositionOrder()) {
                // The group has to be in the scene before it has an index. The parent's index is
                // looked up afresh as well, because an insertion can shift positions.
                const int index = order->GetIdxFromLevelId(group->GetLevelId());
                order->SetSceneVisible(index, true);
                order->ChangeParent(index, order->GetIdxFromLevelId(level->GetLevelId()));
            }
        }
    }
    if (AS_DopeSheetNotifProxy* proxy = Notifier())
        proxy->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsCreated, *scene, ids, commons);
    // Holds groups as well as effects: a count of 2 with 3 parameters each gives 2 * (1 + 3) = 8
    // ids.
    return new DC_RemoveLevelCommand(GetProject(), IsNotify(), GetSceneId(), ids);
}
