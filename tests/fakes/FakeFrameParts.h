#pragma once

// Readable fakes of the parts around the main frame. Each writes what it is asked to
// do into one shared journal, so tests can check the order across all of them.

#include "FakeSdkBinding.h"
#include "InertProjectParts.h"

#include "foundation/Places.h"
#include "printer/PrinterSelection.h"
#include "foundation/texts/BusyState.h"
#include "foundation/commands/CommandRouter.h"
#include "foundation/settings/RegistryOptions.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FrameParts.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using Journal = std::vector<std::string>;

// The process-wide state a frame test starts from and leaves behind: the program
// folder, no busy state, and registry options under the tests' own key.
class FrameStateScope
{
public:
    explicit FrameStateScope(const QString &programFolder)
    {
        Places::setProgramFolderForTests(programFolder);
        BusyState::instance().resetForTests();
        RegistryOptions::instance().resetForTests();
        RegistryOptions::instance().setKeyPath(QStringLiteral("Software\\CorvelTest\\VantaLumideskTest\\Options"));
    }
    ~FrameStateScope()
    {
        BusyState::instance().resetForTests();
        RegistryOptions::instance().resetForTests();
        Places::setProgramFolderForTests({});
    }
    FrameStateScope(const FrameStateScope &) = delete;
    FrameStateScope &operator=(const FrameStateScope &) = delete;
};

class FakeLanguage : public LanguageSwitcher
{
public:
    explicit FakeLanguage(Journal &journal) : m_journal(journal) {}
    // Switches as the real switch ends: the frame keeps the command and writes the options.
    bool setLanguage(CMainFrame &frame, int command) override
    {
        m_journal.push_back("set language " + std::to_string(command));
        frame.setLanguageId(command);
        frame.WriteRegistryOptions();
        return true;
    }
    void releaseLanguage() override { m_journal.push_back("release language"); }

private:
    Journal &m_journal;
};

class FakePrintManager : public PrintManagerHost
{
public:
    explicit FakePrintManager(Journal &journal) : m_journal(journal) {}
    void create(QWidget *frame) override
    {
        m_journal.push_back("create print manager");
        parent = frame;
    }
    void destroy() override { m_journal.push_back("destroy print manager"); }
    QWidget *parent = nullptr;

private:
    Journal &m_journal;
};

class FakeRecords : public RecordPane
{
public:
    void showRecordInPane(int row, int select) override { shown.push_back({row, select}); }
    QWidget *databaseView() override
    {
        ++viewAsked;
        return nullptr;
    }
    PrintGridRows *printGridRows() override { return grid; }
    CardGridPage *cardGridPage() override { return cards; }
    std::vector<std::pair<int, int>> shown;
    int viewAsked = 0;
    PrintGridRows *grid = nullptr;
    CardGridPage *cards = nullptr;
};

class FakeProjects : public ProjectLifeCycle
{
public:
    explicit FakeProjects(Journal &journal) : m_journal(journal) {}
    void newDesign() override { m_journal.push_back("new design"); }
    bool openProject(const QString &path) override
    {
        opened.append(path);
        m_journal.push_back("open " + path.toStdString());
        return opens;
    }
    bool prepareClose() override
    {
        m_journal.push_back("prepare close");
        return mayClose;
    }
    QStringList opened;
    bool opens = true;
    bool mayClose = true;

private:
    Journal &m_journal;
};

class FakeUpdate : public UpdateOffer
{
public:
    explicit FakeUpdate(Journal &journal) : m_journal(journal) {}
    bool offerAtStartup() override
    {
        m_journal.push_back("offer update");
        return goOn;
    }
    bool goOn = true;

private:
    Journal &m_journal;
};

// A design view with fixed geometry; the frame takes its widget, an empty dark area,
// into its layout.
class FakeDesignView : public DesignViewPort
{
public:
    FakeDesignView() : m_widget(new QWidget)
    {
        m_widget->setAutoFillBackground(true);
        m_widget->setBackgroundRole(QPalette::Dark);
    }
    ~FakeDesignView() override { delete m_widget.data(); }
    QWidget *widget() override { return m_widget; }
    const CommandMap *commands() override { return &viewCommands; }
    void clipboardChanged() override { ++clipboardChanges; }
    int zoom() const override { return 10000; }
    POINT scrollOrigin() const override { return {0, 0}; }
    int resolutionX() const override { return 254; }
    int resolutionY() const override { return 254; }
    RECT selectionBounds() const override { return selection; }
    POINT toLogical(POINT client) const override { return client; }
    void OnGridNotify(int code, int itemId, const QString &text, const GridEdits::GridConstraints &) override
    {
        gridNotes.push_back({code, itemId, text});
    }

    struct GridNote {
        int code;
        int itemId;
        QString text;
        bool operator==(const GridNote &) const = default;
    };
    std::vector<GridNote> gridNotes;
    CommandMap viewCommands;
    RECT selection{};
    int clipboardChanges = 0;

private:
    QPointer<QWidget> m_widget;
};

// Every frame part a test leaves out, filled with a quiet fake: printer libraries that
// do not bind, an empty design view, a language switch and print manager that only
// note what they are asked. It must outlive the frame made with its parts.
class FrameStandIns
{
public:
    FrameParts fill(FrameParts parts)
    {
        fillIfMissing(parts.vantaComm2, &m_comm2);
        fillIfMissing(parts.vantaComm60, &m_comm60);
        fillIfMissing(parts.language, &m_language);
        fillIfMissing(parts.printManager, &m_printManager);
        fillIfMissing(parts.designView, &m_designView);
        fillIfMissing(parts.records, &m_records);
        fillIfMissing(parts.projects, &m_projects);
        fillIfMissing(parts.update, &m_update);
        return parts;
    }

private:
    Journal m_journal;
    FakeSdkBinding m_comm2{m_journal, false};
    FakeSdkBinding m_comm60{m_journal, false};
    FakeLanguage m_language{m_journal};
    FakePrintManager m_printManager{m_journal};
    FakeDesignView m_designView;
    FakeRecords m_records;
    FakeProjects m_projects{m_journal};
    FakeUpdate m_update{m_journal};
};
