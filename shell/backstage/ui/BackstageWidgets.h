#pragma once

// The pieces the backstage pages are drawn with: the page title, the sunken lines
// between parts and the large buttons with a theme icon above their text's side.

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace BackstageWidgets {

QLabel *pageTitle(QWidget *parent, const QString &text);
// A horizontal or vertical sunken line.
QFrame *separator(QWidget *parent, bool horizontal);
// A large button named by its control id, with the theme icon when the theme has it.
QPushButton *pageButton(QWidget *parent, int id, const QString &text, const QString &icon);

} // namespace BackstageWidgets
