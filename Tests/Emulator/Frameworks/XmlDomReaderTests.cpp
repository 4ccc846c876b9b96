// The host's DOM reader: a document may take no more of the parser's memory than a bound that
// grows with its size, so that entities that expand a small file into gigabytes of text end the
// parse at once; the reader then goes on reading other documents.
#include "GSXMLUtils.hpp"

#include "HostFixture.hpp"

#include <xercesc/util/XMLString.hpp>

#include <string>

namespace {

// A document whose entity `b` is `references` references to the entity `a` of `length`
// characters, used once in the text of <Name> (or in its attribute "v").
std::string Expanding(std::size_t length, int references, bool inAttribute = false)
{
    std::string text =
        "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY a \"" + std::string(length, 'x') + "\"><!ENTITY b \"";
    for (int i = 0; i < references; ++i)
        text += "&a;";
    text += "\">]>";
    return text + (inAttribute ? "<Root><Name v=\"&b;\"/></Root>" : "<Root><Name>&b;</Name></Root>");
}

// A plain document of `elements` small elements.
std::string Plain(int elements)
{
    std::string text = "<Root>";
    for (int i = 0; i < elements; ++i)
        text += "<Item n=\"" + std::to_string(i) + "\">text of item " + std::to_string(i) + "</Item>";
    return text + "</Root>";
}

// The length of the first <Name>'s text, or its attribute "v"; -1 without a document.
long NameLength(const GSXML::DOMReader& reader, bool attribute = false)
{
    const xercesc::DOMDocument* document = reader.GetDocument();
    if (document == nullptr)
        return -1;
    const xercesc::DOMElement* name =
        static_cast<const xercesc::DOMElement*>(document->getDocumentElement()->getFirstChild());
    const XMLCh* text = attribute ? name->getAttribute(u"v") : name->getTextContent();
    return long(xercesc::XMLString::stringLen(text));
}

class XmlDomReaderTest : public HostTest {
protected:
    GSErrCode Parse(GSXML::DOMReader& reader, const std::string& text)
    {
        return reader.Parse(text.data(), USize(text.size()), "test.xml");
    }
};

TEST_F(XmlDomReaderTest, EntitiesThatExpandPastTheMemoryBoundEndTheParse)
{
    GSXML::DOMReader reader;
    // 4 million characters from a 40 KB file: within the reader's 64 MiB for a small document.
    ASSERT_EQ(Parse(reader, Expanding(4000, 1000)), NoError) << reader.GetErrorText().ToUtf8();
    EXPECT_EQ(NameLength(reader), 4000L * 1000);

    // 57 KB whose expansions (each within the expansion count) make 270 million characters, in
    // a text or in an attribute.
    for (bool inAttribute : {false, true}) {
        EXPECT_NE(Parse(reader, Expanding(27000, 9990, inAttribute)), NoError) << inAttribute;
        EXPECT_EQ(reader.GetDocument(), nullptr);
        EXPECT_EQ(reader.GetErrorText().ToUtf8(), "the document expands beyond the reader's memory bound");
    }
    // 40 million characters, 80 MB of text: past the bound of a small document.
    EXPECT_NE(Parse(reader, Expanding(4000, 10000)), NoError);

    // The reader reads on.
    ASSERT_EQ(Parse(reader, Expanding(10, 3, true)), NoError) << reader.GetErrorText().ToUtf8();
    EXPECT_EQ(NameLength(reader, true), 30);
}

TEST_F(XmlDomReaderTest, TheBoundGrowsWithTheDocumentAndHoldsForEachDocumentAlone)
{
    // Some 8 MB of plain XML needs more than the 64 MiB of a small document, and less than the
    // bound of its size.
    GSXML::DOMReader reader;
    const std::string large = Plain(200000);
    ASSERT_GT(large.size(), std::size_t(7) << 20);
    ASSERT_EQ(Parse(reader, large), NoError) << reader.GetErrorText().ToUtf8();
    EXPECT_EQ(reader.GetDocument()->getDocumentElement()->getChildElementCount(), 200000u);

    // One reader reading document after document (as the BCF reader does): each document goes
    // when the next is parsed, so the memory of the earlier ones does not count against it.
    const std::string medium = Plain(50000);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Parse(reader, medium), NoError) << i << ": " << reader.GetErrorText().ToUtf8();
}

}  // namespace
