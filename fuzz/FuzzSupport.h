#pragma once
// Shared set-up of the fuzz harnesses. Each harness defines
//   int LLVMFuzzerTestOneInput(const uint8_t*, size_t)  (extern "C")
//   std::vector<std::string> FuzzSeeds()
// FuzzSeeds returns inputs made by the project's own writers; the fuzz
// programs write them out when VZ_FUZZ_WRITE_SEEDS names a folder, and the
// replay tests feed them before the corpus files.
//
// Every harness runs inside one private folder per process (its XDG folders,
// the cache and every project it makes): "/tmp/vzfuzz-<8 digits>", always the
// same length, so paths stored in seeds can be moved to another process's
// folder by replacing the digits (see Relocate).

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAnimationSetObj;
class QCoreApplication;

std::vector<std::string> FuzzSeeds();

// A harness that needs widgets defines this to make a QApplication; the
// others get a QGuiApplication.
extern "C" __attribute__((weak)) QCoreApplication* VzFuzzMakeApplication(int& argc, char** argv);

namespace vzfuzz {

// Called once before any input (QGuiApplication on the offscreen platform,
// private folders, the product configuration).
void Init();

// The process's private folder, without a trailing "/".
const std::string& Root();
// A fresh empty folder under Root() (earlier ones of the same name are wiped).
std::string FreshFolder(const std::string& name);

// Copies a folder tree (to is replaced).
void CopyTree(const std::string& from, const std::string& to);

// Replaces every stored form (UTF-8 and UTF-16LE) of another process's root
// folder in bytes with this process's root.
std::string Relocate(std::string bytes);

// The bytes of a memory file.
std::string BytesOf(const DB_MemFile& file);
// Writes a record into a memory file with the store's default settings.
std::string Encode(const std::function<void(CPersistentStore&)>& write, bool singleStream = true);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// A new open project (current scene, default palette and pens), the open one
// until the next call. Null before the first call.
CAnimationSetObj* NewProject();
CAnimationSetObj* Project();
// Stores the project into folder and performs the save log; true on success.
bool SaveProject(CAnimationSetObj& project, const std::string& folder);

// Runs f; DB_Exception (the documented answer to damaged input) is swallowed.
template <class F>
bool Guard(F&& f)
{
    try {
        f();
        return true;
    } catch (const DB_Exception&) {
        return false;
    }
}

} // namespace vzfuzz
