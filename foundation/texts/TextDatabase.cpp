/*
 * Loads the message and UI texts of the current language into a fresh set of maps and publishes it
 * once both tables are read. Each early return or exception before that drops the unfinished set,
 * so lookups go on with the texts published earlier. The connection is one shared object that each
 * load closes and opens again.
 */
#include "TextDatabase.h"

#include "MessageBoxes.h"
#include "TextLanguages.h"
#include "TextLookup.h"
#include "TextTables.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include <QFileInfo>

#include <exception>

namespace {

QString tableName(const TextLanguages::Table &table)
{
    return QString::fromLatin1(table.name.data(), qsizetype(table.name.size()));
}

} // namespace

namespace Utils {

SQLiteWrapper &TextDatabaseWrapper()
{
    static SQLiteWrapper wrapper(SQLiteWrapper::Role::TextDatabase);
    return wrapper;
}

bool LoadTextTables()
{
    try {
        SQLiteWrapper &db = TextDatabaseWrapper();
        db.Close();
        const QString path = Places::join(Places::programFolder(), QStringLiteral("VANTA.db"));
        if (!QFileInfo::exists(path))
            return false;
        const QString messageTable = tableName(TextLanguages::MessageTable);
        if (!db.Open(path, messageTable)) {
            // Without a text database this message has the program's own wording.
            Prompts::show(PromptKind::Error, QStringLiteral("M0033"), {path});
            return false;
        }
        // Read once, so both tables load in the same language even if the index is changed
        // meanwhile.
        const int language = GetUiLanguageIndex();
        // Only this call knows the new maps until they are published, so the row handlers fill
        // them without a lock.
        auto maps = std::make_shared<TextMaps>();
        if (!db.LoadStringTable(messageTable, language, [&maps](const QStringList &names, const QStringList &values) {
                maps->addMessageRow(names, values);
            }))
            return false;
        if (!db.LoadStringTable(tableName(TextLanguages::UiTextTable), language,
                                [&maps](const QStringList &names, const QStringList &values) {
                                    maps->addUiTextRow(names, values);
                                }))
            return false;
        // This must stay after both loads: publishing earlier would show new messages beside
        // missing UI texts.
        TextTables::instance().publish(std::move(maps));
        return true;
    } catch (const std::exception &error) {
        // Out of memory while filling the maps: the old texts stay.
        const QString what = QString::fromLocal8Bit(error.what());
        WriteLogForced(u"Utils::LoadTextTables", u"EXCEPTION :: %s", what);
        ErrorBox(what);
        return false;
    }
}

} // namespace Utils
