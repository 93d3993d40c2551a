#pragma once

// Fixtures of the encoder tests: a card model behind a transceive callback (with a
// hook that can rewrite the card's answers), and a simulated printer library copied
// into a folder of its own with a device file, opened through its SDK table and
// registered with the transceive bridge.

#include "TempFolder.h"

#include "encoding/TransceiveBridge.h"
#include "simulators/printersdk/SimContactChip.h"
#include "simulators/printersdk/SimContactlessCard.h"
#include "printer/VantaComm2Table.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>

#include <cstring>
#include <functional>

// The card the callback talks to; one test at a time.
struct CardInReader
{
    static inline SimContactlessCard *card = nullptr;
    static inline SimContactChip *chip = nullptr;
    static inline SimContactlessCard::Reader reader = SimContactlessCard::Reader::Standard;
    // Given the command and the card's answer, the answer the reader reports.
    static inline std::function<QByteArray(const QByteArray &, const QByteArray &)> rewrite;
    static inline QList<QByteArray> commands;

    static void reset()
    {
        card = nullptr;
        chip = nullptr;
        reader = SimContactlessCard::Reader::Standard;
        rewrite = nullptr;
        commands.clear();
    }

    static int32_t transceive(int32_t, int32_t, int32_t length, const uint8_t *command, int32_t *responseLength,
                              uint8_t *response)
    {
        const QByteArray bytes(reinterpret_cast<const char *>(command), length);
        commands.append(bytes);
        QByteArray answer = card ? card->transmit(bytes, reader) : chip ? chip->transmit(bytes) : QByteArray();
        if (rewrite)
            answer = rewrite(bytes, answer);
        if (answer.size() > *responseLength)
            return -1;
        std::memcpy(response, answer.constData(), size_t(answer.size()));
        *responseLength = int32_t(answer.size());
        return 0;
    }
};

// A simulated VANTA-31 with the device file's extra keys, open through a VantaComm2
// table and registered with the bridge under pid 100.
class SimulatedPrinter
{
public:
    static constexpr int32_t Pid = 100;

    explicit SimulatedPrinter(const QString &extraKeys)
    {
        const QString library = m_folder.file(QStringLiteral("VantaComm2.so"));
        EXPECT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VantaComm2.so"), library));
        m_folder.write(QStringLiteral("PrinterSim.ini"),
                       QStringLiteral("[Simulator]\nJournal=%1\n[P]\nPrinterName=Corvel VANTA-31 Card Printer\n"
                                      "Model=VANTA-31\nConnection=USB 0005\n%2\n")
                           .arg(journalPath(), extraKeys)
                           .toUtf8());
        EXPECT_EQ(table.Load(library), 1);
        const QString name = QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]");
        EXPECT_EQ(table.call(table.m_pfnDCLOpenDevice4, &table.m_hDevice, reinterpret_cast<const char16_t *>(name.utf16()),
                             1, 2, nullptr, 0, nullptr, 0),
                  0);
        TransceiveBridge::registerEngine({Pid, 5, &table, nullptr});
    }
    ~SimulatedPrinter() { TransceiveBridge::unregisterEngine(Pid); }

    QString journalPath() const { return m_folder.file(QStringLiteral("journal.log")); }
    QString journal() const
    {
        QFile file(journalPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    // Before the table: the table closes the device, which writes the journal in here.
    TempFolder m_folder;

public:
    VantaComm2Table table;
};
