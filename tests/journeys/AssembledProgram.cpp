#include "AssembledProgram.h"

#include "database/CVantaDB.h"
#include "foundation/Places.h"
#include "foundation/texts/BusyState.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "foundation/settings/RegistryOptions.h"
#include "shell/ui/CMainFrame.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The build's program folder into the test's: files copied (the run may write them),
// the executable, shared libraries and large files linked; what the printers' folder
// holds already is kept. What a program started from the build wrote there (its
// settings, the descriptions in the sample templates, the simulated devices' output)
// stays out: the settings file and the sample templates come as the build shipped them.
void fillProgramFolder(const QString &into)
{
    const QStringList runWritten = TestPaths::runWrittenFiles().split(u'|', Qt::SkipEmptyParts);
    const QString shipped = TestPaths::shippedProgramDir();
    const auto fill = [&](const QString &folder) {
        const QDir from(folder);
        QDirIterator it(from.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString relative = from.relativeFilePath(source);
            if (folder != shipped
                && (relative.startsWith(QLatin1String("printed/")) || relative.startsWith(QLatin1String("Templates/"))
                    || runWritten.contains(relative) || QFileInfo::exists(shipped + u'/' + relative)))
                continue;
            const QString target = into + u'/' + relative;
            if (QFileInfo::exists(target))
                continue;
            QDir().mkpath(QFileInfo(target).path());
            const QFileInfo info(source);
            // A database is copied whatever its size: the program never opens one through a link.
            const bool shared = !relative.endsWith(QLatin1String(".db"))
                                && (relative.endsWith(QLatin1String(".so")) || info.isExecutable() || info.size() > (1 << 20));
            ASSERT_TRUE(shared ? QFile::link(source, target) : QFile::copy(source, target)) << relative.toStdString();
            if (!shared)
                QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    };
    ASSERT_TRUE(QFileInfo::exists(shipped + QStringLiteral("/VANTA_Lumidesk.ini"))) << shipped.toStdString();
    fill(shipped);
    fill(TestPaths::programDir());
}

} // namespace

QString ChosenFiles::openFile(QWidget *, const FileOpenRequest &)
{
    return files.isEmpty() ? QString() : files.takeFirst();
}

AssembledProgram::AssembledProgram(const QByteArray &simulatorKeys, bool realTime)
    // On the step clock a card prints for a few status reads, so the next card is sent
    // while the one before it prints, as on the desk.
    : m_printers(SimProgramFolder::defaultPrinters(), (realTime ? QByteArray() : QByteArrayLiteral("PrintReads=8\n")) + simulatorKeys)
    , m_realTime(realTime)
{
    prepare();
}

AssembledProgram::AssembledProgram(const QByteArray &simulatorKeys, PrintClock &workerClock)
    : m_printers(SimProgramFolder::defaultPrinters(), simulatorKeys), m_realTime(false), m_workerClock(&workerClock)
{
    prepare();
}

void AssembledProgram::prepare()
{
    fillProgramFolder(m_printers.path());
    FileDialogs::install(&files);
    files.folder = documents.path();
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != m_watchedModal) {
            m_watchedModal = modal;
            m_watchedFor.start();
            return;
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && m_watchedFor.elapsed() > 30000) {
            ADD_FAILURE() << dialog->metaObject()->className() << " stayed open with no step to answer it";
            dialog->reject();
        }
    });
    m_watchdog.start(500);
}

AssembledProgram::~AssembledProgram()
{
    end();
    FileDialogs::install(nullptr);
}

bool AssembledProgram::start(const QStringList &arguments)
{
    end();
    m_program = std::make_unique<ProgramAssembly>(m_realTime ? nullptr : m_workerClock ? m_workerClock : &m_clock);
    if (!m_program->start(arguments))
        return false;
    CMainFrame *main = m_program->frame();
    if (!keepPlacement) {
        // A screen of 1600 by 1000: every ribbon group at its full size.
        main->showNormal();
        main->setGeometry(0, 0, 1600, 1000);
    }
    main->activateWindow();
    return QTest::qWaitForWindowExposed(main) && QTest::qWaitForWindowActive(main);
}

void AssembledProgram::end()
{
    if (!m_program)
        return;
    m_program->finish();
    m_program.reset();
    // The next run starts as the program starts.
    theVantaDB.reset();
    g_docDevManager.reset();
    RegistryOptions::instance().resetForTests();
    BusyState::instance().resetForTests();
}

CMainFrame &AssembledProgram::frame()
{
    return *m_program->frame();
}

RibbonBar &AssembledProgram::ribbon()
{
    return *m_program->frame()->ribbonBar();
}
