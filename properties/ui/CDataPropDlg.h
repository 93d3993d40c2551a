#pragma once

// The data page: the content of a single text, or the data and MaxiCode zip code of a
// single barcode. The dialog's gather reads its boxes; the page has no gather of its own.

#include "PropPage.h"

#include <optional>

class PictureFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class CDataPropDlg : public PropPage
{
    Q_OBJECT

public:
    static constexpr int ZipLimit = 15;
    static constexpr int PathCapacity = 1024;

    explicit CDataPropDlg(ObjPropState &state, QWidget *parent = nullptr);

    void OnInitDialog();

    // The text of the barcode page's 2D type list; nothing when there is no barcode page.
    std::function<std::optional<QString>()> twoDTypeName;
    void setPictureFileDialog(PictureFileDialog *dialog) { m_pictureDialog = dialog; }

    // What the gather reads: an untouched box gives back the value as read, so whatever
    // the box cannot hold exactly (line breaks, a zip code beyond the limit) survives.
    QString content() const;
    QString zipCode() const;

    QLineEdit *contentBox() const { return m_content; }
    QLineEdit *zipBox() const { return m_zip; }
    QLineEdit *pathBox() const { return m_path; }
    QPushButton *browseButton() const { return m_browse; }
    bool zipShown() const;
    // What showing the page does: the zip code controls follow the 2D type.
    void followBarcodeType();
    void onBrowse();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ObjPropState &m_state;
    PictureFileDialog *m_pictureDialog = nullptr;
    QLabel *m_contentLabel, *m_zipLabel, *m_zipNote, *m_zipNote2, *m_pathLabel;
    QLineEdit *m_content, *m_zip, *m_path;
    QPushButton *m_browse;
    QString m_shownContent;
    QString m_shownZip;
};
