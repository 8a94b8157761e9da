// The validate-drawings dialog over update records of every state: the two
// column texts, the initial checks, select all and clear all, and what OK
// and Cancel leave in the records' update flags.
#include "DialogTestSupport.h"

#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/project/CAnimationSetObj.h"
#include "document/templates/TB_TemplateNode.h"
#include "exposuresheet/dialogs/DS_ValidateDrawingsDlg.h"

#include <QCheckBox>
#include <QTreeWidget>

#include <memory>

namespace {

// A library entry whose content has moved on to a known version.
class VersionedNode : public TB_TemplateNode {
public:
    // Drawing records are judged against the version given here, so a record carrying 7 counts as
    // up to date with walk, while one carrying 6 shows as modified.
    VersionedNode(const char* name, int version, TB_Node* parent)
        : TB_TemplateNode(UT_Id(), UT_String(name), parent), m_version(version)
    {
    }
    UT_Id GetVersionId() const override { return UT_Id(m_version); }

private:
    int m_version;
};

// Five records cover the states the dialog tells apart: plain, modified drawing, outdated version,
// new, and a template id that this fixture inserts nowhere. The tests compare rows and flags by
// position, so the order of the Add calls matters.
class WindowValidateDrawings : public DialogTest {
protected:
    WindowValidateDrawings()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        auto* manager = dynamic_cast<AS_MediaManager*>(project->GetMediaManager());
        EXPECT_NE(manager, nullptr);
        // gtest's ASSERT macros cannot be used in a constructor, so the failed expectation is
        // followed by a null check that keeps the insertion from dereferencing null.
        if (manager != nullptr)
            manager->InsertTemplateNode(&walk);
        // drawing id, version recorded, drawing name, template drawing name, modified, new, template
        Add(1, 7, "d1", "t1", false, false, walk.GetId());
        Add(2, 7, "d2", "t2", true, false, walk.GetId());
        // Version 6 against the library's 7 puts "(Modified)" in the second column, although the
        // record's own modified flag is false.
        Add(3, 6, "d3", "t3", false, false, walk.GetId());
        Add(4, 7, "d4", "t4", false, true, walk.GetId());
        // This id is not walk's, so the expected text has no path between "in" and "(Modified)".
        Add(5, 7, "d5", "t5", false, false, UT_Id(12345));
    }
    ~WindowValidateDrawings() override
    {
        // The manager was handed the address of a fixture member, so the entry is taken out in the
        // destructor body, while walk still exists.
        if (auto* manager = dynamic_cast<AS_MediaManager*>(project->GetMediaManager()))
            manager->RemoveTemplateNode(walk.GetId());
        // The open project is cleared before the unique_ptr member deletes it, so the static
        // setting does not keep a dangling pointer.
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    void Add(int drawing, int version, const char* name, const char* templateName, bool modified, bool isNew,
             const UT_Id& templ)
    {
        records.AddInfo(DD_DrawingUpdateInfo(AS_CommonLevelId(1), DopeSheetDrawingId(drawing), templ, UT_Id(version),
                                             UT_String(name), UT_String(templateName), UT_Id(100 + drawing),
                                             modified, isNew, true));
    }
    // Authorised flags in record order, which is also the row order the expected vectors use.
    std::vector<bool> Flags() const
    {
        std::vector<bool> out;
        for (auto it = records.Begin(); it != records.End(); ++it)
            out.push_back(it->m_authorised);
        return out;
    }
    // A check state other than Checked, a partial one included, reads as false.
    static std::vector<bool> Checks(QTreeWidget* list)
    {
        std::vector<bool> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->checkState(0) == Qt::Checked);
        return out;
    }

    // Members are initialised in declaration order, so root has to stand before walk, which takes
    // its address as parent.
    TB_Node root{UT_Id(), UT_String("Local")};
    VersionedNode walk{"walk", 7, &root};
    std::unique_ptr<CAnimationSetObj> project;
    DD_DrawingUpdateInfoCol records;
};

TEST_F(WindowValidateDrawings, EachRecordStateGivesItsTextsAndInitialCheck)
{
    DS_ValidateDrawingsDlg dlg(records, nullptr);
    auto* list = Child<QTreeWidget>(dlg, "m_listView");
    ASSERT_EQ(list->topLevelItemCount(), 5);
    const std::pair<const char*, const char*> texts[] = {
        {"d1", "t1 in Local/walk"},
        {"d2 (Modified)", "t2 in Local/walk"},
        {"d3", "t3 in Local/walk (Modified)"},
        {"d4", "t4 in Local/walk (New)"},
        {"d5", "t5 in  (Modified)"},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(0).toStdString(), texts[i].first);
        EXPECT_EQ(list->topLevelItem(i)->text(1).toStdString(), texts[i].second);
    }
    // The modified drawing d2 and the new template drawing d4 start unchecked. An outdated version
    // (d3) or an unresolved template (d5) does not clear the check.
    EXPECT_EQ(Checks(list), (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(WindowValidateDrawings, OKWritesTheChecksIntoTheRecords)
{
    struct Case {
        const char* what;
        const char* button; // clicked first, or null
        int toggled;        // row toggled with the space bar, or -1
        bool colours;
        std::vector<bool> flags;
    };
    const Case cases[] = {
        {"as listed", nullptr, -1, false, {true, false, true, false, true}},
        {"select all", "m_selectAllButton", -1, true, {true, true, true, true, true}},
        {"clear all", "m_clearAllButton", -1, false, {false, false, false, false, false}},
        {"clear all, then one", "m_clearAllButton", 3, false, {false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's OK has written into these same records, so the flags are set back to
        // true first. The iterator gives const access, hence the cast.
        for (auto it = records.Begin(); it != records.End(); ++it)
            const_cast<DD_DrawingUpdateInfo&>(*it).m_authorised = true;
        DS_ValidateDrawingsDlg dlg(records, nullptr);
        auto* list = Child<QTreeWidget>(dlg, "m_listView");
        const int result = Run(dlg, [&] {
            if (c.button != nullptr)
                QTest::mouseClick(Child<QPushButton>(dlg, c.button), Qt::LeftButton);
            // The space bar acts on the current item of the focused list, so both are set first.
            // After clear all, toggling row 3 leaves only the fourth flag true.
            if (c.toggled >= 0) {
                list->setFocus();
                list->setCurrentItem(list->topLevelItem(c.toggled));
                QTest::keyClick(list, Qt::Key_Space);
            }
            // A check box reacts only over its box and label. A point near the left edge hits the
            // box even when the widget is stretched, where the default click at the centre might
            // miss.
            if (c.colours)
                QTest::mouseClick(Child<QCheckBox>(dlg, "m_updateColorsCheckBox"), Qt::LeftButton, {},
                                  QPoint(5, 5));
            ClickOK(dlg);
        });
        // Run gives back the dialog result: 1 is QDialog::Accepted, and the 0 expected after
        // Cancel is QDialog::Rejected.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Flags(), c.flags);
        EXPECT_EQ(dlg.GetUpdateColor(), c.colours);
    }
}

TEST_F(WindowValidateDrawings, CancelLeavesEveryRecordMarked)
{
    DS_ValidateDrawingsDlg dlg(records, nullptr);
    EXPECT_EQ(Run(dlg, [&] {
        // Clearing the checks first gives Cancel something to discard: had the clicks gone
        // straight to the records, all five flags would be false.
        QTest::mouseClick(Child<QPushButton>(dlg, "m_clearAllButton"), Qt::LeftButton);
        ClickCancel(dlg);
    }), 0);
    EXPECT_EQ(Flags(), std::vector<bool>(5, true));
}

} // namespace
