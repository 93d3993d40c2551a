#pragma once

// Small helpers shared by the .xlsx part readers that build a tree (the small parts):
// element names compared without their namespace prefix (producers differ in prefixes),
// and the parse options every such part uses.

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <cstring>

namespace XlsxXml {

// Entities other than the five predefined ones are never expanded: pugixml skips a
// DOCTYPE and has no external entity support, so no file or URL is ever fetched.
constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

inline const char *localName(const char *name)
{
    // Names are short: a plain loop beats a library call.
    for (const char *p = name; *p; ++p)
        if (*p == ':')
            return p + 1;
    return name;
}

inline bool is(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(localName(node.name()), name) == 0;
}

inline pugi::xml_node child(const pugi::xml_node &node, const char *name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && is(c, name))
            return c;
    return pugi::xml_node();
}

// An attribute by local name (r:id, relationships:id, ...).
inline pugi::xml_attribute attribute(const pugi::xml_node &node, const char *name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), name) == 0)
            return a;
    return pugi::xml_attribute();
}

// True for "1" and "true", the two spellings of a true boolean attribute.
inline bool isTrue(const char *value)
{
    return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
}

} // namespace XlsxXml
