// Reading the list of cards at a printer that a damaged or planted file made long: 2,000
// cards and 80,000 notes, most naming a card already printed, against a plain JSON parse
// of each line of the same file (goal: within 3 times). The open and every hand-over read
// the list whole.

#include "bench/common/BestTime.h"
#include "bench/common/GoalLine.h"

#include "database/HandedCardsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kCards = 2000;
// Forty times kCards, so the notes go round the whole list 40 times and from the 2,001st on each
// names a card that already has one.
constexpr int kNotes = 80000;

QList<HandedCardsFile::Card> cards()
{
    QList<HandedCardsFile::Card> list;
    for (int i = 0; i < kCards; ++i) {
        HandedCardsFile::Card card;
        card.recordIndex = i + 1;
        card.printer = QStringLiteral("VANTA-20");
        card.values = {QStringLiteral("Person %1").arg(i + 1), QStringLiteral("Department %1").arg(i % 40)};
        // Integer division gives each hundred cards one run: i = 0 to 99 get 1000, i = 1999 gets
        // 1019.
        card.run = 1000 + quint64(i / 100);
        card.sequence = quint64(i + 1);
        // Built from card.values, so the values have to be set first.
        card.fields = {{QStringLiteral("NAME"), card.values[0]}, {QStringLiteral("DEPARTMENT"), card.values[1]}};
        list.append(card);
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = HandedCardsFile::pathFor(folder.path(), QStringLiteral("Desk"));
    const QList<HandedCardsFile::Card> list = cards();
    if (!HandedCardsFile::write(folder.path(), path, list)) {
        std::printf("the list could not be written in %s\n", qPrintable(folder.path()));
        return 1;
    }
    for (int n = 0; n < kNotes; ++n) {
        const HandedCardsFile::Card &card = list[n % kCards];
        // 7 does not divide 2,000, so the settled notes fall on different cards each time round:
        // the card at index 1 gets printed notes at n = 1, 2001, 4001 and 6001, then a settled one
        // at n = 8001 (7 x 1143).
        const auto note = n % 7 == 0 ? HandedCardsFile::Note::Settled : HandedCardsFile::Note::Printed;
        if (!HandedCardsFile::note(folder.path(), path, card, note)) {
            std::printf("a note could not be appended to %s\n", qPrintable(path));
            return 1;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // Taken after the last note, so the printed size covers cards and notes.
    const qint64 size = file.size();
    file.close();

    qsizetype listed = 0;
    const auto [read, parsed] = medianSecondsInTurns(
        [&] {
            QString reason;
            // A refused read counts as 0 cards and its reason is dropped; the run still goes on to
            // print its time.
            listed = HandedCardsFile::read(folder.path(), path, &reason).value_or(QList<HandedCardsFile::Card>()).size();
        },
        [&] {
            // Opened and read anew inside the timed work, so the parse's time includes reading the
            // file too.
            QFile plain(path);
            if (!plain.open(QIODevice::ReadOnly))
                return;
            qsizetype objects = 0;
            for (const QByteArray &line : plain.readAll().split('\n'))
                objects += QJsonDocument::fromJson(line).isObject();
            // One line holds all the cards and each note has its own: 80,001 objects. Another
            // count is printed but does not stop the run.
            if (objects != kNotes + 1)
                std::printf("the plain parse read %lld objects\n", qlonglong(objects));
        },
        5);
    std::printf("%d cards, %d notes, %.1f MB: read %.3f s (%lld cards left), plain JSON parse %.3f s\n", kCards,
                kNotes, double(size) / 1e6, read, qlonglong(listed), parsed);
    // A parse time of 0 reports 1e9, far over the goal of 3, instead of dividing by zero.
    GoalLine::report("reading a list of 2,000 cards and 80,000 notes against a plain JSON parse of the same file",
                     parsed > 0 ? read / parsed : 1e9, 3.0);
    return GoalLine::exitCode();
}
