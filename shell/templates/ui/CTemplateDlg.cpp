/*
 * Runs a four-step dialog on one counter, m_step, which picks both the tab and the visible page.
 * The pages report back through posted messages that enable Next, while the dialog pulls their
 * choices directly when Next is pressed. Entering step 3 hands the card type's orientation to the
 * design page, and entering step 4 copies the earlier choices into the last page before its
 * summary is drawn. Next on step 4 creates the project, and the dialog closes as accepted only if
 * the project is also opened.
 */
#include "CTemplateDlg.h"

#include "CTemplateDesignDlg.h"
#include "CTemplateEncodeDlg.h"
#include "CTemplateFinishDlg.h"
#include "CTemplateTypeDlg.h"
#include "TemplateWizardMessages.h"

#include "shell/project/ProjectOperations.h"
#include "shell/templates/TemplateWizardRules.h"

#include "database/CVantaDB.h"
#include "printer/CDocDevManager.h"

#include "foundation/PromptService.h"
#include "foundation/SettingsFile.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/TextLookup.h"
#include "platform/win/WindowMessage.h"
#include "properties/ui/CImageViewer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

CTemplateDlg::CTemplateDlg(TemplateWizardParts parts, QWidget *parent)
    : CBaseDialog(parent),
      m_parts(std::move(parts)),
      m_tabs(new QTabBar(this)),
      m_autoStart(new QCheckBox(this)),
      m_pages(new QStackedWidget(this)),
      m_back(new QPushButton(this)),
      m_next(new QPushButton(this)),
      m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("2172"));
    setWindowTitle(Utils::GetMsgString(u"W0010"));
    m_tabs->setObjectName(QStringLiteral("2113"));
    m_pages->setObjectName(QStringLiteral("2108"));
    m_autoStart->setObjectName(QStringLiteral("1638"));
    m_back->setObjectName(QStringLiteral("1522"));
    m_next->setObjectName(QStringLiteral("1577"));
    m_cancel->setObjectName(QStringLiteral("2"));
    // The captions stand in page order, because ShowStep uses one index for both the tabs and the
    // pages.
    for (const char16_t *caption : {u"W0011", u"W0012", u"W0013", u"W0014"})
        m_tabs->addTab(Utils::GetMsgString(QStringView(caption)));
    m_tabs->setExpanding(false);
    // The tabs only show progress. A click on one would change the tab without changing m_step or
    // the page.
    m_tabs->setEnabled(false);
    m_pages->setFrameShape(QFrame::StyledPanel);

    // The pages get m_parts, not the parameter, which has been moved from. The last page keeps a
    // reference to it, so it has to be the member that lives as long as the dialog.
    m_type = new CTemplateTypeDlg(m_parts.programFolder, this, m_pages);
    m_encode = new CTemplateEncodeDlg(m_parts.programFolder, this, m_pages);
    m_design = new CTemplateDesignDlg(m_parts, this, m_pages);
    m_finish = new CTemplateFinishDlg(m_parts, this, m_pages);
    for (QWidget *page : {static_cast<QWidget *>(m_type), static_cast<QWidget *>(m_encode),
                          static_cast<QWidget *>(m_design), static_cast<QWidget *>(m_finish)})
        m_pages->addWidget(page);
    m_pages->setMinimumSize(760, 420);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_autoStart);
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    // No default button: Return presses nothing.
    for (QPushButton *button : {m_back, m_next, m_cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_back, &QPushButton::clicked, this, &CTemplateDlg::OnBack);
    connect(m_next, &QPushButton::clicked, this, &CTemplateDlg::OnNext);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires for the user's clicks only, so the setChecked call below does not write the
    // setting back.
    connect(m_autoStart, &QCheckBox::clicked, this, &CTemplateDlg::OnAutoStart);

    m_step = 1;
    ShowStep();
    showBack(false);
    m_next->setText(Utils::GetMsgString(u"W0002"));
    // Next can be enabled from the start, since the first page begins with card type 1 chosen.
    m_next->setEnabled(true);
    m_cancel->setText(Utils::GetMsgString(u"W0003"));
    m_autoStart->setText(Utils::GetMsgString(u"W0015"));
    m_autoStart->setChecked(Utils::GetSetting(Utils::SettingKey::TemplateAutoStart) == u"YES");
}

CTemplateDlg::~CTemplateDlg() = default;

// Steps count from 1 and indexes from 0: step 3 shows tab and page 2. Callers set m_step first.
void CTemplateDlg::ShowStep()
{
    m_tabs->setCurrentIndex(m_step - 1);
    m_pages->setCurrentIndex(m_step - 1);
}

