// A card's magnetic stripe written during print on the simulated printers: which tracks
// go together, the passes by coercivity and family, bit mode, the read-back and its
// Retry, and what the card carries afterwards.

#include "LogCapture.h"
#include "ProgramTexts.h"
#include "WidgetShot.h"
#include "WorkerFixture.h"

#include "encoding/EncodingRecords.h"
#include "encoding/MagStripeEncoder.h"

#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "simulators/printersdk/SdkResultCodes.h"

#include <QMessageBox>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Lays out magnetic tracks, sends them packed to the print engine as a message, queues one job
// whose ID value goes into the grouped cells, and has the engine encode it. The outcome is judged
// from outside: the returned code, the job statuses, the recorded prompts and the simulated
// printer's journal, which is searched by export name. MagneticFixture does all the set-up in its
// constructor, so card faults must already be in the device text handed to it. The last test goes
// without that fixture and lets the worker run the whole card. Keep the start of these texts as it
// is, because the printer name is cut out by position.
const QByteArray kVanta31 = "[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n";
const QByteArray kVanta20 = "[P]\nPrinterName=Corvel VANTA-20 Card Printer\nModel=VANTA-20\n";
const QByteArray kVanta60 = "[P]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\n"
                            "Modules=0x10,0x40,0x60\nStatus.40=0x8000\n";
constexpr SdkResult kEncodingFailed = MagStripe::EncodingFailed;

// Track text: its fixed characters, with cells first..last bound to the job's field ID.
void layTrack(MagTrackRecord &track, const QString &text, int first = -1, int last = -1)
{
    track.enabled = 1;
    // Set on every call, so a test that wants another density must change it after layTrack, as
    // the bit mode test does.
    track.density = 210;
    // Text longer than the track's cells is cut off here without an error.
    for (qsizetype i = 0; i < text.size() && i < qsizetype(track.cells.size()); ++i)
        track.cells[size_t(i)].character = text[i].unicode();
    // Without a range the track holds fixed characters only, and the job's value never reaches it.
    // That is how the bit mode tracks are laid.
    if (first >= 0) {
        EXPECT_EQ(track.GroupCells(first, last), 1);
        // Only the first cell of the group carries the field's number. The 7 must be the same in
        // the cell and in fieldCopies, since it ties the cells to the field named ID.
        track.cells[size_t(first)].fieldId = 7;
        track.fieldCopies.emplace_back(7, QStringLiteral("ID"), QString());
    }
}

// The tracks at the given positions (0-2 ISO 1-3, 3 JIS), each with a group for ID.
MsInfo magneticSetup(std::initializer_list<int> positions, int coercivity, bool bitMode = false)
{
    // Tracks whose position is not listed stay as MsInfo makes them. An empty list sets only the
    // coercivity and the mode, for a caller that lays its tracks itself.
    MsInfo info;
    info.coercivity = coercivity;
    info.bitMode = bitMode ? 1 : 0;
    for (int position : positions) {
        // Each text is a start character, six blanks and an end character. The group over cells 1
        // to 6 covers just the blanks, so the job's value cannot overwrite the characters at
        // either end.
        static const char16_t *const texts[] = {u"%      ?", u";      ?", u";      ?", u"J      J"};
        layTrack(info.tracks[size_t(position)], QString::fromUtf16(texts[position]), 1, 6);
    }
    return info;
}

