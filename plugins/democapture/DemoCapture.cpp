/*
 * Runs a capture job on a worker thread and delivers its picture path and result either through
 * the completion or when start() returns. The worker publishes path, result and m_done under
 * m_lock; a start() without a completion sleeps on m_doneChanged until m_done is set. stop() joins
 * the worker, and start() calls it too, so a new job waits for the previous one.
 */
#include "DemoCapture.h"

#include "plugins/api/PluginEntryPoints.h"

int32_t describeDemoCapture(PluginInfo *info, const char *name, const char *description)
{
    return PluginEntryPoints::describe(info, KALVIO_PLUGIN_TYPE_PICTURE, name, description);
}

PluginResultCode DemoCapture::start(PluginCompletionCallback completion, void *context, PluginData *data)
{
    if (!KALVIO_PLUGIN_RECORD_OK(data))
        return PLUGIN_GENERAL_FAIL;
    // Assigning to a std::thread that is still joinable terminates the process, and an old worker
    // would write into the fields reset below.
    stop();
    {
        std::lock_guard lock(m_lock);
        m_done = false;
        m_picturePath.clear();
        m_result = 0;
    }
    try {
        m_worker = std::thread([this, completion, context, data] {
            std::string path;
            int32_t result = PLUGIN_GENERAL_FAIL;
            // An exception leaving a thread function would call std::terminate, so it becomes an
            // ordinary failure here.
            try {
                result = m_work(path);
            } catch (...) {
                result = PLUGIN_GENERAL_FAIL;
            }
            if (completion) {
                // The caller returned long ago: the record is the host's until completion.
                if (data->setImagePath)
                    data->setImagePath(data->host, path.c_str());
                completion(context, result);
            }
            std::lock_guard lock(m_lock);
            m_picturePath = path;
            m_result = result;
            m_done = true;
            m_doneChanged.notify_all();
        });
    } catch (...) {
        return PLUGIN_GENERAL_FAIL;
    }
    if (completion)
        return PLUGIN_SUCCESS;

    std::unique_lock lock(m_lock);
    // The predicate covers a worker that finished before this wait began, whose notification
    // nobody heard.
    m_doneChanged.wait(lock, [this] { return m_done; });
    if (data->setImagePath)
        data->setImagePath(data->host, m_picturePath.c_str());
    return m_result;
}

void DemoCapture::stop()
{
    if (m_worker.joinable())
        m_worker.join();
}
