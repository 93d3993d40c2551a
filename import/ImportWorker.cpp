/*
 * Runs the job's function behind a catch-all and reports the outcome twice, as 1 for success in
 * the job's result but 0 in the return code.
 */
#include "ImportWorker.h"

#include "foundation/ProgramLog.h"

int ImportWorkerProc(ImportWorkerJob *job)
{
    if (!job)
        return 1;
    bool ok = false;
    try {
        ok = job->importFunction && job->importFunction();
    } catch (...) {
        Utils::WriteLog(QString(job->logTag + QStringLiteral("::ImportWorkerProc")),
                        u"Unhandled import worker exception");
        ok = false;
    }
    job->result.store(ok ? 1 : 0);
    return ok ? 0 : 1;
}
