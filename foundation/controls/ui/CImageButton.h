#pragma once

// A picture button: a face picture (bitmap or PNG) centred on white, a normal and a
// selected face from one folder. It rises 2 pixels while the mouse is over it, sinks
// back while pressed, and tells its owner of left and right clicks. The thumbnail grid
// uses one per cell and clears the selection of the others.

#include <QImage>
#include <QWidget>

class CImageButton : public QWidget
{
    Q_OBJECT

public:
    explicit CImageButton(QWidget *parent = nullptr);

    // Picture size (the cell size x 0.95) and the key that tells buttons apart.
    QSize pictureSize;
    int key = 0;
    QString caption; // kept for the owner; not drawn

    // The folder (ending in '/') and the two face file names.
    void setFaces(const QString &folder, const QString &normalFace, const QString &selectedFace);
    // Loads the face of the current selected state, fitted into pictureSize when one is
    // set; false when it cannot be read.
    bool loadFace();
    // The file of the face for the current selected state.
    QString currentFacePath() const { return m_folder + (m_selected ? m_selectedFace : m_normalFace); }
    // Takes a face decoded elsewhere (the thumbnail grid decodes on a worker); ignored
    // when the selected state has changed since, so that face is loaded instead.
    void setFace(const QImage &picture, const QString &fromPath);
    bool hasPicture() const { return !m_picture.isNull(); }
    QString facePath() const { return m_facePath; }

    int selectedState() const { return m_selected; }
    void setSelectedState(int selected);
    bool isPressed() const { return m_pressed; }
    bool isTracking() const { return m_tracking; }

Q_SIGNALS:
    void leftClicked(CImageButton *button);
    void rightClicked(CImageButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void raise2(bool up);
    void startTracking();

    bool m_tracking = false;
    bool m_pressed = false;
    int m_selected = 0;
    int m_painted = 0;
    QString m_folder;
    QString m_selectedFace;
    QString m_normalFace;
    QString m_facePath;
    QImage m_picture;
};
