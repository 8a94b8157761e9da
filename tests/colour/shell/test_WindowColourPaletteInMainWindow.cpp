// The colour palette panel inside the program: this test program starts the
// application as the program's entry does, lets the start action make a new
// project, shows the Colour Palette window through its Window command and
// drives the docked panel with QTest input, its menus and the real dialogs
// (answered by the modal answerer). Each edit is checked on the colour model
// and as an undo round trip on the palette list's stored bytes.

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/widgets/GUT_ActionComboBox.h"
#include "colour/palette/CUI_ColorListBox.h"
#include "colour/palette/CUI_TintOffsetDlg.h"
#include "colour/panels/CUI_ColorDlg.h"
#include "colour/picker/CUI_ColorPickerCtrl.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteFile.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "document/project/AS_CommandScene.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/window/DS_ExposureSheetComponent.h"
#include "gui/ModalAnswerer.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/kit/DUV_Localizer.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"
#include "panels/propertybar/CPropertyTabsWindow.h"
#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"
#include "vector/graphics/CPenStyle.h"

#include "colour/NestedDialogs.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    DUV_Localizer::Register(new TUI_Localizer);
    VZSProjectServices::Install();
    VZS_ComponentFactory::Instance().InstallShellDefaults();
    DS_InstallExposureSheet();
    SUI_FunctionEditorWnd::Install();
    auto* app = new VZSApplication(argc, argv);
    QCoreApplication::setOrganizationName("Vorl Zask Animation");
    QCoreApplication::setApplicationName("Vorl Zask Studio 5.0");
    return app;
}

namespace {

using colourtest::NestedAnswer;

VZSApplication* App() { return static_cast<VZSApplication*>(MainApplication::Instance()); }

bool InTabs(const QWidget* w)
{
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const QTabWidget*>(up))
            return true;
    return false;
}

// The panel of the Colour Palette window (not the property tabs' page).
CUI_ColorDlg* WindowPanel()
{
    for (CUI_ColorDlg* p : App()->MainWindow()->findChildren<CUI_ColorDlg*>())
        if (!InTabs(p))
            return p;
    return nullptr;
}

CUI_ColorDlg* TabsPanel()
{
    for (CUI_ColorDlg* p : App()->MainWindow()->findChildren<CUI_ColorDlg*>())
        if (InTabs(p))
            return p;
    return nullptr;
}

GUT_Action* Action(const char* id) { return App()->GetAccelerators()->GetAction(QString::fromLatin1(id)); }

std::string Str(const UT_String& s) { return s.utf8(); }

CM_Rgba ValueOf(const CM_BaseColorObj* c, const CM_StyleId& style)
{
    return static_cast<const CM_Color*>(c)->GetColor(style);
}

QString Q(const TestTempDir& tmp, const char* name) { return QString::fromStdString(tmp.file(name)); }

bool Same(const CM_Rgba& a, const CM_Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Records what the pen channel carries.
class PenSpy : public GR_PenStyleObserverInterface {
public:
    PenSpy() { GR_GlobalPenStyleObservable().AddObserver(this); }
    ~PenSpy() override { GR_GlobalPenStyleObservable().RemoveObserver(this); }
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override { seen.push_back(data); }
    std::vector<OB_PenStyleUpdateData> seen;
};

class WindowColourPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest colour_shell)";
        static bool started = false;
        if (!started) {
            PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 4);
            PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
            App()->ManageStartup();
            started = true;
        }
        VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
        window = App()->MainWindow();
        ASSERT_NE(window, nullptr);
        window->resize(1200, 900);
        window->show();
        VZ_WAIT_TRUE(window->isVisible());
        project = CAnimationSetObj::s_pAS;
        ASSERT_NE(project, nullptr);
        panel = WindowPanel();
        ASSERT_NE(panel, nullptr) << "the shell made no colour palette panel";
        // Reached as a user reaches it: Window > Colour Palette.
        if (!panel->isVisible())
            Action("ColorWindowShowHide")->activateAction();
        VZ_WAIT_TRUE(panel->isVisible());
        list = panel->GetPaletteList();
        ASSERT_EQ(list, project->GetCurrentPaletteList());
        undo = project->GetUndoRedoManager();
        ASSERT_NE(panel->ColorList(), nullptr);
        VZ_WAIT_TRUE(panel->ColorList()->count() > 0 &&
                     panel->ColorList()->visualItemRect(panel->ColorList()->item(0)).height() > 0);
    }

    // The command of the docked panel's menus and drop-downs, as their
    // items run it on the panel.
    void Do(const char* id) { GUT_NullTarget::PerformAction(panel, Action(id)->GetSlot()); }

    // Undo and redo may put new palette objects in the list: the tests look
    // palettes up by id each time instead of keeping pointers.
    CM_Palette* Current() const { return list->GetPalette(panel->GetCurrentPaletteId()); }
    CM_StyleId SceneStyle() const
    {
        return list->GetPaletteStyleFor(AS_CurrentCommandScene(), panel->GetCurrentPaletteId());
    }

    // The palette list as the project's save writes it (its palettes, styles
    // and every scene's style choices). The new project has no folder to be
    // saved in, and the rest of its stream holds the pen styles, whose colour
    // follows the panel's selection (which undo moves by rule).
    UndoRoundTrip::Bytes Stored() const
    {
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            store.SetColorContext(list, AS_CurrentCommandScene());
            EXPECT_TRUE(store.StoreObject(list));
        }
        return UndoRoundTrip::Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }
    UndoRoundTrip::Result Trip(const std::function<void()>& doIt, const UndoRoundTripHooks& hooks = {})
    {
        UndoRoundTrip trip(*project);
        trip.SetStore([this] { return Stored(); });
        return trip.Run(doIt, hooks);
    }

    // A user's click on a row of the colour list.
    void ClickRow(int row)
    {
        CUI_ColorListBox* l = panel->ColorList();
        l->scrollToItem(l->item(row));
        QTest::qWait(20);
        const QRect r = l->visualItemRect(l->item(row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 6, r.center().y()));
    }
    void Click(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // What the picker window hands over when the user picks a colour.
    static void Pick(const CM_Rgba& rgba, const char* name)
    {
        CM_SingleVersionColor picked(UT_String(name), CM_Color::Solid, 0, false);
        picked.GetColor().AddColorMarker(picked.GetStyle(), CM_GradientData(0.0, rgba));
        CUI_ColorPickerCtrl::GetInstance()->OnColorChange(picked);
    }
    // Answers the next modal windows in order while action runs.
    void Answering(std::vector<ModalAnswerer::Answer> answers, const std::function<void()>& action)
    {
        ModalAnswerer answerer;
        for (auto& a : answers)
            answerer.Then(std::move(a));
        action();
        EXPECT_TRUE(answerer.Failures().empty()) << answerer.Failures().front();
        EXPECT_EQ(answerer.Pending(), 0u);
    }
    // A one-field prompt answered with text ("" with cancel cancels), its
    // title and label recorded.
    static ModalAnswerer::Answer Type(const QString& text, QStringList* seen = nullptr, bool cancel = false)
    {
        return [text, seen, cancel](QWidget* d) {
            if (seen) {
                QString labels;
                for (QLabel* l : d->findChildren<QLabel*>())
                    labels += l->text();
                *seen << d->windowTitle() + "|" + labels;
            }
            if (cancel) {
                ModalAnswerer::Click(d->findChild<QAbstractButton*>("cancel"));
                return;
            }
            auto* edit = d->findChild<QLineEdit*>("value");
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
            ModalAnswerer::Click(d->findChild<QAbstractButton*>("default"));
        };
    }
    // A message box: its text recorded, then the button with that text.
    static ModalAnswerer::Answer Message(QStringList* seen, const QString& button)
    {
        return [seen, button](QWidget* d) {
            if (auto* box = qobject_cast<QMessageBox*>(d))
                *seen << box->text();
            if (QAbstractButton* b = ModalAnswerer::Button(d, button))
                ModalAnswerer::Click(b);
            else if (auto* dialog = qobject_cast<QDialog*>(d))
                dialog->done(1);
        };
    }

    // Each test leaves the project as it found it, as far as its steps go.
    void TearDown() override
    {
        if (!undo)
            return;
        while (undo->GetUndoCount() > 0 && undo->Undo()) {
        }
        undo->ClearAll();
    }

    GUT_MessageHandler messages;
    UT_MsgHandlerSetter handler{&messages};
    MainMainWindow* window = nullptr;
    CAnimationSetObj* project = nullptr;
    CUI_ColorDlg* panel = nullptr;
    CM_PaletteList* list = nullptr;
    UT_UndoRedoManager* undo = nullptr;
};

