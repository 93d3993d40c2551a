#pragma once

// The panel terms: four ribbon controls name a print panel by one of two terms,
// chosen by the ribbon type of the card's current page.

#include <QString>

#include <vector>

namespace PanelTerms {

// The controls whose texts carry the term.
const std::vector<int> &controls();

// True when the ribbon type asks for term B.
bool usesTermB(int ribbonType);

// Replaces `from` by `to` as written, then in lower case, then in upper case.
QString swap(QString text, const QString &from, const QString &to);

} // namespace PanelTerms
