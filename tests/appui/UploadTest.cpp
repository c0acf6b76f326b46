/*
 * Follows a picture from the request for an upload token, through the upload itself, to the URL
 * handed to the caller. Most tests replace the storage client with a recording one and let the
 * test server answer the token request, while one runs the production client against a local HTTPS
 * server. The manager is a singleton, so the fixture exchanges its client before each test and
 * restores it afterwards. Replies arrive on the main loop, and the tests wait for them before
 * checking.
 */
#include "app/screens/upload/ImageType.h"
#include "app/screens/upload/ImageUploadClient.h"
#include "app/screens/upload/QiniuBL.h"
#include "app/screens/upload/QiniuManager.h"

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Settings.h"
#include "tests/core/EngineTestSupport.h"

#include <fstream>

using namespace platform;

namespace {

testsupport::CannedReply json(const std::string& body) {
    return testsupport::CannedReply(200, body, {{"Content-Type", "application/json"}});
}

// Stands in for the object storage: records each upload and answers on the
// main loop as the storage would.
class RecordingUploadClient : public ImageUploadClient {
public:
    struct Call {
        std::string data;
        std::string key;
        std::string token;
    };
    std::vector<Call> calls;
    // Read when putData is called, so it has to be set before the upload starts.
    bool storageAccepts = true;

    void putData(std::string data, const std::string& key, const std::string& token, Completion completion) override {
        calls.push_back({std::move(data), key, token});
        // Posting rather than calling keeps the completion from running inside putData, as a
        // caller of real storage would expect. The lambda copies what it needs because it outlives
        // the parameters, and it takes the current value of storageAccepts.
        MainLoop::shared().post([completion, key, ok = storageAccepts] { completion({ok, key, ok ? "" : "refused"}); });
    }
};

class UploadTest : public coretest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        QiniuManager::sharedInstance()->qiniuBL->setUploadClient(storage);
        picture = UIImage::imageWithColor(UIColor(0.2, 0.4, 0.6, 1), {16, 16});
    }
    void TearDown() override {
        // The singleton outlives the fixture; without this the next user of it would upload to the
        // recorder of a finished test.
        QiniuManager::sharedInstance()->qiniuBL->setUploadClient(HTTPImageUploadClient::shared());
        EngineTest::TearDown();
    }

    // Uploads through the manager and waits for the token reply.
    void upload(ImageType kind) {
        QiniuManager::sharedInstance()->upload(
            picture, "patient-7", kind, [this](const std::optional<std::string>& url) { results.push_back(url); });
        // Waits for the token reply only, so a test that expects no upload does not wait for one.
        settleAfterAnswers(1);
    }
    // The same, and waits for the upload.
    void uploadAndSettle(ImageType kind) {
        upload(kind);
        waitFor([this] { return !results.empty(); });
    }

    std::shared_ptr<RecordingUploadClient> storage = std::make_shared<RecordingUploadClient>();
    std::shared_ptr<UIImage> picture;
    // Distinguishes two outcomes: an element without a value means the caller was told of a
    // failure, an empty vector means the callback never ran.
    std::vector<std::optional<std::string>> results;
};

// The reply to the token request steers the rest: uptoken and imgName become the token and key of
// the upload, and imgUrl goes to the caller once the storage has accepted. The request itself
// carries the patient and the raw value of the image type, 4 for CERTIFICATE.
TEST_F(UploadTest, GrantedTokenUploadsUnderTheGrantedNameAndHandsBackTheUrl) {
    coretest::server().route(
        "GET", coretest::apiPath("/images/qiniu/upToken"),
        json(R"({"success":true,"uptoken":"tok-1","imgName":"head/7.jpg","imgUrl":"https://img.example/head/7.jpg"})"));
    uploadAndSettle(ImageType::CERTIFICATE);

    const auto requests = coretest::server().requestsTo(coretest::apiPath("/images/qiniu/upToken"));
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].queryValue("patientId"), "patient-7");
    EXPECT_EQ(requests[0].queryValue("type"), "4");
    ASSERT_EQ(storage->calls.size(), 1U);
    EXPECT_EQ(storage->calls[0].key, "head/7.jpg");
    EXPECT_EQ(storage->calls[0].token, "tok-1");
    // FF D8 is the start marker of a JPEG file, so the picture was encoded as one before it was
    // handed over.
    EXPECT_EQ(storage->calls[0].data.substr(0, 2), std::string("\xFF\xD8"));
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"https://img.example/head/7.jpg"}));
}

