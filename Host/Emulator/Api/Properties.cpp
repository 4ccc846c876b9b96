// Properties of the project: its property groups and their definitions.
#include "Api/Dispatch.hpp"

using Emulator::Host;

GSErrCode ACAPI_Property_GetPropertyGroups(GS::Array<API_PropertyGroup>& groups)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Property_GetPropertyGroups"))
        return err;
    // Cleared only once Enter has let the call through: a refused call leaves the caller's array
    // as it was, an accepted one replaces its content even when the project has no groups.
    groups.Clear();
    for (const Emulator::PropertyGroup& group : host.model.GetProject().propertyGroups) {
        API_PropertyGroup record;
        record.guid = group.guid;
        record.groupType = group.type;
        record.name = group.name;
        groups.Push(record);
    }
    return NoError;
}

// Walks the groups to the first one with the given guid and copies its definitions. A group
// without definitions gives NoError and an empty array, while an unknown guid gives APIERR_BADID.
GSErrCode ACAPI_Property_GetPropertyDefinitions(const API_Guid& groupGuid,
                                                GS::Array<API_PropertyDefinition>& definitions)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Property_GetPropertyDefinitions", Emulator::GuidText(groupGuid)))
        return err;
    for (const Emulator::PropertyGroup& group : host.model.GetProject().propertyGroups) {
        if (group.guid != groupGuid)
            continue;
        // Cleared after the match, so the caller's array is untouched when no group is found.
        definitions.Clear();
        for (const Emulator::PropertyDefinition& definition : group.definitions) {
            API_PropertyDefinition record;
            record.guid = definition.guid;
            record.groupGuid = group.guid;
            record.name = definition.name;
            definitions.Push(record);
        }
        return NoError;
    }
    return APIERR_BADID;
}
