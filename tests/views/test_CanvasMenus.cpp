// The canvas views' popup menu file: the two menus, every item a defined
// action, and every action answered by the drawing view (along the command
// chain) or the drawing tool manager (by name) with a well-formed update
// slot, except the commands a later part brings, listed here.
#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "views/canvas/CDrawingView.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QDomDocument>
#include <QFile>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Answered by the camera view alone.
const std::set<std::string> kCameraViewSlots = {"OnShowCurrentDrawingOnTop()"};
// The drawing commands the drawing tool manager does not answer yet.
const std::set<std::string> kAwaitedManagerSlots = {
    "OnFlipHorizontal()", "OnFlipVertical()", "OnRotate90CounterClockwise()", "OnRotate180()",
    "OnRotate90Clockwise()", "OnSendToFront()", "OnSendToBack()", "OnSendUpOneLayer()", "OnSendDownOneLayer()",
    "OnMergeXLayersTo1()", "OnMergeXLayersToN()", "OnGroupSelection()", "OnUnGroupSelection()",
    "OnBreakTextApart()", "OnCommandExtractCenterline()", "OnCommandSoftenEdges()", "OnCommandPencilToBrush()",
};

QDomDocument Read(const char* name)
{
    QFile f(RM_CoreResource::RM_GetResourcePath(UT_String(name)).ToQString());
    QDomDocument doc;
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(doc.setContent(&f)) << name;
    return doc;
}

struct Action {
    QString target, slot;
};

std::map<QString, Action> Actions()
{
    std::map<QString, Action> out;
    const QDomNodeList list = Read("actions.xml").elementsByTagName("action");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        out[e.attribute("id")] = Action{e.attribute("target"), e.attribute("slot")};
    }
    return out;
}

void Collect(const QDomElement& menu, QStringList& ids)
{
    for (QDomElement e = menu.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == "element")
            ids << e.attribute("action");
        else if (e.tagName() == "menu")
            Collect(e, ids);
    }
}

// The slot exists and an update slot of the generated name takes a GUT_CmdUI*.
void ExpectSlot(const QMetaObject& meta, const QByteArray& slot, const QString& id)
{
    EXPECT_GE(meta.indexOfSlot(QMetaObject::normalizedSignature(slot.constData()).constData()), 0)
        << id.toStdString() << ": no " << slot.constData() << " on " << meta.className();
    const std::string update = GUT_NullTarget::GenerateUpdateSlotName("1" + slot.toStdString()).substr(1);
    const QByteArray name = QByteArray::fromStdString(update.substr(0, update.find('(')));
    for (int i = 0; i < meta.methodCount(); ++i)
        if (meta.method(i).name() == name)
            EXPECT_EQ(meta.method(i).methodSignature().toStdString(), update) << id.toStdString();
}

TEST(CanvasMenus, TheDrawingAndCameraMenusNameActionsTheViewsAnswer)
{
    const QDomDocument doc = Read("canvas_popup_menus.xml");
    std::map<QString, QStringList> menus;
    for (QDomElement m = doc.documentElement().firstChildElement("menu"); !m.isNull();
         m = m.nextSiblingElement("menu"))
        Collect(m, menus[m.attribute("text")]);
    ASSERT_EQ(menus.size(), 2u);
    ASSERT_GE(menus["drawing"].size(), 30);
    ASSERT_GE(menus["camera"].size(), 15);

    const std::map<QString, Action> actions = Actions();
    std::set<std::string> awaitedSeen;
    for (const auto& [menu, ids] : menus)
        for (const QString& id : ids) {
            SCOPED_TRACE(menu.toStdString() + ": " + id.toStdString());
            const auto found = actions.find(id);
            ASSERT_NE(found, actions.end()) << "no action";
            const QByteArray slot = found->second.slot.toLatin1();
            if (found->second.target == "DrawingToolManager") {
                if (kAwaitedManagerSlots.count(slot.toStdString())) {
                    awaitedSeen.insert(slot.toStdString());
                    continue;
                }
                ExpectSlot(DT_DrawingToolManager::staticMetaObject, slot, id);
                continue;
            }
            EXPECT_TRUE(found->second.target.isEmpty()) << "view commands go along the command chain";
            if (menu == "camera" && kCameraViewSlots.count(slot.toStdString()))
                continue;
            ExpectSlot(CDrawingView::staticMetaObject, slot, id);
        }
    EXPECT_EQ(awaitedSeen, kAwaitedManagerSlots);
    // The drawing view's own command is in both menus.
    EXPECT_TRUE(menus["drawing"].contains("OnShowSceneBGColor"));
    EXPECT_TRUE(menus["camera"].contains("OnShowSceneBGColor"));
}

} // namespace
