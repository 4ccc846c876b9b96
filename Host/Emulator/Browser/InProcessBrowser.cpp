// The in-process page: keeps the registered script objects and lets tests call their functions.
#include "Browser/InProcessBrowser.hpp"

#include "Application/Host.hpp"

namespace Emulator {

// Stands in for a browser page without running any script: it announces itself to the host, stores
// the URL and the registered objects, and lets callers invoke their functions directly. Call
// checks the thread and hands over to CallScriptFunction, which finds the object and function and
// turns failures into error texts.
InProcessBrowser::InProcessBrowser()
{
    Host::Get().browsers.SetInProcessBrowser(this);
}

InProcessBrowser::~InProcessBrowser()
{
    // A newer page may have taken the slot; if A is destroyed after B was created, B must stay
    // registered.
    if (Host::Get().browsers.GetInProcessBrowser() == this)
        Host::Get().browsers.SetInProcessBrowser(nullptr);
}

void InProcessBrowser::LoadURL(const GS::UniString& newUrl)
{
    url = newUrl;
}

bool InProcessBrowser::RegisterAsynchJSObject(const GS::Ref<DG::JSObject>& object)
{
    if (object == nullptr)
        return false;
    objects.push_back(object);
    return true;
}

bool InProcessBrowser::ExecuteJS(const GS::UniString& /*script*/)
{
    // The page of a unit test has no script engine; the host keeps the text for the test.
    return true;
}

InProcessBrowser::CallResult InProcessBrowser::Call(const GS::UniString& objectName, const GS::UniString& function,
                                                    const DG::JSBaseRef& argument)
{
    // The wrong thread gives an error result instead of an exception, like other failed calls.
    if (!Host::Get().GetEventLoop().IsMainThread()) {
        CallResult result;
        result.error = "Script functions are called on the main thread only.";
        return result;
    }
    return CallScriptFunction(objects, objectName, function, argument);
}

InProcessBrowser::CallResult CallScriptFunction(const std::vector<GS::Ref<DG::JSObject>>& objects,
                                                const GS::UniString& objectName, const GS::UniString& function,
                                                const DG::JSBaseRef& argument)
{
    InProcessBrowser::CallResult result;
    GS::Ref<DG::JSObject> object;
    // Searches from the newest registration backwards. Only that object's functions are
    // considered, so a function that exists just in an older object of the same name is unknown.
    for (auto it = objects.rbegin(); it != objects.rend() && object == nullptr; ++it) {
        if ((*it)->GetName() == objectName)
            object = *it;
    }
    if (object == nullptr) {
        result.error = "Unknown object " + objectName.ToUtf8() + ".";
        return result;
    }
    GS::Ref<DG::JSFunction> handler = object->GetFunction(function);
    if (handler == nullptr) {
        result.error = "Unknown function " + objectName.ToUtf8() + "." + function.ToUtf8() + ".";
        return result;
    }
    try {
        result.value = handler->Call(argument);
        // Reached only when the handler returned; a raised exception leaves `ok` false.
        result.ok = true;
    } catch (const GS::Exception& exception) {
        result.error = exception.GetMessage();
    } catch (const std::exception& exception) {
        result.error = exception.what();
    } catch (...) {
        result.error = "Unknown error.";
    }
    return result;
}

}  // namespace Emulator
