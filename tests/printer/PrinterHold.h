#pragma once

// Holds one card of a simulated printer before it begins to print, for as long as the
// test wants: the card waits at the printer (shown as data waiting), the cards after it
// behind it, until release(). keys() are the device file's lines that name the card.

#include "TempFolder.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

class PrinterHold
{
public:
    // card: 1 for the first card handed to the printer's print.
    explicit PrinterHold(int card) : m_card(card)
    {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ~PrinterHold() { release(); }
    PrinterHold(const PrinterHold &) = delete;
    PrinterHold &operator=(const PrinterHold &) = delete;

    QByteArray keys() const
    {
        return "HoldCard=" + QByteArray::number(m_card) + "\nHoldFile=" + QFile::encodeName(path()) + "\n";
    }
    void release() { QFile::remove(path()); }

private:
    QString path() const { return m_folder.file(QStringLiteral("hold")); }

    TempFolder m_folder;
    const int m_card;
};
