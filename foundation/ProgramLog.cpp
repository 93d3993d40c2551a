#include "ProgramLog.h"

#include "Places.h"
#include "ProjectPaths.h"

#include "platform/win/FileTurns.h"
#include "platform/win/NoLinkFile.h"
#include "platform/win/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <tuple>

namespace {

constexpr int kProgramLineLimit = 4095;
constexpr int kPrintLineLimit = 1023;
constexpr int kProgramLogsKept = 49;
constexpr int kPruneAbove = 50;

std::atomic<bool> g_logSwitch{false};

QMutex &clockMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QDateTime()> &clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}

std::mutex g_appendHookMutex;
std::function<void(const QString &)> g_appendHook;

void runAppendHook(const QString &path)
{
    std::function<void(const QString &)> hook;
    {
        std::lock_guard lock(g_appendHookMutex);
        hook = g_appendHook;
    }
    if (hook)
        hook(path);
}

QDateTime now()
{
    QMutexLocker lock(&clockMutex());
    if (clockOverride())
        return clockOverride()();
    return QDateTime::currentDateTime();
}

QString stampWithMilliseconds(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return winFormat(u"%04d.%02d.%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), h.hour(),
                     h.minute(), h.second(), h.msec());
}

// Appends one UTF-16LE line and CR LF to the file `open` opens for appending, writing
// the byte-order mark into a file shorter than 2 bytes. Returns errno-style 0 on success.
int appendLine(const QString &path, const std::function<bool(QFile &)> &open, const QString &line)
{
    // An append is open, write, close under the file's turn: lines of different threads
    // never overwrite or interleave with each other, and a log on a slow share holds up
    // no other log.
    QMutexLocker lock(&FileTurns::of(path));
    runAppendHook(path);
    QFile file;
    errno = 0;
    const bool opened = open(file);
    if (!opened) {
        const int error = errno ? errno : EIO;
        return error;
    }
    QByteArray bytes;
    if (file.size() < 2) {
        file.resize(0);
        bytes.append("\xFF\xFE", 2);
    }
    file.seek(file.size());
    bytes.reserve((line.size() + 2) * 2);
    for (QChar c : line) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    bytes.append("\r\0\n\0", 4);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.error() == QFileDevice::NoError ? EIO : (errno ? errno : EIO);
    return 0;
}

// Control characters are written as escapes: a CR LF inside a logged value (a file
// name, a record value, a plug-in's text) cannot start a line that looks like the
// program's own.
QString escapeControls(const QString &text)
{
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
    };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        if (!isControl(c))
            out += c;
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += winFormat(c.unicode() <= 0xFF ? u"\\x%02X" : u"\\u%04X", unsigned(c.unicode()));
    }
    return out;
}

// At most the limit, never ending in the first half of a surrogate pair.
QString cut(const QString &line, int limit)
{
    if (line.size() <= limit)
        return line;
    QString head = line.left(limit);
    if (head.back().isHighSurrogate())
        head.chop(1);
    return head;
}

int writeDailyLine(const QString &fileName, QStringView tag, const QString &text)
{
    const QDateTime t = now();
    const QString line = cut(stampWithMilliseconds(t) + QStringLiteral(" - [") + escapeControls(tag.toString())
                                 + QStringLiteral("] ") + escapeControls(text),
                             kProgramLineLimit);
    // A log line that cannot be written is lost; the logger never opens a box of its own.
    // The log folder is the user's own: its links are followed.
    const QString path = Places::join(Places::logFolder(), fileName);
    appendLine(path, [&path](QFile &file) { return UserFile::openAppend(file, path); }, line);
    return 1;
}

