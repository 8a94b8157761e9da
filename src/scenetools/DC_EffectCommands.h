#pragma once
// The undoable changes of effect elements: add and remove a key of a colour
// transform, replace one of its eight channel functions, re-time an effect
// element, and change a drop shadow. Callers give the undo labels. Each
// looks its effect element up in the project's current scene; a level that
// is missing, or holds an effect of another kind, changes nothing and says
// so (SetChangedNothing), so the history stays.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "gui/commands/GUT_CommandContext.h"

#include <array>
#include <memory>
#include <optional>

class CAnimationSetObj;
class CFunctionBase;
class SPO_SettingsMgr;

// A key at a frame (relative to the element's start) on all eight channels.
class DC_AddColorTransformPointCommand : public UT_Command {
public:
    DC_AddColorTransformPointCommand(CAnimationSetObj* project, SPO_SettingsMgr* settings, DopeSheetLevelId level,
                                     int frame, const AS_DopeSheetId& scene);
    ~DC_AddColorTransformPointCommand() override;

    // Null with SetChangedNothing when the frame is a key already.
    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }
    int GetFrame() const { return m_frame; }
    // Made as the undo of a removal: it puts back the eight channels as
    // they were, removed key included.
    bool HoldsChannels() const { return m_channels[0] != nullptr; }

private:
    friend class DC_DeleteColorTransformPointCommand;

    CAnimationSetObj* m_project;
    SPO_SettingsMgr* m_settings;
    DopeSheetLevelId m_level;
    int m_frame;
    GUT_CommandContext m_context;
    std::array<std::unique_ptr<CFunctionBase>, 8> m_channels;
};

class DC_DeleteColorTransformPointCommand : public UT_Command {
public:
    DC_DeleteColorTransformPointCommand(CAnimationSetObj* project, SPO_SettingsMgr* settings, DopeSheetLevelId level,
                                        int frame, const AS_DopeSheetId& scene);

    // Null with SetChangedNothing when the frame is no key.
    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }
    int GetFrame() const { return m_frame; }

private:
    CAnimationSetObj* m_project;
    SPO_SettingsMgr* m_settings;
    DopeSheetLevelId m_level;
    int m_frame;
    GUT_CommandContext m_context;
};

class DC_UpdateColorTransformCommand : public UT_Command {
public:
    enum enCTDataType : int {
        eCTRedMultiplicative = 0,
        eCTGreenMultiplicative = 1,
        eCTBlueMultiplicative = 2,
        eCTAlphaMultiplicative = 3,
        eCTRedAdditive = 4,
        eCTGreenAdditive = 5,
        eCTBlueAdditive = 6,
        eCTAlphaAdditive = 7
    };

    // The new channel function (a copy the record owns), and optionally the
    // key at a scene frame (-1 for none) to move to value first.
    struct FunctionWithInfo {
        FunctionWithInfo() = default;
        FunctionWithInfo(int frame, double value, CFunctionBase& function);
        FunctionWithInfo(const FunctionWithInfo& other);
        FunctionWithInfo& operator=(const FunctionWithInfo& other);
        ~FunctionWithInfo();

        int frame = -1;
        double value = 0;
        CFunctionBase* function = nullptr;
    };

    DC_UpdateColorTransformCommand(CAnimationSetObj* project, DopeSheetLevelId level, enCTDataType channel,
                                   const FunctionWithInfo& info, const AS_DopeSheetId& scene);
    ~DC_UpdateColorTransformCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }

    enCTDataType GetChannel() const { return m_channel; }
    int GetFrame() const { return m_frame; }
    double GetValue() const { return m_value; }
    CFunctionBase* GetFunction() const { return m_function.get(); }

private:
    enCTDataType m_channel;
    int m_frame;
    double m_value;
    std::unique_ptr<CFunctionBase> m_function;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};

class DC_GeneralEffectCommand : public UT_Command {
public:
    enum enCTDataType : int { eGeneralEffectNone = 0, eGeneralEffectRetime = 1, eGeneralEffectRestore = 2 };

    // The command owns the eight functions from construction on (read by
    // the restore kind only).
    struct stCTData_t {
        double startFrame = 0;
        int range = 0;
        int functionDuration = 0;
        CFunctionBase* redMultiplicative = nullptr;
        CFunctionBase* greenMultiplicative = nullptr;
        CFunctionBase* blueMultiplicative = nullptr;
        CFunctionBase* alphaMultiplicative = nullptr;
        CFunctionBase* redAdditive = nullptr;
        CFunctionBase* greenAdditive = nullptr;
        CFunctionBase* blueAdditive = nullptr;
        CFunctionBase* alphaAdditive = nullptr;
    };

    DC_GeneralEffectCommand(CAnimationSetObj* project, DopeSheetLevelId level, enCTDataType kind,
                            const stCTData_t& data, const AS_DopeSheetId& scene);
    ~DC_GeneralEffectCommand() override;

    // Kind 0 changes nothing (SetChangedNothing).
    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }

    enCTDataType GetKind() const { return m_kind; }
    // The record; its functions are the ones the command still holds.
    stCTData_t GetData() const;

private:
    enCTDataType m_kind;
    stCTData_t m_data;
    std::array<std::unique_ptr<CFunctionBase>, 8> m_functions;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};

class FX_UpdateDropShadowCommand : public UT_Command {
public:
    enum enDSDataType : int {
        eDSXAxisX = 0,
        eDSXAxisY = 1,
        eDSYAxisX = 2,
        eDSYAxisY = 3,
        eDSOriginX = 4,
        eDSOriginY = 5,
        eDSAll = 6,
        eDSAlpha = 7,
        eDSColor = 8,
        eDSHideElements = 9
    };
    static constexpr int kKindCount = 10;

    // alpha 0 to 255 (the effect keeps alpha / 255); color's bytes, lowest
    // first, are red, green and blue.
    struct DropShadowData {
        double originX = 0, originY = 0;
        double xAxisX = 0, xAxisY = 0;
        double yAxisX = 0, yAxisY = 0;
        int alpha = 0;
        int color = 0;
        bool hideElements = false;
    };

    FX_UpdateDropShadowCommand(CAnimationSetObj* project, DopeSheetLevelId level, enDSDataType kind,
                               const DropShadowData& data, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }

    enDSDataType GetKind() const { return m_kind; }
    const DropShadowData& GetData() const { return m_data; }
    // A reverse keeps the effect's alpha as it was, not a whole 1/255 step.
    std::optional<float> GetExactAlpha() const { return m_exactAlpha; }
    // The alpha to set as it is, instead of the record's whole 1/255 step.
    void SetExactAlpha(float alpha) { m_exactAlpha = alpha; }

private:
    enDSDataType m_kind;
    DropShadowData m_data;
    std::optional<float> m_exactAlpha;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};
