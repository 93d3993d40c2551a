#pragma once

// The built-in encoder of the contact chip: sends the input fields' command APDUs
// (hexadecimal texts) to the chip one after another through the job's transceive
// callback, and stores the chip's answer-to-reset, read through the engine's printer
// SDK table, into the output fields. Built on the print worker's stack for one
// encoding. PIN data (VERIFY, CHANGE REFERENCE DATA) never reaches the log.

#include "EncodingData.h"

#include <QString>

#include <cstdint>

class VantaComm2Table;
class VantaComm60Table;

class ICEncoder
{
public:
    ICEncoder(EncodingData *data, VantaComm2Table *comm2, VantaComm60Table *comm60, int deviceType, int slot = 1);
    virtual ~ICEncoder();

    // 0, 0x81100010 for a command that is not hexadecimal or an over-long answer, or
    // the transceive failure. The response is two digits a byte, blank-separated.
    int32_t TransmitApdu(const QString &command, QString &response);
    // 0, -1 when the SDK cannot give it, 0x81100015 for an empty answer. A trailing
    // 90 00 is dropped.
    int32_t ReadAtr(QString &text);
    // 0 or the first failure.
    int32_t StartEncoding();

private:
    EncodingData *m_data;
    VantaComm2Table *m_comm2;
    VantaComm60Table *m_comm60;
    QString m_atr;
    int m_deviceType;
    int m_slot;
};
