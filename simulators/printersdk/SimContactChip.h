#pragma once

// A contact chip in the simulated printer's contact station: its answer-to-reset and
// a small file system of one elementary file, with a PIN. It answers SELECT, READ
// BINARY, UPDATE BINARY, GET CHALLENGE, VERIFY and CHANGE REFERENCE DATA, so what was
// written reads back.

#include <QByteArray>

class SimContactChip
{
public:
    SimContactChip(QByteArray answerToReset, QByteArray pin);

    const QByteArray &answerToReset() const { return m_atr; }
    // The answer to one APDU, status word included.
    QByteArray transmit(const QByteArray &apdu);

private:
    QByteArray m_atr;
    QByteArray m_pin;
    QByteArray m_file;
    bool m_verified = false;
    int m_challenges = 0;
};
