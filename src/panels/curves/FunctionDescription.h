#pragma once
// The function the function-curve editor edits: one function of frame of one
// element, peg or camera. CFunctionSpec is the record; CFunctionSpecEditor is
// the part of the editor that builds it for each function kind, keeps the
// backup copy of the live function and converts between stored and displayed
// values. The editor window derives from it and shows the title it builds.

#include "core/strings/UT_String.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionAdapter.h"

#include <utility>

class AS_DopeSheetLevelObj;
class AS_CameraLevelObj;
class CViewArea;

// The kinds the motion model has no name for: nothing edited and the camera's
// field of view.
constexpr enSPFunctionType kSPFunctionNone = static_cast<enSPFunctionType>(0);
constexpr enSPFunctionType kSPFieldOfView = static_cast<enSPFunctionType>(6);
constexpr int kSPFunctionKindCount = 9;

// Names shown by the curve picker and the curve-type menu (untranslated).
const char* SPFunctionKindName(enSPFunctionType kind);
const char* SPCurveTypeName(enSPCurveType type);

struct CFunctionSpec {
    AS_DopeSheetLevelObj* m_level = nullptr; // not owned
    enSPFunctionType m_kind = kSPFunctionNone;
    CFunctionBase* m_function = nullptr;      // the adapter; owned by the editor
    AS_DopeSheetUpdateData m_updateData;
    UT_String m_title;
    UT_String m_horizontalLabel;
    UT_String m_verticalLabel;
    C3DPoint m_pathOffset{0.0f, 0.0f, 0.0f};
};

// The curve-type menu's state: whether it is enabled, and which of
// Interpolation, Spline and Velocity-based it offers.
struct CCurveTypeFlags {
    bool enabled = false;
    bool interpolation = false;
    bool spline = true;
    bool velocity = false;
    bool operator==(const CCurveTypeFlags&) const = default;
};

class CFunctionSpecEditor {
public:
    CFunctionSpecEditor();
    CFunctionSpecEditor(const CFunctionSpecEditor&) = delete;
    CFunctionSpecEditor& operator=(const CFunctionSpecEditor&) = delete;
    virtual ~CFunctionSpecEditor();

    // The element, peg or camera the next Init works on (not owned).
    void SetLevel(AS_DopeSheetLevelObj* level) { m_level = level; }
    AS_DopeSheetLevelObj* GetLevel() const { return m_level; }
    // The graph told about value conversion (not owned; may be null).
    void SetGraph(CViewArea* graph) { m_graph = graph; }

    // Each replaces the description (and deletes the previous adapter), or
    // leaves it alone when the level cannot have that function.
    void InitForEmpty();
    void InitForScaling(bool horizontal);
    void InitForRotation();
    void InitForSkewing();
    void InitForVelocity();
    void InitForFOV();
    void InitForMotion();
    void InitForPivotPath();

    void GetPrefCoordinateString(UT_String& name) const;
    UT_String BuildWindowName() const;
    void RefreshWindowName();

    // Stored value to displayed value and back.
    double FtoD(double stored) const;
    double DtoF(double displayed) const;
    static void ClipValue(double& value);

    const CFunctionSpec& GetSpec() const { return m_spec; }
    CFunctionBase* GetAdapter() const { return m_spec.m_function; }
    bool Is1DEditor() const { return m_1d; }
    bool IsLockButtonHidden() const { return m_hideLockButton; }
    const CCurveTypeFlags& GetCurveTypeFlags() const { return m_curveTypes; }
    CFunctionBase* GetBackupFunction() const { return m_backup; }
    C3DFunction* GetBackupPath() const { return m_backupPath; }
    bool IsConversionOn() const { return m_conversionOn; }
    bool IsAngleConversion() const { return m_angleConversion; }
    short GetStoredUnit() const { return m_storedUnit; }
    short GetDisplayedUnit() const { return m_displayedUnit; }
    // The path axis shown in the 1D editor: 0 east-west, 1 north-south, 2 front-back.
    int GetPathAxis() const { return m_pathAxis; }
    // Shows another path axis: the field unit of the conversion follows it.
    void SetPathAxis(int axis)
    {
        m_pathAxis = axis;
        setupConversion();
    }

    // True for the element kinds that move like pegs (vector, bitmap, peg,
    // media link) and carry the peg part.
    static AS_PegLevelBase* PegBehaviour(AS_DopeSheetLevelObj* level);
    static AS_CameraLevelObj* Camera(AS_DopeSheetLevelObj* level);

protected:
    // The window shows the title; nothing here.
    virtual void ApplyWindowTitle(const UT_String&) {}
    // The backup slots for an apply: each takes the given object and
    // returns the one it held, which is neither deleted nor kept.
    CFunctionBase* ExchangeBackupFunction(CFunctionBase* f)
    {
        std::swap(f, m_backup);
        return f;
    }
    C3DFunction* ExchangeBackupPath(C3DFunction* p)
    {
        std::swap(p, m_backupPath);
        return p;
    }

private:
    void replaceAdapter(CFunctionBase* adapter);
    void deleteBackups();
    void finish(enSPFunctionType kind, int notification, const UT_String& verticalLabel,
                const CCurveTypeFlags& flags, bool oneDimensional, bool hideLock);
    void initPeg1D(enSPFunctionType kind, CFunctionBase* live, CFunctionBase* adapter, int notification,
                   const UT_String& verticalLabel, const CCurveTypeFlags& flags);
    void initPath(enSPFunctionType kind, AS_PegLevelBase* peg, C3DFunctionBox* box, C3DFunction* live,
                  bool hideLock);
    void setupConversion();
    UT_String angleUnitName() const;

    CFunctionSpec m_spec;
    AS_DopeSheetLevelObj* m_level = nullptr;
    CViewArea* m_graph = nullptr;
    CFunctionBase* m_backup = nullptr;
    C3DFunction* m_backupPath = nullptr;
    CCurveTypeFlags m_curveTypes;
    bool m_1d = false;
    bool m_hideLockButton = false;
    bool m_conversionOn = false;
    bool m_angleConversion = false;
    short m_storedUnit = 0;
    short m_displayedUnit = 0;
    int m_pathAxis = 0;
};
