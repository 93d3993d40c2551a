/*
 * Files each request in the list for its kind and answers at once from m_answer, which
 * OfferedButtons::nearest turns into a button the box has. One mutex guards both lists and the
 * answer, and the readers return copies, so a test can look while other threads still ask.
 */
#include "RecordingPrompt.h"

#include "OfferedButtons.h"

PromptButton RecordingPrompt::prompt(const PromptRequest &request)
{
    std::lock_guard lock(m_mutex);
    m_requests.append(request);
    return OfferedButtons::nearest(request, m_answer);
}

PromptButton RecordingPrompt::printerError(const PrinterErrorRequest &request)
{
    std::lock_guard lock(m_mutex);
    m_printerErrors.append(request);
    return OfferedButtons::nearest(request, m_answer);
}

QList<PrinterErrorRequest> RecordingPrompt::printerErrors() const
{
    std::lock_guard lock(m_mutex);
    return m_printerErrors;
}

void RecordingPrompt::setAnswer(PromptButton answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

QList<PromptRequest> RecordingPrompt::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QStringList RecordingPrompt::keys() const
{
    std::lock_guard lock(m_mutex);
    QStringList keys;
    for (const PromptRequest &request : m_requests)
        keys.append(request.messageKey);
    return keys;
}

// Forgets the requests only: the scripted answer stays as set.
void RecordingPrompt::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_printerErrors.clear();
}
