#include "RecordExport.h"

#include "platform/win/NoLinkFile.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/SystemReason.h"

#include "platform/workbook/XlsWriter.h"
#include "platform/workbook/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <set>

namespace {

const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");
const QString kIndex = QStringLiteral("INDEX_");
constexpr int kXlsRows = 65536;
constexpr int kXlsColumns = 256;

bool isWritten(const ExportField &field, bool extraFields)
{
    if (field.name == kIndex)
        return false;
    return extraFields || (field.name != kPrintMark && field.name != kPrintInfo);
}

// (worksheet row, record number s, INDEX_) of every record written, in writing order.
struct ExportRow
{
    int listRow;
    int number;
    qint64 index;
};

QList<ExportRow> exportRows(const RecordExportRequest &request)
{
    QList<ExportRow> rows;
    const auto add = [&](int listRow, int number) {
        if (listRow >= 1 && listRow <= request.indexList.size())
            rows.append({listRow, number, request.indexList[listRow - 1]});
    };
    if (request.selectedRows.isEmpty()) {
        for (int s = 0; s < request.indexList.size(); ++s)
            add(s + 1, s);
    } else {
        for (int s = 0; s < request.selectedRows.size(); ++s)
            add(request.selectedRows[s], s);
    }
    return rows;
}

// Abstracts the two writers' coordinates: (row, column) from 0, header in row 0.
class SheetCells
{
public:
    explicit SheetCells(bool xls) : m_xls(xls) {}
    Status set(int row, int column, const QString &text)
    {
        return m_xls ? m_old.setCell(row, column, text) : m_new.setCell(column + 1, row + 1, text);
    }
    Status save(const QString &path) const;

private:
    bool m_xls;
    XlsWriter m_old;
    XlsxWriter m_new;
};

// A target written whole beside itself, in its own folder, and put in its place in one
// rename: every write, the sync and the close are checked and the size on disk is
// compared with what was written, so a full disk or a failing device never leaves a
// short file in the target's place. Any failure removes the file written beside it and
// leaves an existing target as it was; the reason is the system's, in the loaded
// language. A link the operator chose is followed to the file it names.
class FileBesideTarget
{
public:
    explicit FileBesideTarget(const QString &path) : m_path(followLink(path)), m_file(folderOf(m_path), m_path) {}

    Status open()
    {
        // A folder in the file's place is named as such, not as "no ordinary file".
        if (QFileInfo(m_path).isDir())
            return Status::failure(Utils::SystemReason(EISDIR));
        return m_file.open() ? Status::success() : failed();
    }
    Status write(const char *data, qint64 size) { return m_file.write(data, size) ? Status::success() : failed(); }
    Status commit() { return m_file.commit() ? Status::success() : failed(); }

private:
    static QString followLink(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return info.absoluteFilePath();
        const QString target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
        return target.isEmpty() ? info.absoluteFilePath() : target;
    }
    static QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }
    Status failed() const { return Status::failure(Utils::SystemReason(m_file.error())); }

    QString m_path;
    NoLinkFile::Replacement m_file;
};

Status writeWhole(const QString &path, const QByteArray &bytes)
{
    FileBesideTarget file(path);
    Status done = file.open();
    done = done ? file.write(bytes.constData(), bytes.size()) : done;
    return done ? file.commit() : done;
}

// The file's bytes handed on to the target in blocks.
Status copyInto(FileBesideTarget &target, const QString &sourcePath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(sourcePath), source.errorString()));
    const qint64 size = source.size();
    qint64 copied = 0;
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            return Status::failure(source.errorString());
        if (Status written = target.write(block.constData(), block.size()); !written)
            return written;
        copied += block.size();
    }
    if (copied != size)
        return Status::failure(Utils::SystemReason(EIO));
    return Status::success();
}

Status SheetCells::save(const QString &path) const
{
    if (m_xls)
        return writeWhole(path, m_old.toBytes());
    const Result<QByteArray> bytes = m_new.toBytes();
    return bytes ? writeWhole(path, *bytes) : bytes.status();
}

} // namespace

