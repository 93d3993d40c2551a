/*
 * Shows the encoding kinds as tiles and remembers the kind of the last one clicked. The
 * constructor fills the viewer from the rules' tile table and posts a click to the first tile, so
 * the initial choice takes the same path as a user's: tile, OnTileLeftClick, then a message that
 * enables the wizard's Next.
 */
#include "CTemplateEncodeDlg.h"

#include "TemplateTiles.h"
#include "TemplateWizardMessages.h"

#include "shell/templates/TemplateWizardRules.h"

#include "foundation/Places.h"
#include "foundation/controls/ui/CImageButton.h"
#include "properties/ui/CImageViewer.h"

#include <QKeyEvent>
#include <QVBoxLayout>

CTemplateEncodeDlg::CTemplateEncodeDlg(const QString &programFolder, QWidget *wizard, QWidget *parent)
    : QWidget(parent), m_wizard(wizard), m_tiles(new CImageViewer(this))
{
    setObjectName(QStringLiteral("2174"));
    m_tiles->setObjectName(QStringLiteral("1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tiles);
    m_tiles->SetItemSize(243, 137);
    const QString folder = Places::join(programFolder, QStringLiteral("TemplateImages/Encoding/"));
    for (const TemplateWizard::EncodingTile &tile : TemplateWizard::encodingTiles()) {
        // The tooltip belongs to the tile just added. If AddImage fails, last() would be an
        // earlier tile or the list could be empty.
        if (m_tiles->AddImage(folder, QString::fromUtf16(tile.offPicture), QString::fromUtf16(tile.onPicture),
                              tile.kind, QString::fromUtf16(tile.caption)))
            m_tiles->buttons().last()->setToolTip(TemplateTiles::encodingText(tile.kind));
    }
    connect(m_tiles, &CImageViewer::leftClicked, this, &CTemplateEncodeDlg::OnTileLeftClick);
    connect(m_tiles, &CImageViewer::rightClicked, this, &TemplateTiles::keepChoice);
    TemplateTiles::postClickOnFirst(m_tiles);
}

void CTemplateEncodeDlg::OnTileLeftClick(CImageButton *tile)
{
    if (!m_tiles->buttons().contains(tile))
        return;
    m_tiles->DeselectOthers(tile->key);
    // The key is the tile.kind given to AddImage, so it serves directly as the encoding kind.
    m_kind = tile->key;
    TemplateWizardMessages::postEnableNext(m_wizard, true);
}

void CTemplateEncodeDlg::keyPressEvent(QKeyEvent *event)
{
    if (!TemplateWizardMessages::forwardKey(m_wizard, event))
        QWidget::keyPressEvent(event);
}