// ---------------------------------------------------------------- update rules and menu

TEST_F(WindowColourPalette, TheSixteenUpdateRulesAndTheContextMenu)
{
    // Every command of the panel answers through the panel's slot and update
    // slot, read with a recording GUT_CmdUI in three states: an unbound
    // panel, the new project (one palette, one style, a list of 120), and
    // two palettes with the second's two styles and a single colour.
    CUI_ColorDlg unbound(nullptr, "unboundPanel");
    auto read = [](CUI_ColorDlg* target, const char* id) {
        GUT_Action* a = Action(id);
        EXPECT_NE(a, nullptr) << id;
        GUT_CmdUI record;
        if (!a)
            return std::pair<bool, bool>(false, false);
        EXPECT_EQ(a->GetTarget().GetName(), QByteArray(CUI_ColorDlg::kTargetName)) << id;
        EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(target, a->GetSlot().c_str())) << id;
        GUT_NullTarget::ValidateAction(target, a->GetSlot(), a->GetUpdateSlot(), record);
        return std::pair<bool, bool>(record.IsEnabled(), record.IsCheckedInMenu());
    };
    struct Rule {
        const char* id;
        bool unbound, fresh, two;
    };
    // An unbound panel has nothing to act on: every command is off there,
    // the ones the panel otherwise always offers included.
    const Rule rules[] = {
        {"addPalette", false, true, true},       {"copyPalette", false, true, true},
        {"renamePalette", false, true, true},    {"deletePalette", false, false, true},
        {"exportPalette", false, true, true},    {"importPalette", false, true, true},
        {"cloneStyle", false, true, true},       {"renameStyle", false, true, true},
        {"deleteStyle", false, false, true},     {"tintPalette", false, true, true},
        {"tintBlendPalette", false, true, true}, {"addColor", false, true, true},
        {"editColor", false, true, true},        {"removeColor", false, true, false},
        {"addTexture", false, true, true},       {"colorShowHideNames", false, true, true},
    };
    ASSERT_EQ(std::size(rules), 16u);
    ASSERT_EQ(list->GetNumberOfPalettes(), 1u);
    ClickRow(3);
    for (const Rule& r : rules) {
        EXPECT_EQ(read(&unbound, r.id).first, r.unbound) << r.id << " unbound";
        EXPECT_EQ(read(panel, r.id).first, r.fresh) << r.id << " new project";
    }
    EXPECT_TRUE(read(panel, "colorShowHideNames").second) << "names shown: checked in menus";
    Click(panel->findChild<QAbstractButton*>("showHideColorText"));
    EXPECT_FALSE(read(panel, "colorShowHideNames").second);
    EXPECT_FALSE(panel->ColorList()->IsTextShown());
    Click(panel->findChild<QAbstractButton*>("showHideColorText"));
    EXPECT_TRUE(panel->ColorList()->IsTextShown());

    Do("addPalette");
    Do("cloneStyle");
    ASSERT_EQ(Current()->Size(), 1u);
    ASSERT_EQ(Current()->GetNumberOfStyles(), 2u);
    for (const Rule& r : rules)
        EXPECT_EQ(read(panel, r.id).first, r.two) << r.id << " two palettes";
    // The buttons follow the same rules.
    EXPECT_TRUE(panel->AddButton()->isEnabled());
    EXPECT_FALSE(panel->RemoveButton()->isEnabled()) << "one colour left";
    EXPECT_FALSE(unbound.isEnabled());

    // The context menu, read from the opened popup.
    QStringList menus, items;
    QTimer::singleShot(300, [&] {
        auto* top = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!top)
            return;
        for (QAction* a : top->actions()) {
            if (a->menu()) {
                menus << a->text();
                for (QAction* s : a->menu()->actions())
                    items << (s->isSeparator() ? QString("-") : s->text());
                items << "|";
            } else {
                items << (a->isSeparator() ? QString("-") : a->text());
            }
        }
        top->close();
    });
    QTest::mouseClick(panel->ContextButton(), Qt::LeftButton);
    VZ_WAIT_TRUE(!menus.isEmpty());
    // The titles as read, mnemonic marks aside (the menus may show them or not).
    for (QString& m : menus)
        m.remove(QLatin1Char('&'));
    EXPECT_EQ(menus, (QStringList{"Palette", "Style", "Colour..."}));
    QStringList expected;
    for (const char* id : {"addPalette", "copyPalette", "renamePalette", "deletePalette", "exportPalette",
                           "importPalette", "|", "cloneStyle", "renameStyle", "deleteStyle", "-", "tintPalette",
                           "tintBlendPalette", "|", "addColor", "editColor", "removeColor", "addTexture", "|", "-",
                           "colorShowHideNames"})
        expected << (QString(id) == "|" || QString(id) == "-" ? QString(id) : Action(id)->GetQAction()->text());
    EXPECT_EQ(items, expected);

    // Back to one palette for the tests that follow.
    while (undo->GetUndoCount() > 0 && list->GetNumberOfPalettes() > 1)
        undo->Undo();
    undo->ClearAll();
    ASSERT_EQ(list->GetNumberOfPalettes(), 1u);
}

