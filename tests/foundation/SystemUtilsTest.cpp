/*
 * Checks system helpers that place a window rectangle, format a file's time, read a version record
 * embedded in a program file, and give memory pages back. The version tests build files from
 * filler bytes, a marker and a text record, then let the reader find the record; one test reads
 * the real built program instead. The memory test works out the expected page range by itself and
 * compares each byte with it.
 */
#include "foundation/FileVersionInfo.h"
#include "foundation/SystemUtils.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

TEST(CenterRectInWorkArea, FitsAndCentres)
{
    const RECT workArea{0, 0, 1920, 1040};
    struct Case {
        const char *name;
        RECT rect;
        RECT expected;
        int expectedSmall;
    };
    // The first case is 800 by 600 in a 1920 by 1040 area: left is (1920 - 800) / 2 = 560 and top
    // is (1040 - 600) / 2 = 220. The last case is wide enough not to be small by its width alone,
    // so its height of 700 must be what sets the flag.
    const Case cases[] = {
        {"small window is centred and flagged", {100, 100, 900, 700}, {560, 220, 1360, 820}, 1},
        {"large window is cut to the work area", {0, 0, 2500, 1200}, {0, 0, 1920, 1040}, 0},
        {"wide but low is flagged", {0, 0, 1200, 700}, {360, 170, 1560, 870}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RECT rect = c.rect;
        int small = 0;
        Utils::CenterRectInWorkArea(rect, workArea, small);
        EXPECT_EQ(rect, c.expected);
        EXPECT_EQ(small, c.expectedSmall);
    }
    // The flag is only ever set, never cleared.
    RECT big{0, 0, 1500, 900};
    int small = 1;
    // This work area does not start at 0,0, so its origin has to be added: left is 100 + (1920 -
    // 1500) / 2 = 310 and top is 50 + (1040 - 900) / 2 = 120.
    Utils::CenterRectInWorkArea(big, RECT{100, 50, 2020, 1090}, small);
    EXPECT_EQ(small, 1);
    EXPECT_EQ(big, (RECT{310, 120, 1810, 1020}));
}

TEST(FileTime, FormatsLocalTimeOrNothing)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("a.txt"), "x");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Built without a time zone, so it is local time, and the expected text holds the same digits
    // wherever the test runs.
    const QDateTime when(QDate(2024, 3, 7), QTime(14, 5, 9));
    // Qt sets a file time only on an open file, which is why the file is opened first.
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(Utils::GetFileTimeString(path), QStringLiteral("2024-03-07 14:05:09"));
    EXPECT_EQ(Utils::GetFileTimeString(folder.file(QStringLiteral("missing"))), QString());
    // A FIFO has no writer here: opening it would wait for ever.
    const QString fifo = folder.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(Utils::GetFileTimeString(fifo), QString());
}

TEST(FileVersionInfo, FirstTranslationWithAValueWins)
{
    TempFolder folder;
    // The filler puts the record deep inside the file, so the reader has to search for the marker
    // and cannot expect it at the start.
    QByteArray bytes(5000, '\x7F');
    bytes += FileVersionInfo::marker();
    // Each TRANSLATION line names a language and a code page, which joined together give the key
    // of a TABLE: 0411 and 04b0 lead to 041104b0. The first table lacks CompanyName on purpose,
    // and ProductName is in both.
    bytes += "FILEVERSION 2.1.300.4\n"
             "PRODUCTVERSION 2.1.0.0\n"
             "TRANSLATION 0411 04b0\n"
             "TRANSLATION 0409 04b0\n"
             "TABLE 041104b0\n"
             "ProductName=\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89\n"
             "TABLE 040904b0\n"
             "ProductName=Card\n"
             "CompanyName=Corvel\n"
             "TradeMark=" + QByteArray(300, 'T') + "\n"
             "END\n";
    bytes += QByteArray(100, '\0');
    FileVersionInfo info;
    info.filePath = folder.write(QStringLiteral("program"), bytes);
    ASSERT_EQ(info.Read(), 1);
    EXPECT_EQ(info.fileVersion[0], 2);
    EXPECT_EQ(info.fileVersion[2], 300);
    EXPECT_EQ(info.fileVersion[3], 4);
    EXPECT_EQ(info.productVersion[1], 1);
    EXPECT_EQ(info.translationKey, QStringLiteral("041104b0"));
    EXPECT_EQ(info.string(FileVersionInfo::ProductName), QStringLiteral("カード"));
    EXPECT_EQ(info.string(FileVersionInfo::CompanyName), QStringLiteral("Corvel")) << "taken from the second translation";
    // The stored value has 300 characters and is cut to 255.
    EXPECT_EQ(info.string(FileVersionInfo::TradeMark).size(), 255);
    EXPECT_TRUE(info.string(FileVersionInfo::Comments).isEmpty());
}

