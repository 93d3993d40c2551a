/*
 * Paints a table of card types by hand and turns mouse presses into a choice. Both drawing and hit
 * testing take their geometry from the template rules, using the page's current size. A press goes
 * through chooseCardType, which updates the tile states, posts the message that enables Next and
 * asks for a repaint; paintEvent then draws each tile from its state.
 */
#include "CTemplateTypeDlg.h"

#include "TemplateWizardMessages.h"

#include "shell/templates/TemplateWizardRules.h"

#include "foundation/FontSubstitution.h"
#include "foundation/Places.h"
#include "foundation/texts/TextLookup.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Languages 2, 3 and 9 get a face of their own and the others Arial. The name then passes through
// the font substitution, so the result may be another family.
QString templateHeadingFamily()
{
    const char16_t *face = u"Arial";
    switch (Utils::GetUiLanguageIndex()) {
    case 2: face = u"NSimSun"; break;
    case 3: face = u"PMingLiU"; break;
    case 9: face = u"MS PGothic"; break;
    default: break;
    }
    return FontSubstitution::familyFor(QString::fromUtf16(face));
}

CTemplateTypeDlg::CTemplateTypeDlg(const QString &programFolder, QWidget *wizard, QWidget *parent)
    : QWidget(parent),
      m_wizard(wizard),
      m_pictureFolder(Places::join(programFolder, QStringLiteral("TemplateImages/Type/")))
{
    setObjectName(QStringLiteral("2176"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

QSize CTemplateTypeDlg::sizeHint() const
{
    return {760, 400};
}

// Values outside 1 to kCardTypes change nothing, so mousePressEvent can pass on its hit test
// result unchecked.
void CTemplateTypeDlg::chooseCardType(int cardType)
{
    if (cardType < 1 || cardType > TemplateWizard::kCardTypes)
        return;
    m_cardType = cardType;
    // Exactly one tile is on afterwards: type 3 gives false, false, true, false.
    for (int tile = 1; tile <= TemplateWizard::kCardTypes; ++tile)
        m_tileOn[tile - 1] = tile == cardType;
    TemplateWizardMessages::postEnableNext(m_wizard, true);
    update();
}

// Tiles count from 1 and the arrays from 0. A picture that could not be loaded is skipped, leaving
// the rest of the page usable.
void CTemplateTypeDlg::DrawTile(QPainter &painter, int tile, bool on)
{
    const QImage &picture = m_tilePictures[tile - 1][on ? 1 : 0];
    if (picture.isNull())
        return;
    const QPoint origin = TemplateWizard::typeTileOrigin(tile, size());
    // White goes under the picture so that transparent parts do not show what was painted before.
    painter.fillRect(QRect(origin, picture.size()), Qt::white);
    painter.drawImage(origin, picture);
}

void CTemplateTypeDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    const int l = r.left();
    const int t = r.top();
    const int w = r.width();
    const int h = r.height();
    painter.setPen(palette().color(QPalette::Mid));
    // On a page of 760 by 400 this line stands at x 380 from y 40 to 390, below the column
    // headings. The next one runs at y 200 from x 10 to 750.
    painter.drawLine(w / 2 + l, t + 40, w / 2 + l, t + h - 10);
    painter.drawLine(l + 10, h / 2, l + w - 10, h / 2);

    painter.setPen(Qt::black);
    QFont font(templateHeadingFamily());
    font.setPixelSize(20);
    painter.setFont(font);
    // The height comes from the painter's font at the time of the call, so the font has to be set
    // before each group of texts.
    const auto text = [&](int x, int y, const char16_t *key) {
        painter.drawText(QRect(x, y, w / 2 - 30, painter.fontMetrics().height() + 4), Qt::AlignLeft | Qt::AlignTop,
                         Utils::GetMsgString(QStringView(key)));
    };
    text(l + 15, 5, u"W0024");
    text(l + w / 2 + 10, 5, u"W0025");
    font.setPixelSize(16);
    painter.setFont(font);
    text(l + 25, 50, u"W0026");
    text(l + w / 2 + 20, 50, u"W0026");
    text(l + 25, h / 2 + 25, u"W0027");
    text(l + w / 2 + 20, h / 2 + 25, u"W0027");
    // Read once and kept for later paints. The flag is set even if a picture fails to load, so a
    // missing file is not tried again at each paint.
    if (!m_tilePicturesRead) {
        for (int tile = 1; tile <= TemplateWizard::kCardTypes; ++tile) {
            const TemplateWizard::TypeTile &spec = TemplateWizard::typeTile(tile);
            m_tilePictures[tile - 1][0] = QImage(m_pictureFolder + QString::fromUtf16(spec.offPicture));
            m_tilePictures[tile - 1][1] = QImage(m_pictureFolder + QString::fromUtf16(spec.onPicture));
        }
        m_tilePicturesRead = true;
    }
    for (int tile = 1; tile <= TemplateWizard::kCardTypes; ++tile)
        DrawTile(painter, tile, m_tileOn[tile - 1]);
}

void CTemplateTypeDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        // The hit test gets the whole page as its rectangle, so the quarters follow the page's
        // size.
        const RECT page{0, 0, width(), height()};
        chooseCardType(TemplateWizard::cardTypeAt(page, POINT{at.x(), at.y()}));
    }
    QWidget::mousePressEvent(event);
}

void CTemplateTypeDlg::keyPressEvent(QKeyEvent *event)
{
    if (!TemplateWizardMessages::forwardKey(m_wizard, event))
        QWidget::keyPressEvent(event);
}
