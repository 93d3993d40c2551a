// Writes of the operator's records that the card database may refuse (a read-only, full
// or locked file, a trigger): the refusal is told with the records it left unchanged.

#include "CVantaDB.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SqlFailureCapture.h"
#include "foundation/texts/DatabaseReason.h"

#include <QScopeGuard>

bool CVantaDB::writeOperatorRecords(const char *refusedKey, const QList<qint64> &keys, bool offGui,
                                    const std::function<bool()> &write, const std::function<void()> &afterCommit)
{
    stopReaders();
    bool written = false;
    bool refused = false;
    QString reason;
    // The capture lives on the thread that runs the statements.
    const auto run = [&] {
        const SqlFailureCapture capture;
        written = committed(write, afterCommit);
        refused = capture.failed();
        reason = Utils::DatabaseReason(capture.code(), capture.message());
    };
    if (offGui) {
        // Rows chosen meanwhile show their records once it is over.
        m_operatorWriting = true;
        const auto over = qScopeGuard([this] { m_operatorWriting = false; });
        offGuiThread(run);
    } else {
        run();
    }
    // A write that stopped short of the database told its own reason.
    if (written || !refused)
        return written;
    QStringList all;
    for (const qint64 key : keys)
        all.append(QString::number(key));
    Utils::WriteLogForced(u"CVantaDB::writeOperatorRecords", u"%s: %s :: INDEX_ %s", QString::fromLatin1(refusedKey),
                          reason, all.join(u", "));
    Prompts::show(PromptKind::Error, QString::fromLatin1(refusedKey),
                  keys.isEmpty() ? QStringList{reason} : QStringList{reason, recordLines(keys).join(u'\n')});
    return false;
}
