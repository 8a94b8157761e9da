/*
 * Hands out memory from a singly linked list of blocks, formats the recogniser's reports and takes
 * file names apart. The Arena functions and the operators of LipsyncMemoryManagerObject look up
 * the open manager at the moment of the call. Both calloc and realloc get their storage from
 * malloc, the one place where a block enters the list, and Dealloc takes single blocks out again.
 * Error and FormatReport share vformat, and Error takes its prefix from the argument list that
 * InitShell keeps.
 */
#include "media/lipsync/LS_Memory.h"

#include "media/lipsync/LS_Decoder.h"
#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_HModel.h"
#include "media/lipsync/LS_Network.h"
#include "media/lipsync/LS_ParmData.h"
#include "media/lipsync/LS_RecState.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace lipsync {

// The header before the caller's bytes: the next block and the size. Kept at
// 16 bytes so the caller's bytes stay aligned for any type.
struct alignas(16) LipsyncMemoryManager::Block
{
    Block* next;
    unsigned long size;
};

LipsyncMemoryManager* LipsyncMemoryManager::m_instance = nullptr;

LipsyncMemoryManager::LipsyncMemoryManager()
{
    // The recogniser's module state belongs to one run at a time.
    if (m_instance)
        Error(999, "LipsyncMemoryManager: A lip-sync run is already in progress");
    // Set after the check: when Error throws, this object was never fully constructed, so its
    // destructor does not run and the open run keeps its pointer.
    m_instance = this;
}

LipsyncMemoryManager::~LipsyncMemoryManager()
{
    // Module state first: it may still point into the blocks freed below.
    RestoreModuleDefaults();
    while (m_head) {
        // The link is read before the block goes, as it lies inside the memory being freed.
        Block* next = m_head->next;
        std::free(m_head);
        m_head = next;
    }
    if (m_instance == this)
        m_instance = nullptr;
}

void* LipsyncMemoryManager::malloc(unsigned long n)
{
    // The header is added to the request, so a size too close to the largest value would wrap
    // round to a tiny allocation.
    if (n > std::numeric_limits<unsigned long>::max() - sizeof(Block))
        return nullptr;
    Block* b = static_cast<Block*>(std::malloc(sizeof(Block) + n));
    if (!b)
        return nullptr;
    b->next = m_head;
    b->size = n;
    m_head = b;
    // The caller's pointer lies just past the header; stepping back one Block finds the header
    // again, as realloc and Dealloc do.
    return b + 1;
}

void* LipsyncMemoryManager::calloc(unsigned long count, unsigned long size)
{
    // Dividing tests the product without computing it: with a largest value of 4294967295, a count
    // of 65536 and a size of 65536 are refused, since 65536 is above 65535.
    if (size != 0 && count > std::numeric_limits<unsigned long>::max() / size)
        return nullptr;
    void* p = malloc(count * size);
    if (p)
        std::memset(p, 0, count * size);
    return p;
}

// Copies into a fresh block instead of resizing in place, so the bytes move even when n is smaller
// than the old size. When no new block can be had, null comes back and p stays valid and linked.
void* LipsyncMemoryManager::realloc(void* p, unsigned long n)
{
    void* q = malloc(n);
    if (!q || !p)
        return q;
    const unsigned long old = (static_cast<Block*>(p) - 1)->size;
    std::memcpy(q, p, old < n ? old : n);
    Dealloc(p);
    return q;
}

void LipsyncMemoryManager::free(void* p)
{
    if (p)
        Dealloc(p);
}

void LipsyncMemoryManager::Dealloc(void* p)
{
    if (!p)
        return;
    Block* target = static_cast<Block*>(p) - 1;
    // Walking a pointer to the link, not to the block, makes removing the head the same assignment
    // as removing a later block. The loop compares addresses and does not read the target's
    // header.
    Block** link = &m_head;
    while (*link && *link != target)
        link = &(*link)->next;
    // Freeing a block that is not ours would free it twice (a block of a
    // closed run) or free foreign memory.
    if (!*link)
        return;
    *link = target->next;
    std::free(target);
}

std::size_t LipsyncMemoryManager::BlockCount() const
{
    std::size_t n = 0;
    for (const Block* b = m_head; b; b = b->next)
        ++n;
    return n;
}

// Sums the sizes asked for; the headers are not counted.
std::size_t LipsyncMemoryManager::BytesHeld() const
{
    std::size_t n = 0;
    for (const Block* b = m_head; b; b = b->next)
        n += b->size;
    return n;
}

void* ArenaMalloc(unsigned long n)
{
    return LipsyncMemoryManager::m_instance ? LipsyncMemoryManager::m_instance->malloc(n) : nullptr;
}

void* ArenaCalloc(unsigned long count, unsigned long size)
{
    return LipsyncMemoryManager::m_instance ? LipsyncMemoryManager::m_instance->calloc(count, size)
                                            : nullptr;
}

void ArenaFree(void* p)
{
    // Outside a run the arena's close has already released every block.
    if (LipsyncMemoryManager::m_instance)
        LipsyncMemoryManager::m_instance->free(p);
}

