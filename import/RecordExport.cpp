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
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// The workbook written whole beside its name and renamed over it, so an existing file
// stays as it was on failure; the failure is the system's reason in the loaded language.
Status writeWhole(const QString &path, const QByteArray &bytes)
{
    const auto fail = [&](const QSaveFile &file) {
        const int error = errno;
        return Status::failure(error != 0 ? Utils::SystemReason(error) : file.errorString());
    };
    QSaveFile file(path);
    // The save file refuses a folder in the file's place without a system call.
    if (QFileInfo(path).isDir())
        return Status::failure(Utils::SystemReason(EISDIR));
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(file);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const Status failed = fail(file);
        file.cancelWriting();
        return failed;
    }
    errno = 0;
    if (!file.commit())
        return fail(file);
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
    const QFileInfo target(path);
    QTemporaryFile copy(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    copy.setAutoRemove(true);
    if (!copy.open())
        return Status::failure(QStringLiteral("%1: %2").arg(target.absolutePath(), copy.errorString()));
    {
        // No write of the program's may go between the copy's pages meanwhile: the copy
        // holds the writer's turn (a run's marks wait for it), not the statement lock,
        // so the window's reads go on.
        const WriterTurn::Held turn(cardDatabase.writerTurn());
        if (cardDatabase.inTransaction())
            return Status::failure(QStringLiteral("the card database is in the middle of a write"));
        QFile source(cardDatabasePath);
        if (!source.open(QIODevice::ReadOnly))
            return Status::failure(QStringLiteral("%1: %2").arg(cardDatabasePath, source.errorString()));
        while (!source.atEnd()) {
            const QByteArray block = source.read(1 << 20);
            if (block.isEmpty() && source.error() != QFileDevice::NoError)
                return Status::failure(source.errorString());
            if (copy.write(block) != block.size())
                return Status::failure(copy.errorString());
        }
        if (!copy.flush())
            return Status::failure(copy.errorString());
    }
    copy.close();

    if (!request.selectedRows.isEmpty()) {
        std::set<qint64> chosen;
        for (int row : request.selectedRows) {
            if (row >= 1 && row <= request.indexList.size())
                chosen.insert(request.indexList[row - 1]);
        }
        if (chosen.empty())
            return Status::failure(QStringLiteral("no chosen record is in the list"));
        SQLiteWrapper trimmed;
        if (!trimmed.Open(copy.fileName(), cardDatabase.tableName()))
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
    }
    if (request.progress)
        request.progress(100);
    // A private temporary file is made for the owner only; the copy is an ordinary file.
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    // The finished copy takes the target's name in one step, replacing an old file.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return Status::failure(QStringLiteral("%1: %2").arg(path, Utils::SystemReason(errno)));
    copy.setAutoRemove(false);
    return Status::success();
}

} // namespace RecordExport
