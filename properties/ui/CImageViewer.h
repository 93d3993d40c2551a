#pragma once

// The thumbnail grid: one picture button per picture in rows of equal cells, scrolled
// both ways. The owner (the template wizard) adds the pictures and reacts to the
// buttons' clicks; the grid creates, places, scrolls, deselects and destroys the
// buttons. A button's face is decoded only when its cell first comes into view, on a
// worker, at the button's picture size, so thousands of pictures stay fluid.

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

class CImageButton;

class CImageViewer : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit CImageViewer(QWidget *parent = nullptr);
    // Destroys the buttons from the last to the first.
    ~CImageViewer() override;

    // The cell size; forgets the buttons without destroying them (the owner destroys
    // them first) and counts the columns that fit the client width.
    void SetItemSize(int width, int height);
    // Adds a button with the two faces of the folder; false, and nothing added, when the
    // normal face's file is no picture that can be read. The caption is kept for the owner.
    bool AddImage(const QString &folder, const QString &normalFile, const QString &selectedFile, int key,
                  const QString &caption = QString());
    // Clears the selected state of every button whose key differs.
    void DeselectOthers(int key);
    // Destroys every button from the last to the first and empties the list.
    void RemoveAll();

    // One integer for the owner; the grid never reads it.
    int ownerValue() const { return m_ownerValue; }
    void setOwnerValue(int value) { m_ownerValue = value; }

    const QList<CImageButton *> &buttons() const { return m_buttons; }
    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows; }
    QPoint scrollOffset() const { return QPoint(m_offsetX, m_offsetY); }
    // Faces asked of the workers and not yet handed to their buttons.
    int pendingFaces() const { return m_pending; }

Q_SIGNALS:
    void leftClicked(CImageButton *button);
    void rightClicked(CImageButton *button);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct FaceInbox;

    // The client area: the widget less the bars that are on, known before the first show.
    QSize clientSize() const;
    void layOut();
    // Places the next button at the layout cursor and moves the cursor on.
    void placeNext(CImageButton *button, const QSize &client);
    void updateScrollBars();
    void requestFace(CImageButton *button);
    void stepPage(QAbstractSlider::SliderAction action, QScrollBar *bar);

    QList<CImageButton *> m_buttons;
    QSet<CImageButton *> m_requested;
    // Where the next button goes, relative to the first cell.
    int m_nextX = 0;
    int m_nextY = 0;
    std::shared_ptr<FaceInbox> m_inbox;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_ownerValue = 0;
    int m_pending = 0;
};
