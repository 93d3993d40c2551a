#pragma once

// A prompt service for tests: records every request, shows nothing and answers with
// a scripted button where the box offers it, else as the real box answers to its own
// button (OK on a box of one button, Cancel on a printer box without Retry): never with
// a button the box lacks. Safe to call from several threads.

#include "foundation/PromptService.h"

#include <QList>

#include <mutex>

class RecordingPrompt : public PromptService
{
public:
    PromptButton prompt(const PromptRequest &request) override;
    PromptButton printerError(const PrinterErrorRequest &request) override;

    void setAnswer(PromptButton answer);
    QList<PromptRequest> requests() const;
    // The message keys in the order they were asked for.
    QStringList keys() const;
    QList<PrinterErrorRequest> printerErrors() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QList<PromptRequest> m_requests;
    QList<PrinterErrorRequest> m_printerErrors;
    PromptButton m_answer = PromptButton::Ok;
};
