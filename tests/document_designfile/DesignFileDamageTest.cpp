/*
 * Damages a valid design file and checks that reading it reports the right kind of failure with a
 * message. One test cuts the file at many lengths, the other overwrites single values at offsets
 * found from the file's fixed head and from the class names in it. Both start from the bytes of
 * smallDesignFile and read them through readBytes into a fresh design.
 */
#include "DesignFixture.h"

#include "document/CGFld.h"
#include "document/FieldList.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/MagTracks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A small design: one object of each type on side 0, a background and two fields.
QByteArray smallDesignFile()
{
    DesignState s;
    MagTracks::ResetMagTracks(s);
    for (int type = 0; type < ObjectType::Count; ++type)
        s.LayerObjectLists[0][0].push_back(Fixture::makeObject(type, 0, 1, type));
    // Side 0 gets no background, so the first class name in the file belongs to this picture on
    // side 1; the offsets in the second test count on that.
    s.BackgroundObjectLists[1].objects.push_back(Fixture::makeBackground(1));
    FieldList::add(s, createOwned<CGFld>(1, QStringLiteral("A"), QStringLiteral("x")));
    FieldList::add(s, createOwned<CGFld>(2, QStringLiteral("B")));
    FakeDesignFileHost host;
    return DesignFile::write(s, host);
}

DesignFileLoad readBytes(const QByteArray &bytes)
{
    DesignState s;
    FakeDesignFileHost host;
    MagTracks::ResetMagTracks(s);
    // Newer versions are accepted, so a refusal cannot come from the version question.
    return DesignFile::read(bytes, s, host, [](ArchiveVersion) { return true; });
}

void putU16(QByteArray &b, qsizetype at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// Little-endian in two halves. The wide parameter lets negative values through the masks: -1
// becomes four bytes of FF, and 25689, which is 0x6459, becomes 59 64 00 00.
void putI32(QByteArray &b, qsizetype at, std::int64_t v)
{
    putU16(b, at, int(v & 0xFFFF));
    putU16(b, at + 2, int((v >> 16) & 0xFFFF));
}

} // namespace

TEST(DesignFileDamage, EveryCutFailsCleanly)
{
    const QByteArray whole = smallDesignFile();
    // If the whole file did not read, the failures below would prove nothing.
    ASSERT_TRUE(readBytes(whole).ok());
    std::vector<qsizetype> cuts{0, 3, 8, 9, 16, 20, 21, 28, 29, 1000, 25700, 25701, 25733, 25741};
    // As 37 leaves a remainder of 1 when divided by 4, successive cuts fall at each position
    // within a four-byte value.
    for (qsizetype at = 25741; at < whole.size(); at += 37)
        cuts.push_back(at);
    cuts.push_back(whole.size() - 1);
    for (qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        const DesignFileLoad load = readBytes(whole.left(cut));
        EXPECT_FALSE(load.ok());
        // The signature takes nine bytes. Below that the file is not recognised; from 9 on it is a
        // design file that ends too early.
        EXPECT_EQ(load.outcome, cut < 9 ? DesignFileLoad::NotDesignFile : DesignFileLoad::Damaged);
        EXPECT_FALSE(load.message.isEmpty());
    }
}

TEST(DesignFileDamage, CorruptedFieldsAreFormatErrors)
{
    const QByteArray whole = smallDesignFile();
    // The fixed head is 9 bytes of signature, 12 of version and 8 of printer frame header. After
    // the printer record come a visibility and a colour of four bytes for each of four sides,
    // which makes the 32 below.
    const qsizetype background = 29 + DocDevMode::Size;
    const qsizetype firstList = background + 32; // side 0's background list, empty
    const qsizetype cwobj = whole.indexOf("CWObj"); // side 1's background picture
    const qsizetype cgfld = whole.indexOf("CGFld");
    // A name that was not found would give -1, and the cases would damage unrelated bytes.
    ASSERT_GT(cwobj, 0);
    ASSERT_GT(cgfld, 0);

    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
        DesignFileLoad::Outcome outcome;
    };
    const std::vector<Case> cases{
        {"signature tag", [](QByteArray &b) { b[1] = 'X'; }, DesignFileLoad::NotDesignFile},
        {"signature byte", [](QByteArray &b) { b[8] = 1; }, DesignFileLoad::NotDesignFile},
        {"printer frame below its header", [](QByteArray &b) { putI32(b, 25, 5); }, DesignFileLoad::Damaged},
        {"printer frame above the buffer", [](QByteArray &b) { putI32(b, 25, 25689); }, DesignFileLoad::Damaged},
        {"printer frame short of a record", [](QByteArray &b) { putI32(b, 25, 25000); }, DesignFileLoad::Damaged},
        {"negative printer frame", [](QByteArray &b) { putI32(b, 25, -1); }, DesignFileLoad::Damaged},
        {"list count past the end", [=](QByteArray &b) { putU16(b, firstList, 60000); }, DesignFileLoad::Damaged},
        {"long list count past the end",
         [=](QByteArray &b) {
             // A short count of 0xFFFF says that a four-byte count follows. Counting back from the
             // class name, its length is at -2, the schema at -4, the class tag at -6 and the list
             // count at -8, so the long count overwrites tag and schema.
             putU16(b, cwobj - 8, 0xFFFF);
             putI32(b, cwobj - 6, 0x7FFFFFFF);
         },
         DesignFileLoad::Damaged},
        {"unknown class", [=](QByteArray &b) { b[cwobj + 2] = 'X'; }, DesignFileLoad::Damaged},
        {"wrong schema", [=](QByteArray &b) { putU16(b, cwobj - 4, 1); }, DesignFileLoad::Damaged},
        {"class name length", [=](QByteArray &b) { putU16(b, cwobj - 2, 200); }, DesignFileLoad::Damaged},
        {"unknown object type", [=](QByteArray &b) { putI32(b, cwobj + 5, 9); }, DesignFileLoad::Damaged},
        {"reference to an earlier object", [=](QByteArray &b) { putU16(b, cwobj - 6, 0x0001); },
         DesignFileLoad::Damaged},
        {"field in a card list", [=](QByteArray &b) { b.replace(cwobj, 5, "CGFld"); }, DesignFileLoad::Damaged},
        {"field value length", [=](QByteArray &b) { putI32(b, cgfld + 5 + 4 + 64, 5000); }, DesignFileLoad::Damaged},
        {"negative field value length", [=](QByteArray &b) { putI32(b, cgfld + 5 + 4 + 64, -3); },
         DesignFileLoad::Damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so the damage does not add up.
        QByteArray bytes = whole;
        c.damage(bytes);
        const DesignFileLoad load = readBytes(bytes);
        EXPECT_EQ(load.outcome, c.outcome);
        EXPECT_FALSE(load.message.isEmpty());
    }
}
