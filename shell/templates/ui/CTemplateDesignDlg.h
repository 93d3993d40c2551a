#pragma once

// The wizard's third page: the catalogue's templates of the chosen orientation as
// picture tiles, "Empty" first with the orientation's own pictures. The catalogue is
// built once, when the page is made.

#include "shell/templates/TemplateInfo.h"

#include <QList>
#include <QWidget>

class CImageButton;
class CImageViewer;
struct TemplateWizardParts;

class CTemplateDesignDlg : public QWidget
{
    Q_OBJECT

public:
    CTemplateDesignDlg(const TemplateWizardParts &parts, QWidget *wizard, QWidget *parent = nullptr);

    void LoadTemplates();
    // Shows the templates of the orientation (2 landscape, 1 portrait) and chooses the
    // first; nothing changes when that orientation is shown already.
    void ShowTemplates(int orientation);

    const QList<TemplateInfo> &catalogue() const { return m_catalogue; }
    int chosenKey() const { return m_chosenKey; }
    QString chosenName() const { return m_chosenName; }
    CImageViewer *tiles() const { return m_tiles; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OnTileLeftClick(CImageButton *tile);

    const TemplateWizardParts &m_parts;
    QWidget *m_wizard;
    CImageViewer *m_tiles;
    QList<TemplateInfo> m_catalogue;
    int m_chosenKey = -1;
    QString m_chosenName;
    int m_orientation = 0;
};