// ---------------------------------------------------------------- colour flows

TEST_F(WindowColourPalette, ColourFlowsAreOneStepEachAndRoundTrip)
{
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    ASSERT_NE(p(), nullptr);
    const CM_StyleId style = SceneStyle();

    // Add: a copy of the current colour at the end, current and painting.
    ClickRow(4);
    const CM_Rgba fifth = ValueOf(p()->GetColors()[4], style);
    size_t before = p()->Size();
    // Done, the added colour is current and the pen's; undone, the colour
    // now at its row; redone, the palette's notification of an added colour
    // makes the palette's first colour current.
    auto pen = [] { return GR_GlobalPenStyleObservable().m_penInForce->GetColorID(); };
    Trip([&] { Click(panel->AddButton()); },
         {.afterDo =
              [&] {
                  ASSERT_EQ(Current()->Size(), before + 1);
                  EXPECT_EQ(panel->GetCurrentColorId(), Current()->GetColors().back()->GetColorId());
                  EXPECT_EQ(panel->ColorList()->currentRow(), static_cast<int>(before));
                  EXPECT_EQ(pen(), panel->GetCurrentColorId());
              },
          .afterUndo =
              [&] {
                  ASSERT_EQ(Current()->Size(), before);
                  EXPECT_EQ(panel->GetCurrentColorId(), Current()->GetColors().back()->GetColorId());
                  EXPECT_EQ(pen(), panel->GetCurrentColorId());
              },
          .afterRedo =
              [&] {
                  EXPECT_EQ(panel->GetCurrentColorId(), Current()->GetColors().front()->GetColorId());
                  EXPECT_EQ(panel->ColorList()->currentRow(), 0);
                  EXPECT_EQ(pen(), panel->GetCurrentColorId());
              }});
    ASSERT_EQ(p()->Size(), before + 1);
    EXPECT_TRUE(Same(ValueOf(p()->GetColors().back(), style), fifth));
    EXPECT_EQ(Str(p()->GetColors().back()->GetName()).rfind("New ", 0), 0u);
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Add Colour");

    // Two picker edits are one step; another colour's edit is a second.
    ClickRow(2);
    const CM_ColorId_t third = p()->GetColors()[2]->GetColorId();
    Trip([&] {
        Pick(CM_Rgba(10, 20, 30, 255), "Sky");
        Pick(CM_Rgba(11, 21, 31, 255), "Sky");
    });
    EXPECT_TRUE(Same(ValueOf(p()->GetColor(third), style), CM_Rgba(11, 21, 31, 255)));
    EXPECT_EQ(Str(p()->GetColor(third)->GetName()), "Sky");
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Edit Colour");
    ClickRow(5);
    const CM_ColorId_t sixth = p()->GetColors()[5]->GetColorId();
    Trip([&] { Pick(CM_Rgba(200, 100, 50, 255), "Brick"); });
    EXPECT_TRUE(Same(ValueOf(p()->GetColor(sixth), style), CM_Rgba(200, 100, 50, 255)));
    EXPECT_TRUE(Same(ValueOf(p()->GetColor(third), style), CM_Rgba(11, 21, 31, 255)));

    // The colour type of another colour: a gradient from the picker, one
    // step (a change right after an edit of the same colour joins its step).
    ClickRow(6);
    const CM_ColorId_t seventh = p()->GetColors()[6]->GetColorId();
    Trip([&] { CUI_ColorPickerCtrl::GetInstance()->OnGradient(true); });
    EXPECT_NE(static_cast<const CM_Color*>(p()->GetColor(seventh))->GetColorType(), CM_Color::Solid);
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Edit Colour");
    CUI_ColorPickerCtrl::GetInstance()->OnGradient(false);
    undo->Undo();

    // Delete a colour with two corrections: one step, corrections gone too.
    auto* base = static_cast<CM_Color*>(p()->GetColors()[7]);
    auto* c1 = new CM_CorrectedColor(1, 1, 1, 0.5, style, list, base->GetColorId());
    auto* c2 = new CM_CorrectedColor(1, 1, 1, 0.25, style, list, base->GetColorId());
    p()->AddColor(c1);
    p()->AddColor(c2);
    base->GetCorrections()[0.5f] = c1->GetColorId();
    base->GetCorrections()[0.25f] = c2->GetColorId();
    const CM_ColorId_t baseId = base->GetColorId(), c1Id = c1->GetColorId(), c2Id = c2->GetColorId();
    const CM_ColorId_t ninth = p()->GetColors()[8]->GetColorId();
    ClickRow(7);
    before = p()->Size();
    Trip([&] { Click(panel->RemoveButton()); },
         {.afterDo = [&] {
              EXPECT_EQ(p()->GetColor(baseId), nullptr);
              EXPECT_EQ(p()->GetColor(c1Id), nullptr);
              EXPECT_EQ(p()->GetColor(c2Id), nullptr);
              EXPECT_EQ(p()->Size(), before - 3);
              // The colour now at the removed row is current.
              EXPECT_EQ(panel->GetCurrentColorId(), ninth);
          },
          .afterUndo = [&] {
              ASSERT_NE(p()->GetColor(baseId), nullptr);
              EXPECT_EQ(static_cast<const CM_Color*>(p()->GetColor(baseId))->GetCorrections().size(), 2u);
          },
          .afterRedo = {}});
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Delete Colour");

    // Adding while a texture is current gives mid-grey in every style.
    Do("cloneStyle");
    ASSERT_EQ(p()->GetNumberOfStyles(), 2u);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::green);
    auto* texture = new CM_Texture(p()->GetStyleFromNdx(0), UT_String("Grass"), image, true);
    texture->DuplicateStyle(p()->GetStyleFromNdx(0), p()->GetStyleFromNdx(1));
    p()->AddColor(texture);
    panel->InitNewPalettes(nullptr);
    panel->SetWorkingDoc(VZSWorkingDocument::Get());
    ClickRow(panel->ColorList()->GetIndex(texture->GetColorId()));
    ASSERT_EQ(panel->GetCurrentColorId(), texture->GetColorId());
    Trip([&] { Click(panel->AddButton()); });
    const CM_BaseColorObj* grey = p()->GetColors().back();
    ASSERT_EQ(grey->GetKindOfColor(), 0);
    for (const CM_PaletteType& t : p()->GetStyles())
        EXPECT_TRUE(Same(ValueOf(grey, t.m_styleId), CM_Rgba(128, 128, 128, 255))) << Str(t.m_name);
}

