#pragma once

// The real prompt service: a modal QMessageBox without owner, on top of other windows,
// "ERROR" with the warning icon or "INFO" with the information icon. The busy state is
// switched off first; a call from a worker thread waits while the GUI thread shows the
// box, so the GUI thread must keep its event loop running while it waits for workers.

#include "foundation/PromptService.h"

#include <QString>

#include <memory>

class QMessageBox;

class MessageBoxPrompt : public PromptService
{
public:
    PromptButton prompt(const PromptRequest &request) override;

    // The box a prompt of that kind shows, not yet shown (GUI thread only).
    static std::unique_ptr<QMessageBox> createBox(PromptKind kind, const QString &text);

private:
    static PromptButton runBox(PromptKind kind, const QString &text);
};
