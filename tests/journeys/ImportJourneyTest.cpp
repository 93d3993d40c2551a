// Text sources the operator picks through File → Database → TXT, CSV whose first line
// is very wide: what the program shows, how soon, and that the window keeps answering.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "WidgetShot.h"

#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "import/ui/CImportTextDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTextButton = 1617;

// A header of `columns` one-letter fields and one record as wide.
QString writeWideText(const QString &path, qint64 columns)
{
    QByteArray line;
    line.reserve(columns * 2);
    for (qint64 c = 0; c < columns; ++c)
        line += c == 0 ? "x" : ",x";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(line + '\n') < 0 || file.write(line + '\n') < 0)
        return QString();
    return path;
}

// Whether the "Loading." window was up when a 2 ms timer on the window's thread was
// served: the read behind it left the thread free.
class WindowWatch
{
public:
    WindowWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (const QWidget *top : QApplication::topLevelWidgets())
                m_loadingSeen |= top->objectName() == u"importLoading"_s && top->isVisible();
        });
        m_timer.start(2);
    }
    bool loadingSeen() const { return m_loadingSeen; }

private:
    QTimer m_timer;
    bool m_loadingSeen = false;
};

qint64 statusKilobytes(const char *key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak of the resident memory starts again from what is resident now.
bool resetPeakMemory()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// A source of 4,000 columns shows its dialog; one of 5,000 and one of ten million (20 MB
// on one line) are refused with the number of fields named and with the memory growing
// by less than 200 MB (the reader counts a wide header without keeping it; the fields
// kept as text would take gigabytes). Ten million fields are read and counted behind the
// Loading window: a 2 ms timer on the window's thread is served while it is up. Bounds
// in time are many times what the click takes, so they hold on a busy machine; how long
// the window waits at most is bench_wide_header's to measure. The refusals leave the
// program ready for the next one.
TEST(RecordsJourney, WideTextSourcesShowQuicklyOrAreRefusedWithTheirWidth)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Staff"_s, "NAME,TITLE\nKim,Clerk\n"), nullptr);

    const struct
    {
        const char *name;
        qint64 columns;
        bool shown;
    } cases[] = {
        {"5,000 columns", 5000, false},
        {"10 million columns", 10000000, false},
        {"4,000 columns", 4000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeWideText(run.documents.file(u"wide-%1.csv"_s.arg(c.columns)), c.columns);
        ASSERT_FALSE(path.isEmpty());
        run.prompt.clear();
        const bool measurable = resetPeakMemory();
        const qint64 before = statusKilobytes("VmRSS:");

        QElapsedTimer clock;
        qint64 shownAfter = -1;
        int sourceColumns = 0;
        std::function<void(QDialog &)> step;
        if (c.shown) {
            step = [&](QDialog &dialog) {
                shownAfter = clock.elapsed();
                sourceColumns = static_cast<CImportTextDlg &>(dialog).sourceGridControl()->cols();
                dialog.reject();
            };
        }
        WindowWatch watch;
        clock.start();
        ASSERT_TRUE(Steps::openImport(run, kTextButton, path, CImportTextDlg::staticMetaObject.className(), step));
        const qint64 took = clock.elapsed();
        if (c.shown) {
            ASSERT_TRUE(Hands::waitFor([&] { return shownAfter >= 0; }));
            EXPECT_LT(shownAfter, 10000) << "ms before the dialog showed";
            EXPECT_EQ(sourceColumns, c.columns + 1);
            EXPECT_TRUE(run.prompt.keys().isEmpty()) << run.prompt.keys().join(u',').toStdString();
        } else {
            EXPECT_LT(took, 20000) << "ms before the refusal";
            ASSERT_EQ(run.prompt.keys(), QStringList{u"IMPORT_TEXT_TOO_MANY_FIELDS"_s});
            const QString text = Utils::PromptText(run.prompt.requests().first());
            EXPECT_TRUE(text.contains(QLocale().toString(c.columns))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLocale().toString(4096))) << text.toStdString();
            EXPECT_TRUE(text.contains(path)) << text.toStdString();
            if (measurable) {
                EXPECT_LT(statusKilobytes("VmHWM:") - before, 200 * 1024) << "kB more at the peak";
            }
            if (c.columns > 5000) {
                EXPECT_TRUE(watch.loadingSeen()) << "the window's timer was not served while the file was read";
                const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
                box->show();
                QApplication::processEvents();
                WidgetShot::save(box.get(), u"import_text_too_many_fields"_s);
            }
        }
    }
}

// A source of one record more than one import takes (the lines of a log, say) is refused
// with the file, its number of records and the most taken, once its lines are counted
// behind the Loading window (they are never kept); the next source shows its dialog.
TEST(RecordsJourney, ASourceOfMoreRecordsThanAnImportTakesIsRefusedWithItsCount)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Staff"_s, "NAME,TITLE\nKim,Clerk\n"), nullptr);
    constexpr qint64 kMost = 5'000'000;
    const QString path = run.documents.file(u"many.csv"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write("NAME\n"), 0);
        const QByteArray block = QByteArray("x\n").repeated(1 << 16);
        for (qint64 written = 0; written < kMost + 1; written += 1 << 16) {
            const qint64 lines = std::min<qint64>(1 << 16, kMost + 1 - written);
            ASSERT_EQ(file.write(block.constData(), lines * 2), lines * 2);
        }
    }
    run.prompt.clear();
    WindowWatch watch;
    ASSERT_TRUE(Steps::openImport(run, kTextButton, path, CImportTextDlg::staticMetaObject.className(), {}));
    ASSERT_EQ(run.prompt.keys(), QStringList{u"IMPORT_TEXT_TOO_MANY_RECORDS"_s});
    const QString text = Utils::PromptText(run.prompt.requests().first());
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_TRUE(text.contains(QLocale().toString(kMost + 1))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLocale().toString(kMost))) << text.toStdString();
    EXPECT_TRUE(watch.loadingSeen()) << "the window's timer was not served while the lines were counted";

    const QString small = run.documents.file(u"small.csv"_s);
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write("NAME\nLee\n"), 0);
    }
    run.prompt.clear();
    int sourceRows = 0;
    ASSERT_TRUE(Steps::openImport(run, kTextButton, small, CImportTextDlg::staticMetaObject.className(),
                                  [&](QDialog &dialog) {
                                      sourceRows = static_cast<CImportTextDlg &>(dialog).sourceGridControl()->rows();
                                      dialog.reject();
                                  }));
    EXPECT_TRUE(Hands::waitFor([&] { return sourceRows > 0; }));
    EXPECT_EQ(sourceRows, 2);
    EXPECT_TRUE(run.prompt.keys().isEmpty()) << run.prompt.keys().join(u',').toStdString();
}
