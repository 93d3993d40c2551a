// The digests taken through OpenSSL are the standard ones, byte for byte: a picture's
// digest stored with a printed mark before compares equal after, in one piece or fed in
// pieces of any size.

#include "foundation/Digests.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

#include <gtest/gtest.h>

TEST(Digests, AreTheStandardDigestsWholeAndInPieces)
{
    QByteArray noise(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"one byte", QByteArray("a")},
        {"a text", QByteArray("The quick brown fox jumps over the lazy dog")},
        {"3 MiB and an odd end", noise},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Digests::sha256(c.bytes), QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256));
        for (const qsizetype piece : {qsizetype(1), qsizetype(1000), qsizetype(1 << 20)}) {
            SCOPED_TRACE(piece);
            Digests::Running runningSha(Digests::Running::Kind::Sha256);
            Digests::Running runningMd5(Digests::Running::Kind::Md5);
            // A byte at a time over 3 MiB would only take long.
            const qsizetype fed = piece == 1 ? std::min<qsizetype>(c.bytes.size(), 4096) : c.bytes.size();
            for (qsizetype at = 0; at < fed; at += piece) {
                const QByteArrayView part(c.bytes.constData() + at, std::min(piece, fed - at));
                ASSERT_TRUE(runningSha.add(part));
                ASSERT_TRUE(runningMd5.add(part));
            }
            EXPECT_EQ(runningSha.result(), QCryptographicHash::hash(c.bytes.left(fed), QCryptographicHash::Sha256));
            EXPECT_EQ(runningMd5.result(), QCryptographicHash::hash(c.bytes.left(fed), QCryptographicHash::Md5));
        }
    }
}
