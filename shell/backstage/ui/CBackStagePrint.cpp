/*
 * Keeps the design's side pictures while the page is active and paints them in a canvas.
 * activatePage fetches them through a hook into m_pictures and asks for a repaint; PreviewCanvas
 * reads that array and the wide card hook straight from the page and takes its rectangles from
 * PrintPreviewLayout. Captions, pictures and boxes share one index order, so changing it in one
 * place would mislabel the sides. Each hook may be left empty and is tested before it is called.
 */
#include "CBackStagePrint.h"

#include "BackstageWidgets.h"

#include "shell/backstage/PrintPreviewLayout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A COLORREF keeps blue in its high byte and red in its low byte, so 0xFFECDE reads backwards as
// red DE, green EC, blue FF.
constexpr QRgb kPreviewFrame = qRgb(0xDE, 0xEC, 0xFF);  // COLORREF 0xFFECDE
constexpr QRgb kPortraitFrame = qRgb(0xC0, 0xC0, 0xE8); // COLORREF 0xE8C0C0

} // namespace

// The four pictures with their captions, laid out by the page's maths.
class CBackStagePrint::PreviewCanvas : public QWidget
{
public:
    explicit PreviewCanvas(CBackStagePrint &page) : QWidget(&page), m_page(page)
    {
        m_captions = {CBackStagePrint::tr("Page 1 Front Side Preview"), CBackStagePrint::tr("Page 1 Back Side Preview"),
                      CBackStagePrint::tr("Page 2 Front Side Preview"), CBackStagePrint::tr("Page 2 Back Side Preview")};
        setObjectName(QStringLiteral("preview"));
        setMinimumSize(420, 300);
    }
    QSize sizeHint() const override { return QSize(640, 460); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int captionHeight = fontMetrics().height() + 4;
        const PrintPreviewBoxes boxes = PrintPreviewLayout::layout(width(), 0, 0, captionHeight);
        const bool wide = m_page.m_hooks.wideCard && m_page.m_hooks.wideCard();
        for (size_t i = 0; i < 4; ++i) {
            const QRect caption = boxes.captions[i];
            painter.setPen(palette().color(QPalette::WindowText));
            // Leaving out the bottom 3 pixels keeps the text clear of the line drawn along the
            // caption's last row.
            painter.drawText(caption.adjusted(0, 0, 0, -3), Qt::AlignLeft | Qt::AlignBottom, m_captions[i]);
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(caption.bottomLeft(), caption.bottomRight());
            const QRect frame = boxes.frames[i];
            const QImage &picture = m_page.m_pictures[i];
            if (picture.isNull()) {
                painter.fillRect(frame, Qt::white);
            } else {
                const PrintPreviewFit fit = PrintPreviewLayout::fit(picture.size(), frame, wide);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(fit.target, picture, fit.source);
                if (fit.dotted) {
                    painter.setPen(QPen(QColor(kPortraitFrame), 1, Qt::DotLine));
                    // The dots run one pixel left of and above the picture; fit starts a narrowed
                    // picture one pixel below the box's top, which leaves room for them.
                    painter.drawRect(fit.target.adjusted(-1, -1, 0, 0));
                }
            }
            painter.setPen(QColor(kPreviewFrame));
            painter.setBrush(Qt::NoBrush);
            // With a one pixel pen drawRect covers one pixel more than the rectangle's width and
            // height, so it is shrunk to stay inside the frame. Drawn before the picture, it would
            // be covered.
            painter.drawRect(frame.adjusted(0, 0, -1, -1));
        }
    }

private:
    CBackStagePrint &m_page;
    std::array<QString, 4> m_captions;
};

CBackStagePrint::CBackStagePrint(Hooks hooks, QWidget *parent) : QWidget(parent), m_hooks(std::move(hooks))
{
    setObjectName(QString::number(kPageId));
    QLabel *title = BackstageWidgets::pageTitle(this, tr("Print and Preview"));
    auto *printLabel = new QLabel(tr("Print"), this);
    m_print = BackstageWidgets::pageButton(this, PrintId, tr("Print"), QStringLiteral("document-print"));
    auto *saveLabel = new QLabel(tr("Save Preview Image to File."), this);
    saveLabel->setWordWrap(true);
    m_savePreview =
        BackstageWidgets::pageButton(this, SavePreviewId, tr("Save Preview"), QStringLiteral("document-save"));
    m_canvas = new PreviewCanvas(*this);

    auto *commands = new QVBoxLayout;
    commands->addWidget(title);
    commands->addWidget(BackstageWidgets::separator(this, true));
    commands->addWidget(printLabel);
    commands->addWidget(m_print);
    commands->addSpacing(12);
    commands->addWidget(saveLabel);
    commands->addWidget(m_savePreview);
    commands->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(BackstageWidgets::separator(this, false));
    layout->addWidget(m_canvas, 1);

    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_hooks.print)
            m_hooks.print();
    });
    connect(m_savePreview, &QPushButton::clicked, this, [this] {
        if (m_hooks.savePreview)
            m_hooks.savePreview();
    });
}

// A missing hook gives four null pictures, which paint as blank white cards.
bool CBackStagePrint::activatePage()
{
    m_pictures = m_hooks.sidePictures ? m_hooks.sidePictures() : std::array<QImage, 4>{};
    m_canvas->update();
    return true;
}

// Releases the images' memory; a repaint after this shows white cards until activatePage runs
// again.
void CBackStagePrint::deactivatePage()
{
    m_pictures = {};
}