TEST_F(WindowColourPalette, TexturesFromTwoFilesAreTwoSteps)
{
    TestTempDir tmp;
    const QString a = Q(tmp, "stone.png"), b = Q(tmp, "wood.png");
    QImage image(12, 6, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(a));
    image.fill(Qt::darkYellow);
    ASSERT_TRUE(image.save(b));
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    const size_t before = p()->Size(), steps = undo->GetUndoCount();
    const UndoRoundTrip::Bytes bytes = Stored();
    auto chooser = NestedAnswer::ChooseFile("\"" + a + "\" \"" + b + "\"");
    Do("addTexture");
    EXPECT_TRUE(chooser->Done());
    ASSERT_EQ(p()->Size(), before + 2);
    EXPECT_EQ(undo->GetUndoCount(), steps + 2);
    for (size_t i : {before, before + 1}) {
        const auto* t = dynamic_cast<const CM_Texture*>(p()->GetColors()[i]);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->GetBitmap(SceneStyle()), nullptr);
        EXPECT_EQ(t->GetBitmap(SceneStyle())->size(), QSize(12, 6));
        EXPECT_TRUE(t->IsTile(SceneStyle()));
    }
    EXPECT_EQ(panel->GetCurrentColorId(), p()->GetColors().back()->GetColorId());
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Add Texture");
    const UndoRoundTrip::Bytes done = Stored();
    undo->Undo();
    undo->Undo();
    EXPECT_TRUE(Stored() == bytes);
    undo->Redo();
    undo->Redo();
    EXPECT_TRUE(Stored() == done);
}

// ---------------------------------------------------------------- palettes and styles

