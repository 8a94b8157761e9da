#pragma once
// The in-place editor of the current element's name (exposure sheet and
// timeline). It checks the new name, keeps the user in the edit until the
// name is valid or Escape cancels, and renames through one undoable command.
//
// The rename command lives above this library: its maker installs itself
// with SetRenameCommandFactory. Without one a valid name changes nothing.

#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/fields/GUT_LineEdit.h"

#include <QPointer>

#include <functional>

class CAnimationSetObj;
class UT_Command;

class GUT_RenameLineEdit : public GUT_LineEdit {
    Q_OBJECT
public:
    // Makes the command that renames level of scene to name (caller owns it).
    using RenameCommandFactory = std::function<UT_Command*(CAnimationSetObj* project, bool notify,
                                                           const DopeSheetLevelId& level, const UT_String& name,
                                                           const AS_DopeSheetId& scene)>;
    static void SetRenameCommandFactory(RenameCommandFactory factory);
    static bool HasRenameCommandFactory();

    // Hidden and inactive until Activate.
    GUT_RenameLineEdit(QWidget* parent, const QString& name);
    ~GUT_RenameLineEdit() override;

    // Starts renaming the current element, whose name is name.
    void Activate(const UT_String& name);
    // Ends the rename without applying it; the focus goes back where it was.
    void Desactivate();
    bool IsActive() const { return m_active; }

    // Whether the open project's current scene has a live element named name
    // (any case); false without a current scene.
    bool CheckLevelName(const UT_String& name) const;
    // Renames the cursor's current element as one undo step.
    void ChangeElementName(const UT_String& name);

public slots:
    void OnFinishedEdition();
    void OnLineEditLostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void connectFinished();
    void disconnectFinished();

    bool m_active = false;
    bool m_finishing = false;
    UT_String m_previousName;
    QPointer<QWidget> m_focusReturn;
    QMetaObject::Connection m_finished;
};
