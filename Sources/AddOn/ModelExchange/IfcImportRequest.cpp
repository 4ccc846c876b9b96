// The page's download request: one download thread per usable model into the resource folder (a
// faulty model is passed over alone, a model named twice imported once), and the watcher that
// waits for all of them and then tells the page. Main thread, but the watcher.
#include "Palette/DornavelPalette.hpp"

#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"
#include "Transfer/ImportIFC.hpp"
#include "Transfer/TransferThreads.hpp"
#include "WatchThread.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr const char* WatchThreadName = "watchThread";

// One model of the request, read when it is complete and each member has its kind: a version
// must be a whole number that fits 32 bits. False for anything else, and the model is passed over.
struct RequestedModel {
    GS::UniString id;
    GS::UniString name;
    Int32 version = 0;
    GS::UniString extension;
};

bool ReadRequestedModel(const JSON::ValueRef& model, RequestedModel* read)
{
    auto object = GS::DynamicCast<JSON::ObjectValue>(model);
    if (object == nullptr)
        return false;
    if (!GetStringMember(*object, "id", &read->id) || !GetStringMember(*object, "name", &read->name) ||
        !GetStringMember(*object, "extension", &read->extension))
        return false;
    auto number = GS::DynamicCast<JSON::NumberValue>(object->Get("version"));
    if (number == nullptr)
        return false;
    const double value = number->Get();
    if (!(std::floor(value) == value && value >= double(std::numeric_limits<Int32>::min()) &&
          value <= double(std::numeric_limits<Int32>::max())))
        return false;
    read->version = Int32(value);
    return true;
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
        importOutcomes->Clear();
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
    GS::Array<GS::Thread*> threads;
    GS::Array<GS::UniString> files;
    GS::Array<std::shared_ptr<const DownloadOutcome>> outcomes;
    // A model named twice (the same file, or the same resource) is imported once: opened twice,
    // its elements would be carried into the last model twice.
    std::set<std::u16string> takenFiles;
    std::set<std::u16string> takenResources;
    for (const JSON::ValueRef& model : models->GetItems()) {
        RequestedModel requested;
        if (!ReadRequestedModel(model, &requested))
            continue;
        const GS::UniString path = GetFileName(requested.name, requested.version, requested.extension);
        if (path.IsEmpty())
            continue;
        if (takenFiles.count(path.ToUtf16()) != 0 || takenResources.count(requested.id.ToUtf16()) != 0)
            continue;
        takenFiles.insert(path.ToUtf16());
        takenResources.insert(requested.id.ToUtf16());
        std::shared_ptr<const DownloadOutcome> outcome;
        threads.Push(ImportIfcAsync(token, requested.id, path, &outcome));
        files.Push(path);
        outcomes.Push(outcome);
    }
    if (threads.IsEmpty()) {
        finishEmpty();
        return;
    }
    StartTransferJob(GS::RunnableTask(new WatchThread(threads, files, outcomes)), WatchThreadName);
}

GS::Thread* DornavelPalette::ImportIfcAsync(const GS::UniString& token, const GS::UniString& resourceId,
                                            const GS::UniString& targetPath,
                                            std::shared_ptr<const DownloadOutcome>* outcome)
{
    auto* job = new ImportIFC(token, resourceId, targetPath);
    if (outcome != nullptr)
        *outcome = job->GetOutcome();
    auto* thread = new GS::Thread(GS::RunnableTask(job), resourceId);
    thread->Start();
    return thread;
}
