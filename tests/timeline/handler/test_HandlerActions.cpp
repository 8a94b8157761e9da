// The actions file and the timeline's command handler agree both ways: every
// action of target "TimeLine" names a command slot the handler has (and an
// update slot of the generated name takes a GUT_CmdUI*), and every command
// slot of the handler has an action. The tracks view's own context items
// are among them.

#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"

#include <QDomDocument>
#include <QFile>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

struct Entry {
    std::string target;
    std::string slot;
};

std::map<std::string, Entry> ActionsOfFile()
{
    QFile file(RM_CoreResource::RM_GetResourcePath(UT_String("actions.xml")).ToQString());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(&file));
    std::map<std::string, Entry> out;
    const QDomNodeList list = doc.elementsByTagName("action");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        EXPECT_TRUE(out.emplace(e.attribute("id").toStdString(),
                                Entry{e.attribute("target").toStdString(), e.attribute("slot").toStdString()})
                        .second)
            << e.attribute("id").toStdString();
    }
    return out;
}

// The handler's own slots (none come from its base), split into commands and update slots.
void HandlerSlots(std::set<std::string>& commands, std::set<std::string>& updates)
{
    const QMetaObject& meta = TL_TimelineCommandHandlerQT::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Public)
            continue;
        const std::string signature = m.methodSignature().toStdString();
        if (m.parameterCount() == 0)
            commands.insert(signature);
        else
            updates.insert(signature);
    }
}

} // namespace

TEST(HandlerActions, EveryTimeLineActionNamesAHandlerSlotAndEveryCommandSlotHasAnAction)
{
    std::set<std::string> commands;
    std::set<std::string> updates;
    HandlerSlots(commands, updates);
    // The hundred commands of the timeline.
    ASSERT_EQ(commands.size(), 100u);

    std::set<std::string> named;
    for (const auto& [id, entry] : ActionsOfFile()) {
        if (entry.target != "TimeLine")
            continue;
        SCOPED_TRACE(id);
        EXPECT_TRUE(commands.count(entry.slot)) << "no command slot " << entry.slot;
        named.insert(entry.slot);
        // When the generated update slot exists, it takes the record.
        const std::string update = GUT_NullTarget::GenerateUpdateSlotName("1" + entry.slot).substr(1);
        const std::string name = update.substr(0, update.find('('));
        for (const std::string& u : updates)
            if (u.substr(0, u.find('(')) == name)
                EXPECT_EQ(u, update);
    }
    for (const std::string& slot : commands)
        EXPECT_TRUE(named.count(slot)) << "no action for " << slot;

    // Every update slot belongs to a command slot of the same phrase.
    for (const std::string& u : updates) {
        SCOPED_TRACE(u);
        EXPECT_EQ(u.substr(u.find('(')), "(GUT_CmdUI*)");
        bool owned = false;
        for (const std::string& c : commands)
            owned = owned || GUT_NullTarget::GenerateUpdateSlotName("1" + c).substr(1) == u;
        EXPECT_TRUE(owned) << "an update slot of no command";
    }
}

TEST(HandlerActions, TheTracksViewsItemsAreHandlerActions)
{
    const std::map<std::string, Entry> actions = ActionsOfFile();
    // The tracks view's own items, beside the selection's.
    for (const char* id : {"interactiveplaybackChangecurrentframe", "playbackrangeFree", "playbackrangeAutomaticfit",
                           "changeplaybackstartframe", "changeplaybackendframe", "showsoundwaveforms",
                           "SoundPlaybackSP", "SoundScrubbingSP"}) {
        SCOPED_TRACE(id);
        const auto it = actions.find(id);
        ASSERT_NE(it, actions.end());
        EXPECT_EQ(it->second.target, "TimeLine");
    }
}