TEST_F(WindowColourPalette, PaletteAndStyleFlowsWithTheirQuestions)
{
    // Counters: add, duplicate, add give "New 1" then "New 3" (counting on
    // from wherever the panel's class has counted to).
    const int n = CUI_ColorDlg::GetNewPaletteCounter();
    Trip([&] { Do("addPalette"); });
    const CM_ColorId_t added = panel->GetCurrentPaletteId();
    EXPECT_EQ(Str(Current()->GetName()), "New " + std::to_string(n));
    ASSERT_EQ(Current()->Size(), 1u);
    EXPECT_EQ(Str(Current()->GetColors()[0]->GetName()), "Default");
    EXPECT_TRUE(Same(ValueOf(Current()->GetColors()[0], SceneStyle()), CM_Rgba(0, 0, 0, 255)));
    EXPECT_EQ(panel->PaletteCombo()->currentText().toStdString(), "New " + std::to_string(n));
    Trip([&] { Do("copyPalette"); });
    EXPECT_NE(panel->GetCurrentPaletteId(), added);
    Trip([&] { Do("addPalette"); });
    EXPECT_EQ(Str(Current()->GetName()), "New " + std::to_string(n + 2));
    EXPECT_EQ(list->GetNumberOfPalettes(), 4u);

    // Rename: empty, taken, its own name each refused with their message and
    // asked again; then a new name, one step.
    QStringList prompts, said;
    const std::string own = Str(Current()->GetName());
    Trip([&] {
        Answering({Type("", &prompts), Message(&said, "OK"), Type("Default", &prompts), Message(&said, "OK"),
                   Type(QString::fromStdString(own), &prompts), Message(&said, "OK"), Type("Skin", &prompts)},
                  [&] { Do("renamePalette"); });
    });
    EXPECT_EQ(said, (QStringList{"The name cannot be empty.", "This name already exists.",
                                 "This name already exists."}));
    ASSERT_EQ(prompts.size(), 4);
    EXPECT_TRUE(prompts[0].startsWith("Rename Palette|Palette Name:")) << prompts[0].toStdString();
    EXPECT_EQ(Str(Current()->GetName()), "Skin");
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Rename Palette");
    // Cancel changes nothing and records nothing.
    size_t steps = undo->GetUndoCount();
    Answering({Type("", nullptr, true)}, [&] { Do("renamePalette"); });
    EXPECT_EQ(undo->GetUndoCount(), steps);

    // Styles: duplicate, rename, delete.
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    Trip([&] { Do("cloneStyle"); });
    ASSERT_EQ(p()->GetNumberOfStyles(), 2u);
    EXPECT_EQ(Str(p()->GetStyleName(p()->GetCurrentStyleId())).rfind("Style ", 0), 0u);
    EXPECT_EQ(SceneStyle(), p()->GetCurrentStyleId());
    EXPECT_EQ(panel->StyleCombo()->currentIndex(), 1);
    said.clear();
    Trip([&] {
        Answering({Type(p()->GetStyleName(p()->GetStyleFromNdx(0)).ToQString()), Message(&said, "OK"), Type("Night")},
                  [&] { Do("renameStyle"); });
    });
    EXPECT_EQ(said, QStringList{"This name already exists."});
    EXPECT_EQ(Str(p()->GetStyleName(p()->GetCurrentStyleId())), "Night");
    Trip([&] { Do("deleteStyle"); });
    EXPECT_EQ(p()->GetNumberOfStyles(), 1u);
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Delete Style");

    // Delete the palette: asked first; "No" keeps it, "Yes" is one step.
    said.clear();
    steps = undo->GetUndoCount();
    Answering({Message(&said, "No")}, [&] { Do("deletePalette"); });
    EXPECT_EQ(undo->GetUndoCount(), steps);
    EXPECT_EQ(said, QStringList{"Are you sure you want to delete this palette and all its styles?"});
    const CM_ColorId_t doomed = panel->GetCurrentPaletteId();
    Trip([&] { Answering({Message(&said, "Yes")}, [&] { Do("deletePalette"); }); });
    EXPECT_EQ(list->GetPalette(doomed), nullptr);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Delete Palette");

    while (list->GetNumberOfPalettes() > 1 && undo->Undo()) {
    }
    undo->ClearAll();
}

TEST_F(WindowColourPalette, TintsThroughTheDialogAreOneStepAndNoneAfterCancel)
{
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    const CM_StyleId style = SceneStyle();
    // A colour that a raised red moves (and a blend toward the dialog's
    // colour): the first whose red is not at its top.
    size_t row = 0;
    while (row < p()->Size() && (p()->GetColors()[row]->GetKindOfColor() != 0 ||
                                 ValueOf(p()->GetColors()[row], style).r > 200))
        ++row;
    ASSERT_LT(row, p()->Size());
    const CM_Rgba first = ValueOf(p()->GetColors()[row], style);
    auto slide = [](QWidget* d, bool ok) {
        // The user drags the red slider (and, blending, the amount).
        for (const char* name : {"rSlider", "blendingSlider"})
            if (auto* slider = d->findChild<QSlider*>(name); slider && slider->isVisible())
                slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTest::qWait(20);
        auto* buttons = d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
        ASSERT_NE(buttons, nullptr);
        ModalAnswerer::Click(ok ? buttons->getOKButton() : buttons->getCancelButton());
    };
    for (const char* id : {"tintPalette", "tintBlendPalette"}) {
        const size_t steps = undo->GetUndoCount();
        const UndoRoundTrip::Bytes bytes = Stored();
        Answering({[&](QWidget* d) { slide(d, false); }}, [&] { Do(id); });
        EXPECT_EQ(undo->GetUndoCount(), steps) << id << ": Cancel recorded a step";
        EXPECT_TRUE(Stored() == bytes) << id << ": Cancel left the palette changed";
        Trip([&] { Answering({[&](QWidget* d) { slide(d, true); }}, [&] { Do(id); }); });
        EXPECT_EQ(undo->GetUndoCount(), steps + 1) << id;
        EXPECT_FALSE(Stored() == bytes) << id << ": OK left the palette as it was";
        EXPECT_FALSE(Same(ValueOf(p()->GetColors()[row], style), first)) << id;
        EXPECT_EQ(undo->GetUndoLabel().utf8(), std::string(id) == "tintPalette" ? "Offset Style" : "Blend Style");
        undo->Undo();
        EXPECT_TRUE(Same(ValueOf(p()->GetColors()[row], style), first)) << id;
    }
}