// A reply without uptoken does not stop the upload: it goes ahead with an empty token, and the
// failure reaches the caller as a missing URL although imgUrl was granted.
TEST_F(UploadTest, FailedUploadHandsBackNoUrl) {
    coretest::server().route("GET", coretest::apiPath("/images/qiniu/upToken"),
                             json(R"({"success":true,"imgName":"a.jpg","imgUrl":"https://img.example/a.jpg"})"));
    storage->storageAccepts = false;
    uploadAndSettle(ImageType::HEAD_IMG);
    ASSERT_EQ(storage->calls.size(), 1U);
    EXPECT_EQ(storage->calls[0].token, "");  // no token granted: the storage refuses it
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt}));
}

// The caller hears nothing of a token request that failed: its overlay goes
// with the refusal or with its own time-out.
TEST_F(UploadTest, RefusedOrLostTokenUploadsNothingAndCallsNothingBack) {
    // Two kinds of failure with different toasts: a reply that arrives with status 200 but says
    // success false, and an HTTP error whose body is not JSON.
    const std::vector<std::pair<testsupport::CannedReply, std::string>> cases = {
        {json(R"({"success":false,"error":500})"), "服务器内部错误"},
        {testsupport::CannedReply(503, "down"), "网络错误"},
    };
    for (const auto& [reply, toast] : cases) {
        SCOPED_TRACE(toast);
        coretest::server().route("GET", coretest::apiPath("/images/qiniu/upToken"), reply);
        // The count, the results and the window are renewed per case, so that neither an answer
        // nor a toast of the previous one can satisfy the checks.
        answeredBefore = coretest::server().answeredCount();
        results.clear();
        freshWindow();
        upload(ImageType::HEAD_IMG);
        EXPECT_TRUE(storage->calls.empty());
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(toastShown(toast));
    }
}

// Uses the layer below the manager directly. The type is a plain int that comes back unchanged
// with each report, which lets a delegate match a report to its request.
TEST_F(UploadTest, BusinessLogicReportsTheKeyAndTypeOfEachStep) {
    struct Recorder : QiniuBLDelegate {
        std::vector<std::string> calls;
        void getTokenFinished(const std::string& token, const std::string& name, const std::string& url,
                              int type) override {
            calls.push_back("token " + token + " " + name + " " + url + " " + std::to_string(type));
        }
        void uploadFinished(const std::string& key, int type, bool succeeded) override {
            calls.push_back("upload " + key + " " + std::to_string(type) + " " + (succeeded ? "stored" : "failed"));
        }
    };
    coretest::server().route("GET", coretest::apiPath("/images/qiniu/upToken"),
                             json(R"({"success":true,"uptoken":"t","imgName":"r.jpg","imgUrl":"u"})"));
    auto recorder = std::make_shared<Recorder>();
    auto bl = std::make_shared<QiniuBL>(storage);
    bl->setDelegate(recorder);
    bl->getToken("m-1", 5);
    settleAfterAnswers(1);
    bl->upload(*picture, "t", "r.jpg", 5);
    waitFor([&] { return recorder->calls.size() == 2; });
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"token t r.jpg u 5", "upload r.jpg 5 stored"}));

    // The storage is still set to accept, so this failure comes from the empty picture, and it is
    // reported through the same delegate call as a refusal.
    bl->upload(UIImage(), "t", "empty.jpg", 5);
    waitFor([&] { return recorder->calls.size() == 3; });
    EXPECT_EQ(recorder->calls.back(), "upload empty.jpg 5 failed");
}

