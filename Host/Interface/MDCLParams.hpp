// The SDK's helper for the parameter lists of module commands (ACAPI_Command_Call): one list of
// named values held by the host behind a handle, made, filled, read and released through the
// host's 'ICLP', 'ACLP', 'GCLP', 'CCLP', 'NCLP' and 'FCLP' goodies. Compiled into the add-on.
#pragma once

#include "ACAPinc.hpp"

#include <string>

namespace GSAPI {

// Owns one parameter list: made at construction, released at destruction. Main thread.
class MDCLParams {
public:
    MDCLParams()
    {
        if (ACAPI_Goodies(APIAny_InitMDCLParameterListID, &handle) != NoError)
            handle = nullptr;
    }
    ~MDCLParams()
    {
        if (handle != nullptr)
            ACAPI_Goodies(APIAny_FreeMDCLParameterListID, handle);
    }
    MDCLParams(const MDCLParams&) = delete;
    MDCLParams& operator=(const MDCLParams&) = delete;

    // Null when the host could not make the list.
    GSHandle GetHandle() const { return handle; }

    // The host copies the name and a C string's text; a pointer's target stays the caller's.
    GSErrCode AddString(const char* name, const char* value)
    {
        API_MDCLParameter parameter;
        parameter.name = name;
        parameter.type = MDCLPar_string;
        parameter.string_par = value;
        return Add(&parameter);
    }
    GSErrCode AddPointer(const char* name, void* value)
    {
        API_MDCLParameter parameter;
        parameter.name = name;
        parameter.type = MDCLPar_pointer;
        parameter.ptr_par = value;
        return Add(&parameter);
    }
    GSErrCode AddBool(const char* name, bool value)
    {
        API_MDCLParameter parameter;
        parameter.name = name;
        parameter.type = MDCLPar_bool;
        parameter.bool_par = value;
        return Add(&parameter);
    }
    GSErrCode AddInt32(const char* name, Int32 value)
    {
        API_MDCLParameter parameter;
        parameter.name = name;
        parameter.type = MDCLPar_int;
        parameter.int_par = value;
        return Add(&parameter);
    }

    // The parameter named `name`; false when the list has none.
    bool Get(const char* name, API_MDCLParameter* parameter) const
    {
        if (handle == nullptr)
            return false;
        *parameter = API_MDCLParameter();
        parameter->name = name;
        return ACAPI_Goodies(APIAny_GetMDCLParameterID, handle, parameter) == NoError;
    }
    Int32 GetCount() const
    {
        Int32 count = 0;
        if (handle == nullptr || ACAPI_Goodies(APIAny_GetMDCLParameterNumID, handle, &count) != NoError)
            return 0;
        return count;
    }

private:
    GSErrCode Add(API_MDCLParameter* parameter)
    {
        if (handle == nullptr)
            return APIERR_GENERAL;
        return ACAPI_Goodies(APIAny_AddMDCLParameterID, handle, parameter);
    }

    GSHandle handle = nullptr;
};

}  // namespace GSAPI