TEST_F(WindowColourPalette, ExportIsReadBackAndImportIgnoresOtherExtensions)
{
    TestTempDir tmp;
    const QString file = Q(tmp, "swatches.vzcp");
    Do("addPalette");
    const std::string name = Str(Current()->GetName());
    const size_t steps = undo->GetUndoCount();
    // The export dialog: the current palette is checked; type the file.
    Answering({[&](QWidget* d) {
                  auto* edit = d->findChild<QLineEdit*>("m_destinationFileName");
                  ASSERT_NE(edit, nullptr);
                  edit->setText(Q(tmp, "swatches"));
                  if (QAbstractButton* ok = ModalAnswerer::Button(d, "Export"))
                      ModalAnswerer::Click(ok);
              }},
              [&] { Do("exportPalette"); });
    EXPECT_EQ(undo->GetUndoCount(), steps) << "export records no step";
    ASSERT_TRUE(QFile::exists(file));
    // Read back by the palette reader.
    CM_PaletteList scratch;
    CM_PaletteFileReader reader(PL_FileSpec(UT_String(file)), &scratch);
    std::list<CM_Palette*> read;
    reader.GetPaletteList(read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Str(read.front()->GetName()), name);
    EXPECT_EQ(read.front()->Size(), 1u);
    for (CM_Palette* r : read)
        delete r;

    // Another extension is ignored without a message or a step: the file
    // dialog's type filter ignores case and offers "swatches.VZCP", the
    // panel takes only the palette extension exactly.
    ASSERT_TRUE(QFile::copy(file, Q(tmp, "swatches.VZCP")));
    const UndoRoundTrip::Bytes bytes = Stored();
    {
        // Any message window would be left to this one, and reported.
        ModalAnswerer unanswered;
        auto other = NestedAnswer::ChooseFile(Q(tmp, "swatches.VZCP"));
        Do("importPalette");
        EXPECT_TRUE(other->Accepted()) << "the file dialog did not offer the file";
        EXPECT_TRUE(unanswered.Failures().empty()) << unanswered.Failures().front();
    }
    EXPECT_TRUE(Stored() == bytes);
    EXPECT_EQ(undo->GetUndoCount(), steps);
    // The palette file: one step adding its palette under a unique name.
    const unsigned count = list->GetNumberOfPalettes();
    Trip([&] {
        auto chooser = NestedAnswer::ChooseFile(file);
        Do("importPalette");
        EXPECT_TRUE(chooser->Accepted());
    });
    EXPECT_EQ(list->GetNumberOfPalettes(), count + 1);
    EXPECT_EQ(panel->GetCurrentPaletteId(), list->GetPalette(count)->GetPaletteId());
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Import Palette");

    while (list->GetNumberOfPalettes() > 1 && undo->Undo()) {
    }
    undo->ClearAll();
}

// ---------------------------------------------------------------- notifications

TEST_F(WindowColourPalette, NotificationsReselectAsUndoAndRedoRun)
{
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    // Undo of "Add Colour": the colour now at its row is current.
    ClickRow(10);
    Click(panel->AddButton());
    const int addedRow = panel->ColorList()->count() - 1;
    undo->Undo();
    const CM_ColorId_t atRow = panel->ColorList()->GetColorID(std::min(addedRow, panel->ColorList()->count() - 1));
    EXPECT_EQ(panel->GetCurrentColorId(), atRow);
    EXPECT_EQ(panel->ColorList()->currentRow(), panel->ColorList()->GetIndex(atRow));

    // Undo of a move: the colour at the former row is current.
    const CM_ColorId_t moved = panel->ColorList()->GetColorID(2);
    panel->ColorList()->Dropped(2, 6);
    ASSERT_NE(panel->ColorList()->GetColorID(2), moved);
    undo->Undo();
    EXPECT_EQ(panel->ColorList()->GetColorID(2), moved);
    EXPECT_EQ(panel->GetCurrentColorId(), moved);

    // A kind naming a hidden palette leaves the panel as it was.
    CM_Palette* hidden = list->CreateNewPalette(UT_String("Hidden"), UT_String("Normal"));
    hidden->SetHidden(true);
    ClickRow(4);
    const CM_ColorId_t colourBefore = panel->GetCurrentColorId(), paletteBefore = panel->GetCurrentPaletteId();
    for (auto kind : {CM_PaletteListData::PaletteRenamed, CM_PaletteListData::ColorAdded,
                      CM_PaletteListData::StyleChanged, CM_PaletteListData::ColorEdited}) {
        CM_PaletteListData data(kind, hidden->GetPaletteId());
        list->UpdateAllObserver(nullptr, data);
        EXPECT_EQ(panel->GetCurrentPaletteId(), paletteBefore) << kind;
        EXPECT_EQ(panel->GetCurrentColorId(), colourBefore) << kind;
    }
    list->RemovePalette(hidden->GetPaletteId());

    // Feather edges' corrections, recorded in a mark closed with the update
    // command, go on undo while another palette is shown.
    Do("addPalette");
    const CM_ColorId_t shown = panel->GetCurrentPaletteId();
    ASSERT_NE(shown, p()->GetPaletteId());
    auto* base = static_cast<CM_Color*>(p()->GetColors()[3]);
    const CM_StyleId pStyle = list->GetPaletteStyleFor(AS_CurrentCommandScene(), p()->GetPaletteId());
    undo->OpenUndoMark();
    std::vector<CM_ColorId_t> corrections;
    for (float alpha : {0.5f, 0.75f}) {
        auto* c = new CM_CorrectedColor(1, 1, 1, alpha, pStyle, list, base->GetColorId());
        p()->AddColor(c);
        base->GetCorrections()[alpha] = c->GetColorId();
        corrections.push_back(c->GetColorId());
        undo->AddUndo(new CUI_RemoveCorrectionColorCommand(list, p()->GetPaletteId(), c->GetColorId(),
                                                           AS_CurrentCommandScene(), true),
                      UT_String("Feather Edges"));
    }
    undo->CloseUndoMark(UT_String("Feather Edges"), new CUI_UpdatePalettesCommand(list, p()->GetPaletteId()));
    EXPECT_EQ(panel->GetCurrentPaletteId(), shown);
    undo->Undo();
    for (const CM_ColorId_t& id : corrections)
        EXPECT_EQ(p()->GetColor(id), nullptr);
    EXPECT_TRUE(base->GetCorrections().empty());
    while (list->GetNumberOfPalettes() > 1 && undo->Undo()) {
    }
    undo->ClearAll();
}

