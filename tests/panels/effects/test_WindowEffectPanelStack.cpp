// The shell's property bar shows the effect panels for effect elements: the
// page follows the effect's kind, the panel is bound and refreshed, and its
// commands, their undo and redo refresh it through the document channel.
#include "EffectPanelTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "panels/effects/FXUI_ColorTransform.h"
#include "panels/effects/FXUI_DropShadow.h"
#include "panels/scene/CScenePanelStack.h"

namespace {

// Drives a CScenePanelStack through the shared cell-iterator observable instead of calling its
// pages directly. Select stores a level in AS_GlobalCellIteratorObservable, broadcasts
// SelectionChanged and runs the pending Qt events, after which the test reads which page is
// current. The order of setup matters: levels go into the document first, then the observable is
// initialised with the scene and its composition order, and only then is the stack bound to the
// document and shown. The second half types an opacity into the drop-shadow page and compares the
// effect's value with the field's text.
class WindowEffectPanelStack : public EffectPanelTest {
protected:
    void Select(AS_DopeSheetLevelObj* level)
    {
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        QApplication::processEvents();
    }
};

TEST_F(WindowEffectPanelStack, EffectElementsShowTheirEffectsPanel)
{
    auto* ct = new FX_ColorTransform();
    AS_EffectLevel* colour = AddEffect(ct);
    auto* shadow = new FX_DropShadow();
    shadow->m_opacity = 1.0f;
    AS_EffectLevel* drop = AddEffect(shadow);
    AS_EffectLevel* clip = AddEffect(new FX_ClipEffect());
    AS_VectorGraphicLevelObj* element = doc.AddVector("Tree");
    AS_GlobalCellIteratorObservable.Initialize(doc.scene, doc.scene->GetSPCompositionOrder());

    std::unique_ptr<GUT_PropertyPanel> bar(new CScenePanelStack(nullptr, "ElementProperties"));
    auto* stack = dynamic_cast<CScenePanelStack*>(bar.get());
    ASSERT_NE(stack, nullptr);
    bar->Initialize(&doc);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));

    struct Row {
        AS_DopeSheetLevelObj* level;
        CScenePanelStack::Page page;
    } const rows[] = {
        {colour, CScenePanelStack::kColorTransform},
        {drop, CScenePanelStack::kDropShadow},
        {clip, CScenePanelStack::kNone},
        {element, CScenePanelStack::kElement},
        {drop, CScenePanelStack::kDropShadow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        Select(row.level);
        EXPECT_EQ(stack->CurrentPage(), row.page);
        // PanelOf may give null for a page without a panel; for such a row only the page number is
        // checked.
        if (GUT_PropertyPanel* shown = stack->PanelOf(row.page)) {
            EXPECT_TRUE(shown->isVisible());
            EXPECT_EQ(shown->GetWorkingDoc(), &doc);
        }
    }
    ASSERT_TRUE(dynamic_cast<FXUI_ColorTransform*>(stack->PanelOf(CScenePanelStack::kColorTransform)));
    // The last row selected drop, so this page is the current one and its field can take the focus
    // below.
    auto* panelOfDrop = dynamic_cast<FXUI_DropShadow*>(stack->PanelOf(CScenePanelStack::kDropShadow));
    ASSERT_NE(panelOfDrop, nullptr);
    auto* alpha = panelOfDrop->findChild<QLineEdit*>("_alphaLineEdit");
    EXPECT_EQ(alpha->text(), "255");

    // The hosted panel's own command, its undo and redo all show in it.
    alpha->setFocus(Qt::MouseFocusReason);
    VZ_WAIT_TRUE(alpha->hasFocus());
    alpha->selectAll();
    QTest::keyClicks(alpha, "90");
    QTest::keyClick(alpha, Qt::Key_Return);
    // m_opacity is a fraction, 1.0 showing as 255, so the comparison is made in the field's units
    // and not against an exact float.
    EXPECT_EQ(FXUI_DropShadow::ShownOpacity(shadow->m_opacity), 90);
    EXPECT_EQ(alpha->text(), "90");
    Undo().Undo();
    EXPECT_EQ(alpha->text(), "255");
    Undo().Redo();
    EXPECT_EQ(alpha->text(), "90");
    bar->Initialize(nullptr);
}

} // namespace
