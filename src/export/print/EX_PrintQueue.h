#pragma once
// Hands a finished PDF to a print queue of the system's print service
// (CUPS). The client library is opened at run time, so a machine without it
// still runs the program: the submission then fails and says so.

#include <QString>

class EX_PrintQueue {
public:
    struct Job {
        QString printer; // queue name
        QString file;    // the PDF to print
        QString title;
        int copies = 1;
        bool collate = false;
        // "one-sided", "two-sided-long-edge" or "two-sided-short-edge"
        QString sides = QStringLiteral("one-sided");
        bool colour = true;
        QString media; // the page size's key, empty for the queue's default
    };
    // The job id, 0 when the job could not be queued (error then says why).
    static int Submit(const Job& job, QString* error = nullptr);
    static bool Available();
};