TEST_F(WindowColourPalette, SwitchingScenesRebindsToTheScenesStyle)
{
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    CDopeSheetObj* first = project->GetCurrentDopeSheet();
    const unsigned styles = p()->GetNumberOfStyles();
    Do("cloneStyle");
    ASSERT_EQ(p()->GetNumberOfStyles(), styles + 1);
    const CM_StyleId firstChoice = p()->GetCurrentStyleId();
    ASSERT_EQ(p()->GetStyleNdx(firstChoice), styles);
    // A second scene that shows the palette's first style.
    auto* second = new CDopeSheetObj();
    second->Initialize(project->GetNextDopeSheetId(), UT_String("Scene-2"), list);
    project->AddDopeSheet(second, -1);
    list->AddNewScene(second->GetDopeSheetId());
    list->SetPaletteStyleFor(second->GetDopeSheetId(), p()->GetPaletteId(), p()->GetStyleFromNdx(0));
    AS_RestoreCommandScene(second->GetDopeSheetId());
    EXPECT_EQ(panel->GetPaletteList(), second->GetPalList());
    EXPECT_EQ(panel->StyleCombo()->currentIndex(), 0);
    AS_RestoreCommandScene(first->GetDopeSheetId());
    EXPECT_EQ(panel->StyleCombo()->currentIndex(), static_cast<int>(p()->GetStyleNdx(firstChoice)));
    EXPECT_EQ(panel->GetPaletteList(), first->GetPalList());
    project->DeleteDopeSheet(second->GetDopeSheetId(), false);
    list->RemoveScene(second->GetDopeSheetId());
    EXPECT_EQ(panel->StyleCombo()->currentIndex(), static_cast<int>(p()->GetStyleNdx(firstChoice)));
}

// ---------------------------------------------------------------- pen style and look

TEST_F(WindowColourPalette, ThePenStyleChannelAndTheDrawingColour)
{
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    ASSERT_NE(pen, nullptr);
    {
        PenSpy spy;
        ClickRow(6);
        EXPECT_EQ(pen->GetColorID(), p()->GetColors()[6]->GetColorId());
        ASSERT_FALSE(spy.seen.empty());
        const OB_PenStyleUpdateData& d = spy.seen.back();
        EXPECT_EQ(d.kind, 2);
        EXPECT_EQ(std::vector<bool>(d.flags, d.flags + 4), (std::vector<bool>{true, true, true, true}));
        EXPECT_EQ(d.value1, 0);
        EXPECT_EQ(d.value2, 1);
    }
    // A change sent as the droppers send it selects that palette and colour.
    Do("addPalette");
    const CM_ColorId_t target = p()->GetColors()[9]->GetColorId();
    pen->SetColorID(target);
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PenColourChanged;
    GR_GlobalPenStyleObservable().UpdateAllObserver(nullptr, data);
    EXPECT_EQ(panel->GetCurrentPaletteId(), p()->GetPaletteId());
    EXPECT_EQ(panel->GetCurrentColorId(), target);
    EXPECT_EQ(panel->ColorList()->currentRow(), 9);
    // The picker window edits that colour.
    Pick(CM_Rgba(1, 2, 3, 255), "Ink");
    EXPECT_TRUE(Same(ValueOf(p()->GetColor(target), SceneStyle()), CM_Rgba(1, 2, 3, 255)));
    // The remove button and the last item: deleting it makes the new last current.
    while (list->GetNumberOfPalettes() > 1 && undo->Undo()) {
    }
    undo->ClearAll();
}

TEST_F(WindowColourPalette, APlainColourChosenAfterAGradientTakesTheColourPicked)
{
    // The picker's gradient mode is the colour's own: choosing a plain
    // colour after editing a gradient must not paint the gradient into it.
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    const CM_StyleId style = SceneStyle();
    ClickRow(6);
    CUI_ColorPickerCtrl::GetInstance()->OnGradient(true);
    ASSERT_TRUE(panel->IsGradientMode());
    ASSERT_NE(static_cast<const CM_Color*>(p()->GetColors()[6])->GetColorType(), CM_Color::Solid);
    ClickRow(8);
    EXPECT_FALSE(panel->IsGradientMode());
    const CM_ColorId_t plain = p()->GetColors()[8]->GetColorId();
    Pick(CM_Rgba(40, 50, 60, 255), "Plain");
    const auto* edited = static_cast<const CM_Color*>(p()->GetColor(plain));
    EXPECT_EQ(edited->GetColorType(), CM_Color::Solid);
    // Plain from end to end: the gradient would end in another colour.
    EXPECT_TRUE(Same(edited->GetColor(style, 0.0), CM_Rgba(40, 50, 60, 255)));
    EXPECT_TRUE(Same(edited->GetColor(style, 1.0), CM_Rgba(40, 50, 60, 255)));
    // Back on the gradient colour, the mode is on again.
    ClickRow(6);
    EXPECT_TRUE(panel->IsGradientMode());
}

TEST_F(WindowColourPalette, RemovingTheLastItemAndTheLastButOne)
{
    Do("addPalette");
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    ASSERT_EQ(panel->ColorList()->count(), 1);
    EXPECT_FALSE(panel->RemoveButton()->isEnabled()) << "one item left";
    Click(panel->AddButton());
    Click(panel->AddButton());
    ASSERT_EQ(panel->ColorList()->count(), 3);
    ClickRow(2);
    EXPECT_TRUE(panel->RemoveButton()->isEnabled());
    Click(panel->RemoveButton());
    EXPECT_EQ(panel->GetCurrentColorId(), p()->GetColors()[1]->GetColorId()) << "the new last is current";
    EXPECT_EQ(panel->ColorList()->currentRow(), 1);
    Click(panel->RemoveButton());
    EXPECT_EQ(panel->ColorList()->count(), 1);
    EXPECT_FALSE(panel->RemoveButton()->isEnabled());
    while (list->GetNumberOfPalettes() > 1 && undo->Undo()) {
    }
    undo->ClearAll();
}

