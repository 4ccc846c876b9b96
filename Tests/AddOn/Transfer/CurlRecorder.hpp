// libcurl as the add-on's jobs use it, seen from the test program: every call of the functions
// that make and free its resources and set its options is recorded, the resources still alive are
// counted, and any of those calls can be made to fail. The program is linked with the linker's
// --wrap for these functions, so the add-on's own calls come here and go on to libcurl.
#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

namespace CurlRecorder {

// The functions that can be made to fail, by the names libcurl gives them.
enum class Call { EasyInit, SlistAppend, MimeInit, MimeAddPart, MimeName, MimeFileData, EasySetOpt, EasyPerform };
const char* CallName(Call call);

// One curl_easy_setopt: the option and, for strings and numbers, its value as text.
struct SetOption {
    CURL* handle = nullptr;
    CURLoption option = CURLoption(0);
    std::string value;
};

// Any thread.
void Reset();
// The handles, header lists and forms made and not yet freed.
int LiveHandles();
int LiveHeaderLists();
int LiveForms();
// The options set, in order, on every handle made since Reset.
std::vector<SetOption> Options();
// The option names of one handle, in the order set.
std::vector<std::string> OptionNames(CURL* handle);
std::vector<CURL*> Handles();
// The next call of `call` (counting from 1 after this) number `nth` fails; a failing setopt fails
// for the option `option` only when it is not 0.
void FailCall(Call call, int nth = 1, CURLoption option = CURLoption(0));
// How many calls of `call` were made since Reset.
int CallCount(Call call);

// "CURLOPT_URL" and the like, for the options the jobs set.
std::string OptionName(CURLoption option);

}  // namespace CurlRecorder
