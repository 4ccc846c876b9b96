// Module commands: parameter lists held by the host, IFC export translators, and the calls of
// other add-ons' commands.
#include "Api/ModuleCommands.hpp"

#include <map>

namespace Emulator {

namespace {

// Stores only the field that belongs to the source's type. After a change of type the old field
// keeps its former value, so `type` decides which field counts.
GSErrCode CopyInto(ModuleParameter* target, const API_MDCLParameter& source)
{
    switch (source.type) {
    case MDCLPar_int:
        target->intValue = source.int_par;
        break;
    case MDCLPar_bool:
        target->boolValue = source.bool_par;
        break;
    case MDCLPar_float:
        target->floatValue = source.float_par;
        break;
    case MDCLPar_pointer:
        target->pointerValue = source.ptr_par;
        break;
    case MDCLPar_string:
        // A std::string must not be assigned from a null pointer, so a string parameter without
        // text is refused.
        if (source.string_par == nullptr)
            return APIERR_BADPARS;
        target->stringValue = source.string_par;
        break;
    default:
        return APIERR_BADPARS;
    }
    // Set last: a refused source returns earlier and leaves the target's type and value as they
    // were.
    target->type = source.type;
    return NoError;
}

// Fills the caller's record from a stored parameter. `name` and `string_par` point into the list's
// own strings, so they hold only until that parameter is changed or its list is released.
void CopyOut(const ModuleParameter& source, Int32 index, API_MDCLParameter* target)
{
    *target = API_MDCLParameter();
    target->index = index;
    target->name = source.name.c_str();
    target->type = source.type;
    target->int_par = source.intValue;
    target->bool_par = source.boolValue;
    target->float_par = source.floatValue;
    target->ptr_par = source.pointerValue;
    // Null for other types, so text left over from an earlier string value is not handed out.
    target->string_par = source.type == MDCLPar_string ? source.stringValue.c_str() : nullptr;
}

}  // namespace

// Text for the call log. The name may be absent, as when GetParameter is asked by index, and a
// value is shown only for strings.
std::string ParameterText(const void* par1, const void* par2)
{
    std::string text = PointerText(par1);
    auto* parameter = static_cast<const API_MDCLParameter*>(par2);
    if (parameter != nullptr && parameter->name != nullptr) {
        text += std::string(", ") + parameter->name;
        if (parameter->type == MDCLPar_string && parameter->string_par != nullptr)
            text += std::string(" = \"") + parameter->string_par + "\"";
    }
    return text;
}

GSErrCode InitParameterList(Host& host, void* par1, void*, void*)
{
    auto* handle = static_cast<GSHandle*>(par1);
    if (handle == nullptr)
        return APIERR_BADPARS;
    // A real memory handle: a list never released stays a live handle, which tests see.
    GSHandle list = BMAllocateHandle(Int32(sizeof(Int64)), ALLOCATE_CLEAR, 0);
    if (list == nullptr)
        return APIERR_MEMFULL;
    // The handle is just the key: the parameters live in the host's map, not in the handle's eight
    // bytes.
    host.moduleCommands.parameterLists[list] = ParameterList();
    *handle = list;
    return NoError;
}

GSErrCode AddParameter(Host& host, void* par1, void* par2, void*)
{
    ParameterList* list = host.moduleCommands.FindList(static_cast<GSHandle>(par1));
    auto* parameter = static_cast<const API_MDCLParameter*>(par2);
    if (list == nullptr || parameter == nullptr || parameter->name == nullptr || *parameter->name == 0)
        return APIERR_BADPARS;
    // A name is given once per list; the change operation replaces a value.
    if (list->Find(parameter->name) != nullptr)
        return APIERR_BADPARS;
    // Built outside the list, so a value CopyInto refuses leaves the list unchanged. Each
    // parameter has its own allocation, which keeps the pointers given out by CopyOut valid when
    // the vector grows.
    auto added = std::make_unique<ModuleParameter>();
    added->name = parameter->name;
    if (GSErrCode err = CopyInto(added.get(), *parameter))
        return err;
    list->parameters.push_back(std::move(added));
    return NoError;
}

// Looks up by index when it is above 0, otherwise by name. The record is both question and answer:
// CopyOut overwrites it, index and name included.
GSErrCode GetParameter(Host& host, void* par1, void* par2, void*)
{
    ParameterList* list = host.moduleCommands.FindList(static_cast<GSHandle>(par1));
    auto* parameter = static_cast<API_MDCLParameter*>(par2);
    if (list == nullptr || parameter == nullptr)
        return APIERR_BADPARS;
    if (parameter->index > 0) {
        // Indexes count from 1: in a list of two, 1 and 2 are found and 3 gives APIERR_BADINDEX.
        if (std::size_t(parameter->index) > list->parameters.size())
            return APIERR_BADINDEX;
        const Int32 index = parameter->index;
        CopyOut(*list->parameters[std::size_t(index - 1)], index, parameter);
        return NoError;
    }
    if (parameter->name == nullptr)
        return APIERR_BADPARS;
    for (std::size_t i = 0; i < list->parameters.size(); ++i) {
        if (list->parameters[i]->name == parameter->name) {
            CopyOut(*list->parameters[i], Int32(i + 1), parameter);
            return NoError;
        }
    }
    return APIERR_BADNAME;
}

// Replaces the value in place, so name and index stay the same. The new value may be of another
// type, and a refused one leaves the old value standing.
GSErrCode ChangeParameter(Host& host, void* par1, void* par2, void*)
{
    ParameterList* list = host.moduleCommands.FindList(static_cast<GSHandle>(par1));
    auto* parameter = static_cast<const API_MDCLParameter*>(par2);
    if (list == nullptr || parameter == nullptr || parameter->name == nullptr)
        return APIERR_BADPARS;
    for (auto& existing : list->parameters) {
        if (existing->name == parameter->name)
            return CopyInto(existing.get(), *parameter);
    }
    return APIERR_BADNAME;
}

// The count is also the highest index GetParameter accepts.
GSErrCode CountParameters(Host& host, void* par1, void* par2, void*)
{
    ParameterList* list = host.moduleCommands.FindList(static_cast<GSHandle>(par1));
    auto* count = static_cast<Int32*>(par2);
    if (list == nullptr || count == nullptr)
        return APIERR_BADPARS;
    *count = Int32(list->parameters.size());
    return NoError;
}

// Only a handle registered in parameterLists is released; releasing the same one twice gives
// APIERR_BADPARS the second time. The kill works on a local copy, so the caller's variable is not
// reset.
GSErrCode FreeParameterList(Host& host, void* par1, void*, void*)
{
    GSHandle handle = static_cast<GSHandle>(par1);
    auto found = host.moduleCommands.parameterLists.find(handle);
    if (found == host.moduleCommands.parameterLists.end())
        return APIERR_BADPARS;
    host.moduleCommands.parameterLists.erase(found);
    BMKillHandle(&handle);
    return NoError;
}

// Replaces the array's content and keeps the host's order, whose first translator is the one
// CreatePreset gives to a new preset.
GSErrCode GetIfcExportTranslators(Host& host, void* par1, void*, void*)
{
    auto* translators = static_cast<GS::Array<API_IFCTranslatorIdentifier>*>(par1);
    if (translators == nullptr)
        return APIERR_BADPARS;
    translators->Clear();
    for (const API_IFCTranslatorIdentifier& translator : host.ifcAddOn.exportTranslators)
        translators->Push(translator);
    return NoError;
}

}  // namespace Emulator