TEST_F(WindowColourPalette, TheGrabShowsSolidGradientAndTextureSwatches)
{
    // A palette of a solid, a linear gradient and a texture, names hidden:
    // the grid's swatches against a QPainter reference from the same palette.
    Do("addPalette");
    const CM_ColorId_t pid = panel->GetCurrentPaletteId();
    auto p = [&] { return list->GetPalette(pid); };
    const CM_StyleId style = SceneStyle();
    static_cast<CM_Color*>(p()->GetColors()[0])->Clear(style);
    static_cast<CM_Color*>(p()->GetColors()[0])->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(200, 30, 30, 255)));
    auto* gradient = new CM_Color(style, UT_String("Dusk"), CM_Color::LinearGradient, 0, false);
    gradient->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(0, 0, 255, 255)));
    gradient->AddColorMarker(style, CM_GradientData(1.0, CM_Rgba(255, 255, 0, 255)));
    p()->AddColor(gradient);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(20, 160, 40));
    p()->AddColor(new CM_Texture(style, UT_String("Moss"), image, true));
    panel->InitNewPalettes(nullptr);
    panel->SetWorkingDoc(VZSWorkingDocument::Get());
    ASSERT_EQ(panel->ColorList()->count(), 3);
    if (panel->ColorList()->IsTextShown())
        Click(panel->findChild<QAbstractButton*>("showHideColorText"));
    QTest::qWait(100);
    CUI_ColorListBox* l = panel->ColorList();
    const QImage shot = l->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The reference: the same palette painted with QPainter into each item's
    // rectangle, (0, 0) to (width - 1, 14) of its cell (solid fills, the
    // gradient from its two stops, the texture's colour); the selected item
    // erased to the list's background with its swatch inset by 3 pixels.
    // Every pixel of each cell's first 15 by 15 compared (the cells' own
    // separators lie past them).
    QImage reference = shot.copy();
    QPainter painter(&reference);
    const QColor background = l->viewport()->palette().color(QPalette::Base);
    int selected = 0;
    for (int i = 0; i < 3; ++i) {
        const QRect r = l->visualItemRect(l->item(i));
        const QRect item(r.topLeft(), QPoint(r.left() + r.width() - 1, r.top() + 14));
        QRect box = item;
        painter.fillRect(item, background);
        if (l->item(i)->isSelected()) {
            box = item.adjusted(3, 3, -3, -3);
            ++selected;
        }
        if (i == 1) {
            // Each column takes the colour at its left edge's share of the width.
            QLinearGradient g(box.left() + 0.5, 0, box.right() + 0.5, 0);
            g.setColorAt(0, QColor(0, 0, 255));
            g.setColorAt(1, QColor(255, 255, 0));
            painter.fillRect(box, g);
        } else {
            painter.fillRect(box, i == 0 ? QColor(200, 30, 30) : QColor(20, 160, 40));
        }
        long difference = 0;
        for (int y = r.top(); y < r.top() + 15; ++y)
            for (int x = r.left(); x < r.left() + 15; ++x) {
                const QColor a = shot.pixelColor(x, y);
                const QColor b = reference.pixelColor(x, y);
                difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                              std::abs(a.blue() - b.blue());
            }
        // Mean difference per pixel over the three channels (a gradient's
        // steps may fall a pixel apart).
        EXPECT_LE(difference / (15 * 15), i == 1 ? 40 : 6) << "swatch " << i;
        if (i == 1) {
            const QColor left = shot.pixelColor(box.left() + 1, box.center().y());
            const QColor right = shot.pixelColor(box.right() - 1, box.center().y());
            EXPECT_GT(left.blue(), left.red()) << "gradient start";
            EXPECT_GT(right.red(), right.blue()) << "gradient end";
        }
    }
    EXPECT_EQ(selected, 1) << "the current colour shows selected";
    painter.end();
    if (!qEnvironmentVariableIsEmpty("VZ_COLOUR_SHOT")) {
        window->grab().save(qEnvironmentVariable("VZ_COLOUR_SHOT"));
        shot.save(qEnvironmentVariable("VZ_COLOUR_SHOT") + ".list.png");
        reference.save(qEnvironmentVariable("VZ_COLOUR_SHOT") + ".ref.png");
    }
    Click(panel->findChild<QAbstractButton*>("showHideColorText"));
    while (list->GetNumberOfPalettes() > 1 && undo->Undo()) {
    }
    undo->ClearAll();
}

TEST_F(WindowColourPalette, ThePropertyTabsPageFollowsTheWindowsPanel)
{
    // The property tabs as the floating workspace makes them (the docked
    // workspace of this program has none), bound to the open document.
    auto host = std::make_unique<CPropertyTabsWindow>(window, "ElementProperties");
    host->SetWorkingDoc(VZSWorkingDocument::Get());
    host->DisplayTabGroup(CPropertyTabsWindow::kDrawing);
    host->show();
    VZ_WAIT_TRUE(host->isVisible());
    auto* page = qobject_cast<CUI_ColorDlg*>(host->ColourPalette());
    ASSERT_NE(page, nullptr) << "the property tabs hold no colour palette page";
    EXPECT_EQ(page, TabsPanel());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(page->GetPaletteList(), list);
    QTabWidget* tabs = host->Tabs();
    ASSERT_GE(tabs->indexOf(page), 0);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(page)), "Colour Palette");
    tabs->setCurrentIndex(0);
    ASSERT_NE(tabs->currentWidget(), page);
    // A colour chosen in the window's panel reaches the page through the
    // pen, and brings the page's tab forward.
    ClickRow(12);
    EXPECT_EQ(page->GetCurrentColorId(), panel->GetCurrentColorId());
    EXPECT_EQ(page->ColorList()->currentRow(), 12);
    EXPECT_EQ(tabs->currentWidget(), page);
    // And the other way: a click in the page's list.
    VZ_WAIT_TRUE(page->ColorList()->isVisible() &&
                 page->ColorList()->visualItemRect(page->ColorList()->item(5)).height() > 0);
    CUI_ColorListBox* l = page->ColorList();
    l->scrollToItem(l->item(5));
    const QRect r = l->visualItemRect(l->item(5));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 6, r.center().y()));
    EXPECT_EQ(page->GetCurrentColorId(), l->GetColorID(5));
    EXPECT_EQ(panel->GetCurrentColorId(), l->GetColorID(5));
    EXPECT_EQ(GR_GlobalPenStyleObservable().m_penInForce->GetColorID(), l->GetColorID(5));
    host->SetWorkingDoc(nullptr);
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(page->GetPaletteList(), nullptr);
}

} // namespace
