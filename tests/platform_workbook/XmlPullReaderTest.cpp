/*
 * Tests the XML pull reader by turning each document into one string of tokens and comparing that
 * with an expected string. transcript() drives the reader until it reports the end or an error,
 * and checkTranscripts() feeds it a table of cases. One table holds well-formed documents, the
 * other broken ones. Tokens read before a fault stay in the string, so the second table also fixes
 * how far reading gets before it stops.
 */
#include "platform/workbook/XmlPullReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tokens of a document written out: <name a=value> for a start, </name> for an end,
// "text" for text, and !error at the end when reading failed.
std::string transcript(std::string xml)
{
    // The reader works on a pointer range into xml. Taking the string by value gives it a writable
    // buffer that outlives the reader.
    XmlPullReader reader(xml.data(), xml.data() + xml.size());
    std::string out;
    for (;;) {
        // Only End and Error leave the loop; the other tokens add to the string and go round
        // again.
        switch (reader.next()) {
        case XmlPullReader::Token::StartElement:
            out += '<' + std::string(reader.name());
            // A null pointer means the element has no such attribute, and nothing is added.
            if (const char *a = reader.attribute("a"))
                out += std::string(" a=") + a;
            out += '>';
            break;
        case XmlPullReader::Token::EndElement:
            out += "</" + std::string(reader.name()) + '>';
            break;
        case XmlPullReader::Token::Text:
            out += '"' + std::string(reader.text()) + '"';
            break;
        case XmlPullReader::Token::End:
            return out;
        case XmlPullReader::Token::Error:
            // A fault without a message gives "!no message", which matches no expected row, so the
            // message is tested as well.
            return out + '!' + (reader.error() ? "error" : "no message");
        }
    }
}

struct TranscriptCase
{
    const char *name;
    const char *xml;
    const char *tokens;
};

void checkTranscripts(const std::vector<TranscriptCase> &cases)
{
    for (const TranscriptCase &row : cases) {
        SCOPED_TRACE(row.name);
        // EXPECT lets the remaining rows run after a mismatch.
        EXPECT_EQ(transcript(row.xml), row.tokens);
    }
}

TEST(XmlPullReader, TokensOfWellFormedDocuments)
{
    // A self-closed element gives both a start and an end token. CDATA and the text after it stay
    // two tokens, so they are quoted separately. Character references come out as UTF-8: &#xE9;
    // becomes the two bytes C3 A9.
    checkTranscripts({
        {"declaration, comment and layout outside the root", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c --><r/>\n", "<r></r>"},
        {"prefixes are dropped from names", "<x:r><x:c a=\"1\"/></x:r>", "<r><c a=1></c></r>"},
        {"single-quoted attribute with entities", "<r a='&lt;&amp;&quot;&apos;&gt;'/>", "<r a=<&\"'>></r>"},
        {"attribute line ends and tabs read as blanks", "<r a=\"x\r\ny\tz\"/>", "<r a=x y z></r>"},
        {"predefined entities and character references", "<r>&lt;&#65;&#x42;&#xE9;&#x65E5;</r>", "<r>\"<AB\xC3\xA9\xE6\x97\xA5\"</r>"},
        {"unknown entity and bad reference kept as written", "<r>&nbsp;&#xZZ;&#0;</r>", "<r>\"&nbsp;&#xZZ;&#0;\"</r>"},
        {"line ends in text read as line feeds", "<r>a\r\nb\rc</r>", "<r>\"a\nb\nc\"</r>"},
        {"CDATA is text as written", "<r><![CDATA[<&>]]>x</r>", "<r>\"<&>\"\"x\"</r>"},
        {"DOCTYPE skipped whole, its entity never expanded",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\"> <!-- ] > -->]><r>&e;</r>", "<r>\"&e;\"</r>"},
        {"space before the end of a tag", "<r ><c a=\"1\" /></r >", "<r><c a=1></c></r>"},
    });
}

TEST(XmlPullReader, FaultsOfFormEndReadingWithAnError)
{
    // With the mismatched end tag both starts are reported before the error. Empty input and a
    // lone comment fail too, because a document needs a root element.
    checkTranscripts({
        {"empty part", "", "!error"},
        {"only a comment", "<!-- x -->", "!error"},
        {"element left open", "<r><c>", "<r><c>!error"},
        {"end tag that does not match", "<r><c></r>", "<r><c>!error"},
        {"end tag without a start", "</r>", "!error"},
        {"tag cut short", "<r a=\"1\"", "!error"},
        {"attribute without quotes", "<r a=1/>", "!error"},
        {"attribute without a value", "<r a/>", "!error"},
        {"unclosed attribute value", "<r a=\"1/>", "!error"},
        {"unclosed comment", "<r><!-- x</r>", "<r>!error"},
        {"unclosed CDATA", "<r><![CDATA[x</r>", "<r>!error"},
        {"unclosed DOCTYPE", "<!DOCTYPE r [", "!error"},
        {"less-than at the very end", "<r>x<", "<r>\"x\"!error"},
        {"markup it does not know", "<r><!ELEMENT r></r>", "<r>!error"},
    });
}

} // namespace
