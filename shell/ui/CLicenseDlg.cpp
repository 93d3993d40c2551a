/*
 * Fills the dialog with one label per credit and later reads the captions back from those labels,
 * which are found by a shared object name.
 */
#include "CLicenseDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The icons credited, as their captions name them.
constexpr const char16_t *IconCaptions[] = {
    u"1. cc",          u"2. SIM Chip Card",       u"3. Wifi",         u"4. Wifi",
    u"5. Credit Card Emoticon", u"6. Rectangle Border", u"7. Rectangle Border", u"8. Cryptocurrency Card",
    u"9. Cryptocurrency Card",  u"10. Magic Wand",      u"11. Update",
};

} // namespace

CLicenseDlg::CLicenseDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CLicenseDlg"));
    setWindowTitle(tr("License"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("[ Designer ]"), this));
    auto *designer = new QLabel(tr("Icon designer"), this);
    // captions() finds lines by this name; the two bracketed headings go without it and so stay
    // out of its result.
    designer->setObjectName(QStringLiteral("Credit"));
    layout->addWidget(designer);
    layout->addWidget(new QLabel(tr("[ List ]"), this));
    for (const char16_t *caption : IconCaptions) {
        // Unlike the designer line, these captions bypass tr() and read the same in every
        // language.
        auto *line = new QLabel(QString::fromUtf16(caption), this);
        line->setObjectName(QStringLiteral("Credit"));
        layout->addWidget(line);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QStringList CLicenseDlg::captions() const
{
    QStringList captions;
    // Children come in creation order: the designer first, then the eleven icons, twelve entries
    // in all.
    for (const QLabel *label : findChildren<QLabel *>(QStringLiteral("Credit")))
        captions.append(label->text());
    return captions;
}
