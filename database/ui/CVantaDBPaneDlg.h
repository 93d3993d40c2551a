#pragma once

// The "Preview / Fields" pane of the database workspace: the front and back previews
// of the card chosen on its card tab, and the field grid with the current record's
// field names (the design's or the table's, by the name tab) and values. It scrolls
// as a whole; the previews are drawn again once the scrolling has paused for 150 ms. A
// double click on a picture in a preview or in the field grid opens the image editor
// on that record's picture.

#include "database/FieldGridView.h"
#include "database/ImageEditSettings.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class CVantaDB;
class DatabaseViewHost;
class QScrollBar;
class QTabBar;
class SpreadList;

// What the image editor is opened with.
struct ImageEditRequest
{
    QString designPath;
    QString fieldName;   // the design field
    QString picturePath; // a temporary copy of the record's picture
    ImageEditSettings settings;
};

class CVantaDBPaneDlg : public QWidget, public FieldGridView
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2170;
    enum ControlId { CardTabId = 2112, FrontPreviewId = 1620, BackPreviewId = 2441, NameTabId = 2111, FieldGridId = 1950 };
    static constexpr int kRedrawPauseMs = 150;
    // Runs the image editor modally; false when it could not take the picture.
    using ImageEditor = std::function<bool(const ImageEditRequest &request, QWidget *owner)>;
    // Draws a page into the picture a preview control of that size shows.
    using PreviewRenderer = std::function<QImage(QSize control, const QImage &page)>;

    CVantaDBPaneDlg(CVantaDB &db, DatabaseViewHost *host, QWidget *parent = nullptr);
    ~CVantaDBPaneDlg() override;

    void setImageEditor(ImageEditor editor) { m_imageEditor = std::move(editor); }
    // Without one a page is drawn fitted and centred.
    void setPreviewRenderer(PreviewRenderer renderer);
    // The picture a preview (0 front, 1 back) shows now, as its renderer drew it.
    QImage shownPreview(int side) const;

    QTabBar *cardTab() const { return m_cardTab; }
    QTabBar *nameTabBar() const { return m_nameTab; }
    SpreadList &fieldGrid() const { return *m_grid; }
    QWidget *preview(int side) const;
    QScrollBar *scrollBar() const { return m_scroll; }
    int previewDraws() const { return m_previewDraws; }

    // One column of 100 rows, nothing in them.
    void InitFieldGrid();
    // The picture a preview (0 front, 1 back) shows; a null picture shows white.
    void setPreviewImage(int side, const QImage &picture);
    // Draws both previews again.
    void drawPreviews();
    // The pane's scroll bar actions (QAbstractSlider::SliderAction).
    void OnVScroll(int action);
    void OnRedrawTimer();
    void OnCardTabChange(int tab);
    void OnFieldTabChange();
    // A double click at a screen point of a preview (0 front, 1 back).
    void OnPreviewDblClick(int side, const QPoint &globalPos);
    void OnFieldGridDblClick();
    // The record's picture of a field in the image editor; the record shown again after.
    void EditRecordImage(const QString &fieldName);

    // FieldGridView
    int nameTab() const override;
    int rowCount() const override;
    void setRowColour(int row, std::uint32_t colour) override;
    void setRowHeight(int row, int twips) override;
    void setRowText(int row, const QString &text) override;
    void setRowPicture(int row, const QImage &picture) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class PreviewBox;
    // The tab captions in the current language.
    void retranslateTabs();
    void layoutPane();
    void fitColumn();

    CVantaDB &m_db;
    DatabaseViewHost *m_host;
    ImageEditor m_imageEditor;
    PreviewRenderer m_renderer;
    QWidget *m_content = nullptr;
    QTabBar *m_cardTab = nullptr;
    PreviewBox *m_front = nullptr;
    PreviewBox *m_back = nullptr;
    QTabBar *m_nameTab = nullptr;
    SpreadList *m_grid = nullptr;
    QScrollBar *m_scroll = nullptr;
    QTimer m_redraw;
    bool m_scrolling = false;
    int m_lastScroll = 0;
    int m_previewDraws = 0;
    bool m_initialised = false;
};
