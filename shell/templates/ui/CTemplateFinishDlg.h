#pragma once

// The wizard's last page: the project's name, location and printer, and the summary of
// the choices (encoding, sides, orientation, template). Next on this page creates the
// project.

#include "shell/templates/TemplateProjectCreation.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TemplateWizardParts;

class CTemplateFinishDlg : public QWidget
{
    Q_OBJECT

public:
    CTemplateFinishDlg(const TemplateWizardParts &parts, QWidget *wizard, QWidget *parent = nullptr);

    void GetPrinterList();
    void UpdateSummary();
    void OnLocation();
    bool CreateProject();

    // The choices of the earlier pages.
    int m_cardType = -1;
    int m_encodingKind = -1;
    bool m_contactless = false;
    bool m_contact = false;
    bool m_magnetic = false;
    QString m_templateName;

    bool errorShown() const;
    bool projectStarted() const;

    QLineEdit *nameEdit() const { return m_name; }
    QLabel *locationText() const { return m_location; }
    QComboBox *printers() const { return m_printers; }
    QLabel *encodingSummary() const { return m_encoding; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyCaptions();

    const TemplateWizardParts &m_parts;
    QWidget *m_wizard;
    QLabel *m_heading;
    QLabel *m_labels[7];
    QLineEdit *m_name;
    QLabel *m_location;
    QPushButton *m_locationButton;
    QLabel *m_encoding;
    QComboBox *m_printers;
    QLabel *m_sides;
    QLabel *m_orientation;
    QLabel *m_template;
};