namespace RecordExport {

QString pathComponent(const QString &name)
{
    QString part = name;
    part.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    part.remove(QChar(0));
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return QStringLiteral("_");
    return part;
}

bool isXlsPath(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
}

Status ExportToExcel(const QString &path, const RecordExportRequest &request, SQLiteWrapper &cardDatabase)
{
    const bool xls = isXlsPath(path);
    QList<ExportField> fields;
    bool hasPicture = false;
    for (const ExportField &field : request.fields) {
        if (!isWritten(field, request.extraFields))
            continue;
        fields.append(field);
        hasPicture = hasPicture || (field.type != QLatin1String("String") && field.type != QLatin1String("LString"));
    }
    const QList<ExportRow> rows = exportRows(request);
    if (rows.isEmpty())
        return Status::failure(QStringLiteral("no record to export"));
    if (xls) {
        int lastRow = 0;
        for (const ExportRow &row : rows)
            lastRow = std::max(lastRow, row.listRow);
        if (lastRow >= kXlsRows || fields.size() > kXlsColumns)
            return Status::failure(QStringLiteral("an .xls worksheet holds at most %1 rows and %2 columns")
                                       .arg(kXlsRows)
                                       .arg(kXlsColumns));
    }

    QString imageFolder;
    if (hasPicture) {
        imageFolder = request.projectFolder + pathComponent(request.imageFolderName) + QLatin1Char('/');
        if (!NoLinkFile::makeFolders(request.projectFolder, imageFolder))
            return Status::failure(QStringLiteral("the image folder %1 could not be made").arg(imageFolder));
    }

    SheetCells sheet(xls);
    for (int j = 0; j < fields.size(); ++j) {
        if (Status set = sheet.set(0, j, fields[j].name); !set)
            return set;
    }
    for (int n = 0; n < rows.size(); ++n) {
        const ExportRow &row = rows[n];
        for (int k = 0; k < fields.size(); ++k) {
            const ExportField &field = fields[k];
            QString text;
            if (field.type == QLatin1String("String") || field.type == QLatin1String("LString")) {
                text = request.value(field.name, row.index);
            } else {
                // One pass of arg(): a field name holding "%2" stays as it is.
                const QString picture = imageFolder
                                        + QStringLiteral("%1_%2_%3.png")
                                              .arg(pathComponent(field.name), QString::number(row.number),
                                                   QStringLiteral("%1").arg(row.index, 8, 10, QLatin1Char('0')));
                NoLinkFile::remove(request.projectFolder, picture);
                // The stored bytes are written as they are, whatever their format.
                if (cardDatabase.SaveBlobDataInTable(picture, field.name, row.index))
                    text = picture;
                else
                    NoLinkFile::remove(request.projectFolder, picture);
            }
            if (Status set = sheet.set(row.listRow, k, text); !set)
                return set;
        }
        if (request.progress)
            request.progress(int(std::trunc(100.0 * (n + 1) / rows.size())));
    }
    if (request.progress)
        request.progress(100);
    return sheet.save(path);
}

Status ExportToDB(const QString &path, const RecordExportRequest &request, SQLiteWrapper &cardDatabase,
                  const QString &cardDatabasePath)
{
    FileBesideTarget target(path);
    if (Status opened = target.open(); !opened)
        return opened;
    if (request.selectedRows.isEmpty()) {
        // No write of the program's may go between the file's pages while they are
        // copied: the copy holds the writer's turn (a run's marks wait for it), not the
        // statement lock, so the window's reads go on.
        const WriterTurn::Held turn(cardDatabase.writerTurn());
        if (cardDatabase.inTransaction())
            return Status::failure(QStringLiteral("the card database is in the middle of a write"));
        if (Status copied = copyInto(target, cardDatabasePath); !copied)
            return copied;
    } else {
        std::set<qint64> chosen;
        for (int row : request.selectedRows) {
            if (row >= 1 && row <= request.indexList.size())
                chosen.insert(request.indexList[row - 1]);
        }
        if (chosen.empty())
            return Status::failure(QStringLiteral("no chosen record is in the list"));
        // The records that were not chosen are taken out of a working copy beside the
        // target, which is then written to the target as a whole copy is.
        const QFileInfo targetInfo(path);
        QTemporaryFile working(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                               + QStringLiteral(".XXXXXX"));
        working.setAutoRemove(true);
        if (!working.open())
            return Status::failure(Utils::SystemReason(errno ? errno : EIO));
        working.close();
        {
            const WriterTurn::Held turn(cardDatabase.writerTurn());
            if (cardDatabase.inTransaction())
                return Status::failure(QStringLiteral("the card database is in the middle of a write"));
            FileBesideTarget copy(working.fileName());
            Status copied = copy.open();
            copied = copied ? copyInto(copy, cardDatabasePath) : copied;
            copied = copied ? copy.commit() : copied;
            if (!copied)
                return copied;
        }
        SQLiteWrapper trimmed;
        if (!trimmed.Open(working.fileName(), cardDatabase.tableName()))
            return Status::failure(QStringLiteral("the copy could not be opened"));
        // Records that were not chosen must not stay readable in the copy's free pages,
        // whatever this machine's SQLite does by default.
        int secure = 0;
        bool ok = trimmed.PrepareQueryGetInt(QStringLiteral("PRAGMA secure_delete = ON;"), secure) && secure == 1
                  && trimmed.BeginTransaction();
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE INDEX_ = ?;")
                                .arg(SqlText::quoteIdentifier(cardDatabase.tableName()));
        for (int n = 0; ok && n < request.indexList.size(); ++n) {
            const qint64 index = request.indexList[n];
            if (chosen.count(index) == 0)
                ok = trimmed.PrepareQuery(sql, {index});
            if (request.progress)
                request.progress(int(std::trunc(100.0 * (n + 1) / request.indexList.size())));
        }
        ok = ok && trimmed.CommitTransaction();
        if (!ok && trimmed.inTransaction())
            trimmed.RollBack();
        // The freed pages leave the file altogether.
        ok = ok && trimmed.PrepareQuery(QStringLiteral("VACUUM;"));
        trimmed.Close();
        if (!ok)
            return Status::failure(QStringLiteral("the records that were not chosen could not be removed"));
        if (Status copied = copyInto(target, working.fileName()); !copied)
            return copied;
    }
    if (request.progress)
        request.progress(100);
    return target.commit();
}

} // namespace RecordExport
