/*
 * Loads the CUPS client library on first use and turns a print job into a list of named options
 * plus one call that queues the file. The bound functions sit in a single object shared by the
 * availability test and the submission. Failures come back as job id 0 with a text, not as
 * exceptions.
 */
#include "export/print/EX_PrintQueue.h"

#include <QLibrary>

#include <vector>

namespace {

// Mirrors the library's own option record. Both pointers must stay in this order, since the
// library allocates and reads the array itself.
struct CupsOption {
    char* name;
    char* value;
};

using AddOption = int (*)(const char*, const char*, int, CupsOption**);
using FreeOptions = void (*)(int, CupsOption*);
using PrintFile = int (*)(const char*, const char*, const char*, int, CupsOption*);
using LastErrorString = const char* (*)();

struct Cups {
    Cups()
    {
        library.setFileNameAndVersion(QStringLiteral("cups"), 2);
        if (!library.load())
            return;
        addOption = reinterpret_cast<AddOption>(library.resolve("cupsAddOption"));
        freeOptions = reinterpret_cast<FreeOptions>(library.resolve("cupsFreeOptions"));
        printFile = reinterpret_cast<PrintFile>(library.resolve("cupsPrintFile"));
        lastError = reinterpret_cast<LastErrorString>(library.resolve("cupsLastErrorString"));
    }
    // The error text function is left out on purpose of this test: Submit has a fallback sentence
    // for it.
    bool Ready() const { return addOption && freeOptions && printFile; }

    QLibrary library;
    AddOption addOption = nullptr;
    FreeOptions freeOptions = nullptr;
    PrintFile printFile = nullptr;
    LastErrorString lastError = nullptr;
};

Cups& Library()
{
    // Built once, so a failed load is remembered until the program ends.
    static Cups cups;
    return cups;
}

} // namespace

bool EX_PrintQueue::Available() { return Library().Ready(); }

int EX_PrintQueue::Submit(const Job& job, QString* error)
{
    Cups& cups = Library();
    if (!cups.Ready()) {
        if (error)
            *error = QStringLiteral("the CUPS client library is not installed");
        return 0;
    }
    if (job.printer.isEmpty()) {
        if (error)
            *error = QStringLiteral("no printer");
        return 0;
    }
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    pairs.emplace_back("copies", QByteArray::number(job.copies < 1 ? 1 : job.copies));
    // Collation matters only for copies the queue makes itself.
    if (job.copies > 1)
        pairs.emplace_back("collate", job.collate ? "true" : "false");
    pairs.emplace_back("sides", job.sides.toLatin1());
    pairs.emplace_back("print-color-mode", job.colour ? "color" : "monochrome");
    if (!job.media.isEmpty())
        pairs.emplace_back("media", job.media.toLatin1());
    // The list must start as null with count 0; each call may move the array and returns the new
    // count. One copy without media gives three options, two copies with media give five.
    CupsOption* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : pairs)
        count = cups.addOption(name.constData(), value.constData(), count, &options);
    const int id = cups.printFile(job.printer.toLocal8Bit().constData(), job.file.toLocal8Bit().constData(),
                                  job.title.toUtf8().constData(), count, options);
    // The array belongs to the library and is released by it, whether or not the job was accepted.
    cups.freeOptions(count, options);
    if (id == 0 && error)
        *error = cups.lastError ? QString::fromLocal8Bit(cups.lastError()) : QStringLiteral("the job was refused");
    return id;
}
