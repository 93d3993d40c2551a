/*
 * Answers questions about contactless card kinds for the encoding set-up. A kind is a position in
 * the name list, and the same number selects the memory row and the key length range, so
 * reordering the names would break the other functions. With another encoder, no memory row is
 * looked up and no key length is fixed.
 */
#include "EncodingCardKinds.h"

#include "encoding/RfCardKinds.h"

namespace EncodingCardKinds {

QStringList contactlessNames()
{
    return {QStringLiteral("None"),
            QStringLiteral("Mifare Classic 1K"),
            QStringLiteral("Mifare Classic 4K"),
            QStringLiteral("Mifare Mini"),
            QStringLiteral("Mifare Ultraright"),
            QStringLiteral("Mifare Ultraright C"),
            QStringLiteral("Mifare Ultraright EV1 S"),
            QStringLiteral("Mifare Ultraright EV1 L"),
            QStringLiteral("Mifare Desfire 2K"),
            QStringLiteral("Mifare Desfire 4K"),
            QStringLiteral("Mifare Desfire 8K"),
            QStringLiteral("NTAG 213"),
            QStringLiteral("NTAG 215"),
            QStringLiteral("NTAG 216")};
}

QStringList startBlocks(int kind, bool contactlessBuiltIn)
{
    QStringList blocks;
    const RfCardKind *row = contactlessBuiltIn ? RfCardKinds::find(kind) : nullptr;
    if (row) {
        // 16-byte blocks come in sectors whose trailer (every fourth block) holds keys, never data.
        const bool sectors = row->bytesPerBlock == 16;
        // A 16-byte kind whose data starts at block 4 offers 4, 5, 6, 8 and so on; 7 is skipped.
        for (int block = row->firstDataBlock; block < row->blockCount; ++block) {
            if (!sectors || block % 4 != 3)
                blocks << QString::number(block);
        }
    }
    if (blocks.isEmpty())
        blocks << QStringLiteral("1");
    return blocks;
}

int fixedKeyLength(int kind, bool contactlessBuiltIn)
{
    if (!contactlessBuiltIn)
        return 0;
    // Counts hex digits, two per byte: 12 digits are 6 bytes, 8 digits are 4.
    if (kind >= 1 && kind <= 10)
        return 12;
    if (kind >= 11 && kind <= 13)
        return 8;
    return 0;
}

QString FilterHexKey(const QString &text, int maximum)
{
    QString key;
    for (const QChar c : text.toUpper()) {
        // The limit counts kept characters, not typed ones: "a1:g2" with a maximum of 3 gives
        // "A12".
        if (key.size() >= maximum)
            break;
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
            key += c;
    }
    return key;
}

} // namespace EncodingCardKinds
