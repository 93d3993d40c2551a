#pragma once

// The wizard's first page: four card types in a two-by-two table, landscape and
// portrait across, single- and double-sided down. A click in a quarter chooses its
// type; the 4-pixel gaps between the quarters choose nothing.

#include <QImage>
#include <QWidget>

class CTemplateTypeDlg : public QWidget
{
    Q_OBJECT

public:
    CTemplateTypeDlg(const QString &programFolder, QWidget *wizard, QWidget *parent = nullptr);

    int cardType() const { return m_cardType; }
    // Chooses a type as a click on its quarter does.
    void chooseCardType(int cardType);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void DrawTile(QPainter &painter, int tile, bool on);

    QWidget *m_wizard;
    QString m_pictureFolder;
    int m_cardType = 1;
    bool m_tileOn[4] = {true, false, false, false};
    // Each tile's normal and chosen picture, read at the first paint.
    QImage m_tilePictures[4][2];
    bool m_tilePicturesRead = false;
};

// The face of the page headings for the user interface's language.
QString templateHeadingFamily();