void* LipsyncMemoryManagerObject::operator new(std::size_t n)
{
    void* p = ArenaMalloc(n);
    if (!p)
        Error(2, "LipsyncMemoryManager: Cannot allocate %d bytes", int(n));
    return p;
}

void LipsyncMemoryManagerObject::operator delete(void* p) noexcept
{
    ArenaFree(p);
}

namespace {

// Holds copies, so the array given to InitShell may go afterwards. ProgramName returns a pointer
// into the first entry, which holds until the list next changes.
std::vector<std::string> s_arguments;

// Knows no width or precision: in "%5d" the 5 is dropped as the letter after the percent sign and
// the d is then copied as text, with no argument taken.
std::string vformat(const char* format, va_list args)
{
    std::string out;
    if (!format)
        return out;
    // Room for the longest number: the largest double under "%f" has a sign, 309 digits, the point
    // and six decimals, 317 characters. Strings are appended directly and need no room here.
    char buf[512];
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out += *f;
            continue;
        }
        const char c = *++f;
        // A percent sign at the very end: leaving here keeps the loop's own step from running past
        // the terminator.
        if (!c)
            break;
        switch (c) {
        case 'c':
            out += char(va_arg(args, int));
            break;
        case 'd':
            std::snprintf(buf, sizeof buf, "%d", va_arg(args, int));
            out += buf;
            break;
        case 'e':
            std::snprintf(buf, sizeof buf, "%e", va_arg(args, double));
            out += buf;
            break;
        case 'f':
            std::snprintf(buf, sizeof buf, "%f", va_arg(args, double));
            out += buf;
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            out += s ? s : "(null)";
            break;
        }
        case 'l':
            // A long: "%ld" takes its argument rather than dropping the
            // letter and printing a stray "d".
            if (f[1] == 'd') {
                ++f;
                std::snprintf(buf, sizeof buf, "%ld", va_arg(args, long));
                out += buf;
            }
            break;
        case '%':
            out += '%';
            break;
        default:
            break;  // any other letter is dropped, taking no argument
        }
    }
    return out;
}

} // namespace

std::string FormatReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    return s;
}

void Error(int status, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = vformat(format, args);
    va_end(args);

    // Flushed first, so that text already printed there comes out before a report on standard
    // error.
    std::fflush(stdout);
    if (status <= 0) {
        std::fprintf(stdout, "%s: WARNING %s\n", ProgramName(), message.c_str());
        std::fflush(stdout);
        return;
    }
    std::fprintf(stderr, "%s: ERROR %s", ProgramName(), message.c_str());
    std::fprintf(stderr, "\nABORTED [%d]\n", status);
    std::fflush(stderr);
    throw LipsyncException(status, message);
}

void InitShell(int count, const char* const* arguments)
{
    s_arguments.clear();
    // A null array gives an empty list; a null entry becomes an empty string, so later entries
    // keep their positions.
    for (int i = 0; i < count && arguments; ++i)
        s_arguments.emplace_back(arguments[i] ? arguments[i] : "");
}

const char* ProgramName()
{
    return s_arguments.empty() ? "nul" : s_arguments.front().c_str();
}

void ResetShellModule()
{
    s_arguments.clear();
}

std::string& NameOf(const std::string& path, std::string& out)
{
    const auto slash = path.rfind('/');
    out = slash == std::string::npos ? path : path.substr(slash + 1);
    return out;
}

std::string& BaseOf(const std::string& path, std::string& out)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" comes back whole, while "a.b/c.wav"
    // gives "a.b/c".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        out = path.substr(0, dot);
    else
        out = path;
    return out;
}

std::string& PathOf(const std::string& path, std::string& out)
{
    const auto slash = path.rfind('/');
    out = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return out;
}

std::string& ExtnOf(const std::string& path, std::string& out)
{
    std::string name;
    NameOf(path, name);
    const auto dot = name.rfind('.');
    out = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    return out;
}

std::string& MakeFN(const std::string& file, const char* folder, const char* extension,
                    std::string& out)
{
    // Built apart and assigned to out at the end, so out may be the same string as file.
    std::string result;
    if (folder)
        result = folder;
    else
        PathOf(file, result);
    if (!result.empty() && result.back() != '/')
        result += '/';
    std::string name, base, ext;
    NameOf(file, name);
    BaseOf(name, base);
    result += base;
    // Empty and null differ: for "x/a.b.wav" with a null folder, a null extension gives
    // "x/a.b.wav", an empty one "x/a.b" and "lab" gives "x/a.b.lab".
    if (extension)
        ext = extension;
    else
        ExtnOf(file, ext);
    if (!ext.empty())
        result += "." + ext;
    out = result;
    return out;
}

void RestoreModuleDefaults()
{
    ResetDecoderModule();
    ResetDecoderState();
    ResetModelModule();
    ResetNetworkModule();
    ResetFrontEndModule();
    ResetLabelModule();
    ResetModelReaderModule();
    ResetNetParserModule();
    // From here on ProgramName gives "nul" again.
    ResetShellModule();
    ResetSignalModule();
    ResetParmDataModule();
}

} // namespace lipsync