struct MagneticFixture : WorkerFixture
{
    MagneticFixture(const QByteArray &printer, const MsInfo &info, const QString &value = QStringLiteral("12 34"))
        : WorkerFixture(printer)
    {
        // The name starts at 16: 4 characters of "[P]" with its line end, then 12 of
        // "PrinterName=". The search starts at 4 to pass over the header's own line end at 3. For
        // kVanta31 it finds 44, which gives the 28 characters of "Corvel VANTA-31 Card Printer".
        // Lines added at the end of the text do not matter.
        const QString name = QString::fromUtf8(printer.mid(16, printer.indexOf('\n', 4) - 16));
        // EXPECT and not ASSERT, because googletest's ASSERT macros return from the function and
        // so cannot be used in a constructor. A failed open is reported, and the set-up goes on.
        EXPECT_TRUE(open(name)) << qPrintable(name);
        PrintMessage::sendRecord(&engine, PrintMessage::MID_SETENCINFO_MS, 0, EncodingRecords::packMsInfo(info));
        queue(1, {{QStringLiteral("ID"), value}});
        // As the worker does: the reset maps a VANTA60's modules, then the card comes in.
        EXPECT_EQ(engine.sequences()->resetProcess(), 0);
        EXPECT_EQ(engine.sequences()->cardIn(), 0);
    }
    // Calls the encoding step directly on the only job queued, so a test sees its result code
    // without the rest of the worker's run.
    SdkResult encode() { return engine.DoMSEncoding(engine.jobs().front()); }
    // The flags of each magnetic write the printer was asked for, in order.
    QStringList writes(const QString &exportName = QStringLiteral("VantaComm_MagWriteAction2")) const
    {
        QStringList flags;
        static const QRegularExpression flag(QStringLiteral("flags=0x([0-9a-f]+)"));
        for (const QString &line : folder.journal().split(u'\n')) {
            // One entry for each matching line, even if it has no flags, where the entry is empty.
            // The list's size is therefore the number of writes. The digits come without 0x and
            // only in lower case.
            if (line.contains(exportName))
                flags.append(flag.match(line).captured(1));
        }
        return flags;
    }
};

