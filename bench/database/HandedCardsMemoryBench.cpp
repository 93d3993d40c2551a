// The most memory reading the list of cards at a printer takes, against three times the
// file's size and 100 MB: a list of 54 MB (under its 64 MB bound) of cards as the print
// worker writes them, one of cards and notes, and two a damaged or planted file might
// make (one card of millions of empty fields, millions of empty cards), which are refused
// within the same bound. The peak is the kernel's (VmHWM, reset before each read); each
// list is written and read in a process of its own, a block at a time, so nothing an
// earlier read or the writing freed lends the read its memory. Run: bench_handed_cards_memory

#include "bench/common/GoalLine.h"
#include "bench/common/PeakMemory.h"

#include "database/HandedCardsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kMB = 1e6;
constexpr qint64 kListSize = 54'000'000;
const QByteArray kPrinter = "Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]";

// Card n as the worker lists it: four values and their fields, a photo among them.
QByteArray card(qint64 n)
{
    const QByteArray number = QByteArray::number(n);
    const QByteArray name = "Kim Min-jun " + number;
    const QByteArray department = "Department of Records " + QByteArray::number(n % 40);
    const QByteArray staff = "S" + number.rightJustified(7, '0');
    const QByteArray photo = "/home/office/Projects/Staff cards/Photos/" + staff + ".jpg";
    return "{\"fields\":[[\"NAME\",\"" + name + "\"],[\"DEPARTMENT\",\"" + department + "\"],[\"STAFF_NO\",\"" + staff
         + "\"],[\"PHOTO\",\"" + photo + "\"]],\"index\":\"" + number + "\",\"printed\":false,\"printer\":\"" + kPrinter
         + "\",\"run\":\"" + QByteArray::number(1000 + n / 100) + "\",\"sequence\":\"" + number
         + "\",\"values\":[\"" + name + "\",\"" + department + "\",\"" + staff + "\",\"" + photo + "\"]}";
}

QByteArray note(qint64 n)
{
    const char *kind = n % 7 == 0 ? "settled" : "printed";
    return "\n{\"" + QByteArray(kind) + "\":[\"" + QByteArray::number(n) + "\",\"" + QByteArray::number(1000 + n / 100)
         + "\",\"" + QByteArray::number(n) + "\"]}";
}

// A list file: its opening, `body` entries until the size is reached (their separator
// before every one but the first), its closing, then `notes` notes.
bool writeList(const QString &path, const QByteArray &opening, const std::function<QByteArray(qint64)> &entry,
               const QByteArray &separator, const QByteArray &closing, qint64 entriesSize, qint64 notes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(opening) != opening.size())
        return false;
    QByteArray block;
    qint64 written = 0;
    for (qint64 n = 1; written < entriesSize; ++n) {
        if (n > 1)
            block += separator;
        block += entry(n);
        if (block.size() > (1 << 20) || written + block.size() >= entriesSize) {
            if (file.write(block) != block.size())
                return false;
            written += block.size();
            block.clear();
        }
    }
    if (file.write(closing) != closing.size())
        return false;
    for (qint64 n = 1; n <= notes; ++n) {
        const QByteArray line = note(n);
        if (file.write(line) != line.size())
            return false;
    }
    return true;
}

struct List
{
    const char *what;
    QByteArray opening;
    std::function<QByteArray(qint64)> entry;
    QByteArray separator;
    QByteArray closing;
    qint64 entriesSize;
    qint64 notes;
    bool read; // a list of the worker's cards: refusing it would lose them
};

// The list written and read in this process: its line, and GoalLine's exit code.
int measure(const List &list, const QString &folder)
{
    const QString path = HandedCardsFile::pathFor(folder, QStringLiteral("Desk"));
    if (!writeList(path, list.opening, list.entry, list.separator, list.closing, list.entriesSize, list.notes)) {
        std::printf("the list could not be written in %s\n", qPrintable(folder));
        return 1;
    }
    const double size = double(QFile(path).size());
    QString outcome;
    bool read = false;
    const PeakMemory::Peak peak = PeakMemory::measure([&] {
        QString reason;
        const std::optional<QList<HandedCardsFile::Card>> cards = HandedCardsFile::read(folder, path, &reason);
        read = cards.has_value();
        outcome = cards ? QStringLiteral("read, %1 cards").arg(cards->size()) : QStringLiteral("refused: ") + reason;
    });
    QFile::remove(path);
    GoalLine::report(GoalLine::format("peak memory reading a list of %s / (3 x the file's size + 100 MB)", list.what),
                     peak.grownBytes / (3 * size + 100 * kMB), 1, 2,
                     GoalLine::format("[%.1f MB file, %.0f MB above the %.0f MB held before, %.1f s; %s]", size / kMB,
                                      peak.grownBytes / kMB, double(peak.beforeKb) * 1024.0 / kMB, peak.seconds,
                                      qPrintable(outcome)));
    if (list.read && !read)
        GoalLine::report(GoalLine::format("lists of %s refused", list.what), 1, 0, 0);
    std::fflush(stdout);
    return GoalLine::exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    constexpr qint64 kNotes = 600'000;
    const List lists[] = {
        {"54 MB of cards as the worker writes them", "{\"cards\":[", card, ",", "]}", kListSize, 0, true},
        {"cards and 600,000 notes, 54 MB in all", "{\"cards\":[", card, ",", "]}",
         kListSize - kNotes * qint64(note(kNotes).size()), kNotes, true},
        {"54 MB: one card of millions of empty fields (refused)",
         "{\"cards\":[{\"index\":\"1\",\"run\":\"1\",\"sequence\":\"1\",\"fields\":[",
         [](qint64) { return QByteArray("[]"); }, ",", "]}]}", kListSize, 0, false},
        {"54 MB: millions of empty cards (refused)", "{\"cards\":[", [](qint64) { return QByteArray("{}"); }, ",",
         "]}", kListSize, 0, false},
    };
    int exitCode = 0;
    for (const List &list : lists) {
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child < 0) {
            std::printf("no process for the list of %s\n", list.what);
            return 1;
        }
        if (child == 0)
            ::_exit(measure(list, folder.path()));
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            std::printf("the read of the list of %s did not end\n", list.what);
            return 1;
        }
        exitCode = std::max(exitCode, WEXITSTATUS(status));
    }
    return exitCode;
}
