#include "FileVersionInfo.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <utility>

// The embedded record is UTF-8 text after the marker, one entry a line, ending with
// "END" on a line of its own:
//   FILEVERSION 1.0.31.0
//   PRODUCTVERSION 1.0.31.0
//   TRANSLATION 0409 04b0        (one line per language and code page, in order)
//   TABLE 040904b0               (starts a string table)
//   ProductName=KALVIO ID design
//   END

namespace {

constexpr char kMarker[] = "\n#KALVIO-VERSIONINFO-1#\n";
constexpr qsizetype kMaxRecord = 64 * 1024;

bool parseVersion(const QByteArray &text, std::uint16_t (&out)[4])
{
    const QList<QByteArray> parts = text.trimmed().split('.');
    if (parts.size() != 4)
        return false;
    std::uint16_t words[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok);
        if (!ok || v > 0xFFFF)
            return false;
        words[i] = std::uint16_t(v);
    }
    std::copy(std::begin(words), std::end(words), std::begin(out));
    return true;
}

// The record after one copy of the marker: it starts with its file version and ends
// with "END"; empty when that copy starts none (the reader's own constant is a copy).
QByteArray recordAt(QFile &file, qint64 at)
{
    if (!file.seek(at))
        return QByteArray();
    const QByteArray record = file.read(kMaxRecord);
    const qsizetype end = record.indexOf("\nEND\n");
    if (!record.startsWith("FILEVERSION ") || end < 0)
        return QByteArray();
    return record.left(end + 1);
}

QByteArray findRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray marker(kMarker);
    // Read in overlapping chunks so large files are never held whole.
    constexpr qsizetype chunk = 1 << 20;
    QByteArray carry;
    qint64 offset = 0;
    while (!file.atEnd()) {
        const QByteArray data = carry + file.read(chunk);
        const qint64 dataStart = offset - carry.size();
        offset = file.pos();
        for (qsizetype at = data.indexOf(marker); at >= 0; at = data.indexOf(marker, at + 1)) {
            const QByteArray record = recordAt(file, dataStart + at + marker.size());
            if (!record.isEmpty())
                return record;
        }
        if (!file.seek(offset))
            return QByteArray();
        carry = data.right(marker.size() - 1);
    }
    return QByteArray();
}

} // namespace

const char *FileVersionInfo::marker()
{
    return kMarker;
}

QString FileVersionInfo::stringKey(StringId id)
{
    static const char16_t *const keys[StringCount] = {
        u"Comments",       u"CompanyName",      u"FileDescription", u"FileVersion",
        u"InternalName",   u"LegalCopyright",   u"TradeMark",       u"OriginalFilename",
        u"PrivateBuild",   u"ProductName",      u"ProductVersion",  u"SpecialBuild",
    };
    return QString::fromUtf16(keys[id]);
}

int FileVersionInfo::Read()
{
    const QByteArray record = findRecord(filePath);
    if (record.isEmpty())
        return 0;

    std::uint16_t file[4] = {0, 0, 0, 0};
    std::uint16_t product[4] = {0, 0, 0, 0};
    QList<QString> translations;             // "%04x%04x" in file order
    QList<QString> tableOrder;
    QHash<QString, QHash<QString, QString>> tables;
    QString currentTable;
    for (const QByteArray &rawLine : record.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith("FILEVERSION ")) {
            parseVersion(line.mid(12), file);
        } else if (line.startsWith("PRODUCTVERSION ")) {
            parseVersion(line.mid(15), product);
        } else if (line.startsWith("TRANSLATION ")) {
            const QList<QByteArray> parts = line.mid(12).simplified().split(' ');
            if (parts.size() == 2)
                translations << QString::fromLatin1(parts[0] + parts[1]).toLower();
        } else if (line.startsWith("TABLE ")) {
            currentTable = QString::fromLatin1(line.mid(6)).toLower();
            if (!tableOrder.contains(currentTable))
                tableOrder << currentTable;
        } else if (!currentTable.isEmpty() && line.contains('=')) {
            const qsizetype eq = line.indexOf('=');
            tables[currentTable][QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
        }
    }

    std::copy(std::begin(file), std::end(file), std::begin(fileVersion));
    std::copy(std::begin(product), std::end(product), std::begin(productVersion));
    translationKey = tableOrder.isEmpty() ? QString() : tableOrder.first().left(8);
    for (int id = 0; id < StringCount; ++id) {
        QString &value = strings[id];
        value.clear();
        // The first translation that has a non-empty value gives the string.
        for (const QString &translation : std::as_const(translations)) {
            const QString found = tables.value(translation).value(stringKey(StringId(id)));
            if (!found.isEmpty()) {
                value = found.left(kMaxStringLength);
                break;
            }
        }
    }
    return 1;
}
