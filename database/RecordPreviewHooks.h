#pragma once

// What the database manager asks of the record preview on the design: reloading the
// design into the printer library and saving the previews of chosen records. The
// record preview installs itself; without it neither can be done.

#include <QImage>
#include <QList>

class RecordPreviewHooks
{
public:
    virtual ~RecordPreviewHooks() = default;

    // Loads the operator's design into the printer library anew.
    virtual bool refreshDesign() = 0;
    // Saves the preview pictures of the records (INDEX_ with its grid row); 1 on success.
    virtual int savePreviewBitmaps(const QList<qint64> &keys, const QList<int> &rows) = 0;
    // Loads a preview page (1-4) from the printer library into its pane.
    virtual void loadPreviewPage(int page) = 0;
    // Shows a preview page (1-4) the printer library has already rendered (on a worker);
    // null when the page is not in use or could not be rendered.
    virtual void showPreviewPage(int page, const QImage &picture)
    {
        (void)picture;
        loadPreviewPage(page);
    }
    // Draws a preview page's pane with no picture.
    virtual void drawPreviewPage(int page) = 0;
};
