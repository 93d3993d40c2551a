#pragma once

// One print engine with its real worker on copies of the simulated libraries: a test
// design, a queue of cards named "Card 1", "Card 2", ..., recording ports, a clock that
// steps instead of waiting and a prompt service whose Retry questions follow a script.

#include "EngineBench.h"
#include "EngineFakes.h"
#include "ThreadStepClock.h"

#include "TestCardDesign.h"

#include <QSignalSpy>

#include <atomic>
#include <deque>

// Answers OK/Cancel questions from a script (Cancel when it has run out); everything
// else as the recording service does.
class ScriptedPrompt : public RecordingPrompt
{
public:
    PromptButton prompt(const PromptRequest &request) override
    {
        const PromptButton recorded = RecordingPrompt::prompt(request);
        if (request.kind != PromptKind::ErrorOkCancel)
            return recorded;
        std::lock_guard lock(m_scriptMutex);
        if (m_script.empty())
            return PromptButton::Cancel;
        const PromptButton answer = m_script.front();
        m_script.pop_front();
        return answer;
    }
    void script(std::initializer_list<PromptButton> answers)
    {
        std::lock_guard lock(m_scriptMutex);
        m_script.assign(answers);
    }

private:
    std::mutex m_scriptMutex;
    std::deque<PromptButton> m_script;
};

class FixedSelection : public SelectedPrinterSource
{
public:
    QString selectedPrinterText() const override { return text; }
    QString text;
};

struct WorkerFixture
{
    // printers: the device file's printer sections. workerClock: the worker's clock
    // (the step clock without one).
    explicit WorkerFixture(const QByteArray &printers, const QByteArray &simulatorKeys = {},
                           PrintClock *workerClock = nullptr)
        : folder(printers, simulatorKeys), scope(&prompt),
          engine(folder.path(), PrintProcess::Ports{&manager, &window, &laser, &selection},
                 workerClock ? *workerClock : clock)
    {
        window.engine = &engine;
        engine.setPrintWindowFlag(true);
        design = folder.file(QStringLiteral("card.vdz"));
        EXPECT_TRUE(TestCardDesign::write(design));
    }
    ~WorkerFixture() { PrintProcess::resetForTests(); }

    bool open(const QString &printer)
    {
        if (!engine.SetDeviceType(printer, 100) || !engine.SetDocInfo(design))
            return false;
        engine.SetFieldInfo(ProtocolRecords::runFields({{QStringLiteral("NAME"), false}}));
        return true;
    }
    // Cards for rows 1..count; extra values go to every card.
    void queue(int count, const QList<std::pair<QString, QString>> &extra = {})
    {
        for (int row = 1; row <= count; ++row) {
            auto job = std::make_unique<VantaPrintJob>(engine.device().printerName, 1000 + row, 7);
            job->setRow(row);
            job->setIndex(row - 1);
            job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("NAME"), QStringLiteral("Card %1").arg(row), 7));
            for (const auto &[name, value] : extra)
                job->addFieldItem(std::make_unique<JobFieldItem>(name, value, 7));
            engine.appendJob(std::move(job));
        }
    }
    // The queued card of record INDEX_ 1000 + row (the record a queued row prints).
    PrintJobRef jobOf(int row) const { return engine.latestJobOf(1000 + row); }
    // Starts the worker and waits until it has ended.
    void run(bool spool = false)
    {
        engine.setSpool(spool);
        QSignalSpy ended(&engine, &PrintProcess::workerFinished);
        engine.PrintQueueWork(int(engine.jobs().size()), 1);
        if (engine.workerRunning() || ended.isEmpty())
            EXPECT_TRUE(ended.wait(20000)) << "the worker did not end";
    }
    QList<int32_t> statuses() const
    {
        QList<int32_t> list;
        for (VantaPrintJob *job : engine.jobs())
            list.append(job->status());
        return list;
    }
    // The rows reported with a result code, in order.
    QList<int32_t> rowsWith(int32_t code) const
    {
        QList<int32_t> rows;
        for (const ProtocolRecords::PrintResult &result : manager.results) {
            if (result.status == code)
                rows.append(result.row);
        }
        return rows;
    }
    int journalCount(const QString &text) const { return int(folder.journal().count(text)); }

    SimProgramFolder folder;
    ScriptedPrompt prompt;
    Prompts::ScopedService scope;
    RecordingManager manager;
    RecordingWindow window;
    RecordingLaser laser;
    FixedSelection selection;
    ThreadStepClock clock;
    PrintProcess engine;
    QString design;
};