TEST_F(UploadTest, ProductionClientPostsAMultipartFormToTheStorage) {
    // The storage asks for no client certificate.
    testsupport::HTTPSFixtureServer storageServer(testsupport::HTTPSFixtureServer::Options{false});
    storageServer.route("POST", "/upload", json(R"({"key":"k.jpg"})"));
    storageServer.route("POST", "/refuse", testsupport::CannedReply(401, "bad token"));
    // Rewrites the whole settings file, which is why the host of the test server has to be
    // repeated next to the upload URL. The reload makes the new values visible to the client.
    const auto useStorage = [&](const std::string& path) {
        std::ofstream(dataDirectory.path() / "settings.json")
            << R"({"HOST_RELEASE": "127.0.0.1:)" << coretest::server().port() << R"(", "IMAGE_UPLOAD_URL": ")"
            << storageServer.url(path) << R"("})";
        Settings::shared().reload();
    };
    // Contains a line break followed by two dashes, the way a multipart delimiter begins, to show
    // that such bytes in a picture are passed on unchanged.
    const std::string jpeg("\xFF\xD8jpeg\r\n--bytes", 14);

    useStorage("/upload");
    std::vector<UploadResult> outcomes;
    // One client serves all three uploads below. It picks up the changed settings between them, so
    // the URL is not fixed at construction.
    HTTPImageUploadClient client;
    client.putData(jpeg, "k.jpg", "tok", [&](const UploadResult& r) { outcomes.push_back(r); });
    // Ends the test on a time-out, before outcomes[0] would be read from an empty vector.
    ASSERT_TRUE(waitFor([&] { return outcomes.size() == 1; }));
    EXPECT_TRUE(outcomes[0].succeeded) << outcomes[0].error;
    EXPECT_EQ(outcomes[0].key, "k.jpg");
    const auto sent = storageServer.requestsTo("/upload").at(0);
    const std::string prefix = "multipart/form-data; boundary=";
    const std::string contentType = sent.header("Content-Type");
    ASSERT_EQ(contentType.rfind(prefix, 0), 0U);
    // The fixture server takes multipart forms apart without keeping them, so
    // the form itself is checked as the client builds it.
    const std::string boundary = contentType.substr(prefix.size());
    // Rebuilds the body with the boundary taken from the request that was sent. The parts come in
    // the order token, key, file, each opened by "--" and the boundary; the last delimiter has two
    // more dashes to close the form.
    EXPECT_EQ(HTTPImageUploadClient::multipartBody(boundary, jpeg, "k.jpg", "tok"),
              "--" + boundary + "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\ntok\r\n" + "--" + boundary +
                  "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nk.jpg\r\n" + "--" + boundary +
                  "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"k.jpg\"\r\n" +
                  "Content-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n--" + boundary + "--\r\n");
    // A boundary that occurred in the picture would end the file part too early.
    EXPECT_EQ(jpeg.find(boundary), std::string::npos);

    useStorage("/refuse");
    client.putData("x", "k.jpg", "expired", [&](const UploadResult& r) { outcomes.push_back(r); });
    ASSERT_TRUE(waitFor([&] { return outcomes.size() == 2; }));
    EXPECT_FALSE(outcomes[1].succeeded);

    // Without a storage URL nothing is sent and the upload fails.
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << coretest::server().port() << R"("})";
    Settings::shared().reload();
    client.putData("x", "k.jpg", "tok", [&](const UploadResult& r) { outcomes.push_back(r); });
    ASSERT_TRUE(waitFor([&] { return outcomes.size() == 3; }));
    EXPECT_FALSE(outcomes[2].succeeded);
}

TEST(UploadQualityTest, QualityIsThreeMebibytesOverTheFullSizeWithinZeroToOne) {
    struct Case {
        std::size_t bytes;
        double quality;
    };
    // The quality is 3 MiB divided by the full size, capped at 1: 6 MiB gives 3 / 6 = 0.5 and 12
    // MiB gives 0.25. Up to 3 MiB it stays 1, one byte more falls just below, and a size of 0
    // gives 1 instead of a division by zero.
    const Case cases[] = {
        {1 << 20, 1},     {3 << 20, 1}, {6 << 20, 0.5},
        {12 << 20, 0.25}, {0, 1},       {(3 << 20) + 1, 3.0 * (1 << 20) / ((3 << 20) + 1)},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(QiniuBL::jpegQuality(c.bytes), c.quality) << c.bytes;
}

TEST(UploadQualityTest, ImageTypesByRawValue) {
    EXPECT_EQ(imageTypeFromRawValue(1), ImageType::HEAD_IMG);
    EXPECT_EQ(imageTypeFromRawValue(4), ImageType::CERTIFICATE);
    // A number without an image type gives no value rather than some default type.
    EXPECT_EQ(imageTypeFromRawValue(2), std::nullopt);
    // The number goes to the server as the type parameter of the token request, so renumbering the
    // enum would change what is sent.
    EXPECT_EQ(static_cast<int>(ImageType::CERTIFICATE), 4);
}

}  // namespace
