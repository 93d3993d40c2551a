#pragma once

// The one rule for an open asked for on the command line: refused, it ends the program,
// and its box says so and names the project's file. While the open runs, each box that
// tells of a failure (one button: nothing waits on its answer) is held back until the
// next prompt or the end of the open. When the open ends refused, the last box held is
// shown with the project's file, where its text does not name it already, and the line
// that the program ends; any other prompt shows the box held before it first, as it was.

#include "foundation/PromptService.h"

#include <QString>

#include <mutex>
#include <optional>

class CommandLineRefusal : public PromptService
{
public:
    // Installed in front of the prompt service until it goes (with none, it does nothing).
    explicit CommandLineRefusal(const QString &file);
    ~CommandLineRefusal() override;
    CommandLineRefusal(const CommandLineRefusal &) = delete;
    CommandLineRefusal &operator=(const CommandLineRefusal &) = delete;

    PromptButton prompt(const PromptRequest &request) override;
    PromptButton printerError(const PrinterErrorRequest &request) override;

    // The open ended without the project: the program ends after the box.
    void refused();

private:
    void showHeld();

    PromptService *m_next;
    QString m_file;
    std::mutex m_mutex;
    std::optional<PromptRequest> m_held;
    // The last prompt shown was a question the operator cancelled: it said what Cancel
    // does, and nothing is held.
    bool m_cancelled = false;
};