TEST(MagneticEncoding, TrackCombinations)
{
    struct Case
    {
        const char *name;
        // An initializer_list does not own its elements. Here they live as long as the cases
        // array, so a Case must not be copied to somewhere that outlives it.
        std::initializer_list<int> tracks;
        SdkResult result;
        int writes;
    };
    // Coercivity 0 needs a single pass, and the three ISO tracks share it: one write, not one per
    // track. JIS together with ISO tracks is the refused combination.
    const Case cases[] = {
        {"the JIS track alone", {3}, 0, 1},
        {"ISO tracks without JIS", {0, 1, 2}, 0, 1},
        {"all four: refused before anything is sent", {0, 1, 2, 3}, kEncodingFailed, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MagneticFixture f(kVanta31, magneticSetup(c.tracks, 0));
        EXPECT_EQ(f.encode(), c.result);
        EXPECT_EQ(f.writes().size(), c.writes) << qPrintable(f.folder.journal());
        // For the refused card the buffer call is counted as well, since a write count of 0 alone
        // would not show that no track data had reached the printer.
        if (c.result == 0)
            EXPECT_EQ(f.statuses(), QList<int32_t>{int32_t(PrintJobStatus::READY)});
        else
            EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_MagSetAllBufferEx")), 0);
    }
}

TEST(MagneticEncoding, PassesByCoercivityAndFamily)
{
    struct Case
    {
        // Refers to the constants at the top of the file, so the trace below can cut the
        // 28-character name from position 16.
        const QByteArray &printer;
        int coercivity;
        bool bitMode;
        QStringList flags;
    };
    // The flags are hexadecimal and their order is the order of the passes. Coercivity 3 runs the
    // passes of 0, 1 and 2 in turn on the VANTA-31. The VANTA-20 has no 20 pass: 2 gives the same
    // two writes as 3. Bit mode adds 80 to the pass's flag, so 10 becomes 90.
    const Case cases[] = {
        {kVanta31, 0, false, {QStringLiteral("0")}},
        {kVanta31, 1, false, {QStringLiteral("10")}},
        {kVanta31, 2, false, {QStringLiteral("20")}},
        {kVanta31, 3, false, {QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("20")}},
        {kVanta20, 2, false, {QStringLiteral("0"), QStringLiteral("10")}},
        {kVanta20, 3, false, {QStringLiteral("0"), QStringLiteral("10")}},
        {kVanta31, 1, true, {QStringLiteral("90")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("coercivity %1%2 on %3")
                         .arg(c.coercivity)
                         .arg(c.bitMode ? QStringLiteral(" in bit mode") : QString())
                         .arg(QString::fromLatin1(c.printer.mid(16, 28)))
                         .toStdString());
        MsInfo info = magneticSetup({1}, c.coercivity, c.bitMode);
        if (c.bitMode) {
            // The whole record is replaced, not just its characters, so that the text track's
            // group for ID goes too. Each cell then holds one bit as the character 0 or 1.
            info.tracks[1] = MagTrackRecord(MagTrack::Iso2, 37);
            layTrack(info.tracks[1], QStringLiteral("10110001"));
        }
        MagneticFixture f(c.printer, info);
        EXPECT_EQ(f.encode(), 0);
        EXPECT_EQ(f.writes(), c.flags) << qPrintable(f.folder.journal());
    }
}

TEST(MagneticEncoding, Vanta60PassesAndTheCardCarriesTheBuiltTracks)
{
    struct Case
    {
        int coercivity;
        QStringList values;
    };
    // This family's passes show in the values given to Vanta60_SetEncConfig, not in write flags,
    // so writes() is not used here. Coercivity 3 again starts with the single pass of 0.
    for (const Case &c : {Case{0, {QStringLiteral("200")}},
                          Case{3, {QStringLiteral("200"), QStringLiteral("600"), QStringLiteral("800")}}}) {
        SCOPED_TRACE(c.coercivity);
        MagneticFixture f(kVanta60, magneticSetup({0, 1}, c.coercivity));
        EXPECT_EQ(f.encode(), 0);
        QStringList values;
        static const QRegularExpression value(QStringLiteral("Vanta60_SetEncConfig.*value=(\\d+)"));
        for (const QString &line : f.folder.journal().split(u'\n')) {
            if (const QRegularExpressionMatch match = value.match(line); match.hasMatch())
                values.append(match.captured(1));
        }
        EXPECT_EQ(values, c.values);
        const QString journal = f.folder.journal();
        // The value "12 34" has five characters for six cells. The unfilled sixth cell is sent as
        // 0 on both tracks, but the blank inside the value stays a blank on track 1.
        EXPECT_TRUE(journal.contains(QStringLiteral("track=1, text=%12 340?"))) << qPrintable(journal);
        EXPECT_TRUE(journal.contains(QStringLiteral("track=2, text=;120340?"))) << "blanks become 0 on track 2";
    }
    // A coercivity the printer has no pass for is no success.
    MagneticFixture f(kVanta60, magneticSetup({0}, 4));
    EXPECT_EQ(f.encode(), kEncodingFailed);
}

TEST(MagneticEncoding, BitModeTracksArePackedAndMustFitThePrinter)
{
    MsInfo info = magneticSetup({}, 0, true);
    info.tracks[0] = MagTrackRecord(MagTrack::Iso1, 76);
    layTrack(info.tracks[0], QStringLiteral("1010000011111111"));
    {
        MagneticFixture f(kVanta31, info);
        EXPECT_EQ(f.encode(), 0);
        // The bits go out as hexadecimal, four to a digit: 1010 0000 1111 1111 becomes A0FF.
        EXPECT_TRUE(f.folder.journal().contains(QStringLiteral("track=1, text=A0FF"))) << qPrintable(f.folder.journal());
    }
    // At 1 bit per inch the printer takes 3 bits: the track is refused, not left out.
    info.tracks[0].density = 1;
    MagneticFixture f(kVanta31, info);
    // The track still holds 16 bits, far over the 3 that fit, so the whole card fails with no
    // write made.
    EXPECT_EQ(f.encode(), kEncodingFailed);
    EXPECT_TRUE(f.writes().isEmpty());
    EXPECT_EQ(f.statuses(), QList<int32_t>{int32_t(PrintJobStatus::ERROR)});
}

TEST(MagneticEncoding, ReadBackFailuresAskRetryUnlessTheCoercivityIsAutomatic)
{
    struct Case
    {
        const char *name;
        QByteArray faults;
        int coercivity;
        std::initializer_list<PromptButton> answers;
        SdkResult result;
        int questions;
    };
    // Listed once, this fault spoils one read, which is why the first case succeeds after a single
    // Retry. The magdiff fault lasts: in the third case each further read-back fails too, giving
    // three questions.
    const QByteArray readFails = "VantaComm_MagReadAction2=0x80000011@1:cardin";
    const QByteArray noReturn = "VantaComm_Move=0x8000000A@1:cardin,VantaComm_Move=0x8000000A@1:cardin,"
                                "VantaComm_Move=0x8000000A@1:cardin,VantaComm_Move=0x8000000A@1:cardin,"
                                "VantaComm_Move=0x8000000A@1:cardin";
    // When a call fails, the printer's own code is returned. A stripe that reads well but differs
    // gives kEncodingFailed. Only read-back troubles, including a card that does not return, lead
    // to a question. A failed write ends the job at once.
    const Case cases[] = {
        {"a failed read, then Retry reads it well", readFails, 0, {PromptButton::Ok}, 0, 1},
        {"a failed read, then Cancel", readFails, 0, {PromptButton::Cancel}, SdkResult(0x80000011), 1},
        {"a stripe that reads back wrong, Retry twice, then Cancel", "magdiff@1:cardin", 1,
         {PromptButton::Ok, PromptButton::Ok, PromptButton::Cancel}, kEncodingFailed, 3},
        {"automatic coercivity asks nothing", "magdiff@1:cardin", 3, {}, kEncodingFailed, 0},
        {"the card does not come back", noReturn, 0, {PromptButton::Cancel}, SdkResult(0x8000000A), 1},
        {"the write fails", "VantaComm_MagWriteAction2=0x80000011@1:cardin", 0, {}, SdkResult(0x80000011), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The printer text ends with a line end, so the added line falls into the same section of
        // the device file.
        MagneticFixture f(kVanta31 + "CardFaults=" + c.faults + "\n", magneticSetup({0}, c.coercivity));
        f.prompt.script(c.answers);
        EXPECT_EQ(f.encode(), c.result) << qPrintable(f.folder.journal());
        EXPECT_EQ(f.prompt.keys().count(QStringLiteral("M0117")), c.questions);
        EXPECT_EQ(f.manager.endWaits.load(), c.questions) << "the wait cursor goes before each question";
        const bool failed = c.result != 0;
        EXPECT_EQ(f.statuses(), QList<int32_t>{int32_t(failed ? PrintJobStatus::ERROR : PrintJobStatus::READY)});
        // The printer's error box comes once for each failed card, also after Cancel and where no
        // question was asked. A card saved by Retry shows none.
        EXPECT_EQ(f.prompt.printerErrors().size(), failed ? 1 : 0);
    }
    // The JIS track read back must hold what was written: nothing, or only its first
    // half, is a failed verification, never a pass.
    for (const QByteArray &fault : {QByteArray("magblank"), QByteArray("magshort"), QByteArray()}) {
        SCOPED_TRACE(fault.isEmpty() ? "read back whole" : fault.constData());
        // The last round adds no fault line, so the same JIS card passes, which shows that the two
        // failures come from the faults alone.
        MagneticFixture j(kVanta31 + (fault.isEmpty() ? QByteArray() : "CardFaults=" + fault + "@1:cardin\n"),
                          magneticSetup({3}, 3));
        EXPECT_EQ(j.encode(), fault.isEmpty() ? 0 : kEncodingFailed) << qPrintable(j.folder.journal());
    }
    // Automatic coercivity: after the failed pass the others are not written.
    MagneticFixture f(kVanta31 + "CardFaults=magdiff@1:cardin\n", magneticSetup({0}, 3));
    EXPECT_EQ(f.encode(), kEncodingFailed);
    // The same setup without the fault writes 0, 10 and 20, so a lone 0 means the run stopped
    // after its first read-back.
    EXPECT_EQ(f.writes(), QStringList{QStringLiteral("0")});
}

// A value the track cannot hold (letters on the numeric ISO track 2) fails the card
// before anything is written, and the box names the field, its value and the refused
// character. Fault guarded: the value went to the printer and the failure only said
// that the stripe could not be written.
TEST(MagneticEncoding, AValueTheTrackCannotHoldIsRefusedWithItsFieldAndCharacter)
{
    for (const QByteArray &printer : {kVanta31, kVanta60}) {
        SCOPED_TRACE(printer.constData());
        MagneticFixture f(printer, magneticSetup({1}, 0), QStringLiteral("12A4"));
        EXPECT_EQ(f.encode(), kEncodingFailed);
        // Each family has its own buffer call. Checking both in each round lets one loop serve the
        // two printers.
        EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_MagSetAllBufferEx")), 0);
        EXPECT_EQ(f.journalCount(QStringLiteral("Vanta60_SetEncBuffer")), 0);
        EXPECT_EQ(f.statuses(), QList<int32_t>{int32_t(PrintJobStatus::ERROR)});
        EXPECT_TRUE(f.prompt.printerErrors().isEmpty()) << "the reason, not the printer's box";
        const PromptRequest named{PromptKind::Error, QStringLiteral("MAG_VALUE_NOT_ON_TRACK"),
                                  {QStringLiteral("ID"), QStringLiteral("12A4"), MagTrackName(MagTrack::Iso2),
                                   QStringLiteral("A")}};
        // The whole list is compared, so a second box of any kind, or the arguments in another
        // order, fails the test.
        EXPECT_EQ(f.prompt.requests(), QList<PromptRequest>{named});
    }
    // The same card with digits only is written.
    MagneticFixture f(kVanta31, magneticSetup({1}, 0), QStringLiteral("1234"));
    EXPECT_EQ(f.encode(), 0);
    EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_MagWriteAction2")), 1);
}

} // namespace

// A magnetic card on the VANTA-60 as shipped, which has no magnetic encoder: the card is
// pushed out unwritten, the encoder log names the missing encoder and the operator's
// box names the likely causes, in English and in Japanese.
TEST(MagneticEncoding, APrinterWithoutAMagneticEncoderPushesTheCardOutAndSaysWhy)
{
    // Unlike kVanta60, this text has no Modules and Status.40 lines. MagneticFixture is not used,
    // because its constructor brings the card in by hand and run() is to take the card through by
    // itself.
    WorkerFixture f("[P]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\n");
    LogCapture logs;
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-60 Card Printer")));
    PrintMessage::sendRecord(&f.engine, PrintMessage::MID_SETENCINFO_MS, 0,
                             EncodingRecords::packMsInfo(magneticSetup({1}, 0)));
    f.queue(1, {{QStringLiteral("ID"), QStringLiteral("1234")}});
    f.run();
    EXPECT_EQ(f.statuses(), QList<int32_t>{int32_t(PrintJobStatus::ERROR)});
    EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("M0083")});
    EXPECT_EQ(f.journalCount(QStringLiteral("Vanta60_SetEncBuffer")), 0) << "nothing written to a stripe";
    EXPECT_EQ(f.journalCount(QStringLiteral("DCL_Print")), 0) << "the card printed";
    // The bars tie the match to the full name in the journal's column, so a longer export name
    // that contains this one is not counted.
    EXPECT_GE(f.journalCount(QStringLiteral("| Vanta60_CardEject |")), 1) << "the card was not pushed out";
    const QString encoderLog = logs.encoderLog();
    EXPECT_TRUE(encoderLog.contains(QStringLiteral("NO MAGNETIC ENCODER ON THIS PRINTER (Corvel VANTA-60 Card Printer): "
                                                   "card of row 1 pushed out")))
        << encoderLog.toStdString();

    struct Language
    {
        int index;
        const char *shot;
        // Fragments rather than the full message, so the wording may change around them, but each
        // must be present.
        std::initializer_list<const char16_t *> causes;
    };
    const Language languages[] = {
        {0, "m0083_eng", {u"failed", u"no magnetic encoder", u"track cannot hold", u"read back differs"}},
        {9, "m0083_jpn", {u"失敗しました", u"磁気エンコーダーがありません", u"書き込めない", u"読み戻した"}},
    };
    for (const Language &language : languages) {
        SCOPED_TRACE(language.shot);
        // Made anew in each round, before the prompt text is looked up, so that M0083 comes out in
        // that round's language.
        ProgramTexts texts(language.index);
        ASSERT_TRUE(texts.loaded());
        const QString shown = Utils::PromptText({PromptKind::Error, QStringLiteral("M0083"), {}});
        for (const char16_t *cause : language.causes)
            EXPECT_TRUE(shown.contains(QString::fromUtf16(cause))) << shown.toStdString();
        // The box the operator reads.
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, shown);
        // show() returns at once, while exec() would wait for a button that nobody presses here.
        box->show();
        // The program's texts break lines with a carriage return and line feed, the box with a
        // line feed alone. The replacement works on a copy because shown is const.
        EXPECT_EQ(box->text(), QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        WidgetShot::save(box.get(), QString::fromLatin1(language.shot));
    }
}
