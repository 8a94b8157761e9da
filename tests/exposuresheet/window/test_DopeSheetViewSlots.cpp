// Every action of target "DopeSheetView" reaches a slot of the window, or
// one that a later operation of the exposure sheet brings (listed here until
// it exists); update slots follow the router's naming with a GUT_CmdUI*.

#include "exposuresheet/window/CDopeSheetView.h"

#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CommandRouter.h"

#include <QDomDocument>
#include <QFile>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The command slots of operations still to come: elements, cells and
// exposures, the clipboard, sound and lip-sync, import and acquisition,
// thumbnails. An entry that exists on the window is an error until removed.
const std::set<std::string> kAwaited = {};

bool HasSlot(const QMetaObject& meta, const std::string& signature)
{
    return meta.indexOfSlot(QMetaObject::normalizedSignature(signature.c_str())) >= 0;
}

} // namespace

TEST(DopeSheetViewSlots, EveryActionOfTheWindowReachesASlotOrIsAwaited)
{
    QFile file(RM_CoreResource::RM_GetResourcePath(UT_String("actions.xml")).ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&file));
    const QMetaObject& meta = CDopeSheetView::staticMetaObject;
    const QDomNodeList actions = doc.elementsByTagName("action");
    std::set<std::string> built, awaitedSeen;
    for (int i = 0; i < actions.size(); ++i) {
        const QDomElement e = actions.at(i).toElement();
        if (e.attribute("target") != "DopeSheetView")
            continue;
        const std::string slot = e.attribute("slot").toStdString();
        if (kAwaited.count(slot)) {
            EXPECT_FALSE(HasSlot(meta, slot)) << slot << " exists now: drop it from the awaited list";
            awaitedSeen.insert(slot);
            continue;
        }
        ASSERT_TRUE(HasSlot(meta, slot)) << e.attribute("id").toStdString() << ": no slot " << slot;
        built.insert(slot);
        const std::string update = GUT_NullTarget::GenerateUpdateSlotName("1" + slot).substr(1);
        const QByteArray name = QByteArray::fromStdString(update.substr(0, update.find('(')));
        for (int m = 0; m < meta.methodCount(); ++m)
            if (meta.method(m).name() == name)
                EXPECT_EQ(meta.method(m).methodSignature().toStdString(), update) << slot;
    }
    EXPECT_EQ(awaitedSeen, kAwaited) << "an awaited slot no action uses";
    // The window's own commands all have their actions.
    for (const char* slot : {"OnChangeElementColor()", "OnDefaultElementColor()", "OnResetWidth()",
                             "OnDopeSheetShowLevelName()", "OnDopeSheetExposureWithText()", "OnEditCell()",
                             "OnSendSelectionToSLT()", "OnHideStaticLigthTable()", "OnHideVZTListBox()",
                             "OnDopeSheetShowBmp()", "OnUpdateallthumbnails()"})
        EXPECT_TRUE(built.count(slot)) << slot;
}
