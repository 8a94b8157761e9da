/*
 * Reads, stores and removes secrets through QtKeychain's jobs, whose asynchronous work is made to
 * look like a plain call. Read and Write set up a job on their stack and hand it to Run, which
 * waits for it in an event loop of its own.
 */
#include "export/web/EX_WebSecrets.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace {

const QString kService = QStringLiteral("Vorl Zask Studio");

QString Entry(const QString& key) { return QStringLiteral("WebUpload/") + key; }

// Runs a job to its end and tells whether it succeeded.
bool Run(QKeychain::Job& job, QString* error)
{
    // The callers own the job and read its result after it has finished, so it must not delete
    // itself.
    job.setAutoDelete(false);
    // Never a clear-text file beside the preferences.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Events are still handled during this wait, so other slots can run before Run returns.
    loop.exec();
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

} // namespace

QString EX_WebSecrets::Read(const QString& key, QString* error)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(Entry(key));
    if (!Run(job, error))
        return {};
    return job.textData();
}

bool EX_WebSecrets::Write(const QString& key, const QString& value, QString* error)
{
    if (value.isEmpty()) {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(Entry(key));
        QString why;
        if (Run(job, &why) || job.error() == QKeychain::EntryNotFound) // nothing stored is as good as removed
            return true;
        if (error)
            *error = why;
        return false;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(Entry(key));
    job.setTextData(value);
    return Run(job, error);
}
