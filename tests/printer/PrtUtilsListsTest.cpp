// The printer lists and matching: the driver check, the best installed printer, names
// the settings record cut short, the design's printer against the chosen one, the print
// dialog's blocks and the merged SDK device list.

#include "printer/CDevChasm.h"
#include "printer/PrtUtils.h"

#include "foundation/PromptService.h"

#include "RecordingPrompt.h"
#include "SimProgramFolder.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// Makes one device section as text. Because the caller's keys stand before the closing Model line,
// a Model among them wins: printer("A", name, "Model=VANTA-60") yields two Model lines and a
// VANTA-60 printer, while without keys the printer is a VANTA-31.
QByteArray printer(const char *section, const char *name, const char *keys = "")
{
    // The keys come first: the first of two equal keys counts.
    return "[" + QByteArray(section) + "]\nPrinterName=" + QByteArray(name) + "\n" + QByteArray(keys) +
           "\nModel=VANTA-31\n";
}

void putName(char16_t *field, size_t capacity, const QString &text)
{
    // The whole field is zeroed first, so the copied name is always followed by a zero and nothing
    // of an earlier text remains behind a shorter one.
    std::fill(field, field + capacity, u'\0');
    // At most capacity - 1 characters are copied, which leaves the last element zero; a longer
    // name is cut. The explicit size_t is needed because QString::size() is signed and capacity is
    // not.
    std::copy_n(text.utf16(), std::min<size_t>(text.size(), capacity - 1), field);
}

// A device list of the names given; printerName says which list an entry came from.
SdkDeviceList deviceList(const QString &source, const QStringList &deviceNames)
{
    // The value initialisation sets count to 0, and count then serves as the index of the next
    // free entry. The names given must fit the fixed entries array; nothing is checked here.
    SdkDeviceList list{};
    for (const QString &name : deviceNames) {
        SdkDeviceEntry &entry = list.entries[list.count++];
        putName(entry.deviceName, std::size(entry.deviceName), name);
        putName(entry.printerName, std::size(entry.printerName), source);
    }
    return list;
}

// Writes every entry as source:device, so one list comparison checks which library an entry came
// from, its device name and its position. A count of zero or less gives an empty list.
QStringList entries(const SdkDeviceList &list)
{
    QStringList result;
    for (int i = 0; i < list.count; ++i)
        result.append(QString::fromUtf16(list.entries[i].printerName) + u':' +
                      QString::fromUtf16(list.entries[i].deviceName));
    return result;
}

// Distinct names, counted from 0: numbered("two ", 20) runs from "two 0" to "two 19". The merge
// test needs them distinct so that no entry is dropped as a duplicate.
QStringList numbered(const QString &stem, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(stem + QString::number(i));
    return names;
}

} // namespace

