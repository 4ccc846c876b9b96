// What `jobs` shows of the add-on's running transfers, as the module reports them: each one's
// thread, kind and file, the bytes done of its total, and its rate; a transfer that has ended is
// no longer listed.
#include "ConsoleProcess.hpp"
#include "ServiceStandIn.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Asks `jobs` until its first transfer meets `condition`; that answer, or the last one after
// `timeout`. The figures move on the transfer's own thread, so they are waited for.
Json JobsWhen(ConsoleProcess& console, const std::function<bool(const Json& transfer)>& condition,
              std::chrono::milliseconds timeout = 10s)
{
    // The steady clock keeps the deadline unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Json answer;
    // The loop asks before it looks at the clock, so there is an answer to return even with a
    // timeout of zero.
    do {
        answer = console.Command("jobs");
        const Json& transfers = answer["transfers"];
        // A missing "transfers" reads as null and an idle console gives an empty list; both are
        // turned down here before the condition looks at entry 0.
        if (transfers.is_array() && !transfers.empty() && condition(transfers[0]))
            return answer;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    // The last answer is returned even though it did not meet the condition, so the caller's own
    // checks fail and can print it.
    return answer;
}

TEST(ConsoleJobs, AHeldDownloadShowsItsBytesDoneOfTheTotalAndItsRate)
{
    HostTesting::TemporaryFolder folder("dornavel-jobs");
    const std::string model = folder / "Annex.ifc";
    constexpr std::size_t ModelBytes = 600 * 1024;
    // The service stops after 204800 of the file's 614400 bytes, a point well inside the transfer,
    // so done and total cannot be mistaken for each other.
    constexpr std::uint64_t HeldAfter = 200 * 1024;
    std::ofstream(model, std::ios::binary) << std::string(ModelBytes, 'x');
    ServiceTesting::ServiceStandInOptions options;
    options.seeds = {model};
    ServiceTesting::ServiceStandIn service(options);
    ASSERT_TRUE(service.IsRunning()) << service.Error();
    const std::string id = service.SeededIds().at(0);
    // The stall is set before the download can begin. Its ten minutes far exceed the ten seconds
    // JobsWhen waits, so the figures stand still until Release.
    ASSERT_TRUE(service.SetFault("/v1/resource/*", ServiceTesting::ServiceFault::Stall(10min, HeldAfter)));

    ConsoleProcess console({"--service", service.BaseURL()});
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    const Json request = {{"token", service.Token()},
                          {"modelInfos", {{{"id", id}, {"name", "Annex"}, {"version", 1}, {"extension", "ifc"}}}}};
    ASSERT_EQ(console.Command("call ImportIfcFiles " + Json(request.dump()).dump()).value("ok", false), true);

    // The count passes through smaller values on its way, so the test waits for exactly 204800.
    const Json held = JobsWhen(console, [](const Json& transfer) { return transfer["done"] == HeldAfter; });
    ASSERT_EQ(held["transfers"].size(), 1u) << held.dump();
    const Json& transfer = held["transfers"][0];
    EXPECT_EQ(transfer["thread"], id) << "a download's thread is named after its resource";
    EXPECT_EQ(transfer["kind"], "importModel");
    EXPECT_NE(transfer["name"].get<std::string>().find("Annex"), std::string::npos) << transfer.dump();
    EXPECT_EQ(transfer["done"], HeldAfter) << "what the service has sent so far";
    EXPECT_EQ(transfer["total"], ModelBytes) << "the answer's announced length";
    // The rate depends on the elapsed time, so no exact figure can be expected.
    EXPECT_GT(transfer["rate"].get<std::uint64_t>(), 0u) << "bytes per second since it began";

    // The service has to let go first; otherwise wait-jobs would be waiting for a download that is
    // still stalled.
    ASSERT_TRUE(service.Release());
    const Json ended = console.Command("wait-jobs");
    EXPECT_EQ(ended["transfers"], Json::array()) << ended.dump();
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

TEST(ConsoleJobs, AnUploadWaitingForItsAnswerShowsItsWholeRequestDone)
{
    ServiceTesting::ServiceStandIn service;
    ASSERT_TRUE(service.IsRunning()) << service.Error();
    ASSERT_TRUE(service.SetFault("/v1/resource", ServiceTesting::ServiceFault::Delay(10min)));
    ConsoleProcess console({"--service", service.BaseURL()});
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    ASSERT_EQ(console.Command("window 3d").value("ok", false), true);
    // The object is dumped to text and wrapped as a JSON string, so request.dump() below yields
    // the quoted argument the function takes.
    const Json request = Json(Json{{"token", service.Token()}, {"projectId", "p-1"}}.dump());
    ASSERT_EQ(console.Command("call ExportSnapshot " + request.dump()).value("ok", false), true);
    // Once the request has arrived, Requests().at(0) exists and its size is known.
    ASSERT_TRUE(service.WaitForRequests(1));

    // The expected figure is what the service counted on its side, so both ends of the transfer
    // must agree on the size of the request body.
    const std::uint64_t sent = service.Requests().at(0).bodyBytes;
    const Json held = JobsWhen(console, [sent](const Json& transfer) { return transfer["done"] == sent; });
    ASSERT_EQ(held["transfers"].size(), 1u) << held.dump();
    const Json& transfer = held["transfers"][0];
    EXPECT_EQ(transfer["thread"], "exportSnapshot");
    EXPECT_EQ(transfer["kind"], "exportSnapshot");
    const std::string name = transfer["name"].get<std::string>();
    EXPECT_EQ(name, service.Requests().at(0).parts.at(0).fileName) << "the picture's file";
    EXPECT_EQ(transfer["done"], sent) << "the whole request went out";
    // Done equals total and yet the transfer is listed, because it lasts until the service's
    // answer has come.
    EXPECT_EQ(transfer["total"], sent);
    EXPECT_GT(transfer["rate"].get<std::uint64_t>(), 0u);

    ASSERT_TRUE(service.Release());
    EXPECT_EQ(console.Command("wait-jobs")["transfers"], Json::array());
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

}  // namespace
