// Program entry of Vorl Zask Studio.
//
// Start-up grows here in its fixed order as the subsystems land; today the
// program sets up the application identity, checks that its resources are
// in place, reports what it can do and exits.

#include "core/PL_Bundle.h"
#include "core/UT_String.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    try {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName("Vorl Zask Animation");
        QCoreApplication::setOrganizationDomain("vorlzask.example");
        QCoreApplication::setApplicationName("Vorl Zask Studio");

        const std::string resources = PL_Bundle::ResourceFolder();
        if (!std::filesystem::is_directory(resources))
            throw std::runtime_error("Resource folder not found: " + resources);

        std::printf("%s\n", UT_LoadString(UT_String("Vorl Zask Studio"), nullptr).utf8().c_str());
        std::printf("Resources: %s\n", resources.c_str());
        std::printf("The application window is not available yet; exiting.\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}
