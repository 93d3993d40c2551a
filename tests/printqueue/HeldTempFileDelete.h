#pragma once

// Holds the delete of one of a job's files, as a busy disk holds an unlink, until the test
// lets it go (the hang guard lets it go in the end).

#include "printqueue/VantaPrintJob.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <semaphore>

struct HeldTempFileDelete
{
    explicit HeldTempFileDelete(const QString &held)
    {
        VantaPrintJob::setTempFileDeleteHook([this, held](const QString &path) {
            if (path != held)
                return;
            deleting.release();
            guardFired = !letGo.try_acquire_for(std::chrono::seconds(20));
        });
    }
    ~HeldTempFileDelete() { VantaPrintJob::setTempFileDeleteHook({}); }
    HeldTempFileDelete(const HeldTempFileDelete &) = delete;
    HeldTempFileDelete &operator=(const HeldTempFileDelete &) = delete;

    std::binary_semaphore deleting{0};
    std::binary_semaphore letGo{0};
    std::atomic<bool> guardFired{false};
};
