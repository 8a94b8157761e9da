#pragma once
// What the cell, exposure and peg command tests share: a window whose number
// prompt records what it was asked and answers as told, art for drawings, the
// cells of an element by drawing, and a sound element editor of our own (a
// dialog with the element's new name) that the tests install in place of the
// media subsystem's.

#include "core/commands/UT_Command.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/sound/SE_SoundLevelEditing.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

#include <QByteArray>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The GUI configuration's create-drawings switch of a blank cell, set for one test.
struct BlankCellDrawings {
    explicit BlankCellDrawings(bool on)
    {
        auto& map = UT_Config<GUT_ConfigGUI>::_boolConfigs;
        const auto found = map.find(GUT_ConfigGUI::InsertBlankCellFlag);
        if (found != map.end())
            before = found->second;
        map[GUT_ConfigGUI::InsertBlankCellFlag] = on;
    }
    ~BlankCellDrawings()
    {
        auto& map = UT_Config<GUT_ConfigGUI>::_boolConfigs;
        if (before)
            map[GUT_ConfigGUI::InsertBlankCellFlag] = *before;
        else
            map.erase(GUT_ConfigGUI::InsertBlankCellFlag);
    }
    std::optional<bool> before;
};

// ---- the number prompt ----

struct Prompt {
    std::string title, label;
    int minimum = 0, maximum = 0, value = 0;
};

// Records every prompt; answers with `answer` (nothing: cancelled).
struct PromptImpl : TL_BasicWindowImplementation {
    std::vector<Prompt> asked;
    std::optional<int> answer;
    int GetWidth() const override { return 400; }
    int GetHeight() const override { return 200; }
    void SetRectangleMask(const UT_Rect&) override {}
    UT_Rect GetRectangleMask() const override { return {}; }
    void StartTimer() override {}
    void StopTimer() override {}
    TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined) override
    {
        return nullptr;
    }
    TL_VisualControlImplementation* CreateScrollBarImplementation() override { return nullptr; }
    TL_VisualControlImplementation* CreateButtonImplementation() override { return nullptr; }
    void Invalidate(const UT_Rect&) override {}
    void Update() override {}
    void ChangeCursor(Cursor) override {}
    TL_VisualControl* GetCaptureControl() override { return nullptr; }
    void StartMouseCapture() override {}
    void StartDrag(TL_DragObject*) override {}
    void SetDragObjectTypes(TL_DragObjectTypes&) override {}
    void SetDragSupport(unsigned long) override {}
    TL_DragObject* GetDragObject() override { return nullptr; }
    DD_DropMode& GetDropMode() override { throw std::logic_error("unused"); }
    void AddDragExcludeWindow(TL_BasicWindow*) override {}
    bool ShowIntegerInputDialog(const UT_String& title, const UT_String& label, int minimum, int maximum,
                                int& value) override
    {
        asked.push_back({title.utf8(), label.utf8(), minimum, maximum, value});
        if (!answer)
            return false;
        value = *answer;
        return true;
    }
    void ShowToolTip(const UT_String*) override {}
    void ShowContextualMenu(int, int) override {}
};

struct PromptWindow : TL_BasicWindow {
    PromptImpl* impl = new PromptImpl;
    PromptWindow() { SetImplementation(impl); }
    void OnExternalDrop(unsigned long) override {}
};

// ---- drawings ----

// Gives a drawing art: one layer of `strokes` strokes placed by seed.
inline void GiveArt(AS_DrawingLevelObj* level, DopeSheetDrawingId id, int strokes, double seed)
{
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
    if (!drawing)
        return;
    drawing->CreateDrawing();
    auto* art = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj());
    if (!art)
        return;
    auto* layer = new GR_Layer(art, GR_Layer::General);
    art->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    for (int i = 0; i < strokes; ++i) {
        GR_StrokeData data;
        data.GetPath().Append(GR_Point2d(seed + i * 10, seed), true);
        data.GetPath().Append(GR_Point2d(seed + i * 10 + 5, seed + 7), true);
        data.SetLineStyle(GR_LineStyle());
        auto* stroke = new GR_VectorStroke(data, layer);
        if (!layer->Insert(stroke))
            delete stroke;
    }
}

// The stored bytes of a drawing's art (empty when it has none).
inline QByteArray ArtBytes(AS_DrawingLevelObj* level, DopeSheetDrawingId id)
{
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
    CPersistentObjBase* art = drawing ? drawing->GetDrawingObj() : nullptr;
    if (!art)
        return {};
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.StoreObject(art);
    }
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.Size()));
}

