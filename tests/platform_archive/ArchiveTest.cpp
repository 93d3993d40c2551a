/*
 * Checks the byte layout that ArchiveWriter produces and how ArchiveReader takes it back. The
 * writer tests compare its output with hand-built bytes, then read the same data to show that both
 * sides agree. Object headers depend on what came before: writer and reader each number classes
 * and objects as they go, so headers must be read in the order they were written. The reader tests
 * feed it damaged or oversized input and check the error offset and the values returned after a
 * failure. The last test covers the file version and its ordering.
 */
#include "platform/archive/Archive.h"

#include <gtest/gtest.h>

namespace {

// The second member is the schema number, which a new-class header stores ahead of the name; the
// "other schema" case below fails because it holds 1 instead of 0.
const ArchiveClass CardObject{QByteArrayLiteral("CWObj"), 0};
const ArchiveClass Field{QByteArrayLiteral("CGFld"), 0};

// Taking int lets callers write values above 0x7F, such as 0xFF, without a narrowing error; each
// is cut to its low byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

TEST(ArchiveWriter, IntegersAreLittleEndian)
{
    ArchiveWriter w;
    w.writeU8(0xAB);
    w.writeI16(-2);
    w.writeU32(0x12345678);
    w.writeI32(-1);
    EXPECT_EQ(w.data(), bytes({0xAB, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}));

    ArchiveReader r(w.data());
    EXPECT_EQ(r.readU8(), 0xAB);
    EXPECT_EQ(r.readI16(), -2);
    EXPECT_EQ(r.readU32(), 0x12345678u);
    EXPECT_EQ(r.readI32(), -1);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ArchiveWriter, CountsSwitchToThirtyTwoBitsAtFFFF)
{
    // 0xFFFF works as an escape word with the real count following in 32 bits, so 0xFFFE is the
    // largest count that fits the two-byte form.
    struct Case {
        const char *name;
        std::uint32_t count;
        QByteArray expected;
    };
    const Case cases[] = {
        {"empty list", 0, bytes({0, 0})},
        {"largest short count", 0xFFFE, bytes({0xFE, 0xFF})},
        {"FFFF itself is escaped", 0xFFFF, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {"long count", 0x12345, bytes({0xFF, 0xFF, 0x45, 0x23, 0x01, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveWriter w;
        w.writeCount(c.count);
        EXPECT_EQ(w.data(), c.expected);
        // Give the reader room for the items so that the count is believable.
        ArchiveReader r(w.data() + QByteArray(qsizetype(c.count), '\0'));
        EXPECT_EQ(r.readCount(), c.count);
        EXPECT_TRUE(r.ok()) << r.errorString().toStdString();
    }
}

// Classes and objects draw their indices from one shared sequence starting at 1. A null object
// takes no index, which is why Field becomes class 4 directly after object 3.
TEST(ArchiveWriter, FirstObjectOfAClassCarriesItsNameLaterOnesItsIndex)
{
    ArchiveWriter w;
    w.writeObjectHeader(CardObject); // class index 1, object 2
    w.writeObjectHeader(CardObject); // object 3
    w.writeNullObject();
    w.writeObjectHeader(Field);      // class index 4, object 5
    w.writeObjectHeader(Field);
    w.writeObjectHeader(CardObject);
    QByteArray expected = bytes({0xFF, 0xFF, 0, 0, 5, 0}) + QByteArrayLiteral("CWObj");
    // A known class is written as 0x8000 plus its index, so class 1 gives 0x8001, stored as 01 80.
    // The two zero bytes are the null object.
    expected += bytes({0x01, 0x80, 0x00, 0x00});
    expected += bytes({0xFF, 0xFF, 0, 0, 5, 0}) + QByteArrayLiteral("CGFld");
    expected += bytes({0x04, 0x80, 0x01, 0x80});
    EXPECT_EQ(w.data(), expected);

    ArchiveReader r(w.data());
    // The class number expected here is the position in the list given to readObjectHeader, not
    // the index in the archive: Field is 1 here but 4 in the bytes. For Null, only the kind is
    // compared.
    const auto expect = [&](ArchiveReader::ObjectHeader::Kind kind, int cls, std::uint32_t index) {
        const auto h = r.readObjectHeader({CardObject, Field});
        EXPECT_EQ(h.kind, kind);
        if (kind == ArchiveReader::ObjectHeader::NewObject) {
            EXPECT_EQ(h.classIndex, cls);
            EXPECT_EQ(h.index, index);
        }
    };
    expect(ArchiveReader::ObjectHeader::NewObject, 0, 2);
    expect(ArchiveReader::ObjectHeader::NewObject, 0, 3);
    expect(ArchiveReader::ObjectHeader::Null, -1, 0);
    expect(ArchiveReader::ObjectHeader::NewObject, 1, 5);
    expect(ArchiveReader::ObjectHeader::NewObject, 1, 6);
    expect(ArchiveReader::ObjectHeader::NewObject, 0, 7);
    EXPECT_TRUE(r.ok()) << r.errorString().toStdString();
    EXPECT_TRUE(r.atEnd());
}

TEST(ArchiveWriter, ClassIndexAbove7FFEIsWrittenInThirtyTwoBits)
{
    ArchiveWriter w;
    // 0x4000 objects of one class use indices 1 to 0x4001; the second class is 0x4002
    // and its objects follow, so the class index of a later object still fits, but
    // after 0x7FFF entries a class index needs the long form.
    for (int i = 0; i < 0x4000; ++i)
        w.writeObjectHeader(CardObject);
    w.writeObjectHeader(Field); // class 0x4002, object 0x4003
    for (int i = 0; i < 0x3FFC; ++i)
        w.writeObjectHeader(CardObject); // up to 0x7FFF
    const ArchiveClass late{QByteArrayLiteral("CLate"), 0};
    w.writeObjectHeader(late); // class 0x8000
    // Taken after the header that introduces the class, so that the comparison sees only the short
    // repeat header.
    const qint64 mark = w.position();
    w.writeObjectHeader(late);
    // The word 0x7FFF announces a 32-bit tag, here 0x80000000 plus class index 0x8000, giving
    // 0x80008000.
    EXPECT_EQ(w.data().mid(mark), bytes({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80}));

    ArchiveReader r(w.data());
    ArchiveReader::ObjectHeader h;
    // One read per header written. Only the last header is inspected, but a failure at an earlier
    // one would still show in ok().
    for (int i = 0; i < 0x4000 + 1 + 0x3FFC + 2; ++i)
        h = r.readObjectHeader({CardObject, Field, late});
    EXPECT_TRUE(r.ok()) << r.errorString().toStdString();
    EXPECT_EQ(h.kind, ArchiveReader::ObjectHeader::NewObject);
    EXPECT_EQ(h.classIndex, 2);
    EXPECT_TRUE(r.atEnd());
}

TEST(ArchiveReader, DamagedInputIsAFormatErrorNotACrash)
{
    // A complete first header of 11 bytes, which makes the class index 1 and the object index 2.
    // Cases built on it go wrong in the second header, hence their offset of 11.
    const QByteArray cwobj = bytes({0xFF, 0xFF, 0, 0, 5, 0}) + QByteArrayLiteral("CWObj");
    struct Case {
        const char *name;
        QByteArray data;
        // A tag that is complete but unacceptable is reported at its own start. When bytes run
        // out, the offset is where the unfinished read began: 6 for the cut name, 2 for the cut
        // long tag.
        qint64 errorOffset;
    };
    const Case cases[] = {
        {"tag cut short", bytes({0xFF}), 0},
        {"class name cut short", bytes({0xFF, 0xFF, 0, 0, 5, 0, 'C', 'W'}), 6},
        {"unknown class", bytes({0xFF, 0xFF, 0, 0, 5, 0}) + QByteArrayLiteral("CEvil"), 0},
        {"other schema", bytes({0xFF, 0xFF, 1, 0, 5, 0}) + QByteArrayLiteral("CWObj"), 0},
        {"class name of length 0", bytes({0xFF, 0xFF, 0, 0, 0, 0}), 0},
        {"class name too long", bytes({0xFF, 0xFF, 0, 0, 0x40, 0}) + QByteArray(64, 'C'), 0},
        {"class tag before any class", bytes({0x01, 0x80}), 0},
        {"class tag naming an object", cwobj + bytes({0x02, 0x80}), 11},
        {"reference to an index not yet given", bytes({0x05, 0x00}), 0},
        {"reference to a class", cwobj + bytes({0x01, 0x00}), 11},
        {"long tag cut short", bytes({0xFF, 0x7F, 0x00}), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveReader r(c.data);
        ArchiveReader::ObjectHeader h;
        // Stops at the first failure, so h keeps the header that failed.
        for (int i = 0; i < 3 && r.ok(); ++i)
            h = r.readObjectHeader({CardObject, Field});
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(h.kind, ArchiveReader::ObjectHeader::Failed);
        EXPECT_EQ(r.errorOffset(), c.errorOffset) << r.errorString().toStdString();
        EXPECT_FALSE(r.errorString().isEmpty());
    }
}

TEST(ArchiveReader, ReferenceToAnEarlierObjectIsReported)
{
    // The final word, 0x0002, has its top bit clear and so refers to an object by index; index 1
    // went to the class.
    const QByteArray data = bytes({0xFF, 0xFF, 0, 0, 5, 0}) + QByteArrayLiteral("CWObj") + bytes({0x02, 0x00});
    ArchiveReader r(data);
    EXPECT_EQ(r.readObjectHeader({CardObject}).kind, ArchiveReader::ObjectHeader::NewObject);
    const auto h = r.readObjectHeader({CardObject});
    EXPECT_EQ(h.kind, ArchiveReader::ObjectHeader::Reference);
    EXPECT_EQ(h.index, 2u);
    EXPECT_TRUE(r.ok());
}

TEST(ArchiveReader, FailureIsStickyAndReadsGiveZeros)
{
    ArchiveReader r(bytes({1, 2, 3}));
    EXPECT_EQ(r.readU16(), 0x0201);
    EXPECT_EQ(r.readU32(), 0u); // one byte left
    EXPECT_FALSE(r.ok());
    // The offset stays where the four-byte read began, since the first two bytes were consumed
    // successfully.
    EXPECT_EQ(r.errorOffset(), 2);
    EXPECT_EQ(r.readU8(), 0); // the byte is there, but the archive has failed
    EXPECT_TRUE(r.readBytes(1).isEmpty());
    // Even a skip that needs no bytes reports the earlier failure.
    EXPECT_FALSE(r.skip(0));
}

TEST(ArchiveReader, CountsTheRemainingBytesCannotHoldAreRefused)
{
    struct Case {
        const char *name;
        QByteArray data;
        // The count is checked against the bytes left after it: with four left and two per item, 2
        // passes and 3 is refused.
        qint64 minItemBytes;
        bool ok;
        qint64 errorOffset;
    };
    const Case cases[] = {
        {"two objects of at least two bytes in four", bytes({2, 0, 0, 0, 0, 0}), 2, true, -1},
        {"three objects of at least two bytes in four", bytes({3, 0, 0, 0, 0, 0}), 2, false, 0},
        {"huge long count", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}), 1, false, 0},
        {"long count cut short", bytes({0xFF, 0xFF, 0x01}), 1, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveReader r(c.data);
        const std::uint32_t count = r.readCount(c.minItemBytes);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_EQ(r.errorOffset(), c.errorOffset);
        if (!c.ok) {
            // A refused count comes back as zero, so a loop driven by it does nothing.
            EXPECT_EQ(count, 0u);
        }
    }
}

TEST(Archive, VersionTravelsWithTheArchive)
{
    ArchiveReader r(QByteArray{});
    r.setFileVersion(makeVersion(1, 0, 12));
    Archive ar(r);
    EXPECT_FALSE(ar.IsStoring());
    EXPECT_EQ(ar.fileVersion(), makeVersion(1, 0, 12));
    EXPECT_LT(ar.fileVersion(), makeVersion(1, 0, 13));
    // The leading number decides first, so a large last part such as 999 cannot outweigh it.
    EXPECT_LT(makeVersion(0, 9, 999), makeVersion(1, 0, 0));
    EXPECT_GT(makeVersion(1, 1, 0), makeVersion(1, 0, 31));
}
