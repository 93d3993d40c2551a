#pragma once

// The worker thread's frame: runs the import function, keeps its result, and turns an
// exception that leaves it into a logged failure.

#include <QString>

#include <atomic>
#include <functional>

struct ImportWorkerJob
{
    QString logTag; // the dialog class, "CImportExcelDlg"
    std::function<bool()> importFunction;
    std::atomic<int> result{0}; // 1 success, 0 failure; read once the worker has ended
};

// 0 on success, 1 on failure or without a job.
int ImportWorkerProc(ImportWorkerJob *job);
