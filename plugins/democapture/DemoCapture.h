#pragma once

// The skeleton the two demonstration capture plug-ins share: StartPlugin runs the
// plug-in's work for one picture on a worker thread of its own. Without a completion
// callback the caller waits for the worker and gets the picture path and result at
// once; with one, StartPlugin returns at once and the worker hands the picture path to
// the job record and then calls the completion (the host keeps the record alive until
// then). No thread is ever killed: the worker ends after its one picture and EndPlugin
// joins it.

#include "plugins/api/KalvioPlugin.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Fills a capture plug-in's information (type 4096, no time-out); -1 for a refused
// record. The description may be null.
int32_t describeDemoCapture(PluginInfo *info, const char *name, const char *description);

class DemoCapture
{
public:
    // Makes one picture; fills the path (also on failure) and returns 0 or -1.
    using Work = std::function<int32_t(std::string &picturePath)>;

    explicit DemoCapture(Work work) : m_work(std::move(work)) {}
    ~DemoCapture() { stop(); }
    DemoCapture(const DemoCapture &) = delete;
    DemoCapture &operator=(const DemoCapture &) = delete;

    PluginResultCode start(PluginCompletionCallback completion, void *context, PluginData *data);
    // Waits for a worker still running and forgets it.
    void stop();

private:
    Work m_work;
    std::thread m_worker;
    std::mutex m_lock;
    std::condition_variable m_doneChanged;
    bool m_done = false;
    std::string m_picturePath;
    int32_t m_result = 0;
};
