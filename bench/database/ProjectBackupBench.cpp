// Opening and saving a project whose card database holds 1,000,000 records (about
// 70 MB): the database manager's open of the project file (the three files compared with
// their backup copies, the copies brought up to date) and the save's checks and copies
// after one record changed, against the physical work: the MD5 digests of the same
// working files and copies, and for the save the copy of the changed database. Every
// open starts in a new database manager, which remembers no digest; each save follows
// an open, as in a session. Warmed, five repetitions, medians.

#include "database/CVantaDB.h"

#include "foundation/Places.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "bench/common/BestTime.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kRecords = 1000000;
constexpr int kRuns = 5;

QByteArray md5(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result();
}

// A whole copy that replaces its target when complete, block by block.
bool copyFile(const QString &source, const QString &target)
{
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (out.write(block) != block.size())
            return false;
    }
    return out.commit();
}

void report(const char *what, double ours, double plain)
{
    std::printf("%s = %.2f (goal: at most 1.2)   [%.1f ms against %.1f ms]\n", what, ours / plain, ours * 1e3,
                plain * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    Places::setProgramFolderForTests(folder.path());
    const QString project = folder.filePath(QStringLiteral("Staff"));

    std::unique_ptr<CVantaDB> db = std::make_unique<CVantaDB>();
    const auto pointAtProject = [&] {
        db = std::make_unique<CVantaDB>();
        db->setProject(project, QStringLiteral("Staff"));
        db->SetProjectPaths();
    };
    pointAtProject();
    QFile design(db->m_vdz_path);
    if (!design.open(QIODevice::WriteOnly) || design.write(QByteArray(300000, 'd')) != 300000)
        return 1;
    design.close();
    QFile vdq(db->m_projectFilePath);
    if (!vdq.open(QIODevice::WriteOnly) || vdq.write("[DB]\r\nUID=bench\r\n") < 0)
        return 1;
    vdq.close();
    if (!db->OpenDatabase())
        return 1;
    SQLiteWrapper &card = db->cardDatabase();
    QString columns = QStringLiteral("INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT");
    QString values = QStringLiteral("i, CASE WHEN i % 4 = 0 THEN '*' END, ''");
    for (int c = 0; c < 10; ++c) {
        columns += QStringLiteral(", F%1 TEXT").arg(c);
        values += QStringLiteral(", printf('Value %1 %07d', (i * %2) % 1000003)").arg(c).arg(7919 + 2 * c);
    }
    card.PrepareQuery(QStringLiteral("CREATE TABLE %1 (%2);").arg(db->m_tableName, columns));
    card.BeginTransaction();
    card.PrepareQuery(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO %2 SELECT %3 FROM n;")
                          .arg(kRecords)
                          .arg(db->m_tableName, values));
    card.CommitTransaction();
    std::printf("card database: %d records, %.1f MB\n", card.GetRecordCount(),
                double(QFileInfo(db->m_databasePath).size()) / 1e6);
    card.Close();
    // The first open makes the copies.
    if (!db->OpenProjectFile(db->m_projectFilePath, 1)) {
        std::printf("the project did not open\n");
        return 1;
    }
    const QStringList working{db->m_vdz_path, db->m_projectFilePath, db->m_databasePath};
    const QStringList copies{db->m_backupDesignPath, db->m_backupProjectFilePath, db->m_backupDatabasePath};

    bool opened = true;
    const double open = medianSeconds([&] { opened = db->OpenProjectFile(db->m_projectFilePath, 1) && opened; }, kRuns, 1,
                                      pointAtProject);
    const double openPlain = medianSeconds([&] {
        for (int f = 0; f < working.size(); ++f)
            (void)(md5(working.at(f)) != md5(copies.at(f)));
    }, kRuns);
    if (!opened) {
        std::printf("an open failed\n");
        return 1;
    }
    report("open of a 1,000,000-record project / MD5 of its files and copies", open, openPlain);

    int flip = 0;
    bool saved = true;
    const auto changeOneRecord = [&] {
        pointAtProject();
        db->OpenProjectFile(db->m_projectFilePath, 1);
        db->cardDatabase().PrepareQuery(
            QStringLiteral("UPDATE %1 SET F0 = '%2' WHERE INDEX_ = 1;").arg(db->m_tableName).arg(++flip));
    };
    const double save = medianSeconds([&] {
        if (db->IsVDZChanged() || db->IsVDQChanged() || db->IsDBChanged())
            saved = db->BackupProjectFiles() && saved;
        else
            saved = false;
    }, kRuns, 1, changeOneRecord);
    const double savePlain = medianSeconds([&] {
        for (int f = 0; f < working.size(); ++f) {
            if (md5(working.at(f)) != md5(copies.at(f)))
                copyFile(working.at(f), copies.at(f));
        }
    }, kRuns, 1, [&] {
        db->cardDatabase().PrepareQuery(
            QStringLiteral("UPDATE %1 SET F0 = '%2' WHERE INDEX_ = 1;").arg(db->m_tableName).arg(++flip));
    });
    if (!saved) {
        std::printf("a save failed\n");
        return 1;
    }
    report("save of a 1,000,000-record project after one change / MD5 of its files and copies and the copy", save,
           savePlain);
    db.reset();
    return 0;
}
