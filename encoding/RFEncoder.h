#pragma once

// The built-in encoder of the contactless chip. It finds out which card lies in the
// reader (or takes the kind the profile fixes), writes the input fields into blocks or
// pages, writes URL records onto NTAG cards, reads blocks or the UID into the output
// fields and reports one result code. Commands go to the reader through the job's
// transceive callback; a standard reader and the vendor reader ("duali", "de-abcm")
// are served. Built on the print worker's stack for one encoding.
//
// Keys never reach a log: load-key commands and KEY= values are masked.

#include "EncInfo.h"
#include "EncodingData.h"

#include <QString>

#include <cstdint>

class FormatProgress;

// The log text of a result code ("SUCCESS", "FAIL-AUTH_FAIL", ...).
QString RFResultText(int32_t code);

class RFEncoder
{
public:
    static constexpr int32_t ReaderStandard = 1;
    static constexpr int32_t ReaderVendor = 2;
    static constexpr int32_t FamilyMifare = 0;
    static constexpr int32_t FamilyNtag = 5;

    explicit RFEncoder(FormatProgress *progress = nullptr);
    virtual ~RFEncoder();

    // 1 when a supported card kind is known (fixed by the profile or detected), else 0.
    int SetData(EncodingData *data, const EncInfo &settings, uint8_t typeByte, uint8_t detailByte);
    // 0 or the first failing field's code; -1 without data.
    int32_t StartEncoding();

    int SetBlock(int start, int end);
    int32_t LoadKey(const QString &key, int *loaded);
    int32_t Authenticate(int block);
    int32_t WriteData(const QString &text, int type, const QString &key);
    int32_t WriteUrlDataForNTAG(const QString &url);
    int32_t ReadData(int type, const QString &key);
    int32_t ReadUid(QString &text);
    int32_t FormatCard(const QString &key);
    int32_t DetectCard(int &pageCount, const QString &key);
    int32_t Transmit(int length, const uint8_t *command, int32_t &responseLength, uint8_t *response);
    int32_t WriteBlock(int block, const QByteArray &data, uint8_t *response, int32_t &responseLength);

    int32_t readerKind() const { return m_readerKind; }
    int32_t family() const { return m_family; }
    int32_t kind() const { return m_kind; }
    int32_t blockCount() const;
    int32_t startBlock() const { return m_startBlock; }
    int32_t endBlock() const { return m_endBlock; }
    const QString &readText() const { return m_readText; }
    const QString &uidText() const { return m_uidText; }

private:
    int32_t bytesPerBlock() const;
    int32_t defaultEnd() const;
    int32_t end() const;
    bool isKeyed() const;
    bool isTrailer(int block) const;
    int nextBlock(int block) const;
    QString kindName() const;
    // The key text as logged: blanks removed, upper case, the default key for an empty
    // key on a keyed card, then every character masked.
    QString loggedKey(const QString &key) const;
    // One command's answer: the transmit result, the length reported and the bytes.
    struct Reply
    {
        int32_t result = -1;
        int32_t length = 0;
        QByteArray bytes;
        bool lengthOk() const { return length >= 2 && length <= 300; }
        uint8_t sw1() const { return bytes.size() >= 2 ? uint8_t(bytes[bytes.size() - 2]) : 0; }
        uint8_t sw2() const { return bytes.size() >= 2 ? uint8_t(bytes[bytes.size() - 1]) : 0; }
        // Result 0, a length of 2 to 300 and the status 90 00.
        bool good() const { return result == 0 && lengthOk() && sw1() == 0x90 && sw2() == 0x00; }
    };
    Reply exchange(const QByteArray &command);
    // A detection read: good when it went through and its status word starts with 90
    // or ends with 00.
    Reply probeRead(int page, int length);

    FormatProgress *m_progress;
    int32_t m_readerKind = ReaderVendor;
    int32_t m_family = -1;
    int32_t m_kind = 0;
    int32_t m_storedBlockCount = 0;
    int32_t m_startBlock = 1;
    int32_t m_endBlock = 0;
    EncInfo m_settings;
    EncodingData *m_data = nullptr;
    QString m_readText;
    QString m_uidText;
};
