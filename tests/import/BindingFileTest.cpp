// Saved field matchings: the bytes of a file, reading it back, and the copy between the
// lists and a matching grid.

#include "ImportFixture.h"

#include "ChildProcess.h"

#include "import/ImportBindingData.h"

#include <QFile>

#include <random>

namespace {

// A matching grid: row 0 the header, columns 0 to 4.
class FakeMatchingGrid : public BindingGrid
{
public:
    // Takes just columns 3 and 4 for each row and puts the header above them, so the first list
    // entry becomes grid row 1. A short entry is filled up with empty texts, since value() returns
    // an empty string past the end.
    explicit FakeMatchingGrid(const QList<QStringList> &column3and4)
    {
        m_cells.append(QStringList{QString(), QStringLiteral("Field"), QStringLiteral("Kind"), QStringLiteral("Source"),
                                   QStringLiteral("Choice")});
        for (const QStringList &row : column3and4)
            m_cells.append(QStringList{QString(), QString(), QString(), row.value(0), row.value(1)});
    }
    int rowCount() const override { return int(m_cells.size()); }
    int columnCount() const override { return 5; }
    // A cell outside the grid reads as empty text, but setText() indexes directly and needs a row
    // and column that exist.
    QString text(int row, int column) const override { return m_cells.value(row).value(column); }
    void setText(int row, int column, const QString &text) override { m_cells[row][column] = text; }

private:
    QList<QStringList> m_cells;
};

// Returns a marker text when the file cannot be opened, so a missing file is not mistaken for an
// empty one in a comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One kind of grid with its cells before and after the import; the kind is also the index of the
// list in BindingMemCopyMgr::Instance().
struct GridCase
{
    const char *name;
    int kind;
    QList<QStringList> before; // columns 3 and 4 of each grid row
    QList<QStringList> after;
};

TEST_F(ImportTest, BindingsSaveAndLoadIntoEachGridKind)
{
    // Three rows that are written in different ways: a name loses its outer blanks, an empty cell
    // becomes the word NULL, and a formula goes out as it is. Column 4 does not reach the file.
    FakeMatchingGrid saved({{QStringLiteral("  Full name "), QStringLiteral("Full name")},
                            {QString(), QString()},
                            {QStringLiteral("=CON(A,B)"), QStringLiteral("A")}});
    // In all three kinds a NULL entry leaves its row alone. Excel and Text also copy a plain name
    // into column 4, but Excel leaves column 4 as it was for a formula, so "z" stays; Database
    // changes column 3 only. Rows past the last entry are cleared, in both columns for Excel and
    // in column 3 for Database. Text stops at the PRTMARK row and touches neither it nor the rows
    // below.
    const GridCase cases[] = {
        {"Excel", BindingMemCopyMgr::Excel,
         {{QStringLiteral("x"), QStringLiteral("y")}, {QStringLiteral("keep"), QStringLiteral("keep4")}, {QString(), QStringLiteral("z")}, {QStringLiteral("q"), QStringLiteral("r")}},
         {{QStringLiteral("Full name"), QStringLiteral("Full name")}, {QStringLiteral("keep"), QStringLiteral("keep4")},
          {QStringLiteral("=CON(A,B)"), QStringLiteral("z")}, {QString(), QString()}}},
        {"Database", BindingMemCopyMgr::Database,
         {{QStringLiteral("x"), QStringLiteral("y")}, {QStringLiteral("keep"), QStringLiteral("keep4")}, {QString(), QStringLiteral("z")}, {QStringLiteral("q"), QStringLiteral("r")}},
         {{QStringLiteral("Full name"), QStringLiteral("y")}, {QStringLiteral("keep"), QStringLiteral("keep4")},
          {QStringLiteral("=CON(A,B)"), QStringLiteral("z")}, {QString(), QStringLiteral("r")}}},
        {"TextStopsAtPrintMark", BindingMemCopyMgr::Text,
         {{QStringLiteral("x"), QStringLiteral("y")}, {QStringLiteral("keep"), QString()}, {QStringLiteral("PRTMARK"), QString()},
          {QStringLiteral("q"), QStringLiteral("r")}},
         {{QStringLiteral("Full name"), QStringLiteral("Full name")}, {QStringLiteral("keep"), QString()},
          {QStringLiteral("PRTMARK"), QString()}, {QStringLiteral("q"), QStringLiteral("r")}}},
    };
    for (const GridCase &c : cases) {
        SCOPED_TRACE(c.name);
        BindingMemCopyMgr::DataBindingExport(saved, c.kind);
        ImportBindingData &list = BindingMemCopyMgr::Instance()[size_t(c.kind)];
        // The folder is given with a closing slash here and without one when reading, so both
        // spellings must lead to the same file.
        ASSERT_TRUE(list.WriteBNDFile(m_folder.path() + QStringLiteral("/"), QStringLiteral("Staff")));
        const QString path = m_folder.file(QStringLiteral("Staff") + list.suffix());
        // The literal is split after the byte order mark because the F of "Full" is a hexadecimal
        // digit and would otherwise be taken into the \xBF escape.
        EXPECT_EQ(fileBytes(path), QByteArray("\xEF\xBB\xBF" "Full name\nNULL\n=CON(A,B)\n"));

        // Export and import share this list, so it is emptied in between; what the grid receives
        // can then come only from the file.
        list.setEntries({});
        ASSERT_TRUE(list.ReadBNDFile(m_folder.path(), QStringLiteral("Staff")));
        FakeMatchingGrid grid(c.before);
        ASSERT_TRUE(BindingMemCopyMgr::DataBindingImport(grid, c.kind));
        for (int row = 0; row < c.after.size(); ++row) {
            EXPECT_EQ(grid.text(row + 1, 3), c.after[row].value(0)) << "row " << row + 1;
            EXPECT_EQ(grid.text(row + 1, 4), c.after[row].value(1)) << "row " << row + 1;
        }
    }
    EXPECT_EQ(BindingMemCopyMgr::Instance()[0].suffix(), QStringLiteral(".Excel.bnd"));
    EXPECT_EQ(BindingMemCopyMgr::Instance()[1].suffix(), QStringLiteral(".DB.bnd"));
    EXPECT_EQ(BindingMemCopyMgr::Instance()[2].suffix(), QStringLiteral(".Text.bnd"));
}

TEST_F(ImportTest, BindingFilesReadAsWrittenWhateverTheirShape)
{
    const QString line3000(3000, QLatin1Char('k'));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList entries;
    };
    // A carriage return before the line feed is dropped, and " b " loses its blank at the end but
    // keeps the one in front. NULL is still plain text at this stage, an empty line counts as an
    // empty entry, and a last line needs no line feed. Each byte that is not valid UTF-8 turns
    // into one replacement character.
    const Case cases[] = {
        {"NoByteOrderMarkNoFinalLineFeed", QByteArray("a\r\nNULL\n b \n\nlast"),
         {QStringLiteral("a"), QStringLiteral("NULL"), QStringLiteral(" b"), QString(), QStringLiteral("last")}},
        {"LongLineIsOneEntry", QByteArray("\xEF\xBB\xBF") + line3000.toUtf8() + "\nnext\n", {line3000, QStringLiteral("next")}},
        {"EmptyFile", QByteArray(), {}},
        {"NonUtf8Bytes", QByteArray("\xFF\xFEname\n"), {QStringLiteral("\uFFFD\uFFFDname")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.write(QStringLiteral("P.Text.bnd"), c.bytes);
        ImportBindingData list(QStringLiteral(".Text.bnd"));
        // The old entry must vanish even when the file is empty, which shows that reading replaces
        // the list and does not add to it.
        list.setEntries({QStringLiteral("stale")});
        ASSERT_TRUE(list.ReadBNDFile(m_folder.path(), QStringLiteral("P")));
        EXPECT_EQ(list.entries(), c.entries);
    }
}

TEST_F(ImportTest, BindingFileMissingOrUnwritable)
{
    ImportBindingData list(QStringLiteral(".Excel.bnd"));
    list.setEntries({QStringLiteral("stale")});
    EXPECT_FALSE(list.ReadBNDFile(m_folder.path(), QStringLiteral("Nobody")));
    // A failed read also empties the list, so a matching loaded earlier cannot be applied by
    // mistake.
    EXPECT_TRUE(list.entries().isEmpty());

    FakeMatchingGrid grid({{QStringLiteral("x"), QStringLiteral("y")}});
    EXPECT_FALSE(BindingMemCopyMgr::DataBindingImport(grid, 5)) << "kinds 0 to 2 only";

    // A folder that is not there cannot take the file, whoever runs the test.
    list.setEntries({QStringLiteral("A")});
    EXPECT_FALSE(list.WriteBNDFile(m_folder.file(QStringLiteral("gone")), QStringLiteral("P")));
    // A read-only folder keeps its old file.
    const QString folder = m_folder.file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_folder.write(QStringLiteral("locked/P.Excel.bnd"), QByteArray("old\n"));
    // Root may write into a folder whatever its permission bits say, so the check needs a process
    // without those rights.
    ChildProcess::runWithoutRootRights(m_folder.path(), [&] {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_FALSE(list.WriteBNDFile(folder, QStringLiteral("P")));
        // Gives the write right back, since without it the entries of this folder could not be
        // deleted afterwards.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/P.Excel.bnd")), QByteArray("old\n"));
    EXPECT_TRUE(log().contains(QStringLiteral("[ImportBindingData::WriteBNDFile] No pFile")));
}

// A binding file is a short list of names: a larger file is not read, and a link in its
// place is never written through.
TEST_F(ImportTest, BindingFileTooLargeOrALinkIsRefused)
{
    ImportBindingData list(QStringLiteral(".Excel.bnd"));
    QFile large(m_folder.file(QStringLiteral("P.Excel.bnd")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // resize() sets the length without any content having to be written; one byte past the limit
    // is enough for a refusal.
    ASSERT_TRUE(large.resize(ImportBindingData::kMaxFileBytes + 1));
    large.close();
    list.setEntries({QStringLiteral("stale")});
    EXPECT_FALSE(list.ReadBNDFile(m_folder.path(), QStringLiteral("P")));
    EXPECT_TRUE(list.entries().isEmpty());

    TempFolder elsewhere;
    // The target lies in another temporary folder, so a write that followed the link would change
    // a file outside the folder it was given.
    const QString victim = elsewhere.write(QStringLiteral("victim"), "keep\n");
    ASSERT_TRUE(QFile::link(victim, m_folder.file(QStringLiteral("L.Excel.bnd"))));
    list.setEntries({QStringLiteral("A")});
    EXPECT_FALSE(list.WriteBNDFile(m_folder.path(), QStringLiteral("L")));
    EXPECT_EQ(fileBytes(victim), QByteArray("keep\n"));
}

TEST_F(ImportTest, BindingNameStaysInsideItsFolder)
{
    ImportBindingData list(QStringLiteral(".DB.bnd"));
    // Backslashes count as separators on every platform. Only the part of the name behind the last
    // one is kept, so "..\..\etc\Staff" becomes "Staff".
    EXPECT_EQ(list.filePath(QStringLiteral("/cards/Staff/"), QStringLiteral("..\\..\\etc\\Staff")),
              QStringLiteral("/cards/Staff/Staff.DB.bnd"));
    // Backslashes in the folder become slashes, and its closing separator is not doubled.
    EXPECT_EQ(list.filePath(QStringLiteral("C:\\Cards\\Staff\\"), QStringLiteral("Staff")),
              QStringLiteral("C:/Cards/Staff/Staff.DB.bnd"));
}

} // namespace
