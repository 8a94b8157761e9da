#pragma once
// What the element, camera and peg panels share: the fields that commit on
// Return or when they lose the focus, the level an edit goes to (the one the
// last refresh showed, found again by its ids at commit time), the axis
// icons, the velocity button and the one place where a panel's commands are
// executed on the project's undo manager.

#include "core/base/AS_DopeSheetId.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "gui/panels/GUT_PropertyPanel.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <vector>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class GUT_NumericalData;
class QToolButton;
class UT_Command;

class CScenePanelBase : public GUT_PropertyPanel {
    Q_OBJECT
public:
    CScenePanelBase(QWidget* parent, const char* name);
    ~CScenePanelBase() override;

    void SetWorkingDoc(TUI_DocumentInterface* doc) override;
    CAnimationSetObj* GetProject() const { return m_project; }

    // Sees every command a panel is about to execute, with its undo label.
    using CommandObserver = std::function<void(const UT_Command& command, const UT_String& label)>;
    static void SetCommandObserver(CommandObserver observer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Return and the loss of focus of field both reach OnLineEditLostFocus,
    // with the field as the sender of the edit.
    void WatchField(QLineEdit* field);
    // The field whose commit is running (null outside a commit).
    QObject* EditSender() const { return m_editSender; }
    QString EditSenderName() const;

    // Gives the label of that object name the image of the resources.
    void SetAxisIcon(const char* labelName, const char* image);
    // Binds the tool button to the application's velocity-curve action.
    void BindVelocityButton(const char* buttonName);

    // Remembers the level a refresh showed, with the current scene's id.
    void RememberLevel(const AS_DopeSheetLevelObj* level);
    // That level, found again in its scene; null when the scene is no longer
    // current or the level is gone (the edit is then dropped).
    AS_DopeSheetLevelObj* ResolveLevel() const;
    const DopeSheetLevelId& RememberedLevelId() const { return m_levelId; }
    const AS_DopeSheetId& RememberedSceneId() const { return m_sceneId; }

    // Runs the command on the project's undo manager under label; the
    // caller keeps the command.
    bool Execute(UT_Command& command, const UT_String& label);

    // The value of a field's text, unit text and all.
    static UT_String FieldText(const QLineEdit* field);
    // Writes the holder's formatted value into the field, signals blocked.
    static void ShowValue(QLineEdit* field, const GUT_NumericalData& holder);
    // Reads the field's text into the holder, unless the field still shows
    // the holder's formatted value.
    static void ReadValue(const QLineEdit* field, GUT_NumericalData& holder);
    // Beyond 0.001 either way.
    static bool Differs(double before, double after);

private:
    void commitFrom(QObject* field);

    CAnimationSetObj* m_project = nullptr;
    QObject* m_editSender = nullptr;
    std::vector<QPointer<QLineEdit>> m_fields;
    AS_DopeSheetId m_sceneId;
    DopeSheetLevelId m_levelId;
    bool m_hasLevel = false;
};

// The unit preferences of the fields ("UIUnits"), as they are now.
struct ScenePanelUnits {
    int coordinateUnit = 3;
    int angleUnit = 0;
    bool showUnits = true;
    static ScenePanelUnits Current();
};
