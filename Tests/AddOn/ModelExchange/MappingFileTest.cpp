// The property mapping file: chosen in the host's file dialog, read into propertyMaps (entries of
// one entity and set merged), and kept when a later file cannot be read as a mapping or its text,
// entities expanded, is past its bound.
#include "AddOnFixture.hpp"
#include "ModelExchange/PropertyMapping.hpp"
#include "Palette/Limits.hpp"

#include <fstream>

namespace {

using namespace AddOnTesting;

// One "SchemeProperty" element of a mapping file.
std::string Entry(const std::string& entity, const std::string& set, const std::string& name,
                  const std::string& kind = "TypePropertySingleValue", const std::string& type = "IfcLabel")
{
    // The arguments go in unescaped, and tests rely on it: "&long;" becomes an entity reference,
    // and a kind of "TypePropertyOther/><TypePropertyListValue" closes its element and opens a
    // second one. The group and property names are the same in every entry.
    return "<SchemeProperty IFCEntityType=\"" + entity + "\" PropertySetName=\"" + set +
           "\"><ACPropertyValue PropertyDefinitionGroupName=\"Group\" PropertyDefinitionName=\"Prop\"/>"
           "<PropertyDef><Name>" +
           name + "</Name><PropertyType><" + kind + "/></PropertyType><DataType type=\"" + type +
           "\"/></PropertyDef></SchemeProperty>";
}

// A mapping file of the entries; `doctype` goes between the XML declaration and the root.
std::string Mapping(const std::string& entries, const std::string& doctype = std::string())
{
    // A DOCTYPE is only allowed before the root element, so it has a parameter of its own. The
    // line breaks written here lie outside the root and do not count towards the text bound tested
    // further down.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "<SchemeItemList>" + entries +
           "</SchemeItemList>\n";
}

// What propertyMaps holds, one text per record: "entity/set: name kind type".
std::vector<std::string> Mapped(const DornavelPalette& palette)
{
    // Flattens the two levels, entries by entity and set and the records within each, into texts
    // that compare in one go, such as "IfcWall/Pset: Width 0 IfcLabel". The number is the kind of
    // property: the tests below expect 0 for a single value, 1 for a list and 3 for an
    // enumeration.
    std::vector<std::string> texts;
    for (const DornavelPalette::SchemeProperty& entry : *palette.propertyMaps) {
        for (const DornavelPalette::PropertyMapData& record : *entry.maps)
            texts.push_back(entry.ifcEntityType.ToUtf8() + "/" + entry.propertySetName.ToUtf8() + ": " +
                            record.ifcPropertyName.ToUtf8() + " " + std::to_string(record.propertyType) + " " +
                            record.ifcValueType.ToUtf8());
    }
    return texts;
}

// The tests write a mapping file, choose it through Open() and look at propertyMaps by way of
// Mapped(). Open() answers the path when the file was taken and an empty text when it was not, so
// each test can check the answer and the mapping separately.
class MappingFileTest : public AddOnTest {
protected:
    // Binary mode keeps the content as given, which matters where characters are counted. The
    // unnamed stream is closed before the path is returned, so the file can be opened at once.
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::string path = *tempRoot / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // The user chooses `path` (none: cancels) in the dialog the call opens.
    std::string Open(const std::optional<std::string>& path)
    {
        // The answer has to be queued before the call, because the dialog opens and is answered
        // within it.
        host.ui.fileDialogAnswers.push_back(path);
        return StringOf(CallApi("OpenMappingFile"));
    }
};

TEST_F(MappingFileTest, EntriesAreReadInFileOrderAndMergedByEntityAndSet)
{
    // Six entries are written and five records expected. "Height" joins "Width" although another
    // entry stands between them, while "ifcwall" gets an entry of its own, as letter case counts
    // in the entity name.
    const std::string path = WriteFile(
        "map.xml",
        Mapping(Entry("IfcWall", "Pset_Dornavel", "Width") +
                // a text, a comment and another element between entries are passed over
                "\n  <!-- comment --><Other/>" + Entry("ifcwall", "Pset_Dornavel", "Lower case entity") +
                Entry("IfcWall", "Pset_Dornavel", "Height", "TypePropertyEnumeratedValue", "IfcLengthMeasure") +
                Entry("IfcSlab", "Pset_Slab", "  Padded name\t") +
                // an unknown kind before a known one: the known one counts
                Entry("IfcSlab", "Pset_Slab", "List", "TypePropertyOther/><TypePropertyListValue") +
                // nested below another element: not an entry of the root
                "<Group>" + Entry("IfcDoor", "Pset_Door", "Nested") + "</Group>"));

    EXPECT_EQ(Open(path), path);
    // The order is that of each entity and set's first appearance, so "Height" moves up before the
    // lower case entry that precedes it in the file. The spaces and the tab around the padded name
    // are kept as they are.
    EXPECT_EQ(Mapped(Palette()), (std::vector<std::string>{
                                     "IfcWall/Pset_Dornavel: Width 0 IfcLabel",
                                     "IfcWall/Pset_Dornavel: Height 3 IfcLengthMeasure",
                                     "ifcwall/Pset_Dornavel: Lower case entity 0 IfcLabel",
                                     "IfcSlab/Pset_Slab:   Padded name\t 0 IfcLabel",
                                     "IfcSlab/Pset_Slab: List 1 IfcLabel",
                                 }));
    // Mapped() leaves out the host's side of a record, the group and property names, so they are
    // checked here on the first one.
    const DornavelPalette::PropertyMapData& first = (*(*Palette().propertyMaps)[0].maps)[0];
    EXPECT_EQ(first.acGroupName.ToUtf8(), "Group");
    EXPECT_EQ(first.acPropertyName.ToUtf8(), "Prop");

    // One call opens one dialog, for opening a file and with a single filter for XML.
    ASSERT_EQ(host.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(host.ui.fileDialogs[0].kind, "open");
    ASSERT_EQ(host.ui.fileDialogs[0].filters.size(), 1u);
    EXPECT_EQ(host.ui.fileDialogs[0].filters[0].text.ToUtf8(), "Property Mapping File");
    EXPECT_EQ(host.ui.fileDialogs[0].filters[0].extensions.ToUtf8(), "xml");
}

TEST_F(MappingFileTest, EntriesLackingARequiredPartAreSkipped)
{
    struct Case {
        const char* description;
        std::string entry;
    };
    // The valid parts of an entry, put together by hand because Entry() always writes all of them.
    // Each case leaves out or spoils one.
    const std::string ac = "<ACPropertyValue/>";
    const std::string name = "<Name>N</Name>";
    const std::string kind = "<PropertyType><TypePropertySingleValue/></PropertyType>";
    const std::string type = "<DataType type=\"IfcLabel\"/>";
    // "No PropertyDef" still has the name, kind and type, but directly below the entry, where they
    // must not be found. "Single" fails because a kind is recognised only by its full element
    // name, such as TypePropertySingleValue.
    const Case cases[] = {
        {"no entity type", "<SchemeProperty PropertySetName=\"P\">" + ac + "<PropertyDef>" + name + kind + type +
                               "</PropertyDef></SchemeProperty>"},
        {"an empty set name", "<SchemeProperty IFCEntityType=\"IfcWall\" PropertySetName=\"\">" + ac + "<PropertyDef>" +
                                  name + kind + type + "</PropertyDef></SchemeProperty>"},
        {"no ACPropertyValue", "<SchemeProperty IFCEntityType=\"IfcWall\" PropertySetName=\"P\"><PropertyDef>" + name +
                                   kind + type + "</PropertyDef></SchemeProperty>"},
        {"no PropertyDef", "<SchemeProperty IFCEntityType=\"IfcWall\" PropertySetName=\"P\">" + ac + name + kind +
                               type + "</SchemeProperty>"},
        {"no Name", "<SchemeProperty IFCEntityType=\"IfcWall\" PropertySetName=\"P\">" + ac + "<PropertyDef>" + kind +
                        type + "</PropertyDef></SchemeProperty>"},
        {"only an unknown kind", "<SchemeProperty IFCEntityType=\"IfcWall\" PropertySetName=\"P\">" + ac +
                                     "<PropertyDef>" + name + "<PropertyType><TypePropertyOther/></PropertyType>" +
                                     type + "</PropertyDef></SchemeProperty>"},
        {"a kind without its marker", "<SchemeProperty IFCEntityType=\"IfcWall\" PropertySetName=\"P\">" + ac +
                                          "<PropertyDef>" + name + "<PropertyType><Single/></PropertyType>" + type +
                                          "</PropertyDef></SchemeProperty>"},
        {"no DataType", "<SchemeProperty IFCEntityType=\"IfcWall\" PropertySetName=\"P\">" + ac + "<PropertyDef>" +
                            name + kind + "</PropertyDef></SchemeProperty>"},
    };
    for (const Case& c : cases) {
        // A complete entry follows the faulty one in the same file. The file as a whole is
        // accepted, and only the faulty entry is missing from the result.
        const std::string path = WriteFile("skip.xml", Mapping(c.entry + Entry("IfcWall", "Kept", "Kept")));
        EXPECT_EQ(Open(path), path) << c.description;
        EXPECT_EQ(Mapped(Palette()), std::vector<std::string>{"IfcWall/Kept: Kept 0 IfcLabel"}) << c.description;
    }
}

TEST_F(MappingFileTest, AFileThatIsNoUsableMappingKeepsTheMappingInForce)
{
    // A mapping must be in force first, or the cases could not tell "kept" from "never set".
    const std::string good = WriteFile("good.xml", Mapping(Entry("IfcWall", "Pset", "Width")));
    ASSERT_EQ(Open(good), good);
    const std::vector<std::string> kept = Mapped(Palette());

    // The file exists and can be read, so the external entity case shows that the reference is not
    // followed, not that its target is missing.
    WriteFile("secret.txt", "secret");
    // Twelve levels of ten references each: 10^12 expansions of the first entity.
    std::string laughs = "<!DOCTYPE SchemeItemList [<!ENTITY a0 \"laugh\">";
    // Each level refers ten times to the one below: a1 stands for 10 copies of a0, a2 for 100, and
    // a12 for 10^12. At five characters a copy that would be 5 * 10^12 characters, from a file of
    // a few hundred bytes per level at most.
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&a" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>";
    std::string quadratic = "<!DOCTYPE SchemeItemList [<!ENTITY a \"" + std::string(27000, 'x') + "\"><!ENTITY b \"";
    // The entity b repeats a 9990 times. In the file that takes 27000 + 9990 * 3 = 56970
    // characters, expanded 27000 * 9990 = 269730000. As the nesting is only two deep, it is the
    // bound on the expanded text that has to stop it.
    for (int i = 0; i < 9990; ++i)
        quadratic += "&a;";
    quadratic += "\">]>";
    struct Case {
        const char* description;
        std::optional<std::string> path;
    };
    // The files are written while this array is filled, so all of them exist before the first is
    // opened. The other entries use "IfcSlab" and not the "IfcWall" of the good file, so anything
    // taken from them would show up in the comparison.
    const Case cases[] = {
        {"cancelled", std::nullopt},
        {"another root", WriteFile("root.xml", "<SchemeItems>" + Entry("IfcSlab", "Pset", "Other") + "</SchemeItems>")},
        {"not well-formed", WriteFile("broken.xml", "<SchemeItemList>" + Entry("IfcSlab", "Pset", "Other"))},
        {"an undeclared entity", WriteFile("undeclared.xml", Mapping(Entry("IfcSlab", "Pset", "&undeclared;")))},
        {"an external entity",
         WriteFile("external.xml", Mapping(Entry("IfcSlab", "Pset", "&secret;"),
                                           "<!DOCTYPE SchemeItemList [<!ENTITY secret SYSTEM \"file://" +
                                               (*tempRoot / "secret.txt") + "\">]>"))},
        {"an external DTD it needs",
         WriteFile("dtd.xml", Mapping(Entry("IfcSlab", "Pset", "&fromDtd;"),
                                      "<!DOCTYPE SchemeItemList SYSTEM \"file://" + (*tempRoot / "map.dtd") + "\">"))},
        {"an entity expansion bomb", WriteFile("bomb.xml", Mapping(Entry("IfcSlab", "Pset", "&a12;"), laughs))},
        // 57 KB whose entities, each within the expansion count, make 270 million characters.
        {"a quadratic expansion in a text",
         WriteFile("quadratic.xml", Mapping(Entry("IfcSlab", "Pset", "&b;"), quadratic))},
        {"a quadratic expansion in an attribute",
         WriteFile("quadratic-attribute.xml", Mapping(Entry("IfcSlab", "&b;", "Name"), quadratic))},
        {"a file that is not there", *tempRoot / "missing.xml"},
        {"an empty file", WriteFile("empty.xml", "")},
    };
    // Written before the loop starts, so the DTD is there to be read when its case runs. That file
    // is refused because an external DTD is not loaded, which leaves its entity undeclared.
    WriteFile("map.dtd", "<!ENTITY fromDtd \"from the DTD\">");
    for (const Case& c : cases) {
        // A cancelled dialog and an unusable file give the same empty answer, and neither may
        // touch the mapping. As the cases run one after another on the same palette, a change made
        // by one would also fail those after it.
        EXPECT_EQ(Open(c.path), "") << c.description;
        EXPECT_EQ(Mapped(Palette()), kept) << c.description;
    }
}

TEST_F(MappingFileTest, AFileWhoseTextIsPastTheBoundIsRefusedWholeAndOneAtItIsRead)
{
    const std::string good = WriteFile("good.xml", Mapping(Entry("IfcWall", "Pset", "Width")));
    ASSERT_EQ(Open(good), good);
    const std::vector<std::string> kept = Mapped(Palette());

    // Its text: the attribute values "IfcWall", "P", "Group", "Prop" and "IfcLabel", and the
    // name, an entity of 1000 characters, as expanded.
    const std::string path =
        WriteFile("long.xml", Mapping(Entry("IfcSlab", "P", "&long;"),
                                      "<!DOCTYPE SchemeItemList [<!ENTITY long \"" + std::string(1000, 'n') + "\">]>"));
    // The sum is 1025: entity, set, group, property, value type and name. Element and attribute
    // names do not count, and the reference counts with the 1000 characters it stands for, not
    // with the six it takes in the file.
    const UInt64 text = 7 + 1 + 5 + 4 + 8 + 1000;
    {
        // The limit is 1024 here and 1025 in the next block, so the two together pin the bound to
        // the character. Each limit has a block of its own, so that it ends before the next one is
        // set.
        const ScopedLimit limit("mappingFileTextChars", text - 1);
        EXPECT_EQ(Open(path), "") << "one character past the bound";
        // The file is refused whole: no entry read before the bound was reached may end up in the
        // mapping.
        EXPECT_EQ(Mapped(Palette()), kept);
    }
    {
        const ScopedLimit limit("mappingFileTextChars", text);
        EXPECT_EQ(Open(path), path) << "at the bound";
        EXPECT_EQ(Mapped(Palette()), std::vector<std::string>{"IfcSlab/P: " + std::string(1000, 'n') + " 0 IfcLabel"});
    }
    // The text between elements counts too: the four characters of white space around the entry.
    const std::string indented = WriteFile(
        "indented.xml", Mapping("\n  " + Entry("IfcSlab", "P", "&long;") + "\n",
                                "<!DOCTYPE SchemeItemList [<!ENTITY long \"" + std::string(1000, 'n') + "\">]>"));
    {
        // The line break and two spaces before the entry and the line break after it make four
        // more characters: 1029 is enough, and the 1028 of the next block is not.
        const ScopedLimit limit("mappingFileTextChars", text + 4);
        EXPECT_EQ(Open(indented), indented);
    }
    {
        const ScopedLimit limit("mappingFileTextChars", text + 3);
        EXPECT_EQ(Open(indented), "");
    }
}

TEST_F(MappingFileTest, OneHundredThousandEntriesAreMergedByEntityAndSet)
{
    // Every set twice, the second time after all the others: each entry gets its two properties in
    // file order.
    constexpr int Sets = 50000;
    std::string entries;
    entries.reserve(std::size_t(2 * Sets) * 200);
    // The set number wraps round at 50000: entries 0 and 50000 both belong to "Pset_0", with the
    // names "N0" and "N50000". The two halves of a set are thus as far apart as the file allows,
    // and a merge that looked only at the entry before would fail.
    for (int i = 0; i < 2 * Sets; ++i)
        entries += Entry("IfcWall", "Pset_" + std::to_string(i % Sets), "N" + std::to_string(i));
    const std::string path = WriteFile("large.xml", Mapping(entries));
    ASSERT_EQ(Open(path), path);

    // A reference into the palette's own mapping, taken after the file was opened, since opening
    // another one replaces the content.
    const PropertyMaps& maps = *Palette().propertyMaps;
    ASSERT_EQ(maps.GetSize(), USize(Sets));
    for (int set = 0; set < Sets; ++set) {
        const DornavelPalette::SchemeProperty& entry = maps[UIndex(set)];
        // ASSERT and not EXPECT, so that a fault in the order stops at the first wrong set and
        // does not print tens of thousands of messages.
        ASSERT_EQ(entry.propertySetName.ToUtf8(), "Pset_" + std::to_string(set));
        ASSERT_EQ(entry.maps->GetSize(), 2u) << set;
        ASSERT_EQ((*entry.maps)[0].ifcPropertyName.ToUtf8(), "N" + std::to_string(set));
        // The later entry of the file comes second: set 3 holds "N3" and then "N50003".
        ASSERT_EQ((*entry.maps)[1].ifcPropertyName.ToUtf8(), "N" + std::to_string(set + Sets));
    }
    // The addresses are compared: the lookup hands out the entry in the mapping itself, not a copy
    // of it. A set that does not exist, here the number one past the last, gives a null pointer,
    // which callers have to expect.
    EXPECT_EQ(Palette().GetSchemePropertyByName("IfcWall", "Pset_49999"), &maps[UIndex(Sets - 1)]);
    EXPECT_EQ(Palette().GetSchemePropertyByName("IfcWall", "Pset_50000"), nullptr);
    EXPECT_EQ(Palette().GetSchemePropertyByName("ifcwall", "Pset_0"), nullptr) << "letter case counts";
}

TEST_F(MappingFileTest, AnEmptyMappingReplacesTheOneBefore)
{
    const std::string good = WriteFile("good.xml", Mapping(Entry("IfcWall", "Pset", "Width")));
    ASSERT_EQ(Open(good), good);
    // A root without entries is a valid mapping. It answers its path and clears the one in force,
    // while the empty file and the wrong root in the test above are refused and change nothing.
    const std::string empty = WriteFile("empty-list.xml", "<SchemeItemList/>");
    EXPECT_EQ(Open(empty), empty);
    EXPECT_TRUE(Palette().propertyMaps->IsEmpty());
    // Calls the static method directly and not through Open(), so no answer is queued for the
    // dialog.
    EXPECT_EQ(DornavelPalette::OpenMappingFile().ToUtf8(), "") << "the dialog is cancelled without an answer";
}

TEST_F(MappingFileTest, WithoutAPaletteNothingIsAsked)
{
    // Palette() is not called in this test, and the static method is called directly. It has to
    // notice by itself that there is no palette, and return before it asks the user for a file
    // that nothing could take in.
    EXPECT_TRUE(DornavelPalette::OpenMappingFile().IsEmpty());
    EXPECT_TRUE(host.ui.fileDialogs.empty());
}

}  // namespace
