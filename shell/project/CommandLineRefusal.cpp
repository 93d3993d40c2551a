/*
 * Stands in front of the installed prompt service while it lives, keeping at most one error back
 * and passing other prompts on. The mutex guards the held box and the cancel flag, which prompt()
 * sets and refused() reads. refused() takes the held box out, so the destructor does not show it
 * again before putting the earlier service back.
 */
#include "CommandLineRefusal.h"

#include "foundation/ProgramLog.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QDir>

CommandLineRefusal::CommandLineRefusal(const QString &file)
    : m_next(Prompts::installed()), m_file(QDir::toNativeSeparators(file))
{
    // With no service behind it nothing is shown at all.
    if (m_next)
        Prompts::install(this);
}

CommandLineRefusal::~CommandLineRefusal()
{
    if (!m_next)
        return;
    showHeld();
    Prompts::install(m_next);
}

void CommandLineRefusal::showHeld()
{
    std::optional<PromptRequest> held;
    {
        // Taken out under the lock but shown after it: a prompt arriving while the box is up needs
        // the same mutex.
        const std::lock_guard lock(m_mutex);
        held.swap(m_held);
    }
    if (held)
        m_next->prompt(*held);
}

PromptButton CommandLineRefusal::prompt(const PromptRequest &request)
{
    if (request.kind == PromptKind::Error) {
        // Of two errors in a row, the first is shown here and the second takes its place.
        showHeld();
        const std::lock_guard lock(m_mutex);
        m_held = request;
        m_cancelled = false;
        return PromptButton::Ok;
    }
    showHeld();
    const PromptButton answer = m_next->prompt(request);
    const std::lock_guard lock(m_mutex);
    m_cancelled = answer == PromptButton::Cancel;
    return answer;
}

PromptButton CommandLineRefusal::printerError(const PrinterErrorRequest &request)
{
    showHeld();
    return m_next->printerError(request);
}

void CommandLineRefusal::refused()
{
    if (!m_next)
        return;
    std::optional<PromptRequest> held;
    bool cancelled = false;
    {
        const std::lock_guard lock(m_mutex);
        held.swap(m_held);
        cancelled = m_cancelled;
    }
    // A question cancelled last said that Cancel ends the program.
    if (!held && cancelled)
        return;
    PromptRequest box = held.value_or(PromptRequest{PromptKind::Error, QStringLiteral("PROJECT_NOT_OPENED_AT_START"), {}});
    if (!Utils::PromptText(box).contains(m_file))
        box.arguments << m_file;
    box.arguments << Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK");
    Utils::WriteLog(u"CDApp::InitInstance", u"THE PROJECT NAMED ON THE COMMAND LINE WAS NOT OPENED: %s", m_file);
    m_next->prompt(box);
}