// The stored record of a drawing (id, name, lock, template and art, as a one-stream store writes it).
inline QByteArray RecordBytes(AS_DrawingLevelObj* level, DopeSheetDrawingId id)
{
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
    if (!drawing)
        return {};
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        drawing->Store(store);
    }
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.Size()));
}

// The cells first..first+count-1 as one letter each: the index of the drawing in `known` ('0' + i), '-' for an
// empty cell, 'n' for a drawing not in the list.
inline std::string CellsOf(AS_DrawingLevelObj* level, const std::vector<DopeSheetDrawingId>& known, int first,
                           int count)
{
    std::string out;
    for (int f = first; f < first + count; ++f) {
        AS_DopeSheetDrawingObj* drawing = f < static_cast<int>(level->GetCells().size())
                                              ? level->GetDrawing(static_cast<unsigned>(f))
                                              : nullptr;
        if (!drawing) {
            out += '-';
            continue;
        }
        char c = 'n';
        for (size_t i = 0; i < known.size(); ++i)
            if (known[i] == drawing->GetDrawingId())
                c = static_cast<char>('0' + i);
        out += c;
    }
    return out;
}

// ---- a sound element editor ----

// Renames the sound element: the whole change this editor knows.
class RenameSoundCommand : public SE_EditSoundLevelCmd {
public:
    RenameSoundCommand(CAnimationSetObj* project, DopeSheetLevelId level, UT_String name)
        : m_project(project), m_level(level), m_name(std::move(name))
    {
    }
    UT_Command* Execute() override
    {
        CDopeSheetObj* scene = m_project->GetCurrentDopeSheet();
        AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(m_level) : nullptr;
        if (!level) {
            SetChangedNothing(true);
            return nullptr;
        }
        auto* inverse = new RenameSoundCommand(m_project, m_level, level->GetLevelName());
        level->SetLevelName(m_name);
        return inverse;
    }
    bool EditProperties(unsigned long barColour) override;

    // What the edit was given.
    static inline unsigned long lastColour = 0;
    static inline bool hadProgress = false;
    static inline bool hadDialog = false;

private:
    CAnimationSetObj* m_project;
    DopeSheetLevelId m_level;
    UT_String m_name;
};

// The editor's dialog: the element's name in a line edit, OK and Cancel by the keys.
class RenameSoundDialog : public QDialog, public SE_SoundLevelEditorDlg {
public:
    explicit RenameSoundDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName("SoundEditorDouble");
        setWindowTitle("Sound Element");
        edit = new QLineEdit(this);
        edit->setObjectName("name");
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(buttons);
    }
    QLineEdit* edit;
};

inline bool RenameSoundCommand::EditProperties(unsigned long barColour)
{
    lastColour = barColour;
    hadProgress = getProgressWnd() != nullptr;
    auto* dialog = dynamic_cast<RenameSoundDialog*>(getDialog());
    hadDialog = dialog != nullptr;
    CDopeSheetObj* scene = m_project->GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(m_level) : nullptr;
    if (!dialog || !level)
        return false;
    dialog->edit->setText(level->GetLevelName().ToQString());
    dialog->edit->selectAll();
    if (dialog->exec() != QDialog::Accepted)
        return false;
    m_name = UT_String(dialog->edit->text());
    return m_name != level->GetLevelName();
}

struct SoundEditorDouble : SE_SoundLevelEditing {
    SoundEditorDouble() { before = Install(this); }
    ~SoundEditorDouble() override { Install(before); }
    std::unique_ptr<SE_SoundLevelEditorDlg> CreateEditorDialog(QWidget* parent) override
    {
        ++dialogs;
        return std::make_unique<RenameSoundDialog>(parent);
    }
    std::unique_ptr<SE_EditSoundLevelCmd> CreateEditCommand(CAnimationSetObj* project, const AS_CellIterator& at,
                                                            const AS_DopeSheetId&) override
    {
        AS_DopeSheetLevelObj* level = at.GetCurrentLevelPtr();
        if (!level)
            return nullptr;
        return std::make_unique<RenameSoundCommand>(project, level->GetLevelId(), level->GetLevelName());
    }
    SE_SoundLevelEditing* before = nullptr;
    int dialogs = 0;
};
