#pragma once

// The Template Wizard: a new project in four steps (card type, encoding kinds, a
// design from the template folder, then name, location and printer). The pages lie on
// top of each other; Back and Next move between them and Next on the last step
// creates and opens the project. The auto-start box is written at once.

#include "TemplateWizardParts.h"

#include "foundation/controls/ui/CBaseDialog.h"

class CTemplateDesignDlg;
class CTemplateEncodeDlg;
class CTemplateFinishDlg;
class CTemplateTypeDlg;
class QCheckBox;
class QPushButton;
class QStackedWidget;
class QTabBar;

class CTemplateDlg : public CBaseDialog
{
    Q_OBJECT

public:
    explicit CTemplateDlg(TemplateWizardParts parts, QWidget *parent = nullptr);
    ~CTemplateDlg() override;

    void OnBack();
    void OnNext();
    void OnAutoStart();
    void ShowStep();

    int step() const { return m_step; }
    CTemplateTypeDlg *typePage() const { return m_type; }
    CTemplateEncodeDlg *encodePage() const { return m_encode; }
    CTemplateDesignDlg *designPage() const { return m_design; }
    CTemplateFinishDlg *finishPage() const { return m_finish; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *backButton() const { return m_back; }
    QCheckBox *autoStartBox() const { return m_autoStart; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showBack(bool shown);

    TemplateWizardParts m_parts;
    QTabBar *m_tabs;
    QCheckBox *m_autoStart;
    QStackedWidget *m_pages;
    CTemplateTypeDlg *m_type;
    CTemplateEncodeDlg *m_encode;
    CTemplateDesignDlg *m_design;
    CTemplateFinishDlg *m_finish;
    QPushButton *m_back;
    QPushButton *m_next;
    QPushButton *m_cancel;
    int m_step = 1;
};
