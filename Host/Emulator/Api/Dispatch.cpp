// The shared entrance of the dispatcher families.
#include "Api/Dispatch.hpp"

namespace Emulator {

std::string CodeText(GSType code)
{
    std::string text(4, ' ');
    // The highest byte comes first: for 0x47503344 the shifts 24, 16, 8 and 0 give 'G', 'P', '3',
    // 'D'.
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char((code >> (8 * (3 - i))) & 0xFF);
    return text;
}

GSErrCode Dispatch(const OperationTable& table, GSType code, void* par1, void* par2, void* par3)
{
    Host& host = Host::Get();
    auto operation = table.find(code);
    std::string arguments;
    // Described before the handler runs, so the log shows the arguments as the caller passed them.
    if (operation != table.end() && operation->second.describe != nullptr)
        arguments = operation->second.describe(par1, par2);
    if (GSErrCode err = host.Enter(CodeText(code), arguments))
        return err;
    // Tested after Enter, so that unknown codes are logged too.
    if (operation == table.end() || operation->second.run == nullptr)
        return APIERR_BADID;
    return operation->second.run(host, par1, par2, par3);
}

}  // namespace Emulator
