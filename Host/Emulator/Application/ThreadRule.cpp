// The operations the host offers to every thread, and thread names for the record.
#include "Application/ThreadRule.hpp"

#include "Application/Host.hpp"

#include <pthread.h>

namespace Emulator {

namespace {

// Operations by name, and framework families by the prefix of their operations' names.
constexpr const char* AnyThreadOperations[] = {"ACAPI_CallFromEventLoop", "ACAPI_KeepInMemory", "ACAPI_IsMainThread"};
constexpr const char* AnyThreadFamilies[] = {"GS::Thread", "IO::", "GS::UniString", "JSON::"};

}  // namespace

bool IsAnyThreadOperation(const std::string& operation)
{
    for (const char* name : AnyThreadOperations) {
        if (operation == name)
            return true;
    }
    for (const char* prefix : AnyThreadFamilies) {
        if (operation.compare(0, std::string(prefix).size(), prefix) == 0)
            return true;
    }
    return false;
}

std::string CurrentThreadName()
{
    if (Host::Get().GetEventLoop().IsMainThread())
        return "main";
    char name[16] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0 || name[0] == '\0')
        return "unnamed";
    return name;
}

}  // namespace Emulator