void CTemplateDlg::showBack(bool shown)
{
    m_back->setVisible(shown);
    if (shown) {
        m_back->setText(Utils::GetMsgString(u"W0001"));
        m_back->setEnabled(true);
    }
}

// Each case does the work for the page being entered, not the one being left; case 4 stays on its
// page unless the project opens.
void CTemplateDlg::OnNext()
{
    switch (m_step) {
    case 1:
        m_step = 2;
        ShowStep();
        showBack(true);
        // The kind is still 0 if the click posted to the first tile has not been handled yet. Next
        // then waits for the page's EnableNext message.
        if (m_encode->encodingKind() == 0)
            m_next->setEnabled(false);
        break;
    case 2:
        m_step = 3;
        ShowStep();
        showBack(true);
        if (m_design->chosenKey() == -1)
            m_next->setEnabled(false);
        // Done at each entry, because the user may have gone back and chosen a card type with the
        // other orientation.
        m_design->ShowTemplates(TemplateWizard::orientationOf(m_type->cardType()));
        m_design->setFocus();
        break;
    case 3: {
        m_step = 4;
        ShowStep();
        showBack(true);
        m_next->setText(Utils::GetMsgString(u"W0014"));
        m_next->setEnabled(true);
        // These have to be set before UpdateSummary, which builds its texts from them.
        m_finish->m_cardType = m_type->cardType();
        m_finish->m_encodingKind = m_encode->encodingKind();
        // The chosen tile's caption is its catalogue entry's name.
        m_finish->m_templateName = m_design->chosenName();
        m_finish->UpdateSummary();
        const TemplateWizard::EncodingFlags flags = TemplateWizard::encodingFlags(m_encode->encodingKind());
        m_finish->m_contactless = flags.contactless;
        m_finish->m_contact = flags.contact;
        m_finish->m_magnetic = flags.magnetic;
        break;
    }
    case 4: {
        // Success takes two stages: CreateProject makes the project, then AfterOpenProject
        // finishes opening it. Only when both return true does the dialog close.
        if (m_finish->CreateProject()) {
            if (m_parts.projects && m_parts.projects->AfterOpenProject()) {
                accept();
                return;
            }
            // The project was created but its opening was not finished, so the open state and the
            // database are reset. The wizard stays on step 4.
            g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
            theVantaDB.ClearProject();
            return;
        }
        // The busy state ends before the error prompt can appear.
        BusyState::instance().end();
        // Reset only if the creation got as far as starting a project. A failure before that
        // leaves the open state and the database alone.
        if (m_finish->projectStarted()) {
            g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
            theVantaDB.ClearProject();
        }
        // The general message appears only if the creation has not shown an error itself, so the
        // user does not get two for one failure.
        if (!m_finish->errorShown())
            Prompts::show(PromptKind::Error, QStringLiteral("M0109"));
        break;
    }
    default:
        break;
    }
}

void CTemplateDlg::OnBack()
{
    if (m_step <= 1)
        return;
    // Going from step 4 to 3 keeps Back visible; going from 2 to 1 hides it.
    --m_step;
    showBack(m_step > 1);
    // Step 4 gave Next another caption, so the usual one is put back.
    m_next->setText(Utils::GetMsgString(u"W0002"));
    ShowStep();
    // The page returned to was already passed once with Next, so its choice stands and Next needs
    // no new message.
    m_next->setEnabled(true);
}

void CTemplateDlg::OnAutoStart()
{
    // The constructor ticks the box only for exactly "YES", so both places have to use the same
    // word.
    Utils::WriteSetting(Utils::SettingKey::TemplateAutoStart,
                        m_autoStart->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO"));
}

bool CTemplateDlg::event(QEvent *event)
{
    if (WindowMessage *message = WindowMessage::from(event)) {
        if (message->id() == TemplateWizardMessages::EnableNext) {
            // Sent by the pages through postEnableNext; wParam 1 enables the button and 0 disables
            // it.
            m_next->setEnabled(message->wParam() != 0);
            return message->reply(0);
        }
    }
    if (event->type() == QEvent::Wheel && m_step == 3) {
        // The wheel scrolls the template tiles wherever the pointer is.
        QCoreApplication::sendEvent(m_design->tiles()->viewport(), event);
        return true;
    }
    return CBaseDialog::event(event);
}

void CTemplateDlg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Swallowed here, since QDialog would otherwise look for a default button to press. Keys
    // forwarded by the pages arrive here too.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        CBaseDialog::keyPressEvent(event);
    }
}
