// The words of the boxes that name cards, in English and Japanese: every card line of
// one shape, "Record N: values (printer)" where the printer is known, and every reason
// the card database or the system gave ending its sentence where the box goes on.

#include "database/CVantaDB.h"
#include "database/HandedCardsFile.h"
#include "foundation/texts/MessageBoxes.h"

#include "ProgramTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

} // namespace

TEST(CardLineWords, EveryCardLineHasOneShape)
{
    for (const int language : {0, 9}) {
        SCOPED_TRACE(language);
        ProgramTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        HandedCardsFile::Card card;
        card.recordIndex = 12;
        card.printer = kPrinter;
        card.values = QStringList{u"Ada"_s, u"7"_s};
        const QString held = HandedCardsFile::line(card);
        // The same card named by each box's builder: the line with its printer is the
        // line without it, the printer after it in brackets.
        const QList<std::pair<qint64, QString>> cards{{12, u"Ada, 7"_s}};
        const struct
        {
            const char *what;
            QString line;
        } lines[] = {
            {"marked again at an open or a discard", CVantaDB::cardLines("DISCARD_NOT_MARKED_LINE", cards).value(0)},
            {"taken out of the queue by a discard", CVantaDB::cardLines("DISCARD_CARDS_TAKEN_OUT_LINE", cards).value(0)},
        };
        for (const auto &[what, line] : lines) {
            SCOPED_TRACE(what);
            EXPECT_EQ(held, line + u" ("_s + kPrinter + u')') << line.toStdString();
        }
        EXPECT_TRUE(held.startsWith(language == 0 ? u"Record 12: Ada, 7"_s : u"レコード 12: Ada, 7"_s)) << held.toStdString();
    }
}

TEST(CardLineWords, EveryReasonEndsItsSentenceWhereTheBoxGoesOn)
{
    HandedCardsFile::Card card;
    card.recordIndex = 12;
    card.printer = kPrinter;
    card.values = QStringList{u"Ada"_s};
    for (const int language : {0, 9}) {
        SCOPED_TRACE(language);
        ProgramTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        // SQLite's words come without a full stop, a system's reason may bring its own.
        for (const QString &given : {u"attempt to write a readonly database"_s, u"/cards/.Desk.cards: No space left."_s}) {
            SCOPED_TRACE(given.toStdString());
            const QString reason = Utils::ReasonClause(given);
            const QString line = HandedCardsFile::line(card);
            const struct
            {
                const char *box;
                QStringList arguments;
            } boxes[] = {
                {"CARDS_AT_PRINTER_NOT_MARKED", {reason, line}},
                {"FAILED_CARDS_NOT_CLEARED_AT_OPEN", {reason, line}},
                {"RESTORE_MARKS_NOT_KEPT", {reason}},
                {"CARDS_LIST_NOT_WRITTEN", {reason, line}},
                {"DISCARD_MARKS_NOT_SET", {reason}},
                {"HELD_CARDS_NOT_RELEASED", {reason, line}},
                {"PRINT_CARDS_LEFT_READY", {kPrinter, line, reason}},
            };
            for (const auto &[box, arguments] : boxes) {
                SCOPED_TRACE(box);
                const QString text = Utils::PromptText({PromptKind::Error, QString::fromLatin1(box), arguments});
                const qsizetype at = text.indexOf(reason);
                ASSERT_GE(at, 0) << text.toStdString();
                const QString after = text.mid(at + reason.size());
                // A full stop, then the next sentence or line: never the reason as a line
                // of its own at the end, never two stops.
                EXPECT_TRUE(after.startsWith(u'.') || after.startsWith(u'\u3002')) << text.toStdString();
                EXPECT_GT(after.trimmed().size(), 1) << "the reason is the box's last line: " << text.toStdString();
                EXPECT_FALSE(text.contains(u".."_s) || text.contains(u"\u3002\u3002"_s)) << text.toStdString();
                EXPECT_FALSE(text.mid(0, at).endsWith(u"\r\n"_s)) << "the reason stands on a line of its own";
            }
        }
    }
}
