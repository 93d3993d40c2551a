#include "shell/ribbon/PanelTerms.h"

#include "shell/ribbon/RibbonIds.h"

namespace PanelTerms {

const std::vector<int> &controls()
{
    static const std::vector<int> ids{1295, 1447, 1454, 1458};
    return ids;
}

bool usesTermB(int ribbonType)
{
    return ribbonType == RibbonIds::PanelTermRibbonType;
}

QString swap(QString text, const QString &from, const QString &to)
{
    // An empty term would insert the other one between every character.
    if (from.isEmpty())
        return text;
    text.replace(from, to);
    text.replace(from.toLower(), to.toLower());
    text.replace(from.toUpper(), to.toUpper());
    return text;
}

} // namespace PanelTerms
