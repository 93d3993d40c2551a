#pragma once

// The main frame made and shown with its ribbon, the program's texts and a language
// pack for every language, over fake printer bindings, print manager, records and
// projects.

#include "FakeFrameParts.h"
#include "ProfileScope.h"

#include "foundation/texts/TextDatabase.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonTab.h"
#include "shell/ui/FrameLanguage.h"
#include "TestPaths.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class RibbonFrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), m_program.file(QStringLiteral("VANTA.db"))));
        // A pack for every language (the captions come from the text database).
        for (const QString &pack : TestPaths::geometryPacks().split(u'|'))
            ASSERT_TRUE(QFile::copy(pack, m_program.file(QFileInfo(pack).fileName())));
        m_language = std::make_unique<FrameLanguage>(m_program.path());
        m_parts.loadTextTables = [] { return Utils::LoadTextTables(); };
        m_parts.language = m_language.get();
        m_parts.vantaComm2 = &m_comm2;
        m_parts.vantaComm60 = &m_comm60;
        m_parts.printManager = &m_printManager;
        m_parts.records = recordPane();
        m_parts.projects = &m_projects;
        m_parts.documentCommands = &m_documentCommands;
        m_frame = std::make_unique<CMainFrame>(m_standIns.fill(m_parts));
        ASSERT_TRUE(m_frame->OnCreate());
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    void TearDown() override
    {
        m_frame.reset();
        m_language.reset();
    }

    // The frame's record pane: a fake unless a test needs the real database view.
    virtual RecordPane *recordPane() { return &m_records; }

    void showTab(RibbonTab *tab)
    {
        m_frame->ribbonBar()->setCurrentTab(tab->id());
        QApplication::processEvents();
    }

    ProfileScope m_profile;
    TempFolder m_program;
    FrameStateScope m_state{m_program.path()};
    Journal m_journal;
    FakeSdkBinding m_comm2{m_journal, true};
    FakeSdkBinding m_comm60{m_journal, true};
    FakePrintManager m_printManager{m_journal};
    FakeRecords m_records;
    FakeProjects m_projects{m_journal};
    CommandMap m_documentCommands;
    FrameParts m_parts;
    FrameStandIns m_standIns;
    std::unique_ptr<FrameLanguage> m_language;
    std::unique_ptr<CMainFrame> m_frame;
};