namespace {

// The host's add-ons that offer commands to other add-ons.
struct HostAddOn {
    API_ModulID id;
    // Asked on every call, so an add-on can be known to the host and still count as not installed.
    bool (*installed)(const Emulator::Host& host);
    const std::map<GSType, Emulator::ModuleCommandProc*>& (*commands)();
};

// Both parts of the id must match. Null means an unknown add-on; whether a known one is installed
// is left to the caller. The row returned is static and stays valid.
const HostAddOn* FindHostAddOn(const API_ModulID& id)
{
    static const HostAddOn addOns[] = {
        {{Emulator::IfcAddOnState::DeveloperId, Emulator::IfcAddOnState::LocalId},
         [](const Emulator::Host&) { return true; },
         Emulator::IfcAddOnCommands},
        {{Emulator::DwgTranslatorState::DeveloperId, Emulator::DwgTranslatorState::LocalId},
         [](const Emulator::Host& host) { return host.dwgTranslator.installed; },
         Emulator::DwgTranslatorCommands},
    };
    for (const HostAddOn& addOn : addOns) {
        if (addOn.id.developerID == id.developerID && addOn.id.localID == id.localID)
            return &addOn;
    }
    return nullptr;
}

// Accepts a null id because the text is made before ACAPI_Command_Call checks its arguments.
std::string CommandCallText(const API_ModulID* mdid, GSType cmdID, Int32 cmdVersion, bool silentMode)
{
    std::string text =
        mdid == nullptr ? std::string("null") : std::to_string(mdid->developerID) + "/" + std::to_string(mdid->localID);
    return text + ", " + Emulator::CodeText(cmdID) + ", version " + std::to_string(cmdVersion) +
           (silentMode ? ", silent" : "");
}

}  // namespace

// Checks run from the outside in, and the first failure decides the code: the id, the add-on, the
// command, then the parameter list. `silentMode` only affects the logged text.
GSErrCode ACAPI_Command_Call(const API_ModulID* mdid, GSType cmdID, Int32 cmdVersion, GSHandle params, GSPtr resultData,
                             bool silentMode)
{
    Emulator::Host& host = Emulator::Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Command_Call", CommandCallText(mdid, cmdID, cmdVersion, silentMode)))
        return err;
    if (mdid == nullptr)
        return APIERR_BADPARS;
    const HostAddOn* addOn = FindHostAddOn(*mdid);
    if (addOn == nullptr || !addOn->installed(host))
        return APIERR_MODULNOTINSTALLED;
    const auto& commands = addOn->commands();
    auto command = commands.find(cmdID);
    // An unsupported version gives the same error as an unknown command; the single version check
    // holds for the commands of both add-ons.
    if (command == commands.end() || cmdVersion != 1)
        return APIERR_MODULCMDNOTSUPPORTED;
    Emulator::ParameterList* list = nullptr;
    // No handle is allowed and reaches the command as a null list, which the command must handle
    // itself. A handle the host holds no list for is refused here.
    if (params != nullptr) {
        list = host.moduleCommands.FindList(params);
        if (list == nullptr)
            return APIERR_BADPARS;
    }
    return command->second(host, list, resultData);
}