TEST(FileVersionInfo, ACopyOfTheMarkerWithoutARecordIsPassedOver)
{
    // A program file holds the reader's own marker constant too, wherever the linker
    // put it, with other constants after it.
    TempFolder folder;
    QByteArray bytes(3000, '\x7F');
    // The decoy has a null byte straight after the marker, where a real record goes on with
    // FILEVERSION. The END that follows would make it look like an empty record to a reader that
    // stopped at the first marker.
    bytes += QByteArray(FileVersionInfo::marker()) + '\0' + "\nEND\n" + '\0';
    bytes += QByteArray(2000, '\0');
    bytes += FileVersionInfo::marker();
    bytes += "FILEVERSION 3.2.1.0\n"
             "TRANSLATION 0409 04b0\n"
             "TABLE 040904b0\n"
             "ProductName=Card\n"
             "END\n";
    FileVersionInfo info;
    info.filePath = folder.write(QStringLiteral("program"), bytes);
    ASSERT_EQ(info.Read(), 1);
    EXPECT_EQ(info.fileVersion[0], 3);
    EXPECT_EQ(info.string(FileVersionInfo::ProductName), QStringLiteral("Card"));
}

TEST(FileVersionInfo, FileWithoutRecordLeavesItUnchanged)
{
    TempFolder folder;
    FileVersionInfo info;
    info.filePath = folder.write(QStringLiteral("plain"), QByteArray(2000, 'a'));
    // A value set beforehand shows that a failed Read does not clear what the object already
    // holds.
    info.strings[FileVersionInfo::ProductName] = QStringLiteral("before");
    EXPECT_EQ(info.Read(), 0);
    EXPECT_EQ(info.string(FileVersionInfo::ProductName), QStringLiteral("before"));
    info.filePath = folder.file(QStringLiteral("missing"));
    EXPECT_EQ(info.Read(), 0);
}

TEST(FileVersionInfo, TheBuiltProgramCarriesItsVersion)
{
    FileVersionInfo info;
    // Needs the program to be built before the test runs. The name and numbers below are fixed
    // here, so they have to change together with the program's version.
    info.filePath = TestPaths::programDir() + QStringLiteral("/kalvio-id-design");
    ASSERT_EQ(info.Read(), 1) << "the program file has no version record";
    EXPECT_EQ(info.string(FileVersionInfo::ProductName), QStringLiteral("KALVIO ID design"));
    EXPECT_EQ(info.fileVersion[0], 1);
    EXPECT_EQ(info.fileVersion[1], 0);
    EXPECT_EQ(info.fileVersion[2], 31);
}

// Only whole pages go: the bytes before the first page boundary and after the last one
// (a buffer's header lies there) keep their values.
TEST(ReleasePagesInPieces, OnlyTheWholePagesInsideTheRangeReadAsZero)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> block(40 * 1024 * 1024 + 3 * page, 0xAB);
    // Starting 100 bytes in and ending 100 bytes early leaves bytes on both sides that must not
    // change, even if the block itself starts on a page boundary.
    unsigned char *data = block.data() + 100;
    const std::size_t bytes = block.size() - 200;
    Utils::ReleasePagesInPieces(data, bytes);
    const auto at = [&](const unsigned char *p) { return std::uintptr_t(p); };
    // The start is rounded up and the end down to a page boundary. With pages of 4096 bytes, a
    // start at 8292 becomes 12288 and an end at 20580 becomes 20480.
    const std::uintptr_t firstWhole = (at(data) + page - 1) & ~(page - 1);
    const std::uintptr_t endWhole = (at(data) + bytes) & ~(page - 1);
    std::size_t kept = 0;
    std::size_t zeroed = 0;
    // Counts both kinds of error: a byte inside the range that is not zero, and a byte outside it
    // that lost its 0xAB.
    std::size_t wrong = 0;
    for (const unsigned char &byte : block) {
        const bool inside = at(&byte) >= firstWhole && at(&byte) < endWhole;
        if (inside)
            byte == 0 ? ++zeroed : ++wrong;
        else
            byte == 0xAB ? ++kept : ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(zeroed, endWhole - firstWhole);
    EXPECT_EQ(kept, block.size() - (endWhole - firstWhole));
    // Rounding loses less than two pages of the range, so far more than this must be zero. It
    // guards against bounds computed above that are too narrow and would let the other checks
    // pass.
    EXPECT_GT(zeroed, 40u * 1024 * 1024 - 2 * page) << "the pieces did not cover the range";
}
