// The canvas library comes in two builds: the first for every x86-64
// processor, the second (glibc-hwcaps/x86-64-v3) for processors with AVX2,
// taken by the dynamic loader where it can run. The test program runs once as
// the loader chooses and once with the second build masked out
// (canvas_baseline); this checks that each run has the build it is meant to
// test, so that the golden frames are really drawn by both.

#include "canvas/software/SR_BitMapCanvas.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

std::string LoadedCanvasLibrary()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&SR_ShadeFrame), &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

} // namespace

TEST(SoftwareRasterBuilds, TheRunHasTheBuildItTests)
{
    const std::string path = LoadedCanvasLibrary();
    ASSERT_NE(path.find("libvz_canvas.so"), std::string::npos) << path;
    const bool second = path.find("/glibc-hwcaps/x86-64-v3/") != std::string::npos;
    const char* expected = std::getenv("VZ_CANVAS_BUILD");
    if (expected && std::string(expected) == "baseline") {
        EXPECT_FALSE(second) << path;
        return;
    }
#if defined(VZ_CANVAS_X86_64_V3) && defined(__x86_64__)
    // The loader takes the second build wherever the processor can run it.
    __builtin_cpu_init();
    EXPECT_EQ(second, __builtin_cpu_supports("x86-64-v3") != 0) << path;
#else
    EXPECT_FALSE(second) << path;
#endif
}
