/*
 * Builds the page that edits an object's content and zip code, and decides which of its controls
 * are visible. OnInitDialog() fills the boxes from the shared state and remembers the text each
 * one then shows; content() and zipCode() compare against those remembered texts, so an unedited
 * box yields the stored value. Whenever the page is shown, the picture controls are hidden and the
 * zip controls are matched to the type name that twoDTypeName reports. The page itself does not
 * write to the state.
 */
#include "CDataPropDlg.h"

#include "PictureFileDialog.h"

#include "document/ModelCodes.h"
#include "document/barcode/BarcodeTypeTable.h"
#include "properties/ContentPageIds.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ObjPropIds;

namespace {
constexpr int TypeNameLimit = 63;
} // namespace

CDataPropDlg::CDataPropDlg(ObjPropState &state, QWidget *parent)
    : PropPage(parent)
    , m_state(state)
    , m_contentLabel(new QLabel(tr("Content : "), this))
    , m_zipLabel(new QLabel(tr("Zip Code"), this))
    , m_zipNote(new QLabel(tr("Zip Code is used on MaxiCode."), this))
    , m_zipNote2(new QLabel(this))
    , m_pathLabel(new QLabel(tr("Image : "), this))
    , m_content(new QLineEdit(this))
    , m_zip(new QLineEdit(this))
    , m_path(new QLineEdit(this))
    , m_browse(new QPushButton(QStringLiteral("..."), this))
{
    setObjectName(QString::number(DialogData));
    const std::pair<QWidget *, int> named[] = {
        {m_contentLabel, Ctrl::ContentLabel}, {m_zipLabel, Ctrl::ZipLabel}, {m_zipNote, Ctrl::ZipNote},
        {m_zipNote2, Ctrl::ZipNote2},         {m_pathLabel, Ctrl::PictureLabel}, {m_content, Ctrl::Content},
        {m_zip, Ctrl::Zip},                   {m_path, Ctrl::PicturePath},  {m_browse, Ctrl::Browse}};
    for (const auto &[widget, id] : named)
        widget->setObjectName(QString::number(id));
    m_zipNote->setEnabled(false);
    m_zipNote2->setEnabled(false);
    m_zip->setFixedWidth(140);
    m_browse->setFixedWidth(32);

    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_contentLabel, 0, 0);
    grid->addWidget(m_content, 0, 1, 1, 2);
    grid->addWidget(m_pathLabel, 1, 0);
    grid->addWidget(m_path, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(m_zipLabel, 3, 0);
    grid->addWidget(m_zip, 3, 1, Qt::AlignLeft);
    grid->addWidget(m_zipNote, 4, 1, 1, 2);
    grid->addWidget(m_zipNote2, 5, 1, 1, 2);
    grid->setRowStretch(6, 1);

    // textChanged also fires for setText(), so filling a box from code reaches setModified() just
    // as typing does.
    for (QLineEdit *box : {m_zip, m_content, m_path})
        connect(box, &QLineEdit::textChanged, this, [this] { setModified(); });
    connect(m_browse, &QPushButton::clicked, this, &CDataPropDlg::onBrowse);
}

void CDataPropDlg::OnInitDialog()
{
    const ObjPropValues &values = m_state.Values;
    const int type = values.summary.singleType;
    if (type == ObjectType::Text || type == ObjectType::Barcode) {
        m_content->setText(values.data.readText);
        m_zip->setText(values.data.readZip);
    }
    // Read back from the box rather than from the stored value, because content() compares box
    // text with box text.
    m_shownContent = m_content->text();
    // A text has no zip code: its controls stay away rather than offer one.
    if (type != ObjectType::Barcode) {
        for (QWidget *w : {static_cast<QWidget *>(m_zipLabel), static_cast<QWidget *>(m_zip),
                           static_cast<QWidget *>(m_zipNote), static_cast<QWidget *>(m_zipNote2)})
            w->hide();
    }
    // The limit cuts a longer stored zip code in the box; left alone, it is kept whole.
    m_zip->setMaxLength(ZipLimit);
    // Must follow setMaxLength(): with a stored zip code of 20 characters the box now holds 15,
    // and zipCode() has to recognise those 15 as untouched to hand back all 20.
    m_shownZip = m_zip->text();
    finishInit();
}

void CDataPropDlg::showEvent(QShowEvent *event)
{
    PropPage::showEvent(event);
    // The picture path is kept for its value only.
    for (QWidget *w : {static_cast<QWidget *>(m_pathLabel), static_cast<QWidget *>(m_path),
                       static_cast<QWidget *>(m_browse)})
        w->hide();
    followBarcodeType();
}

void CDataPropDlg::followBarcodeType()
{
    // Calling an empty std::function throws, so an unset callback counts as "no name"; the zip
    // controls then stay as OnInitDialog() left them.
    const std::optional<QString> name = twoDTypeName ? twoDTypeName() : std::nullopt;
    if (!name)
        return;
    const bool maxiCode
        = BarcodeTypeTable::typeOfTag(GetBarcodeTagByName(name->left(TypeNameLimit))) == BarcodeType::MaxiCode;
    for (QWidget *w : {static_cast<QWidget *>(m_zipLabel), static_cast<QWidget *>(m_zip),
                       static_cast<QWidget *>(m_zipNote), static_cast<QWidget *>(m_zipNote2)})
        w->setVisible(maxiCode);
}

bool CDataPropDlg::zipShown() const
{
    // isHidden() tells whether the box itself was hidden, so the answer holds even while the page
    // is not on screen, where isVisible() would be false.
    return !m_zip->isHidden();
}

QString CDataPropDlg::content() const
{
    const QString text = m_content->text();
    // Typing something else and then restoring the shown text counts as untouched too.
    return text == m_shownContent ? m_state.Values.data.readText : text;
}

QString CDataPropDlg::zipCode() const
{
    const QString text = m_zip->text();
    return text == m_shownZip ? m_state.Values.data.readZip : text;
}

void CDataPropDlg::onBrowse()
{
    if (!m_pictureDialog)
        return;
    QString path = m_path->text();
    if (!m_pictureDialog->OpenImageFileDialog(path, PathCapacity))
        return;
    m_path->setText(path);
    // Choosing the path already in the box changes no text and so emits no textChanged; this call
    // marks the page modified in that case as well.
    setModified();
}