TEST(PrtUtilsListsTest, DriverCheckHasFiveLoggedOutcomes)
{
    // "Generic PostScript" is left out of the device file on purpose, for the first outcome.
    // Printer A sets no driver keys and stands for a complete installation, whose library is found
    // in the program folder.
    SimProgramFolder folder(printer("A", "Corvel VANTA-31 A") +
                            printer("B", "Corvel VANTA-31 B", "Driver=No Value Driver\nDriverKey=noinfpath") +
                            printer("C", "Corvel VANTA-31 C", "Driver=Bare Driver\nInfPath=corvelcard.inf") +
                            printer("D", "Corvel VANTA-31 D", "Driver=Elsewhere Driver\nDriverFolder=/kalvio-no-such-folder"));
    // Four of the five outcomes return the same false, so the log line is what tells them apart;
    // logging has to be on before the first check.
    Utils::SetLogSwitch(true);
    struct Case
    {
        const char *driver;
        bool ours;
        QString logLine;
    };
    const Case cases[] = {
        {"Generic PostScript", false, QStringLiteral("(1) RegOpenKeyEx Fail...")},
        {"No Value Driver", false, QStringLiteral("(2) RegOpenKeyEx Fail...")},
        {"Bare Driver", false, QStringLiteral("Path No Exist!")},
        {"Corvel VANTA-31 Card Printer Driver", true,
         QStringLiteral("Exist File = ") + folder.file(QStringLiteral("VantaComm2.so"))},
        {"Elsewhere Driver", false, QStringLiteral("DLL No Exist!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver);
        EXPECT_EQ(PrtUtils::CheckCorvelDriver(QString::fromLatin1(c.driver)), c.ours);
        // The log grows over the cases and is searched as a whole. This works because each case
        // expects a different line, so an earlier case cannot satisfy a later one.
        EXPECT_TRUE(folder.log().contains(QStringLiteral("[PrtUtils::CheckCorvelDriver] ") + c.logLine))
            << folder.log().toStdString();
    }
}

// Each case gives the expected winner and the log lines of the scoring, so a right choice made
// with wrong points still fails. The number before "::" is the position among the candidates,
// local printers first, not the order in the device file.
TEST(PrtUtilsListsTest, BestInstalledPrinterByScore)
{
    struct Case
    {
        const char *name;
        QByteArray printers;
        QString best;
        QStringList scoreLines;
    };
    // In the first case the points are 2, 4 and 1, so the best moves from index 0 to 1. In the
    // second, N1 stands first in the file but the local printer gets index 0, and with 1 point
    // each the earlier one stays. In the third, the printer answering wrongly takes no index at
    // all, so the plain one is number 0.
    const Case cases[] = {
        {"default printer on a shared port scores 4, with 0x44 only 2",
         printer("L1", "Corvel VANTA-31 Left", "Attributes=0x44\nPort=\\\\\\\\srv\\\\left") +
             printer("L2", "Corvel VANTA-31 Right", "Attributes=4\nPort=\\\\\\\\srv\\\\right") +
             printer("N1", "Corvel VANTA-31 Net", "Install=network\nAttributes=0x80"),
         QStringLiteral("Corvel VANTA-31 Right"),
         {QStringLiteral("0 :: ptiner = Corvel VANTA-31 Left, point = 2"),
          QStringLiteral("1 :: ptiner = Corvel VANTA-31 Right, point = 4"),
          QStringLiteral("2 :: ptiner = Corvel VANTA-31 Net, point = 1"), QStringLiteral("Change Best! 0 -> 1")}},
        {"a tie goes to the first, local before network",
         printer("N1", "Corvel VANTA-31 Net", "Install=network\nAttributes=0x80") +
             printer("L1", "Corvel VANTA-31 Local", "Attributes=0x40"),
         QStringLiteral("Corvel VANTA-31 Local"),
         {QStringLiteral("0 :: ptiner = Corvel VANTA-31 Local, point = 1"),
          QStringLiteral("1 :: ptiner = Corvel VANTA-31 Net, point = 1")}},
        {"a printer whose driver does not answer is no candidate",
         printer("W", "Corvel VANTA-31 Wrong", "Attributes=4\nEscape=wrong") + printer("L", "Corvel VANTA-31 Plain"),
         QStringLiteral("Corvel VANTA-31 Plain"), {QStringLiteral("0 :: ptiner = Corvel VANTA-31 Plain, point = 1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so its log holds the lines of this case's printers and not
        // those of the case before.
        SimProgramFolder folder(c.printers);
        Utils::SetLogSwitch(true);
        PrtUtils utils;
        // The name starts with a stale value to show that the call overwrites it; the failing
        // search below must clear it too, not leave the old text standing.
        QString name = QStringLiteral("stale");
        EXPECT_TRUE(utils.FindInstalledPrinter(name));
        EXPECT_EQ(name, c.best);
        const QString log = folder.log();
        for (const QString &line : c.scoreLines)
            EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Best Printer::") + c.best));
    }

    // With no printers in the device file the search returns false, empties the name and leaves
    // m_count at 0.
    SimProgramFolder none("");
    Utils::SetLogSwitch(true);
    PrtUtils utils;
    QString name = QStringLiteral("stale");
    EXPECT_FALSE(utils.FindInstalledPrinter(name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(utils.m_count, 0);
    EXPECT_TRUE(none.log().contains(u"No Best Printer..."));
}

// Completion works in two stages: a printer whose name starts with the given text, and failing
// that the first printer counted as ours. Local printers and network connections are both
// searched.
TEST(PrtUtilsListsTest, CutNamesAreCompletedByPrefixElseByTheFirstOfOurs)
{
    // The VANTA-60 comes first, so it is the fallback; the VANTA-31 behind it matches the prefix.
    // A search that stopped at the first usable printer would give the wrong name in the first
    // case.
    const QByteArray local = printer("A", "Corvel VANTA-60 Card Printer", "Model=VANTA-60") +
                             printer("B", "Corvel VANTA-31 Card Printer at the front desk");
    // The local printer O is a VANTA-31 by model, but its name does not begin with Corvel, and the
    // fallback passes over it to the connection C.
    const QByteArray acrossLists = printer("O", "Office VANTA-31 Station") +
                                   printer("C", "Corvel VANTA-32 Card Printer in the back office",
                                           "Model=VANTA-32\nInstall=network");
    // A is the first of ours, so it becomes the fallback, but its driver answers wrongly. B and C
    // would pass, yet they are not tried in its place.
    const QByteArray failingFallback = printer("A", "Corvel VANTA-31 Card Printer", "Escape=wrong") +
                                       printer("B", "Corvel VANTA-31 Second") +
                                       printer("C", "Corvel VANTA-32 Far", "Install=network");
    struct Case
    {
        const char *name;
        QByteArray printers;
        const char *given;
        const char *completed; // nullptr: not found, name unchanged
    };
    const Case cases[] = {
        {"prefix without regard to case beats an earlier fallback", local, "corvel vanta-31 card printer at",
         "Corvel VANTA-31 Card Printer at the front desk"},
        {"no prefix: the first of ours", local, "Corvel VANTA-99", "Corvel VANTA-60 Card Printer"},
        {"prefix among the connections", acrossLists, "Corvel VANTA-32 Card Printer in",
         "Corvel VANTA-32 Card Printer in the back office"},
        {"fallback among the connections", acrossLists, "Nothing like it",
         "Corvel VANTA-32 Card Printer in the back office"},
        {"a fallback that fails its checks blocks every other", failingFallback, "Nothing like it", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimProgramFolder folder(c.printers);
        PrtUtils utils;
        QString name = QString::fromLatin1(c.given);
        EXPECT_EQ(utils.FindPrinterSimiliarLonger(name), c.completed != nullptr);
        // On failure the caller's name must come back exactly as it was given, unlike
        // FindInstalledPrinter, which clears it.
        EXPECT_EQ(name, QString::fromLatin1(c.completed ? c.completed : c.given));
    }
}

// The 40-character cut ends in "at the main" and is completed to the full name, giving device type
// 8. The 31-character cut ends in "at" and is sent unchanged; no printer has that name, so the
// answer is 0.
TEST(PrtUtilsListsTest, LongNamesAreCompletedBeforeTheEscapeShortOnesAreNot)
{
    const QString full = QStringLiteral("Corvel VANTA-71 Card Printer at the main entrance gate"); // 54
    SimProgramFolder folder(printer("G", qPrintable(full), "Model=VANTA-71"));
    EXPECT_EQ(CDevChasm::VerifyDriverByName(full.left(40)), 8) << "40 characters: completed";
    EXPECT_EQ(CDevChasm::VerifyDriverByName(full.left(31)), 0) << "31 characters: sent as it is";
    EXPECT_EQ(CDevChasm::VerifyDriverByName(full), 8);
}

TEST(PrtUtilsListsTest, ForeignPrinterIsNotOursAndLeavesOneTraceLineWithLoggingOff)
{
    SimProgramFolder folder("");
    SpoolerPrinter office;
    office.name = QStringLiteral("Office Laser");
    office.port = QStringLiteral("CUPS:Office Laser");
    office.driverName = QStringLiteral("Generic PCL Laser");
    // The spooler is one instance for the whole process, so the foreign printer has to be removed
    // again below, or later tests would see it in their lists.
    Spooler::instance().setForeignPrinters({office});
    Utils::SetLogSwitch(false);
    EXPECT_EQ(CDevChasm::VerifyDriver(office.name), 0);
    PrtUtils utils;
    EXPECT_TRUE(utils.FindPrinter().isEmpty());
    EXPECT_EQ(utils.m_count, 0);
    Spooler::instance().setForeignPrinters({});
    // Exactly one line although two lookups ran: VerifyDriver writes it even with logging off, and
    // FindPrinter adds no second one.
    EXPECT_EQ(folder.log().count(QStringLiteral("[CDevChasm::VerifyDriver] ExtEscape ERROR! = 50")), 1)
        << folder.log().toStdString();
}

TEST(PrtUtilsListsTest, DevModeAndDevNamesForThePrintDialog)
{
    SimProgramFolder folder(printer("P", "Corvel VANTA-31 Card Printer", "Connection=USB 0005"));
    QByteArray devMode;
    QByteArray devNames;
    ASSERT_TRUE(PrtUtils::GetDevModeAndNames(QStringLiteral("Corvel VANTA-31 Card Printer"), devMode, devNames));
    // The size must match to the byte: 220 + 564 + 12976 = 13760.
    EXPECT_EQ(devMode.size(), 220 + 564 + 12976);
    // Driver "Corvel VANTA-31 Card Printer Driver" (35), printer (28), port "USB 0005" (8).
    ASSERT_EQ(devNames.size(), 156);
    // The header fields are offsets counted in 16-bit words, not bytes. With a 4-word header the
    // driver starts at 4, the printer at 4 + 35 + 1 = 40 and the port at 40 + 28 + 1 = 69; the end
    // is 69 + 8 + 1 = 78 words, or 156 bytes.
    const auto word = [&](int index) { return qFromLittleEndian<uint16_t>(devNames.constData() + 2 * index); };
    EXPECT_EQ(word(0), 4);
    EXPECT_EQ(word(1), 40);
    EXPECT_EQ(word(2), 69);
    EXPECT_EQ(word(3), 0);
    // No length is passed, so fromUtf16 reads up to the terminating zero. A missing zero after the
    // driver or printer name would run the next text into it and fail the comparison.
    const auto text = [&](int offset) {
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(devNames.constData()) + offset);
    };
    EXPECT_EQ(text(4), QStringLiteral("Corvel VANTA-31 Card Printer Driver"));
    EXPECT_EQ(text(40), QStringLiteral("Corvel VANTA-31 Card Printer"));
    EXPECT_EQ(text(69), QStringLiteral("USB 0005"));
    EXPECT_EQ(word(77), 0) << "the port ends in a zero";

    // Both blocks are still filled from the successful call, so finding them empty proves that a
    // failure clears them.
    EXPECT_FALSE(PrtUtils::GetDevModeAndNames(QStringLiteral("No Such Printer"), devMode, devNames));
    EXPECT_TRUE(devMode.isEmpty());
    EXPECT_TRUE(devNames.isEmpty());
}

TEST(PrtUtilsListsTest, BaseNamesAndTheDesignsPrinter)
{
    // The name is cut at the first bracket, then trailing spaces go: "A B [x] [y]" becomes "A B".
    // The tab in the last row stays, so a general whitespace trim would be wrong here.
    const std::pair<const char *, const char *> bases[] = {
        {"Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]", "Corvel VANTA-31 Card Printer"},
        {"Corvel VANTA-31 Card Printer", "Corvel VANTA-31 Card Printer"},
        {"[Connection:(USB 0005)]", ""},
        {"A B [x] [y]", "A B"},
        {"Tab\t[x]", "Tab\t"},
    };
    for (const auto &[name, base] : bases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PrtUtils::GetPrinterBaseName(QString::fromLatin1(name)), QString::fromLatin1(base));
    }

    RecordingPrompt prompt;
    Prompts::ScopedService service(&prompt);
    // Exactly 40 characters. Its first 31, ending in "at", stand for the design's printer, and
    // this pair must match without a question.
    const QString long40 = QStringLiteral("Corvel VANTA-71 Card Printer at the gate");
    struct Case
    {
        const char *name;
        QString chosen;
        QString design;
        PromptButton answer;
        bool matched;
        bool asked;
    };
    // Cancel is the answer wherever no question is expected, so a match there cannot come from an
    // accepted question. In the last case the names differ and Ok alone makes the result true.
    const Case cases[] = {
        {"bracketed suffix", QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]"),
         QStringLiteral("Corvel VANTA-31 Card Printer"), PromptButton::Cancel, true, false},
        {"no bracket: whole name", QStringLiteral("Corvel VANTA-31 Card Printer"),
         QStringLiteral("Corvel VANTA-31 Card Printer"), PromptButton::Cancel, true, false},
        {"40 characters against the 31 the record keeps", long40, long40.left(31), PromptButton::Cancel, true, false},
        {"case counts", QStringLiteral("corvel vanta-31 card printer"), QStringLiteral("Corvel VANTA-31 Card Printer"),
         PromptButton::Cancel, false, true},
        {"different, accepted", QStringLiteral("Corvel VANTA-32 Card Printer"),
         QStringLiteral("Corvel VANTA-31 Card Printer"), PromptButton::Ok, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        prompt.setAnswer(c.answer);
        EXPECT_EQ(PrtUtils::IsPrinterMatched(c.chosen, c.design), c.matched);
        EXPECT_EQ(prompt.requests().size(), c.asked ? 1 : 0);
        if (c.asked)
            EXPECT_EQ(prompt.requests()[0], (PromptRequest{PromptKind::Question, QStringLiteral("M0129"), {}}));
    }
}

TEST(PrtUtilsListsTest, MergedDeviceList)
{
    const QString a = QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]");
    const QString b = QStringLiteral("Corvel VANTA-60 Card Printer  [Connection:(USB 0006)]");
    const QString c = QStringLiteral("Corvel VANTA-71 Card Printer  [Connection:(USB 0008)]");
    // Both broken lists hold a valid first entry and a count outside 0 to 32. If the merge trusted
    // the entries in spite of the count, that device would show up in the result.
    SdkDeviceList negative = deviceList(QStringLiteral("2"), {a});
    negative.count = -1;
    SdkDeviceList overfull = deviceList(QStringLiteral("60"), {b});
    overfull.count = 33;
    struct Case
    {
        const char *name;
        SdkDeviceList comm2;
        SdkDeviceList comm60;
        QStringList expected;
    };
    // Entries from VantaComm60 come first, then those of VantaComm2 whose device name is not there
    // yet. With a, b, c in one and b in the other the result is b, a, c, and b keeps the source
    // 60.
    const Case cases[] = {
        {"both empty", deviceList({}, {}), deviceList({}, {}), {}},
        {"VantaComm2 only", deviceList(QStringLiteral("2"), {a, c}), deviceList({}, {}),
         {QStringLiteral("2:") + a, QStringLiteral("2:") + c}},
        {"VantaComm60 only", deviceList({}, {}), deviceList(QStringLiteral("60"), {b}), {QStringLiteral("60:") + b}},
        {"a device both name comes once, from VantaComm60", deviceList(QStringLiteral("2"), {a, b, c}),
         deviceList(QStringLiteral("60"), {b}),
         {QStringLiteral("60:") + b, QStringLiteral("2:") + a, QStringLiteral("2:") + c}},
        {"a negative count counts as empty", negative, deviceList(QStringLiteral("60"), {b}), {QStringLiteral("60:") + b}},
        {"a count over 32 counts as empty", deviceList(QStringLiteral("2"), {a}), overfull, {QStringLiteral("2:") + a}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entries(PrtUtils::MergeDeviceList(c.comm2, c.comm60)), c.expected);
    }

    // 20 and 20 names make 40, more than fit. All 20 of VantaComm60 go in at 0 to 19 and the
    // remaining 12 places take "two 0" to "two 11"; the rest are dropped.
    const SdkDeviceList merged = PrtUtils::MergeDeviceList(deviceList(QStringLiteral("2"), numbered(QStringLiteral("two "), 20)),
                                                           deviceList(QStringLiteral("60"), numbered(QStringLiteral("sixty "), 20)));
    ASSERT_EQ(merged.count, 32) << "the list holds 32";
    EXPECT_EQ(entries(merged).mid(19, 2), (QStringList{QStringLiteral("60:sixty 19"), QStringLiteral("2:two 0")}));
    EXPECT_EQ(entries(merged).last(), QStringLiteral("2:two 11"));
}