// Log file names carry an unpadded date: vantaproc_2024_3_7.log. Sorting uses the date.
const QRegularExpression &datedNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("_(\\d+)_(\\d+)_(\\d+)\\.log$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QStringList programLogNames()
{
    QDir dir(Places::logFolder());
    return dir.entryList({QStringLiteral("vantaproc*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

namespace Utils {

void SetLogSwitch(bool on)
{
    g_logSwitch.store(on);
}

bool IsLogSwitchOn()
{
    return g_logSwitch.load();
}

bool EnableLogFromSetting(const QString &setlogValue)
{
    if (setlogValue != u"YES")
        return IsLogSwitchOn();
    SetLogSwitch(true);
    const int count = CountingLOGFile();
    if (count > kPruneAbove)
        DeleteLOGFile(count);
    return true;
}

QString ProgramLogFileName(const QDate &date)
{
    return winFormat(u"vantaproc_%d_%d_%d.log", date.year(), date.month(), date.day());
}

QString ProgramLogPath()
{
    return QDir::toNativeSeparators(Places::join(Places::logFolder(), ProgramLogFileName(now().date())));
}

QString EncoderLogFileName(const QDate &date)
{
    return winFormat(u"vantaenc_%d_%d_%d.log", date.year(), date.month(), date.day());
}

QString PrintLogFileName(const QDate &date)
{
    return winFormat(u"Print-%04d%02d.log", date.year(), date.month());
}

int WriteLogText(QStringView tag, const QString &text)
{
    if (!IsLogSwitchOn())
        return 0;
    return WriteLogForcedText(tag, text);
}

int WriteLogForcedText(QStringView tag, const QString &text)
{
    return writeDailyLine(ProgramLogFileName(now().date()), tag, text);
}

int EncoderLogText(QStringView tag, const QString &text)
{
    if (!IsLogSwitchOn())
        return 0;
    return writeDailyLine(EncoderLogFileName(now().date()), tag, text);
}

Status PrintLogText(const QString &text)
{
    return PrintLogBlock({text});
}

Status PrintLogBlock(const QStringList &lines)
{
    const QDateTime t = now();
    const QDate d = t.date();
    const QTime h = t.time();
    const QString stamp = winFormat(u"%04d.%02d.%02d %02d:%02d:%02d ", d.year(), d.month(), d.day(), h.hour(),
                                    h.minute(), h.second());
    QStringList stamped;
    for (const QString &text : lines)
        stamped.append(cut(stamp + escapeControls(text), kPrintLineLimit));
    // Without an open project there is no print log: never one in the current folder.
    if (GetProjectFolder().isEmpty())
        return Status::failure(winFormat(u"LOG ERROR = %d, CreateFile() Failed", ENOENT));
    const QString folder = Places::join(GetProjectFolder(), QStringLiteral("PrintLog"));
    // One append for the whole entry: two printers' entries never interleave. Neither
    // PrintLog nor the file may be a link: record values would land in its target.
    const QString path = Places::join(folder, PrintLogFileName(d));
    const int error = appendLine(
        path, [&path](QFile &file) { return NoLinkFile::openAppend(file, GetProjectFolder(), path); },
        stamped.join(QStringLiteral("\r\n")));
    if (error != 0)
        return Status::failure(winFormat(u"LOG ERROR = %d, CreateFile() Failed", error));
    return Status::success();
}

QString DeviceTypeName(int deviceType)
{
    static const char16_t *const names[] = {
        u"",               // 0: not a device type
        u"DEVICE_VANTA11", u"DEVICE_VANTA20", u"DEVICE_VANTA21", u"DEVICE_VANTA30",
        u"DEVICE_VANTA31", u"DEVICE_VANTA60", u"",              u"DEVICE_VANTA71",
        u"DEVICE_VANTA22", u"DEVICE_VANTA32", u"DEVICE_VANTA52",
    };
    if (deviceType < 0 || deviceType >= int(std::size(names)))
        return QString();
    return QString::fromUtf16(names[deviceType]);
}

int PrinterLog(const QString &printerName, int deviceType)
{
    return WriteLog(u"Utils::PrinterLog", u"(SUCCESS) %s [%s] ", printerName, DeviceTypeName(deviceType));
}

int CountingLOGFile()
{
    const int count = int(programLogNames().size());
    if (count == 0)
        WriteLog(u"Utils::CountingLOGFile", u"NOT EXIST FILE");
    return count;
}

void DeleteLOGFile(int count)
{
    int toRemove = count - kProgramLogsKept;
    QStringList names = programLogNames();
    if (names.isEmpty()) {
        WriteLog(u"Utils::DeleteLOGFile", u"NOT EXIST FILE");
        return;
    }
    // Oldest first by the date in the name; names without a date go first, by name.
    const auto key = [](const QString &name) {
        const auto m = datedNamePattern().match(name);
        if (!m.hasMatch())
            return std::make_tuple(-1, -1, -1, name);
        return std::make_tuple(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), name);
    };
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return key(a) < key(b); });
    const QString folder = Places::logFolder();
    for (const QString &name : std::as_const(names)) {
        if (toRemove <= 0)
            break;
        QFile::remove(Places::join(folder, name)); // a link goes itself; a file that stays still counts
        --toRemove;
    }
}

void SetLogClockForTests(std::function<QDateTime()> clock)
{
    QMutexLocker lock(&clockMutex());
    clockOverride() = std::move(clock);
}

void SetLogAppendHookForTests(std::function<void(const QString &path)> hook)
{
    std::lock_guard lock(g_appendHookMutex);
    g_appendHook = std::move(hook);
}

} // namespace Utils
