/*
 * Pins down how INI files are read and changed in place, following the rules of Windows profile
 * files. Tables of cases put given bytes into a temporary folder, make a call on an IniFile and
 * compare the value, or the whole file byte for byte. The later tests cover writes that must be
 * refused or fail without harm to the file, special files and links, and several threads or
 * processes that write the same path and must not lose each other's keys.
 */
#include "platform/win/AnsiCodePage.h"
#include "platform/win/IniFile.h"
#include "platform/win/NoLinkFile.h"

#include "ChildProcess.h"
#include "FifoGuard.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <semaphore>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Opens without text mode, so line endings arrive as they are on disk. A file that cannot be
// opened gives an empty array, which fails any comparison with expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Encodes by hand, independent of the code under test: the mark FF FE, then each UTF-16 unit with
// its low byte first, so "A" becomes 41 00.
QByteArray utf16Le(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// The same with the bytes swapped: the mark FE FF, and "A" becomes 00 41.
QByteArray utf16Be(const QString &text)
{
    QByteArray out("\xFE\xFF", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

struct ReadCase {
    const char *name;
    QByteArray file; // empty: no file at all
    QString section;
    QString key;
    QString defaultValue;
    // Counts the terminating zero as the Windows call does, so at most bufferSize - 1 characters
    // come back.
    int bufferSize;
    QString expected;
};

// One file for most of the read cases. The key SETLOG and the section LOG both occur twice, the
// second section in lower case, so that reading the first can be told from reading the last or
// merging them.
const QByteArray kSample = "; settings\r\n"
                           "[LOG]\r\n"
                           "SETLOG=YES\r\n"
                           "  Spaced  =   padded value  \t\r\n"
                           "Quoted=\"  kept inside  \"\r\n"
                           "Single='one'\r\n"
                           "Mismatched=\"open'\r\n"
                           "LoneQuote=\"\r\n"
                           "EmptyQuotes=\"\"\r\n"
                           "Empty=\r\n"
                           "NoEquals\r\n"
                           "Eq=a=b\r\n"
                           "SETLOG=second\r\n"
                           "[ Sort ]trailing text\r\n"
                           "Detail=YES\r\n"
                           "[log]\r\n"
                           "Other=from the duplicate section\r\n";

// Quotes come off before the value is cut to the buffer. With a buffer of 5, Quoted gives its
// first four characters inside the quotes, two blanks and "ke"; cutting first would have left the
// opening quote in the result. An empty value is still a value, so the default is used only when
// the key is not found. A default loses its trailing blanks but keeps the leading ones.
TEST(IniFileTest, ReadsWithProfileRules)
{
    const std::vector<ReadCase> cases = {
        {"plain value", kSample, u"LOG"_s, u"SETLOG"_s, u"d"_s, 2048, u"YES"_s},
        {"section and key without case", kSample, u"log"_s, u"setlog"_s, u"d"_s, 2048, u"YES"_s},
        {"first of duplicate keys wins", kSample, u"LOG"_s, u"SETLOG"_s, QString(), 2048, u"YES"_s},
        {"blanks around key and value trimmed", kSample, u"LOG"_s, u"Spaced"_s, u""_s, 2048, u"padded value"_s},
        {"quotes stripped, blanks inside kept", kSample, u"LOG"_s, u"Quoted"_s, u""_s, 2048, u"  kept inside  "_s},
        {"single quotes stripped", kSample, u"LOG"_s, u"Single"_s, u""_s, 2048, u"one"_s},
        {"mismatched quotes kept", kSample, u"LOG"_s, u"Mismatched"_s, u""_s, 2048, u"\"open'"_s},
        {"a lone quote is a value", kSample, u"LOG"_s, u"LoneQuote"_s, u""_s, 2048, u"\""_s},
        {"empty quotes give empty", kSample, u"LOG"_s, u"EmptyQuotes"_s, u"d"_s, 2048, u""_s},
        {"empty value is not the default", kSample, u"LOG"_s, u"Empty"_s, u"d"_s, 2048, u""_s},
        {"line without '=' is no key", kSample, u"LOG"_s, u"NoEquals"_s, u"d"_s, 2048, u"d"_s},
        {"value keeps later '='", kSample, u"LOG"_s, u"Eq"_s, u""_s, 2048, u"a=b"_s},
        {"section name trimmed, text after ']' ignored", kSample, u"Sort"_s, u"Detail"_s, u"NO"_s, 2048, u"YES"_s},
        {"duplicate section is not read", kSample, u"LOG"_s, u"Other"_s, u"d"_s, 2048, u"d"_s},
        {"comment line is no key", kSample, u"LOG"_s, u"; settings"_s, u"d"_s, 2048, u"d"_s},
        {"missing key gives default", kSample, u"LOG"_s, u"Nothing"_s, u"def"_s, 2048, u"def"_s},
        {"missing section gives default", kSample, u"Update"_s, u"Auto"_s, u"def"_s, 2048, u"def"_s},
        {"missing file gives default", QByteArray(), u"LOG"_s, u"SETLOG"_s, u"def"_s, 2048, u"def"_s},
        {"default loses trailing blanks", QByteArray(), u"LOG"_s, u"SETLOG"_s, u"  def \t "_s, 2048, u"  def"_s},
        {"value cut to buffer size - 1", kSample, u"LOG"_s, u"Spaced"_s, u""_s, 7, u"padded"_s},
        {"default cut to buffer size - 1", QByteArray(), u"LOG"_s, u"X"_s, u"abcdef"_s, 4, u"abc"_s},
        {"quoted value cut after stripping", kSample, u"LOG"_s, u"Quoted"_s, u""_s, 5, u"  ke"_s},
        {"buffer of one gives empty", kSample, u"LOG"_s, u"SETLOG"_s, u""_s, 1, u""_s},
        {"buffer of zero gives empty", kSample, u"LOG"_s, u"SETLOG"_s, u""_s, 0, u""_s},
        {"key before any section is not found", "Top=1\r\n[A]\r\n", u""_s, u"Top"_s, u"d"_s, 2048, u"d"_s},
        {"LF-only file", "[A]\nk=v\n", u"A"_s, u"k"_s, u"d"_s, 2048, u"v"_s},
        {"last line without ending", "[A]\r\nk=last", u"A"_s, u"k"_s, u"d"_s, 2048, u"last"_s},
        {"UTF-8 with mark", "\xEF\xBB\xBF[A]\r\nk=\xED\x95\x9C\xEA\xB8\x80\r\n", u"A"_s, u"k"_s, u""_s, 2048,
         u"한글"_s},
        {"UTF-8 without mark", "[A]\r\nk=\xC3\xA9t\xC3\xA9\r\n", u"A"_s, u"k"_s, u""_s, 2048, u"été"_s},
        {"UTF-16LE with mark", utf16Le(u"[Ä]\r\nschlüssel=wert ü\r\n"_s), u"ä"_s, u"SCHLÜSSEL"_s, u""_s, 2048,
         u"wert ü"_s},
        {"UTF-16BE with mark", utf16Be(u"[A]\r\nk=日本\r\n"_s), u"A"_s, u"k"_s, u""_s, 2048, u"日本"_s},
        {"code page 949", "[A]\r\nk=\xC7\xD1\xB1\xDB\r\n", u"A"_s, u"k"_s, u""_s, 2048, u"한글"_s},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no file is left over from the case before.
        TempFolder dir;
        // Only a null array means that there is no file; an empty array that is not null would be
        // written as a file of zero bytes.
        const QString path = c.file.isNull() ? dir.file(QStringLiteral("missing.ini"))
                                             : dir.write(QStringLiteral("t.ini"), c.file);
        EXPECT_EQ(IniFile(path).getString(c.section, c.key, c.defaultValue, c.bufferSize), c.expected);
    }
}

struct WriteCase {
    const char *name;
    QByteArray before; // empty: no file
    // Makes the one call under test and passes on its result, which has to be true in all the
    // cases, even those that change nothing.
    std::function<bool(IniFile &)> change;
    QByteArray after;  // empty: no file afterwards
};

// A change may touch only the lines it is about. A replaced line keeps the spelling of its key but
// loses the blanks around it: "  OldPrintLog =  x" becomes "OldPrintLog=TRUE". The encoding, the
// byte-order mark and the kind of line ending are taken over from the file; a new file gets UTF-8
// and CR LF.
TEST(IniFileTest, WritesInPlace)
{
    // The indented key shows whether untouched lines are kept exactly, and the blank line between
    // the sections shows where a new key goes and what a deleted section takes with it.
    const QByteArray file = "; keep this comment\r\n"
                            "[LOG]\r\n"
                            "SETLOG=NO\r\n"
                            "  OldPrintLog =  x\r\n"
                            "\r\n"
                            "[Sort]\r\n"
                            "Detail=NO\r\n";
    // In the code page 949 cases the bytes FF FF cannot be decoded, yet they have to survive a
    // change elsewhere. Lines that are not touched must therefore be carried over as bytes, not
    // decoded and encoded again. In a new value each character that the page lacks costs one
    // question mark, whether it takes one UTF-16 unit or two.
    const std::vector<WriteCase> cases = {
        {"replace keeps key spelling and other lines", file,
         [](IniFile &f) { return f.writeString(u"log"_s, u"oldprintlog"_s, u"TRUE"_s); },
         "; keep this comment\r\n[LOG]\r\nSETLOG=NO\r\nOldPrintLog=TRUE\r\n\r\n[Sort]\r\nDetail=NO\r\n"},
        {"new key after the section's last line, before blank lines", file,
         [](IniFile &f) { return f.writeString(u"LOG"_s, u"New"_s, u"1"_s); },
         "; keep this comment\r\n[LOG]\r\nSETLOG=NO\r\n  OldPrintLog =  x\r\nNew=1\r\n\r\n[Sort]\r\nDetail=NO\r\n"},
        {"new key at the end of the last section", file,
         [](IniFile &f) { return f.writeString(u"SORT"_s, u"Extra"_s, u"v"_s); },
         "; keep this comment\r\n[LOG]\r\nSETLOG=NO\r\n  OldPrintLog =  x\r\n\r\n[Sort]\r\nDetail=NO\r\nExtra=v\r\n"},
        {"new section appended", file,
         [](IniFile &f) { return f.writeString(u"Update"_s, u"Auto"_s, u"YES"_s); },
         file + "[Update]\r\nAuto=YES\r\n"},
        {"value written as given, blanks and all", file,
         [](IniFile &f) { return f.writeString(u"Sort"_s, u"Detail"_s, u" a b "_s); },
         "; keep this comment\r\n[LOG]\r\nSETLOG=NO\r\n  OldPrintLog =  x\r\n\r\n[Sort]\r\nDetail= a b \r\n"},
        {"delete key", file, [](IniFile &f) { return f.deleteKey(u"Log"_s, u"SETLOG"_s); },
         "; keep this comment\r\n[LOG]\r\n  OldPrintLog =  x\r\n\r\n[Sort]\r\nDetail=NO\r\n"},
        {"delete missing key changes nothing", file, [](IniFile &f) { return f.deleteKey(u"LOG"_s, u"None"_s); },
         file},
        {"delete section with its blank line", file, [](IniFile &f) { return f.deleteSection(u"log"_s); },
         "; keep this comment\r\n[Sort]\r\nDetail=NO\r\n"},
        {"delete last section", file, [](IniFile &f) { return f.deleteSection(u"Sort"_s); },
         "; keep this comment\r\n[LOG]\r\nSETLOG=NO\r\n  OldPrintLog =  x\r\n\r\n"},
        {"delete on a missing file creates nothing", QByteArray(),
         [](IniFile &f) { return f.deleteSection(u"LOG"_s); }, QByteArray()},
        {"new file is UTF-8 with CR LF", QByteArray(),
         [](IniFile &f) { return f.writeString(u"A"_s, u"k"_s, u"한"_s); }, "[A]\r\nk=\xED\x95\x9C\r\n"},
        {"LF-only file gets LF lines", "[A]\nk=1\n",
         [](IniFile &f) { return f.writeString(u"B"_s, u"k"_s, u"2"_s); }, "[A]\nk=1\n[B]\nk=2\n"},
        {"last line without ending gets one before new lines", "[A]\r\nk=1",
         [](IniFile &f) { return f.writeString(u"A"_s, u"j"_s, u"2"_s); }, "[A]\r\nk=1\r\nj=2\r\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[A]\r\nk=1\r\n",
         [](IniFile &f) { return f.writeString(u"A"_s, u"k"_s, u"é"_s); }, "\xEF\xBB\xBF[A]\r\nk=\xC3\xA9\r\n"},
        {"UTF-16LE rewritten as UTF-16LE", utf16Le(u"[A]\r\nk=1\r\n"_s),
         [](IniFile &f) { return f.writeString(u"A"_s, u"k"_s, u"日本"_s); }, utf16Le(u"[A]\r\nk=日本\r\n"_s)},
        {"UTF-16BE rewritten as UTF-16BE", utf16Be(u"[A]\r\nk=1\r\n"_s),
         [](IniFile &f) { return f.writeString(u"B"_s, u"x"_s, u"y"_s); },
         utf16Be(u"[A]\r\nk=1\r\n[B]\r\nx=y\r\n"_s)},
        {"code page 949 rewritten in 949, other lines byte for byte",
         "[A]\r\nname=\xC7\xD1\xB1\xDB\r\nbad=\xFF\xFF\r\nk=1\r\n",
         [](IniFile &f) { return f.writeString(u"A"_s, u"k"_s, u"글"_s); },
         "[A]\r\nname=\xC7\xD1\xB1\xDB\r\nbad=\xFF\xFF\r\nk=\xB1\xDB\r\n"},
        {"code page 949 cannot hold a character: '?'", "[A]\r\nk=\xC7\xD1\r\n",
         [](IniFile &f) { return f.writeString(u"A"_s, u"k"_s, u"กx😀"_s); }, "[A]\r\nk=?x?\r\n"},
        {"code page 949: a lone surrogate is one '?', the next character stays", "[A]\r\nk=\xC7\xD1\r\n",
         [](IniFile &f) { return f.writeString(u"A"_s, u"k"_s, u"a\xD800" u"b\xDC00" u"c"_s); },
         "[A]\r\nk=a?b?c\r\n"},
        {"code page 949: a lone surrogate at the end", "[A]\r\nk=\xC7\xD1\r\n",
         [](IniFile &f) { return f.writeString(u"A"_s, u"k"_s, u"ab\xD800"_s); }, "[A]\r\nk=ab?\r\n"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = c.before.isNull() ? dir.file(QStringLiteral("t.ini"))
                                               : dir.write(QStringLiteral("t.ini"), c.before);
        IniFile ini(path);
        // Deleting something that is not there counts as success, both for a missing key and for a
        // missing file.
        EXPECT_TRUE(c.change(ini));
        // A null array expects that no file was created, so there is nothing to compare.
        if (c.after.isNull()) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        const QByteArray after = readAll(path);
        EXPECT_EQ(after, c.after) << "got: " << after.toStdString();
    }
}

// Names and values are written into lines as they are, so a line break in a value could add a
// section, and a key beginning with '[' would be read back as a section line. Such input has to be
// refused as a whole, not cleaned up and written.
TEST(IniFileTest, RefusesTextThatWouldChangeOtherLines)
{
    TempFolder dir;
    const QString path = dir.write(QStringLiteral("t.ini"), "[A]\r\nk=1\r\n");
    // One file serves all the cases, since none of them may change it.
    IniFile ini(path);
    const struct {
        const char *name;
        QString section, key, value;
    } cases[] = {
        {"line break in value", u"A"_s, u"k"_s, u"x\r\n[Evil]\r\ny=1"_s},
        {"LF in key", u"A"_s, u"k\nz"_s, u"1"_s},
        {"'=' in key", u"A"_s, u"a=b"_s, u"1"_s},
        {"']' in section", u"A]x"_s, u"k"_s, u"1"_s},
        {"NUL in value", u"A"_s, u"k"_s, QString(QChar(0))},
        {"empty section", u" "_s, u"k"_s, u"1"_s},
        {"empty key", u"A"_s, u""_s, u"1"_s},
        {"key starting with '[' would read as a section", u"A"_s, u"[Evil]"_s, u"1"_s},
        {"key starting with '[' after blanks", u"A"_s, u"  [x"_s, u"1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The section name of one blank is refused as empty, and blanks in front of '[' do not
        // hide it, so names have to be judged as they will be read back.
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value));
        EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk=1\r\n"));
    }
}

// Names are compared without case and only the first of equals counts. [one] repeats [One], so it
// is not listed and its key c is not reported; A=3 repeats a=1. The comment line and the line
// without '=' give no key, though ";note=x" contains one. A section without keys and an unknown
// section both give an empty list.
TEST(IniFileTest, ListsSectionsAndKeys)
{
    TempFolder dir;
    const QString path = dir.write(QStringLiteral("t.ini"),
                                   "[One]\r\na=1\r\n;note=x\r\nB = 2\r\nnokey\r\nA=3\r\n[Two]\r\n[one]\r\nc=4\r\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.sectionNames(), QStringList({u"One"_s, u"Two"_s}));
    EXPECT_EQ(ini.keyNames(u"ONE"_s), QStringList({u"a"_s, u"B"_s}));
    EXPECT_TRUE(ini.keyNames(u"Two"_s).isEmpty());
    EXPECT_TRUE(ini.keyNames(u"Three"_s).isEmpty());
}

// Without a mark the content decides. Plain ASCII is valid UTF-8 and is reported as such. In the
// last case C7 opens a two-byte UTF-8 character, but D1 cannot continue it, so the file is taken
// to be in the ANSI code page.
TEST(IniFileTest, ReportsTheEncodingItReads)
{
    const struct {
        const char *name;
        QByteArray bytes;
        IniFile::Encoding expected;
    } cases[] = {
        {"ASCII", "[A]\r\n", IniFile::Encoding::Utf8},
        {"UTF-8 mark", "\xEF\xBB\xBF[A]", IniFile::Encoding::Utf8Bom},
        {"UTF-16LE mark", "\xFF\xFE[\0", IniFile::Encoding::Utf16LeBom},
        {"UTF-16BE mark", "\xFE\xFF\0[", IniFile::Encoding::Utf16BeBom},
        {"invalid UTF-8 is the ANSI code page", "[A]\r\nk=\xC7\xD1\r\n", IniFile::Encoding::Ansi},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        EXPECT_EQ(IniFile(dir.write(QStringLiteral("t.ini"), c.bytes)).encoding(), c.expected);
    }
}

TEST(IniFileTest, FailedWriteKeepsTheFile)
{
    TempFolder dir;
    // No such folder: the write fails and reports it.
    IniFile missingFolder(dir.file(QStringLiteral("no/such/folder/t.ini")));
    EXPECT_FALSE(missingFolder.writeString(u"A"_s, u"k"_s, u"v"_s));

    // A read-only folder: the temporary file cannot be made, the old file stays whole.
    const QString path = dir.write(QStringLiteral("ro/t.ini"), "[A]\r\nk=1\r\n");
    // Root passes over folder permissions, so with its rights the write would succeed and the test
    // would show nothing.
    ChildProcess::runWithoutRootRights(dir.path(), [&] {
        // An ASSERT in a lambda leaves only the lambda, not the test around it.
        ASSERT_TRUE(QFile::setPermissions(dir.file(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner));
        IniFile ini(path);
        EXPECT_FALSE(ini.writeString(u"A"_s, u"k"_s, u"2"_s));
        // A file can be removed only with write permission on its folder, so the permission is
        // given back before the folder is cleaned up.
        QFile::setPermissions(dir.file(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk=1\r\n"));
    });
}

TEST(IniFileTest, WriteReplacesTheFileInsteadOfOverwritingIt)
{
    // A reader that opened the file before the write still reads the whole old file:
    // the new content went to a new file that replaced it, so a write that stops
    // half-way can never leave a truncated settings file behind.
    TempFolder dir;
    const QString path = dir.write(QStringLiteral("t.ini"), "[A]\r\nk=old\r\n");
    // Opened before the write but not read yet, so the bytes compared below come from the file
    // itself and not from a buffer filled earlier.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    ASSERT_TRUE(IniFile(path).writeString(u"A"_s, u"k"_s, u"new"_s));
    // The open handle still refers to the old file, while the path already leads to the new one.
    // Had the file been overwritten, the new value would appear here.
    EXPECT_EQ(before.readAll(), QByteArray("[A]\r\nk=old\r\n"));
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk=new\r\n"));
    // The new content goes through a second file in the same folder, which must be gone once it
    // has taken the old one's place.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"t.ini"_s}) << "no temporary file left";
}

TEST(IniFileTest, UnreadableFileIsNotReplaced)
{
    // A file that exists but cannot be read would otherwise be replaced by a file
    // holding only the written key.
    TempFolder dir;
    const QString path = dir.write(QStringLiteral("t.ini"), "[A]\r\nk=1\r\n");
    ChildProcess::runWithoutRootRights(dir.path(), [&] {
        // No permissions at all: the file still exists, but opening it fails.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::Permissions()));
        IniFile ini(path);
        // getString has no way to report the failure and gives the default, as for a missing file.
        // A write must tell the two apart, because only a missing file may be created from
        // nothing.
        EXPECT_EQ(ini.getString(u"A"_s, u"k"_s, u"d"_s, 64), u"d"_s);
        EXPECT_FALSE(ini.writeString(u"A"_s, u"j"_s, u"2"_s));
        // The file has to be readable again for the comparison that follows.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk=1\r\n"));
    });
}

// Opening a FIFO to read blocks until somebody writes to it, and /dev/zero never comes to an end,
// so a check of the file's type has to come before any reading. Reads then give the default or an
// empty list, and writes are refused.
TEST(IniFileTest, OnlyRegularFilesAreReadOrReplaced)
{
    TempFolder dir;
    const FifoGuard fifo(dir.file(QStringLiteral("fifo.ini")));
    ASSERT_TRUE(fifo.made());
    const struct {
        const char *name;
        QString path;
        bool tryWrite; // never a write to a system path: as root it would replace it
    } cases[] = {
        {"FIFO", fifo.path(), true},
        {"folder", dir.path(), true},
        {"device that never ends", QStringLiteral("/dev/zero"), false},
        {"/proc file claiming size 0", QStringLiteral("/proc/self/status"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile ini(c.path);
        // The calls go through the guard instead of being made directly, since one that hangs
        // would stop the whole test run.
        EXPECT_EQ(fifo.finishesInTime([&] { return ini.getString(u"A"_s, u"k"_s, u"default"_s, 64); }), u"default"_s);
        EXPECT_TRUE(fifo.finishesInTime([&] { return ini.sectionNames(); }).isEmpty());
        if (c.tryWrite) {
            IniFile writable(c.path);
            // Deleting is tried as well as writing, because both would end in replacing the file.
            EXPECT_FALSE(fifo.finishesInTime([&] { return writable.writeString(u"A"_s, u"k"_s, u"v"_s); }));
            EXPECT_FALSE(fifo.finishesInTime([&] { return writable.deleteSection(u"A"_s); }));
        }
    }
    // Checked after the loop, because a write that replaced the FIFO would have left an ordinary
    // file under its name.
    EXPECT_TRUE(fifo.stillAFifo()) << "the FIFO was not replaced by a file";
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST(IniFileTest, Utf16FileWithAStrayByteIsNeverMisreportedAsWritten)
{
    // Lines added after an odd byte would sit at odd offsets and read back as other
    // characters; a change before it is sound.
    const QByteArray odd = utf16Le(u"[A]\r\nk=1\r\n"_s) + "X";
    const struct {
        const char *name;
        std::function<bool(IniFile &)> change;
        bool written;
        QString section, key, readBack;
    } cases[] = {
        {"new section after the stray byte is refused", [](IniFile &f) { return f.writeString(u"B"_s, u"x"_s, u"y"_s); },
         false, u"B"_s, u"x"_s, u"default"_s},
        {"new key after the stray byte is refused", [](IniFile &f) { return f.writeString(u"A"_s, u"j"_s, u"2"_s); },
         false, u"A"_s, u"j"_s, u"default"_s},
        {"key before the stray byte is replaced", [](IniFile &f) { return f.writeString(u"A"_s, u"k"_s, u"日本"_s); },
         true, u"A"_s, u"k"_s, u"日本"_s},
        {"key before the stray byte is deleted", [](IniFile &f) { return f.deleteKey(u"A"_s, u"k"_s); }, true, u"A"_s,
         u"k"_s, u"default"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = dir.write(QStringLiteral("t.ini"), odd);
        IniFile ini(path);
        EXPECT_EQ(c.change(ini), c.written);
        // The reported result has to agree with what a read finds: a refused key gives the
        // default, a replaced one its new value, and a deleted one the default again.
        EXPECT_EQ(ini.getString(c.section, c.key, u"default"_s, 64), c.readBack);
        if (!c.written) {
            EXPECT_EQ(readAll(path), odd) << "a refused change leaves the file as it was";
        }
    }
}

TEST(IniFileTest, TwoProcessesWritingTheSameFileLoseNothing)
{
    // Each program instance reads, changes and replaces the file; without a lock
    // between them, one replaces the file with a copy that lacks the other's key.
    TempFolder dir;
    // The file does not exist yet, so the two processes also compete to create it.
    const QString path = dir.file(QStringLiteral("t.ini"));
    // Both processes write into the sections S0 to S4, but under keys of their own, p0k0 and p1k0
    // and so on. No key is written twice, so a missing one was lost to the other process. There
    // should be 400 in the end, 80 in each section.
    constexpr int kKeys = 200;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            IniFile ini(path);
            bool all = true;
            // "all" stands behind the call, so the write is made for each key even after one has
            // failed.
            for (int k = 0; k < kKeys; ++k)
                all = ini.writeString(QStringLiteral("S%1").arg(k % 5), QStringLiteral("p%1k%2").arg(p).arg(k),
                                      QString::number(k)) && all;
            // Leaves the child at once. If it went on instead, it would run the rest of this test
            // as well, and a normal exit would run handlers and flush buffers inherited from the
            // parent.
            std::_Exit(all ? 0 : 1);
        }
    }
    // Both children have to be finished before the file is read, or keys still to be written would
    // count as lost.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit status means something only if the child exited by itself; one killed by a
        // signal counts as a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write reported success";
    }
    const IniFile ini(path);
    int missing = 0;
    for (int p = 0; p < 2; ++p) {
        for (int k = 0; k < kKeys; ++k) {
            // The values are all numbers, so the default "-" cannot be mistaken for one of them.
            if (ini.getString(QStringLiteral("S%1").arg(k % 5), QStringLiteral("p%1k%2").arg(p).arg(k), u"-"_s, 64)
                != QString::number(k))
                ++missing;
        }
    }
    EXPECT_EQ(missing, 0) << "keys lost of " << 2 * kKeys;
}

// The same contest within one process. A lock that belongs to the process, such as a POSIX record
// lock, does not keep its own threads apart, so the test with two processes cannot stand in for
// this one. Four threads write 25 keys each, 100 in all, spread over three shared sections.
TEST(IniFileTest, ConcurrentWritersLoseNothing)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied, because the loop variable moves on while the thread runs.
        // The path is taken by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Each thread has an IniFile of its own, so the turns have to be kept for the path and
            // not for the object.
            IniFile ini(path);
            for (int k = 0; k < kKeys; ++k)
                ini.writeString(QStringLiteral("S%1").arg(k % 3), QStringLiteral("t%1k%2").arg(t).arg(k),
                                QString::number(k));
        });
    }
    for (std::thread &t : threads)
        t.join();
    const IniFile ini(path);
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeys; ++k) {
            const QString key = QStringLiteral("t%1k%2").arg(t).arg(k);
            EXPECT_EQ(ini.getString(QStringLiteral("S%1").arg(k % 3), key, u"missing"_s, 64), QString::number(k))
                << key.toStdString();
        }
    }
}

// A write waits for the disk with no turn held that a reader needs: the window reads its
// settings, and writes a file of its own, while another thread's write of a file is
// held at its sync. The reader sees the whole file as it was before that write.
TEST(IniFileTest, AWriteHeldAtItsSyncKeepsNoReaderOrOtherFilesWriterWaiting)
{
    TempFolder dir;
    const QString held = dir.write(QStringLiteral("laser.ini"), "[A]\r\nk=old\r\n");
    QDir(dir.path()).mkdir(u"settings"_s);
    const QString other = dir.write(QStringLiteral("settings/program.ini"), "[B]\r\nn=1\r\n");

    // The writer gives the first semaphore when it arrives at its sync and then waits for the
    // second, which keeps the write open for as long as the test needs.
    std::binary_semaphore reachedSync{0};
    std::binary_semaphore release{0};
    NoLinkFile::setSyncObserver([&](const QString &path) {
        // The other file's write reaches a sync as well and has to pass, so only the held path
        // stops here.
        if (path == held) {
            reachedSync.release();
            release.acquire();
        }
    });
    // The observer refers to local variables of this test, so it has to be removed before they go.
    // This object is declared after the semaphores and is destroyed before them, also when an
    // ASSERT leaves the test early.
    struct Unhook
    {
        ~Unhook() { NoLinkFile::setSyncObserver({}); }
    } unhook;
    std::thread writer([&] { IniFile(held).writeString(u"A"_s, u"k"_s, u"new"_s); });
    // From here on the writer is known to stand at its sync; without this wait the reads could
    // finish before the write had begun.
    ASSERT_TRUE(reachedSync.try_acquire_for(std::chrono::seconds(30))) << "the write never reached its sync";

    // Hang guard: a reader waiting for the held write would never return.
    auto reads = std::async(std::launch::async, [&] {
        return QStringList{IniFile(held).getString(u"A"_s, u"k"_s, u"-"_s, 64),
                           IniFile(held).sectionNames().join(u','),
                           IniFile(other).getString(u"B"_s, u"n"_s, u"-"_s, 64),
                           IniFile(other).writeString(u"B"_s, u"n"_s, u"2"_s) ? u"written"_s : u"refused"_s};
    });
    const bool returned = reads.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The order matters: the writer has to be released before it is joined, or the join would
    // never return. The result is asserted only afterwards, because leaving the test with a thread
    // not yet joined would end the program.
    release.release();
    writer.join();
    ASSERT_TRUE(returned) << "a read or another file's write waited for the held write";
    // The held file still gives its old value and its section, and the other file was both read
    // and written in the meantime.
    EXPECT_EQ(reads.get(), (QStringList{u"old"_s, u"A"_s, u"1"_s, u"written"_s}));
    // The writer has been joined, so its value must now be in place.
    EXPECT_EQ(IniFile(held).getString(u"A"_s, u"k"_s, u"-"_s, 64), u"new"_s);
    EXPECT_EQ(IniFile(other).getString(u"B"_s, u"n"_s, u"-"_s, 64), u"2"_s);
}

} // namespace

// A settings or project file the program writes is never written through a link in its
// place: the write is refused and what the link names keeps its bytes.
TEST(IniFileTest, AWriteNeverGoesThroughALink)
{
    TempFolder folder;
    const QString victim = folder.write(QStringLiteral("elsewhere/theirs.ini"), "[Theirs]\r\nkeep=1\r\n");
    const QString path = folder.file(QStringLiteral("Project.vdq"));
    // The first argument is the file the link leads to, the second the name of the link itself.
    ASSERT_TRUE(QFile::link(victim, path));
    IniFile file(path);
    EXPECT_EQ(file.getString(QStringLiteral("Theirs"), QStringLiteral("keep"), QString(), 64), QStringLiteral("1"))
        << "read as any file";
    EXPECT_FALSE(file.writeString(QStringLiteral("DB"), QStringLiteral("TableName"), QStringLiteral("x")));
    // The section exists in the file behind the link, so a delete that followed the link would
    // show in the comparison below.
    EXPECT_FALSE(file.deleteSection(QStringLiteral("Theirs")));
    QFile theirs(victim);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("[Theirs]\r\nkeep=1\r\n"));
    // The link must still be there too: replacing it with an ordinary file would have spared the
    // other file's bytes, but it is not a refusal.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}
