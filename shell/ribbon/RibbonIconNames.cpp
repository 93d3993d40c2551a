/*
 * Decides what a ribbon command shows as its icon: a language badge, a named theme icon or a drawn
 * pictogram. choiceFor asks languageBadge first, which finds the command's language in
 * LanguageTable and turns its code into a short text. Only when that text is empty does it look
 * the id up in the fixed icon table, and an id found in neither place gets the Generic pictogram.
 * Both tables are built on first use and not changed afterwards, so the answer for an id depends
 * only on them and on LanguageTable.
 */
#include "shell/ribbon/RibbonIconNames.h"

#include "foundation/texts/LanguageTable.h"

#include <map>

namespace {

using P = RibbonPictogram;

// One icon, given in one of two ways. In the table below a row with a theme name has the pictogram
// None, and a row with an empty name has a pictogram; new rows should keep to this, because
// choiceFor hands both fields on without choosing between them.
struct Entry
{
    // Not owned: the rows point at string literals, which live as long as the program. Text from a
    // temporary buffer would leave the pointer dangling.
    const char16_t *themeName;
    RibbonPictogram pictogram;
};

// Command id -> freedesktop icon name, or the pictogram drawn in its place.
const std::map<int, Entry> &table()
{
    // Built once, on the first call. Several ids may share an icon, as 1018 and 1027 do, so a name
    // or pictogram does not lead back to one command. An id may have only one row: the map keeps a
    // single entry per key and drops another one without any message.
    static const std::map<int, Entry> entries{
        // Project and card records
        {1177, {u"document-new", P::None}},
        {1178, {u"document-open", P::None}},
        {1179, {u"document-save", P::None}},
        {57607, {u"document-print", P::None}},
        {1173, {u"", P::CardPrinted}},
        {1174, {u"edit-clear", P::None}},
        {1170, {u"view-list-details", P::None}},
        {1171, {u"", P::CardPrinted}},
        {1172, {u"", P::CardNotPrinted}},
        {1181, {u"document-print-preview", P::None}},
        {1183, {u"view-list-text", P::None}},
        {1182, {u"edit-find", P::None}},
        {1180, {u"go-jump", P::None}},
        {1166, {u"list-add", P::None}},
        {1168, {u"document-edit", P::None}},
        {1167, {u"list-remove", P::None}},
        {1169, {u"view-filter", P::None}},
        // Font
        {1276, {u"format-text-bold", P::None}},
        {1277, {u"format-text-italic", P::None}},
        {1278, {u"format-text-underline", P::None}},
        {1279, {u"format-text-color", P::None}},
        // Paragraph
        {1002, {u"format-justify-left", P::None}},
        {1004, {u"format-justify-center", P::None}},
        {1003, {u"format-justify-right", P::None}},
        {1008, {u"format-justify-fill", P::None}},
        {1005, {u"align-vertical-top", P::None}},
        {1006, {u"align-vertical-center", P::None}},
        {1007, {u"align-vertical-bottom", P::None}},
        // Drawing tools
        {1438, {u"draw-rectangle", P::None}},
        {1429, {u"draw-ellipse", P::None}},
        {1439, {u"draw-rectangle-rounded", P::None}},
        {1431, {u"draw-line", P::None}},
        {1430, {u"insert-image", P::None}},
        {1441, {u"draw-text", P::None}},
        {1425, {u"view-barcode", P::None}},
        {1426, {u"view-barcode-qr", P::None}},
        {2387, {u"object-group", P::None}},
        // Arrange
        {1017, {u"object-order-front", P::None}},
        {1016, {u"object-order-raise", P::None}},
        {1014, {u"object-order-lower", P::None}},
        {1015, {u"object-order-back", P::None}},
        {1018, {u"align-horizontal-left", P::None}},
        {1027, {u"align-horizontal-left", P::None}},
        {1026, {u"align-horizontal-center", P::None}},
        {1029, {u"align-horizontal-right", P::None}},
        {1030, {u"align-vertical-top", P::None}},
        {1028, {u"align-vertical-center", P::None}},
        {1025, {u"align-vertical-bottom", P::None}},
        {1021, {u"distribute-horizontal-x", P::None}},
        {1023, {u"distribute-vertical-y", P::None}},
        {1012, {u"align-horizontal-center", P::None}},
        {1013, {u"align-vertical-center", P::None}},
        {1024, {u"", P::SameWidth}},
        {1020, {u"", P::SameHeight}},
        {1022, {u"", P::SameSize}},
        {1019, {u"transform-rotate", P::None}},
        {1283, {u"object-rotate-right", P::None}},
        {1282, {u"object-rotate-left", P::None}},
        {1671, {u"object-flip-horizontal", P::None}},
        {1288, {u"object-flip-vertical", P::None}},
        {1286, {u"object-flip-horizontal", P::None}},
        // Fill, line and their colour choices
        {1254, {u"color-fill", P::None}},
        {1260, {u"format-stroke-color", P::None}},
        {1068, {u"", P::NoColour}},
        {1069, {u"color-picker", P::None}},
        {1436, {u"", P::Generic}},
        {1434, {u"", P::Generic}},
        // Edit
        {57643, {u"edit-undo", P::None}},
        {57644, {u"edit-redo", P::None}},
        {57637, {u"edit-paste", P::None}},
        {57635, {u"edit-cut", P::None}},
        {57634, {u"edit-copy", P::None}},
        {1085, {u"edit-paste", P::None}},
        {57642, {u"edit-select-all", P::None}},
        {1086, {u"edit-delete", P::None}},
        {1100, {u"document-properties", P::None}},
        {1327, {u"object-group", P::None}},
        {1328, {u"object-ungroup", P::None}},
        // Picture adjustments
        {1189, {u"contrast", P::None}},
        {1190, {u"contrast", P::None}},
        {1191, {u"color-mode-black-white", P::None}},
        {1192, {u"color-mode-black-white", P::None}},
        {1193, {u"brightness-high", P::None}},
        {1194, {u"high-brightness", P::None}},
        {1195, {u"brightness-low", P::None}},
        {1196, {u"low-brightness", P::None}},
        {1197, {u"zoom-in", P::None}},
        {1198, {u"zoom-in-large", P::None}},
        {1199, {u"zoom-out", P::None}},
        {1200, {u"zoom-out-large", P::None}},
        {1202, {u"go-previous", P::None}},
        {1203, {u"go-first", P::None}},
        {1204, {u"go-next", P::None}},
        {1205, {u"go-last", P::None}},
        {1206, {u"go-up", P::None}},
        {1207, {u"go-top", P::None}},
        {1208, {u"go-down", P::None}},
        {1209, {u"go-bottom", P::None}},
        // Panels: small and large pictures of the same commands
        {1293, {u"", P::MoveToColour}},
        {1291, {u"", P::MoveToBlack}},
        {1295, {u"", P::MoveToOverlay}},
        {1297, {u"", P::MoveToFluorescent}},
        {1294, {u"", P::MoveToColour}},
        {1292, {u"", P::MoveToBlack}},
        {1296, {u"", P::MoveToOverlay}},
        {1298, {u"", P::MoveToFluorescent}},
        {1445, {u"", P::PanelColour}},
        {1446, {u"", P::PanelBlack}},
        {1447, {u"", P::PanelOverlay}},
        {1448, {u"", P::PanelFluorescent}},
        {1452, {u"", P::PanelColour}},
        {1453, {u"", P::PanelBlack}},
        {1454, {u"", P::PanelOverlay}},
        {1455, {u"", P::PanelFluorescent}},
        {1458, {u"", P::InvertOverlay}},
        {1459, {u"", P::InvertFluorescent}},
        // View
        {1461, {u"", P::Ruler}},
        {1450, {u"view-grid", P::None}},
        {59393, {u"kt-show-statusbar", P::None}},
        {1484, {u"zoom-select", P::None}},
        {1485, {u"zoom-in", P::None}},
        {1486, {u"zoom-out", P::None}},
        {1476, {u"zoom-original", P::None}},
        {1481, {u"zoom-fit-best", P::None}},
        {1449, {u"", P::CardFront}},
        {1444, {u"", P::CardBack}},
        {1457, {u"", P::CardFront}},
        {1456, {u"", P::CardBack}},
        // Tools
        {1311, {u"fill-color", P::None}},
        {1319, {u"games-config-background", P::None}},
        {1313, {u"edit-image", P::None}},
        {1320, {u"snap-grid-guide-intersections", P::None}},
        {1314, {u"table", P::None}},
        {1526, {u"transform-crop-and-resize", P::None}},
        {1578, {u"text-field-framed", P::None}},
        {1212, {u"edit-image", P::None}},
        {2439, {u"text-wrap", P::None}},
        {2444, {u"draw-text", P::None}},
        {2445, {u"object-flip-horizontal", P::None}},
        {2423, {u"tools-wizard", P::None}},
        {2424, {u"view-refresh", P::None}},
        {1316, {u"", P::Laser}},
        {1317, {u"configure", P::None}},
        // Database
        {1070, {u"server-database", P::None}},
        {1071, {u"network-connect", P::None}},
        {1072, {u"network-disconnect", P::None}},
        {1415, {u"insert-link", P::None}},
        {1414, {u"insert-table", P::None}},
        {1077, {u"document-import", P::None}},
        {2379, {u"document-print", P::None}},
        {1176, {u"kt-queue-manager", P::None}},
        // Encoding
        {1248, {u"kt-magnet", P::None}},
        {1188, {u"", P::ChipCard}},
        {1410, {u"", P::ContactlessCard}},
        {2208, {u"plugins", P::None}},
        {2209, {u"plugins", P::None}},
        {2211, {u"camera-photo", P::None}},
        {2331, {u"preferences-plugin", P::None}},
        // Help
        {2408, {u"license", P::None}},
        {1163, {u"help-contents", P::None}},
        {57664, {u"help-about", P::None}},
        {1164, {u"help-contents", P::None}},
        {1048, {u"help-about", P::None}},
        {1186, {u"", P::Generic}},
    };
    // The reference stays valid until the program ends, so the iterator that choiceFor takes from
    // the map can be used without a copy.
    return entries;
}

// Each language's own short name, by its registry code.
const std::map<QString, QString> &badges()
{
    // The keys must match the codes in LanguageTable exactly, including upper case. The escapes
    // keep the texts independent of the encoding the compiler assumes for the source. A badge has
    // one or two characters, and a new language needs a row here to get one.
    static const std::map<QString, QString> names{
        {QStringLiteral("ENG"), QStringLiteral("EN")},
        {QStringLiteral("KOR"), QStringLiteral("\uD55C")},       // 한
        {QStringLiteral("JPN"), QStringLiteral("\u65E5\u672C")}, // 日本
        {QStringLiteral("CHS"), QStringLiteral("\u7B80")},       // 简
        {QStringLiteral("CHT"), QStringLiteral("\u7E41")},       // 繁
        {QStringLiteral("ESP"), QStringLiteral("ES")},
        {QStringLiteral("FRA"), QStringLiteral("FR")},
        {QStringLiteral("PTB"), QStringLiteral("PT")},
        {QStringLiteral("PER"), QStringLiteral("\u0641\u0627")}, // فا
        {QStringLiteral("RUS"), QStringLiteral("RU")},
        {QStringLiteral("ARE"), QStringLiteral("\u0639")},       // ع
    };
    return names;
}

} // namespace

