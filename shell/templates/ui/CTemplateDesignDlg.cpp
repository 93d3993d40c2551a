/*
 * Loads the template catalogue once and shows the entries of one orientation as tiles. Each change
 * of orientation drops the choice, disables Next and rebuilds the tiles, then requests a click on
 * the first one. A tile click is handled in one place, which records the key and name and enables
 * Next.
 */
#include "CTemplateDesignDlg.h"

#include "TemplateTiles.h"
#include "TemplateWizardMessages.h"
#include "TemplateWizardParts.h"

#include "shell/templates/TemplateCatalogue.h"

#include "foundation/controls/ui/CImageButton.h"
#include "foundation/texts/BusyState.h"
#include "properties/ui/CImageViewer.h"

#include <QKeyEvent>
#include <QVBoxLayout>

CTemplateDesignDlg::CTemplateDesignDlg(const TemplateWizardParts &parts, QWidget *wizard, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_wizard(wizard), m_tiles(new CImageViewer(this))
{
    setObjectName(QStringLiteral("2173"));
    m_tiles->setObjectName(QStringLiteral("2"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tiles);
    connect(m_tiles, &CImageViewer::leftClicked, this, &CTemplateDesignDlg::OnTileLeftClick);
    connect(m_tiles, &CImageViewer::rightClicked, this, &TemplateTiles::keepChoice);
    const BusyState::Scope busy;
    LoadTemplates();
}

void CTemplateDesignDlg::LoadTemplates()
{
    if (m_parts.designSource)
        m_catalogue = TemplateCatalogue::LoadTemplates(m_parts.programFolder, *m_parts.designSource);
    // Called even without a design source, when the catalogue has not been filled.
    if (m_parts.afterCatalogue)
        m_parts.afterCatalogue();
}

void CTemplateDesignDlg::ShowTemplates(int orientation)
{
    // The initial 0 matches neither orientation, so the first call builds the tiles; later calls
    // with the same orientation keep the user's choice.
    if (orientation == m_orientation)
        return;
    m_chosenKey = -1;
    m_chosenName.clear();
    m_orientation = orientation;
    TemplateWizardMessages::postEnableNext(m_wizard, false);
    m_tiles->RemoveAll();
    // Taking on the requested orientation lets this entry pass the filter below for both
    // orientations.
    if (!m_catalogue.isEmpty() && m_catalogue.first().isEmptyTemplate()) {
        TemplateInfo &empty = m_catalogue.first();
        empty.orientation = orientation;
        const bool landscape = orientation == 2;
        empty.selectedFace = landscape ? QStringLiteral("empty_land_on.bmp") : QStringLiteral("empty_port_on.bmp");
        empty.normalFace = landscape ? QStringLiteral("empty_land_off.bmp") : QStringLiteral("empty_port_off.bmp");
    }
    if (orientation == 2)
        m_tiles->SetItemSize(360, 210);
    else
        m_tiles->SetItemSize(238, 350);
    // Keys count matching entries, not catalogue positions: landscape, portrait, landscape shown
    // for orientation 2 gives keys 1 and 2. An entry whose picture fails to load still uses up its
    // key.
    int key = 1;
    for (const TemplateInfo &info : std::as_const(m_catalogue)) {
        if (info.orientation == orientation
            && m_tiles->AddImage(info.pictureFolder, info.normalFace, info.selectedFace, key++, info.name))
            m_tiles->buttons().last()->setToolTip(info.name);
    }
    TemplateTiles::postClickOnFirst(m_tiles);
}

void CTemplateDesignDlg::OnTileLeftClick(CImageButton *tile)
{
    // The pointer is looked up before it is read, so a click from a tile no longer listed is
    // ignored.
    if (!m_tiles->buttons().contains(tile))
        return;
    m_tiles->DeselectOthers(tile->key);
    m_chosenKey = tile->key;
    m_chosenName = tile->caption;
    TemplateWizardMessages::postEnableNext(m_wizard, true);
}

void CTemplateDesignDlg::keyPressEvent(QKeyEvent *event)
{
    if (!TemplateWizardMessages::forwardKey(m_wizard, event))
        QWidget::keyPressEvent(event);
}
