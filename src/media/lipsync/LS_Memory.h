// The lip-sync recogniser's run-scoped memory arena, its console reporting
// and its file-name helpers.
//
// The recogniser is a layer of free functions over module state. One
// LipsyncMemoryManager lives for one lip-sync run: every recogniser
// allocation of the run is a block of its list, and when it closes it first
// puts every recogniser module back to its defaults, then frees whatever
// blocks are left, so nothing of one run leaks into the next.
//
// Errors never end the process: Error() with a status above 0 prints the
// report and throws LipsyncException (status and message); the arena's close
// still runs as the exception passes it.
//
// One arena at a time, GUI thread only (m_instance makes the recogniser
// non-re-entrant). No recogniser object may outlive the arena it came from.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace lipsync {

// A fatal recogniser error: the status of the report and its message
// (formatted, without the program-name prefix).
class LipsyncException : public std::runtime_error
{
public:
    LipsyncException(int status, const std::string& message)
        : std::runtime_error(message), m_status(status) {}
    int Status() const { return m_status; }

private:
    int m_status;
};

class LipsyncMemoryManager
{
public:
    // Opens the run's arena; a second one while a run is open is refused
    // (LipsyncException, status 999) and leaves the first alone.
    LipsyncMemoryManager();
    ~LipsyncMemoryManager();
    LipsyncMemoryManager(const LipsyncMemoryManager&) = delete;
    LipsyncMemoryManager& operator=(const LipsyncMemoryManager&) = delete;

    // The arena of the running lip-sync run, or null outside one.
    static LipsyncMemoryManager* m_instance;

    // A block of n bytes at the head of the list (null when the system has
    // none to give).
    void* malloc(unsigned long n);
    // count x size bytes, zero-filled (null on overflow or failure).
    void* calloc(unsigned long count, unsigned long size);
    // A new block of n bytes holding the first min(old size, n) bytes of p;
    // p is released. realloc(nullptr, n) is malloc(n).
    void* realloc(void* p, unsigned long n);
    // Releases p (nothing for null).
    void free(void* p);
    // Unlinks the block (searching from the head, newest first) and frees
    // it. A block that is not in the list is left alone: it was already
    // released, or never came from this arena.
    void Dealloc(void* p);

    // Blocks in the list and bytes they hold (for tests and diagnostics).
    std::size_t BlockCount() const;
    std::size_t BytesHeld() const;

private:
    struct Block;
    Block* m_head = nullptr;
};

// The base of recogniser objects whose own storage lives in the current
// arena. Creating one with no arena open is a fatal error (status 2).
class LipsyncMemoryManagerObject
{
public:
    static void* operator new(std::size_t n);
    static void operator delete(void* p) noexcept;
};

// Allocation through the current arena; null when none is open or it fails.
void* ArenaMalloc(unsigned long n);
void* ArenaCalloc(unsigned long count, unsigned long size);
void ArenaFree(void* p);

// The recogniser's report. The format is copied character by character:
// "%c", "%d", "%e", "%f" and "%s" take the next argument ("%e" and "%f" a
// double, "%ld" a long); after "%" any other letter is dropped without
// taking one, and "%%" gives "%".
// Status 0 or below: "<program>: WARNING <message>\n" on standard output,
// flushed; the caller goes on. Status above 0: "<program>: ERROR <message>"
// then "\nABORTED [<status>]\n" on standard error, then LipsyncException.
void Error(int status, const char* format, ...);
// The message alone, formatted by the same rules.
std::string FormatReport(const char* format, ...);

// Stores the argument list; its first entry is the program name of the
// reports (the recogniser runs as "nul").
void InitShell(int count, const char* const* arguments);
// The program name of the reports ("nul" while none is set).
const char* ProgramName();
void ResetShellModule();

// File-name helpers ("/" separates folders).
// The part after the last "/".
std::string& NameOf(const std::string& path, std::string& out);
// The path without the part from the last "." of its name.
std::string& BaseOf(const std::string& path, std::string& out);
// Up to and including the last "/", or empty.
std::string& PathOf(const std::string& path, std::string& out);
// After the last "." of the name, or empty.
std::string& ExtnOf(const std::string& path, std::string& out);
// The folder (null: the file's own folder) with "/" added when it lacks one,
// the file's base name, then "." and the extension (null: the file's own)
// when that is not empty.
std::string& MakeFN(const std::string& file, const char* folder, const char* extension,
                    std::string& out);

// Puts every recogniser module back to its defaults (the arena's close runs
// it before freeing its blocks).
void RestoreModuleDefaults();

} // namespace lipsync