namespace RibbonIconNames {

// Gives the badge for a language command, or an empty string for any other command and for a
// language without a badge. Each language answers to two ids, its own and the next one: with a
// language at command 5000, both 5000 and 5001 give its badge, while 5002 does not.
QString languageBadge(int commandId)
{
    // The id itself is tried before the one below it. If two languages had neighbouring ids, the
    // higher one would therefore still get its own badge and not that of its neighbour.
    const LanguageRow *row = LanguageTable::byCommand(commandId);
    if (!row)
        row = LanguageTable::byCommand(commandId - 1); // the large icon of a language
    // Accepts the row only if its command is the requested id or the one just before it, whatever
    // row the lookups handed back. For id 5001 a row with command 5000 passes, since 5000 + 1 is
    // 5001; a row with command 4999 is refused.
    if (!row || (row->commandId != commandId && row->commandId + 1 != commandId))
        return {};
    // fromUtf16 without a length reads up to the terminating zero, so the code has to be a
    // zero-terminated string.
    const auto it = badges().find(QString::fromUtf16(row->code));
    // A language missing from the badge list is no error: the empty result sends choiceFor on to
    // the icon table.
    return it == badges().end() ? QString() : it->second;
}

// Fills one of the three parts of the choice, in the order theme name, pictogram, badge. For
// example, 1177 gives the name document-new with None, and 1461 gives an empty name with the Ruler
// pictogram.
RibbonIconChoice choiceFor(int commandId)
{
    // Languages come first, so a table row for an id that already yields a badge would have no
    // effect.
    const QString badge = languageBadge(commandId);
    if (!badge.isEmpty())
        return {{}, RibbonPictogram::None, badge};
    const auto it = table().find(commandId);
    // An unknown command still gets something to show. The outcome equals that of the rows that
    // name Generic themselves, such as 1186, so a caller cannot tell the two cases apart.
    if (it == table().end())
        return {{}, RibbonPictogram::Generic, {}};
    // The name is passed on as it stands, without looking for it in an icon theme. For a pictogram
    // row the conversion gives an empty string, which marks the pictogram as the part to use.
    return {QString::fromUtf16(it->second.themeName), it->second.pictogram, {}};
}

} // namespace RibbonIconNames
