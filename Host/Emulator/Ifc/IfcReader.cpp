// Reading IFC files: the library's own pass over the text checks the structure and the schema,
// takes the GlobalIds and names (IFC++ mishandles escaped and non-ASCII strings and loads a
// truncated file without a word), passes over the entities that cannot be read (IFC++ would stop
// reading at some, losing the rest of the file without a word) and measures how deep references
// nest (IFC++ follows placements by recursion); IFC++ then reads the entities and converts the
// geometry.
#include "IfcReader.hpp"

#include "IfcGeometry.hpp"
#include "IfcPlusPlus.hpp"
#include "IfcStoreys.hpp"
#include "StepText.hpp"

#include <ifcpp/IFC4/EntityFactory.h>
#include <ifcpp/IFC4/include/IfcElement.h>
#include <ifcpp/IFC4/include/IfcFeatureElement.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcProject.h>
#include <ifcpp/IFC4/include/IfcSpace.h>
#include <ifcpp/IFC4/include/IfcVirtualElement.h>
#include <ifcpp/model/BuildingException.h>
#include <ifcpp/reader/ReaderSTEP.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>

namespace Emulator::Ifc {

namespace {

// The GlobalId and name of an instance whose first argument is a GlobalId's literal (IfcRoot's
// subtypes: products, the project, relations, property sets, ...).
struct RootText {
    std::string globalId;
    std::string name;
};

using RootTexts = std::unordered_map<long, RootText>;

void KeepRootText(const StepInstance& instance, RootTexts& texts)
{
    const std::string_view arguments = instance.arguments;
    // Cheap test before splitting: a quote, 22 characters, a quote.
    if (arguments.size() < 24 || arguments[0] != '\'' || arguments[23] != '\'')
        return;
    const std::vector<std::string_view> first = SplitStepArguments(arguments, 3);
    if (first.size() < 3 || first[0].size() != 24)
        return;
    RootText text;
    text.globalId = DecodeStepString(first[0]);
    if (!first[2].empty() && first[2].front() == '\'')
        text.name = DecodeStepString(first[2]);
    texts[instance.id] = std::move(text);
}

std::string Upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}

// Whether IFC++ has the entity type, asked once per type.
class KnownTypes {
public:
    bool Has(std::string_view type)
    {
        const auto found = known.find(std::string(type));
        if (found != known.end())
            return found->second;
        const std::unique_ptr<BuildingEntity> entity(EntityFactory::createEntityObject(std::string(type)));
        return known[std::string(type)] = entity != nullptr;
    }

private:
    std::unordered_map<std::string, bool> known;
};

// What the library's pass found: the instances' texts, what cannot be read, how deep references go.
struct ScanResult {
    RootTexts texts;
    std::size_t readable = 0;
    std::vector<std::string> passedOver;
    std::vector<std::string_view> blanked;  // statements IFC++ is not to see
    StepReferenceDepth depth;
};

std::string Named(long id, std::size_t line, const std::string& reason)
{
    return (id > 0 ? "#" + std::to_string(id) + " at line " : std::string("line ")) + std::to_string(line) + ": " +
           reason;
}

// The statements IFC++ is not to see become white space; line ends stay, so IFC++'s messages and
// the library's name the same lines.
void Blank(std::string& text, const std::vector<std::string_view>& statements)
{
    for (std::string_view statement : statements) {
        const std::size_t start = std::size_t(statement.data() - text.data());
        for (std::size_t i = start; i < start + statement.size(); ++i) {
            if (text[i] != '\n' && text[i] != '\r')
                text[i] = ' ';
        }
    }
}

bool IsReadProduct(const shared_ptr<IfcProduct>& product)
{
    if (dynamic_pointer_cast<IfcSpace>(product))
        return true;
    return dynamic_pointer_cast<IfcElement>(product) && !dynamic_pointer_cast<IfcFeatureElement>(product) &&
           !dynamic_pointer_cast<IfcVirtualElement>(product);
}

bool ReadFile(const std::string& path, std::string* text, std::string* error)
{
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        *error = "cannot open " + path + ": it is a folder";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0) {
        *error = "cannot read " + path;
        return false;
    }
    text->resize(std::size_t(size));
    if (size > 0 && !file.read(text->data(), size)) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool ReadIfcText(std::string text, Model* model, std::string* error, ReadReport* report)
{
    ReadReport localReport;
    ReadReport& r = report != nullptr ? *report : localReport;
    r = ReadReport();

    // A byte-order mark is not part of a STEP file; some writers put one in front of it.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    ScanResult scan;
    KnownTypes known;
    std::vector<long> references;
    auto onInstance = [&](const StepInstance& instance) {
        if (!instance.complex && !known.Has(instance.type)) {
            scan.passedOver.push_back(
                Named(instance.id, instance.line, std::string(instance.type) + " is no entity of the schemas read"));
            scan.blanked.push_back(instance.statement);
            return;
        }
        ++scan.readable;
        if (!instance.complex)
            KeepRootText(instance, scan.texts);
        references.clear();
        CollectStepReferences(instance.arguments, &references);
        scan.depth.Add(instance.id, references);
    };
    auto onUnreadable = [&scan](const StepUnreadable& unreadable) {
        scan.passedOver.push_back(Named(unreadable.id, unreadable.line, unreadable.reason));
        scan.blanked.push_back(unreadable.statement);
    };
    std::string schema;
    if (!ScanStepFile(text, &schema, onInstance, error, onUnreadable))
        return false;
    r.passedOver = scan.passedOver;
    RootTexts& texts = scan.texts;
    r.schema = Upper(schema);
    if (r.schema.empty()) {
        *error = "not an IFC file: its header names no schema";
        return false;
    }
    if (r.schema != "IFC4" && r.schema != "IFC2X3") {
        *error = "unknown IFC schema \"" + schema + "\": IFC4 and IFC2X3 files can be opened";
        return false;
    }
    if (scan.readable == 0 && !scan.passedOver.empty()) {
        *error = "no entity of the file can be read (" + std::to_string(scan.passedOver.size()) +
                 " passed over, the first " + scan.passedOver.front() + ")";
        return false;
    }
    long deepest = 0;
    r.referenceDepth = scan.depth.Longest(&deepest);
    if (r.referenceDepth > MaxReferenceDepth) {
        *error = "the file's references nest " + std::to_string(r.referenceDepth) + " instances deep (from #" +
                 std::to_string(deepest) + "): the reader follows chains of at most " +
                 std::to_string(MaxReferenceDepth);
        return false;
    }
    Blank(text, scan.blanked);
    // Only the texts are needed from here on.
    scan.blanked = std::vector<std::string_view>();
    scan.depth = StepReferenceDepth();

    std::lock_guard<std::mutex> lock(IfcPlusPlusReadLock());
    shared_ptr<BuildingModel> building = std::make_shared<BuildingModel>();
    MessageCollector messages(&r.warnings);
    ReaderSTEP reader;
    messages.Attach(reader);
    messages.Attach(*building);
    try {
        reader.loadModelFromString(text, building);
    } catch (const std::exception& e) {
        *error = std::string("IFC++ could not read the file: ") + e.what();
        return false;
    }
    // The entities hold all that is needed from here on.
    std::string().swap(text);

    shared_ptr<IfcProject> project;
    std::vector<shared_ptr<IfcProduct>> products;
    for (const auto& entry : building->getMapIfcEntities()) {
        if (!project)
            project = dynamic_pointer_cast<IfcProject>(entry.second);
        shared_ptr<IfcProduct> product = dynamic_pointer_cast<IfcProduct>(entry.second);
        if (product && IsReadProduct(product))
            products.push_back(product);
    }
    if (!project) {
        *error = "not an IFC model: the file has no IfcProject";
        if (!messages.FirstError().empty())
            *error += " (" + messages.FirstError() + ")";
        return false;
    }

    const std::vector<ProductShape> shapes = ComputeShapes(building, products, &r.warnings);

    Model result;
    auto textOf = [&texts](const shared_ptr<IfcRoot>& root) {
        const auto found = texts.find(root->m_entity_id);
        if (found != texts.end())
            return found->second;
        // Only an instance whose GlobalId is not written as one lands here.
        RootText fallback;
        if (root->m_GlobalId)
            fallback.globalId = WideToUtf8(root->m_GlobalId->m_value);
        return fallback;
    };
    const RootText projectText = textOf(project);
    result.projectName = projectText.name;
    result.projectGlobalId = projectText.globalId;
    result.products.reserve(products.size());
    for (std::size_t i = 0; i < products.size(); ++i) {
        RootText productText = textOf(products[i]);
        Product product;
        product.globalId = std::move(productText.globalId);
        product.entity = products[i]->className();
        product.name = std::move(productText.name);
        product.box = shapes[i].box;
        product.footprint = shapes[i].footprint;
        result.products.push_back(std::move(product));
    }
    ReadStoreys(
        building, products, [&textOf](const shared_ptr<IfcRoot>& root) { return textOf(root).name; }, &result,
        &r.warnings);
    messages.Close();
    *model = std::move(result);
    return true;
}

bool ReadIfcFile(const std::string& path, Model* model, std::string* error, ReadReport* report)
{
    std::string text;
    if (!ReadFile(path, &text, error))
        return false;
    return ReadIfcText(std::move(text), model, error, report);
}

}  // namespace Emulator::Ifc
