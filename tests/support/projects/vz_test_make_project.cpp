// Writes a project of many drawings for the journeys that open one:
//   vz_test_make_project <folder.vzpd> <drawings>
#include "support/projects/DrawingsProject.h"

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

// Registers the three configurations and a console message handler before the project is made.
// Exit status is 2 for bad arguments, 1 when the project could not be saved and 0 on success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text without a leading number, so "abc", "0" and "-3" all end here, while
    // "12x" passes as 12.
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: %s <folder.vzpd> <drawings>\n", argv[0]);
        return 2;
    }
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    UT_ConsoleMessageHandler console;
    UT_MsgHandlerSetter setter(&console);
    if (!vz_test::MakeDrawingsProject(argv[1], std::atoi(argv[2]))) {
        std::fprintf(stderr, "the project could not be saved in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
