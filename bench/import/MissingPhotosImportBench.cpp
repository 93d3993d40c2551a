// A text import of 1,000 rows whose PHOTO column names a picture file for every row, in
// the assembled program as the operator's click runs it (File → Database → TXT, CSV, the
// file chosen, the fields matched, Import, the report's OK), from a folder that also
// holds 10,000 folders (a hundred, each with 99 inside), as a shared documents folder
// does. Once with none of the pictures there (the dialog's preview looks for the first
// one through the folder trees and asks whether to choose the pictures' folder, which the
// operator declines; every value is looked for under other extensions in the project's
// and the source's folder trees, and named in the report),
// against the same import with every picture beside the text (each one read, scaled and
// kept). Sides in turns after a warm-up, medians of three; also the GUI thread's longest
// block over the click path of the import without its pictures.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_missing_photos_import

#include "ProgramImportClick.h"

#include "tests/journeys/JourneySteps.h"

#include "TruthfulPrompt.h"

#include "bench/common/BestTime.h"
#include "bench/common/GoalLine.h"
#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "import/ui/CImportTextDlg.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kRuns = 3;
constexpr int kTopFolders = 100;
constexpr int kFoldersInEach = 99;
constexpr int kTextButton = 1617;

// NAME, TITLE and the photo's file name, for rows of people whose pictures carry the
// prefix.
QByteArray makeText(const QString &prefix, int rows)
{
    QByteArray text = "NAME,TITLE,PHOTO\n";
    for (int r = 0; r < rows; ++r)
        text += "Holder " + QByteArray::number(r) + ",Officer " + QByteArray::number(r % 40) + ","
                + prefix.toUtf8() + QByteArray::number(r) + ".jpg\n";
    return text;
}

// A passport-sized photo of its own for each row.
bool writePhotos(const QString &folder, int rows)
{
    for (int r = 0; r < rows; ++r) {
        QImage photo(300, 400, QImage::Format_RGB32);
        photo.fill(QColor(40 + r % 200, 90 + r % 100, 140));
        QPainter painter(&photo);
        painter.drawText(photo.rect(), Qt::AlignCenter, QString::number(r));
        painter.end();
        if (!photo.save(folder + QStringLiteral("/photo_%1.jpg").arg(r), "JPEG", 85))
            return false;
    }
    return true;
}

// The operator declines to choose a folder for the pictures; every other box is answered
// as the program's recorder says.
class NoPictureFolder : public TruthfulPrompt
{
public:
    explicit NoPictureFolder(RecordingPrompt &answers) : m_answers(answers) {}

protected:
    PromptButton answer(const PromptRequest &request) override
    {
        const PromptButton recorded = m_answers.prompt(request);
        return request.messageKey == u"M0128" ? PromptButton::Cancel : recorded;
    }

private:
    RecordingPrompt &m_answers;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;
    const QString source = program.documents.file(QStringLiteral("staff"));
    for (int top = 0; top < kTopFolders; ++top)
        for (int inner = 0; inner < kFoldersInEach; ++inner)
            QDir().mkpath(source + QStringLiteral("/unit%1/team%2").arg(top).arg(inner));
    const QString present = program.documents.write(QStringLiteral("staff/present.csv"),
                                                    makeText(QStringLiteral("photo_"), kRows));
    const QString missing = program.documents.write(QStringLiteral("staff/missing.csv"),
                                                    makeText(QStringLiteral("gone_"), kRows));
    const QString first = program.documents.write(QStringLiteral("first.csv"), "NAME,TITLE,PHOTO\nFirst,Officer,\n");
    const QString design = program.documents.file(QStringLiteral("Staff.vdz"));
    const QStringList fields{QStringLiteral("NAME"), QStringLiteral("TITLE"), QStringLiteral("PHOTO")};
    // The project on the design; a first import of one row gives it its columns.
    if (!writePhotos(source, kRows) || !ProgramBench::writeTenFieldDesign(design) || !program.start()
        || !Steps::newProject(program, QStringLiteral("Staff"), design) || !Steps::importText(program, first, fields)) {
        std::printf("the project could not be made\n");
        return 1;
    }
    NoPictureFolder declines(program.prompt);
    Prompts::ScopedService prompts(&declines);
    GuiBlockMeter meter;
    std::vector<double> without, with;
    double blocks[3] = {};
    for (int run = 0; run <= kRuns; ++run) {
        for (const bool photos : {false, true}) {
            theVantaDB.cardDatabase().PrepareQuery(
                QStringLiteral("DELETE FROM %1;").arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)));
            theVantaDB.recordsChanged();
            const ImportClick click = clickImport(program, meter, kTextButton, photos ? present : missing,
                                                  &CImportTextDlg::matchingGrid, CImportTextDlg::ImportId);
            const int stored = theVantaDB.cardDatabase().GetRecordCount();
            if (!click.reported || stored != kRows) {
                std::printf("the import %s its pictures stored %d of %d rows\n", photos ? "with" : "without", stored,
                            kRows);
                return 1;
            }
            if (run == 0)
                continue; // warm-up
            (photos ? with : without).push_back(click.seconds);
            if (!photos)
                for (int b = 0; b < 3; ++b)
                    blocks[b] = std::max(blocks[b], click.blocks[b]);
        }
    }
    const double ours = medianOf(without);
    const double peer = medianOf(with);
    GoalLine::report(GoalLine::format("text import of %d rows whose pictures are missing, beside %d folders / the "
                                      "same import with every picture beside the text",
                                      kRows, kTopFolders * (kFoldersInEach + 1)),
                     ours / peer, 2, 2, GoalLine::format("[%.2f s against %.2f s]", ours, peer));
    printImportBlocks(blocks);
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    return GoalLine::exitCode();
}
