// The page's download request: one download thread per model into the resource folder, and the
// watcher that waits for all of them and then tells the page. Main thread, but the watcher.
#include "Palette/DornavelPalette.hpp"

#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"
#include "Transfer/ImportIFC.hpp"
#include "Transfer/TransferThreads.hpp"
#include "WatchThread.hpp"

#include <cmath>
#include <limits>

namespace {

constexpr const char* WatchThreadName = "watchThread";

// A model's members where they are there; false when one has another kind than the request's
// table gives (a version must also be a whole number that fits 32 bits).
bool ModelMembersHaveTheirKinds(const JSON::ValueRef& model)
{
    auto object = GS::DynamicCast<JSON::ObjectValue>(model);
    if (object == nullptr)
        return false;
    for (const char* name : {"id", "name", "extension"}) {
        if (!IsAbsentOrOfKind(*object, name, JSON::Value::StringType))
            return false;
    }
    const JSON::ValueRef version = object->Get("version");
    if (version == nullptr)
        return true;
    auto number = GS::DynamicCast<JSON::NumberValue>(version);
    if (number == nullptr)
        return false;
    const double value = number->Get();
    return std::floor(value) == value && value >= double(std::numeric_limits<Int32>::min()) &&
           value <= double(std::numeric_limits<Int32>::max());
}

}  // namespace

void DornavelPalette::ImportIfcModels(const GS::UniString& request)
{
    if (HasInstance())
        GetInstance().ImportIfcFiles(request);
}

void DornavelPalette::ImportIfcFiles(const GS::UniString& text)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const auto finishEmpty = [this]() {
        importFileNames.Clear();
        browser.ExecuteJS(CompleteImportModelsCallBack);
    };
    const GS::Ref<JSON::ObjectValue, GS::Counter> request = ParseJsonObject(text);
    if (request == nullptr || !IsAbsentOrOfKind(*request, "token", JSON::Value::StringType) ||
        !IsAbsentOrOfKind(*request, "modelInfos", JSON::Value::ArrayType)) {
        finishEmpty();
        return;
    }
    GS::UniString token;
    if (!GetStringMember(*request, "token", &token) || token.IsEmpty()) {
        finishEmpty();
        return;
    }
    auto models = GS::DynamicCast<JSON::ArrayValue>(request->Get("modelInfos"));
    if (models == nullptr) {
        finishEmpty();
        return;
    }
    // An unusable request starts nothing: every model is checked before the first download.
    for (const JSON::ValueRef& model : models->GetItems()) {
        if (!ModelMembersHaveTheirKinds(model)) {
            finishEmpty();
            return;
        }
    }

    GS::Array<GS::Thread*> threads;
    GS::Array<GS::UniString> files;
    for (const JSON::ValueRef& model : models->GetItems()) {
        const auto& object = static_cast<const JSON::ObjectValue&>(*model);
        GS::UniString id, name, extension;
        auto version = GS::DynamicCast<JSON::NumberValue>(object.Get("version"));
        if (!GetStringMember(object, "id", &id) || !GetStringMember(object, "name", &name) ||
            !GetStringMember(object, "extension", &extension) || version == nullptr)
            continue;
        const GS::UniString path = GetFileName(name, Int32(version->Get()), extension);
        if (path.IsEmpty())
            continue;
        threads.Push(ImportIfcAsync(token, id, path));
        files.Push(path);
    }
    if (threads.IsEmpty()) {
        finishEmpty();
        return;
    }
    StartTransferJob(GS::RunnableTask(new WatchThread(threads, files)), WatchThreadName);
}

GS::Thread* DornavelPalette::ImportIfcAsync(const GS::UniString& token, const GS::UniString& resourceId,
                                            const GS::UniString& targetPath)
{
    auto* thread = new GS::Thread(GS::RunnableTask(new ImportIFC(token, resourceId, targetPath)), resourceId);
    thread->Start();
    return thread;
}
