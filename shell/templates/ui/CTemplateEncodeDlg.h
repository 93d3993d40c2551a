#pragma once

// The wizard's second page: the eight encoding kinds as picture tiles; "Blank" is
// chosen when the page starts.

#include <QWidget>

class CImageButton;
class CImageViewer;

class CTemplateEncodeDlg : public QWidget
{
    Q_OBJECT

public:
    CTemplateEncodeDlg(const QString &programFolder, QWidget *wizard, QWidget *parent = nullptr);

    // 0 while nothing is chosen.
    int encodingKind() const { return m_kind; }
    CImageViewer *tiles() const { return m_tiles; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OnTileLeftClick(CImageButton *tile);

    QWidget *m_wizard;
    CImageViewer *m_tiles;
    int m_kind = 0;
};
