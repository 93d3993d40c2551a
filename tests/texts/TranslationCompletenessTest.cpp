// Every translatable string of the program's own code has a finished Japanese
// translation in the Japanese pack: the strings are collected from the sources with
// the translation tool and compared with the pack's translation file.

#include "TempFolder.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// An entry counts as translated only when its element is not marked unfinished and also holds
// text; one made by default counts as untranslated.
struct Entry
{
    QString translation;
    bool finished = false;
};

// (context + '\n' + source) -> translation
QHash<QString, Entry> readTranslations(const QString &path)
{
    QHash<QString, Entry> entries;
    QFile file(path);
    // A file that cannot be opened gives an empty table: for the extracted strings the test then
    // stops, and for the pack each string is reported as missing.
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        // False here means an element was closed, not that the document ended, so the loop goes on
        // climbing until atEnd(), which is also true after a parse error.
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const bool unfinished = xml.attributes().value(QStringLiteral("type")) == u"unfinished";
            Entry entry{xml.readElementText(), !unfinished};
            entry.finished = entry.finished && !entry.translation.isEmpty();
            // In a translation file the context name comes before its messages and each source
            // before its translation, so both variables hold the values that belong to this entry.
            entries.insert(context + u'\n' + source, entry);
        }
    }
    return entries;
}

// A folder of the root counts as program code when it has its own CMakeLists.txt and is neither on
// the list below nor a build or dot folder.
QStringList programSourceFolders(const QString &root)
{
    static const QStringList notProgram{QStringLiteral("tests"), QStringLiteral("bench"),
                                        QStringLiteral("fuzz"), QStringLiteral("cmake"),
                                        QStringLiteral("scripts"), QStringLiteral("resources")};
    QStringList folders;
    const QDir dir(root);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (notProgram.contains(name) || name.startsWith(u"build") || name.startsWith(u'.'))
            continue;
        if (QFile::exists(dir.filePath(name + QStringLiteral("/CMakeLists.txt"))))
            folders << dir.filePath(name);
    }
    return folders;
}

} // namespace

TEST(Translations, EveryTranslatableStringHasAFinishedJapaneseTranslation)
{
    TempFolder work;
    const QString extracted = QDir(work.path()).filePath(QStringLiteral("extracted_jpn.ts"));
    QProcess lupdate;
    lupdate.start(QStringLiteral(KALVIO_LUPDATE),
                  programSourceFolders(TestPaths::sourceDir())
                      << QStringLiteral("-silent") << QStringLiteral("-locations")
                      << QStringLiteral("none") << QStringLiteral("-ts") << extracted);
    // The wait also fails when the tool could not be started at all.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const QHash<QString, Entry> used = readTranslations(extracted);
    const QHash<QString, Entry> japanese = readTranslations(TestPaths::japaneseTs());
    // Without this check an extraction that found nothing would pass, as there would be nothing to
    // compare.
    ASSERT_FALSE(used.isEmpty());

    QStringList missing;
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        const auto found = japanese.constFind(it.key());
        if (found == japanese.cend() || !found->finished)
            missing << QString(it.key()).replace(u'\n', QStringLiteral(" :: "));
    }
    // The hash has no fixed order, so the list is sorted to keep the failure message the same from
    // run to run.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "No Japanese translation for:\n"
                                   << missing.join(u'\n').toStdString();
}
