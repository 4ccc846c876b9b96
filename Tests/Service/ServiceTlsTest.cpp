// HTTPS with a self-signed certificate made for the test.
#include "ServiceTestFixture.hpp"

namespace {

using namespace ServiceTesting;

// Runs the service over HTTPS with a certificate and key made in the test's own folder. SetUp
// calls Options before the service exists; it makes the pair and keeps the certificate's path in a
// member. A request that names this path as its caFile trusts the service, and one that doesn't
// fails verification, so each test chooses its side by that field.
class ServiceTls : public ServiceTest {
protected:
    ServiceStandInOptions Options() override
    {
        ServiceStandInOptions options;
        std::string error;
        // ADD_FAILURE records the error and goes on; a fatal assertion would need a function that
        // returns void.
        if (!MakeSelfSignedCertificate(files.Path(), &options.certificateFile, &options.keyFile, &error))
            ADD_FAILURE() << error;
        certificate = options.certificateFile;
        return options;
    }
    std::string certificate;
};

TEST_F(ServiceTls, ServesHttpsToClientsThatTrustItsCertificate)
{
    ASSERT_EQ(service->BaseURL().rfind("https://127.0.0.1:", 0), 0u) << service->BaseURL();
    const std::string file = MakeFile("snapshot.png", 400000);
    ClientRequest upload = Request("POST", "/resource");
    upload.filePath = file;
    // Request leaves caFile unset, so it has to be set on every request that should succeed.
    upload.caFile = certificate;
    const ClientResult uploaded = Perform(upload);
    ASSERT_TRUE(uploaded.Transferred()) << uploaded.error;
    EXPECT_EQ(uploaded.status, 201);

    ClientRequest download = Request("GET", "/resource/" + uploaded.body);
    download.caFile = certificate;
    const ClientResult downloaded = Perform(download);
    ASSERT_TRUE(downloaded.Transferred()) << downloaded.error;
    EXPECT_EQ(downloaded.body, ReadFile(file));

    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].authorized);
    EXPECT_EQ(requests[0].parts.at(0).bytes, 400000u);
}

TEST_F(ServiceTls, ClientsThatVerifyAsUsualRefuseTheSelfSignedCertificate)
{
    const ClientResult result = Upload("/resource", MakeFile("snapshot.png", 1000));
    EXPECT_EQ(result.code, CURLE_PEER_FAILED_VERIFICATION) << result.error;
    // Verification fails during the handshake, before any HTTP is sent, so there is nothing to
    // record.
    EXPECT_EQ(service->Requests().size(), 0u);
}

TEST_F(ServiceTls, FaultsWorkOverTls)
{
    const std::string file = MakeFile("model.ifc", 200000);
    const std::string id = service->Seed(file);
    ASSERT_TRUE(service->SetFault("/v1/resource/*", ServiceFault::CutAfter(1000)));
    ClientRequest download = Request("GET", "/resource/" + id);
    download.caFile = certificate;
    const ClientResult result = Perform(download);
    EXPECT_FALSE(result.Transferred());
    // Exactly 1000 of the file's 200000 bytes arrive.
    EXPECT_EQ(result.bytesReceived, 1000u);
}

TEST_F(ServiceTls, PlainHttpToTheTlsPortGetsNoAnswer)
{
    std::string plain = service->BaseURL();
    // Swaps the five letters of "https" for "http" and keeps host, port and base path.
    plain.replace(0, 5, "http");
    ClientRequest request = Request("GET", "/resource/x");
    request.url = plain + "/resource/x";
    const ClientResult result = Perform(request);
    EXPECT_FALSE(result.Transferred());
    // 0 means that no HTTP status line was received.
    EXPECT_EQ(result.status, 0);
}

}  // namespace
