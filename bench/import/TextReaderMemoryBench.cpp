// The text import's reader given a source of one line of 500 MB, as a file that is no
// list of records at all may be chosen: the most memory the reading took above what the
// process held before, against the file's size, and how long it took. Two such lines:
// one value without a comma, and short fields (a header far wider than an import takes,
// whose fields are only counted). The peak is the kernel's (VmHWM, reset before each
// read). Run: bench_text_reader_memory

#include "import/TextRecordReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qint64 kFileBytes = qint64(500) * 1000 * 1000;

// A field of /proc/self/status in kB; -1 when it cannot be read.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The process's peak set back to what it holds now.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

bool writeLine(const QString &path, const QByteArray &unit)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    while (block.size() < (1 << 20))
        block += unit;
    qint64 written = 0;
    while (written < kFileBytes) {
        const qint64 part = std::min<qint64>(block.size(), kFileBytes - written);
        if (file.write(block.constData(), part) != part)
            return false;
        written += part;
    }
    return file.write("\n") == 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const struct
    {
        const char *what;
        QByteArray unit;
    } lines[] = {
        {"one value", "abcdefghij"},
        {"short fields", "abcd,"},
    };
    for (const auto &line : lines) {
        const QString path = folder.filePath(QStringLiteral("one-line.csv"));
        if (!writeLine(path, line.unit)) {
            std::printf("the source could not be written\n");
            return 1;
        }
        const qint64 size = QFile(path).size();
        qint64 before = 0, peak = 0;
        double seconds = 0;
        QString outcome;
        {
            if (!resetPeak()) {
                std::printf("the peak cannot be reset here (/proc/self/clear_refs)\n");
                return 1;
            }
            before = statusKb("VmRSS:");
            QElapsedTimer clock;
            clock.start();
            const Result<TextRecords> read = TextRecordReader::readFile(path);
            seconds = clock.nsecsElapsed() / 1e9;
            peak = statusKb("VmHWM:");
            outcome = read.ok() ? QStringLiteral("read, %1 header fields").arg(read->headerFields) : read.message();
        }
        QFile::remove(path);
        const double grown = double(peak - before) * 1024.0;
        std::printf("peak memory reading a 500 MB text source of one line (%s) / the file's size = %.2f (goal: at most "
                    "2)   [%.0f MB above the %.0f MB held before, %.1f s; %s]\n",
                    line.what, grown / double(size), grown / 1e6, double(before) * 1024.0 / 1e6, seconds,
                    qPrintable(outcome));
        std::fflush(stdout);
    }
    return 0;
}
