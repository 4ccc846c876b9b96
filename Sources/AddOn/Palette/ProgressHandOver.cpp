// The page's progress reports: their script text and their way to the main thread.
#include "ProgressHandOver.hpp"

#include "DornavelPalette.hpp"
#include "PaletteHandOver.hpp"

#include <string>

namespace {

void AppendStringLiteral(std::string* out, const GS::UniString& text)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    *out += '"';
    for (char16_t unit : text.ToUtf16()) {
        if (unit == u'"' || unit == u'\\') {
            *out += '\\';
            *out += char(unit);
        } else if (unit >= 0x20 && unit <= 0x7E) {
            *out += char(unit);
        } else {
            // Line breaks, U+2028 and U+2029, non-ASCII letters and lone surrogates alike.
            *out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                *out += hexDigits[(unit >> shift) & 0x0F];
        }
    }
    *out += '"';
}

}  // namespace

GS::UniString ProgressCallBackText(const GS::UniString& kind, const GS::UniString& name, UInt64 done, UInt64 total)
{
    const std::string function = ProgressFunctionName;
    std::string text = "if (typeof " + function + " === \"function\") " + function + "(";
    AppendStringLiteral(&text, kind);
    text += ", ";
    AppendStringLiteral(&text, name);
    text += ", " + std::to_string(done) + ", " + std::to_string(total) + ");";
    return GS::UniString(text);
}

bool HandOverProgress(UInt64 paletteSerial, const GS::UniString& kind, const GS::UniString& name, UInt64 done,
                      UInt64 total)
{
    const GS::UniString text = ProgressCallBackText(kind, name, done, total);
    return HandOverToPalette(paletteSerial, [text](DornavelPalette& palette) {
        // As with every call-back, what the page makes of it is not looked at.
        palette.GetBrowser().ExecuteJS(text);
    });
}
