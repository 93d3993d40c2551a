#pragma once

// A project of the test card design whose records carry photos, made as an operator's
// first import makes it (File → New with the design, a text import of one record of
// NAME and PHOTO), then grown beside the program: record 1 copied into further records,
// each named after its key.

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"

#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

namespace PhotoProject {

struct Made
{
    QString table;
    QString projectFile;
    QString databasePath;
    QString photoColumn;
    QString nameColumn;
};

// The project with the one record "Card holder 1" and the photo file; the program is
// ended afterwards. Nothing when a step failed.
inline std::optional<Made> make(AssembledProgram &program, const QString &name, const QString &photo)
{
    const QString design = program.documents.file(name + QStringLiteral(".vdz"));
    const QString first = program.documents.write(
        QStringLiteral("first.csv"), (QStringLiteral("NAME,PHOTO\nCard holder 1,") + photo + u'\n').toUtf8());
    if (!TestCardDesign::write(design) || !program.start() || !Steps::newProject(program, name, design)
        || !Steps::importText(program, first, {QStringLiteral("NAME"), QStringLiteral("PHOTO")}))
        return std::nullopt;
    Made made{theVantaDB.m_tableName, theVantaDB.m_projectFilePath, theVantaDB.m_databasePath, {}, {}};
    for (const BindingEntry &binding : std::as_const(theVantaDB.m_bindings)) {
        if (binding.designField == u"PHOTO")
            made.photoColumn = binding.tableField;
        if (binding.designField == u"NAME")
            made.nameColumn = binding.tableField;
    }
    program.end();
    if (made.photoColumn.isEmpty() || made.nameColumn.isEmpty())
        return std::nullopt;
    return made;
}

// Every column of record 1 copied into records 2 to `last`, each named "Card holder <key>".
inline bool copyFirstRecord(sqlite3 *db, const Made &made, int last)
{
    QStringList columns, values;
    sqlite3_stmt *info = nullptr;
    const QByteArray pragma = QStringLiteral("PRAGMA table_info(\"%1\")").arg(made.table).toUtf8();
    if (sqlite3_prepare_v2(db, pragma.constData(), -1, &info, nullptr) != SQLITE_OK)
        return false;
    while (sqlite3_step(info) == SQLITE_ROW) {
        const QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
        columns.append(u'"' + column + u'"');
        values.append(column == u"INDEX_"          ? QStringLiteral("n.i")
                      : column == made.nameColumn ? QStringLiteral("'Card holder ' || n.i")
                                                  : QStringLiteral("t.\"%1\"").arg(column));
    }
    sqlite3_finalize(info);
    return ProgramBench::runSql(
        db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO \"%2\" (%3) SELECT %4 FROM n, \"%2\" AS t WHERE t.INDEX_ = 1")
                .arg(last)
                .arg(made.table, columns.join(u", "), values.join(u", ")));
}

// A camera's photo of 3000 x 4000: light falling across the frame and sensor grain,
// JPEG of about 4.3-4.6 MB (the seed picks the grain).
inline bool writeCameraPhoto(const QString &path, quint32 seed)
{
    QImage frame(3000, 4000, QImage::Format_RGB32);
    QRandomGenerator grain(seed);
    for (int y = 0; y < frame.height(); ++y) {
        QRgb *pixel = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const int light = (x + 2 * y) / 44;
            const int noise = int(grain.generate() % 22u);
            pixel[x] = qRgb((light + noise) % 256, (light / 2 + 40 + noise) % 256, (200 - light / 3 + noise) % 256);
        }
    }
    return frame.save(path, "JPEG", 94);
}

// The photo's own bytes put in every record (the import keeps a smaller copy), each then
// with a comment block naming its record after the start marker: bytes of its own, the
// same picture.
inline bool giveEveryRecordThePhoto(sqlite3 *db, const Made &made, const QByteArray &photo)
{
    sqlite3_stmt *update = nullptr;
    const QByteArray sql = QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(made.table, made.photoColumn).toUtf8();
    bool filled = !photo.isEmpty() && sqlite3_prepare_v2(db, sql.constData(), -1, &update, nullptr) == SQLITE_OK
                  && sqlite3_bind_blob(update, 1, photo.constData(), int(photo.size()), SQLITE_STATIC) == SQLITE_OK
                  && sqlite3_step(update) == SQLITE_DONE;
    sqlite3_finalize(update);
    return filled
           && ProgramBench::runSql(db, QStringLiteral("UPDATE \"%1\" SET \"%2\" = CAST(substr(\"%2\", 1, 2) || "
                                                      "X'FFFE000D' || printf('record %04d', INDEX_) || "
                                                      "substr(\"%2\", 3) AS BLOB)")
                                           .arg(made.table, made.photoColumn));
}

} // namespace PhotoProject
