#pragma once

// A contactless card in the simulated printer's reader: its memory, its UID and, on
// the keyed kinds, sector trailers with keys and access bits. It answers the PC/SC
// storage-card commands (load key, authenticate, read, write, get UID) and the vendor
// reader's read, write and UID commands, so what was written reads back.
//
// Kinds: MIFARE Classic 1K and 4K and Mini (16-byte blocks in keyed sectors),
// Ultralight and NTAG213/215/216 (4-byte pages, the first four holding UID, lock and
// OTP bytes).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class SimContactlessCard
{
public:
    enum class Kind { Classic1K, Classic4K, Mini, Ultralight, Ntag213, Ntag215, Ntag216 };
    enum class Reader { Standard, Vendor };

    // A blank card: data blocks zero, every sector keyed with keyA (6 bytes), the
    // transport access bits and key B FF FF FF FF FF FF.
    SimContactlessCard(Kind kind, QByteArray uid, QByteArray keyA);

    // The kind named as the device file and the logs name it ("MIFARE_CLASSIC_1K",
    // "NTAG213", ...); nullopt for another name.
    static std::optional<Kind> kindNamed(const QString &name);
    // Whether a reader name is the vendor reader's ("duali", "de-abcm", any case).
    static Reader readerNamed(const QString &readerName);

    Kind kind() const { return m_kind; }
    const QByteArray &uid() const { return m_uid; }
    int blockCount() const;
    int bytesPerBlock() const;
    bool isKeyed() const; // Classic and Mini
    // The sector trailer of a block on keyed cards; -1 otherwise.
    int trailerOf(int block) const;

    // What the reader reports when the card is powered: the ATR the reader kind builds.
    QByteArray answerToReset(Reader reader) const;
    // The answer to one command, status word included.
    QByteArray transmit(const QByteArray &command, Reader reader);

    // Raw memory, for tests and the journal: a block's bytes as stored (trailers with
    // their keys).
    QByteArray block(int number) const;

private:
    QByteArray loadKey(const QByteArray &command);
    QByteArray authenticate(const QByteArray &command);
    QByteArray read(int block, int length);
    QByteArray write(int block, const QByteArray &data);
    bool authenticatedFor(int block) const;
    int sectorOf(int block) const;

    Kind m_kind;
    QByteArray m_uid;
    QByteArray m_memory;
    QByteArray m_loadedKey;
    int m_authenticatedSector = -1;
};
