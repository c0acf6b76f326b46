// The image loader against the HTTPS fixture server, with its caches in a
// directory of the test's own.

#include "platform/foundation/MainLoop.h"
#include "platform/net/ImageLoader.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/MainLoopWait.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

using platform::HTTPClient;
using platform::ImageData;
using platform::ImageLoader;
using platform::ImageOrigin;
using platform::MainLoop;
using testsupport::CannedReply;
using testsupport::HTTPSFixtureServer;
using testsupport::runMainLoopUntil;

namespace fs = std::filesystem;

namespace {

// Only the signature at the start is that of a PNG; what follows is not image data. The tests
// therefore rely on a loader that passes the bytes on without decoding the picture.
const std::string kPNG = std::string("\x89PNG\r\n\x1A\n", 8) + "pixels";
const std::string kJPEG = std::string("\xFF\xD8\xFF\xE0", 4) + "jfif";

struct Delivery {
    ImageOrigin origin;
    std::string bytes;
    bool operator==(const Delivery&) const = default;
};

// The members are built from top to bottom, each from those above it, and destroyed in reverse:
// the loader goes before its client, the client before the server, and the directory last. Keep
// this order when adding members.
class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.setVirtualClock(false);
        loop.reset();
        client.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
        server.route("GET", "/head.png", CannedReply(200, kPNG, {{"Content-Type", "image/png"}}));
        server.route("GET", "/other.jpg", CannedReply(200, kJPEG, {{"Content-Type", "image/jpeg"}}));
    }
    void TearDown() override { loop.reset(); }

    // A null image is recorded as an empty string, which is how a failed load appears in the
    // lists. The handler keeps a reference, so the vector must outlive the load.
    ImageLoader::Handler recordInto(std::vector<Delivery>& deliveries) {
        return [&deliveries](ImageOrigin origin, const ImageData& image) {
            deliveries.push_back({origin, image ? *image : std::string()});
        };
    }

    MainLoop& loop = MainLoop::shared();
    // One of its own: tests run side by side in separate processes.
    foundation_test::TemporaryDirectory cacheRoot;
    fs::path cacheDirectory = cacheRoot.path() / "images";
    HTTPSFixtureServer server{HTTPSFixtureServer::Options{false}};
    HTTPClient client{std::make_shared<platform::Reachability>()};
    ImageLoader loader{client, cacheDirectory};
    ImageData placeholder = std::make_shared<const std::string>("placeholder");
};

TEST_F(ImageLoaderTest, ShowsThePlaceholderThenTheImageAndCachesItInMemoryAndOnDisk) {
    // The loader needs only an object to tie the load to, so a shared integer stands in for a view
    // and its value does not matter.
    auto view = std::make_shared<int>(1);
    const std::string url = server.url("/head.png?size=large");
    std::vector<Delivery> first;
    loader.load(view, url, placeholder, recordInto(first));
    ASSERT_EQ(first.size(), 1u) << "the placeholder comes at once";
    EXPECT_EQ(first[0], (Delivery{ImageOrigin::Placeholder, "placeholder"}));
    ASSERT_TRUE(runMainLoopUntil([&] { return first.size() == 2; }));
    EXPECT_EQ(first[1], (Delivery{ImageOrigin::Network, kPNG}));
    EXPECT_FALSE(server.requestsTo("/head.png").at(0).clientCertificatePresented);

    // The file is named by a hash of the URL, never by its text.
    fs::path file = loader.cache().fileFor(url);
    // The name has 64 hexadecimal digits, so slashes, queries and long URLs cannot affect the
    // path.
    EXPECT_EQ(file.parent_path(), cacheDirectory);
    EXPECT_EQ(file.filename().string().size(), 64u);
    EXPECT_EQ(file.filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(fs::exists(file));

    std::vector<Delivery> again;
    loader.load(view, url, placeholder, recordInto(again));
    // A hit in memory is delivered within load() itself, before the loop runs, and the placeholder
    // is skipped.
    EXPECT_EQ(again, (std::vector<Delivery>{{ImageOrigin::MemoryCache, kPNG}}));

    // A temporary file that a writer killed mid-write left goes when the cache starts again.
    fs::path leftover = file;
    // The name follows the pattern of the cache's own temporary files, and it carries the number
    // of this very process, so a cleanup that spared files of living processes would leave it
    // there.
    leftover += ".tmp-" + std::to_string(::getpid()) + "-9";
    std::ofstream(leftover) << kPNG;
    // A second loader on the same directory starts with an empty memory cache, so what it delivers
    // without the network must come from disk.
    ImageLoader restarted(client, cacheDirectory);
    EXPECT_FALSE(fs::exists(leftover));
    std::vector<Delivery> fromDisk;
    restarted.load(view, url, nullptr, recordInto(fromDisk));
    EXPECT_EQ(fromDisk, (std::vector<Delivery>{{ImageOrigin::DiskCache, kPNG}}));
    // One request for all three loads shows that neither cache went back to the server.
    EXPECT_EQ(server.requestsTo("/head.png").size(), 1u);
}

TEST_F(ImageLoaderTest, ALaterRequestForTheSameTargetWins) {
    server.route("GET", "/slow.png", CannedReply(200, kPNG).heldUntilReleased());
    auto view = std::make_shared<int>(1);
    std::vector<Delivery> earlier, later;
    loader.load(view, server.url("/slow.png"), nullptr, recordInto(earlier));
    // Makes sure the first download is under way at the server, so that the second load has
    // something to cancel.
    ASSERT_TRUE(runMainLoopUntil([&] { return server.heldCount() == 1; }));
    loader.load(view, server.url("/other.jpg"), nullptr, recordInto(later));
    ASSERT_TRUE(runMainLoopUntil([&] { return later.size() == 1; }));
    EXPECT_EQ(client.operationCount(), 0u) << "the earlier download was cancelled";
    server.releaseHeld();
    // Gives a late reply to the first request the chance to arrive. With no placeholder passed,
    // the earlier list must stay empty.
    loop.runUntilIdle();
    EXPECT_EQ(later, (std::vector<Delivery>{{ImageOrigin::Network, kJPEG}}));
    EXPECT_TRUE(earlier.empty());
}

TEST_F(ImageLoaderTest, TargetsAskingForOneURLShareOneDownload) {
    server.route("GET", "/shared.png", CannedReply(200, kPNG).heldUntilReleased());
    auto cell1 = std::make_shared<int>(1), cell2 = std::make_shared<int>(2), cell3 = std::make_shared<int>(3);
    std::vector<Delivery> first, second, third;
    loader.load(cell1, server.url("/shared.png"), nullptr, recordInto(first));
    loader.load(cell2, server.url("/shared.png"), nullptr, recordInto(second));
    loader.load(cell3, server.url("/shared.png"), nullptr, recordInto(third));
    ASSERT_TRUE(runMainLoopUntil([&] { return server.heldCount() == 1; }));
    // The first cell moves on to another image: the shared download goes on for the others.
    loader.load(cell1, server.url("/other.jpg"), nullptr, recordInto(first));
    // The target is named by its plain address. With the first cell gone elsewhere and the third
    // cancelled, only the second still waits, and that must be enough to keep the download alive.
    loader.cancel(cell3.get());
    server.releaseHeld();
    ASSERT_TRUE(runMainLoopUntil([&] { return second.size() == 1 && first.size() == 1; }));
    EXPECT_EQ(first, (std::vector<Delivery>{{ImageOrigin::Network, kJPEG}}));
    EXPECT_EQ(second, (std::vector<Delivery>{{ImageOrigin::Network, kPNG}}));
    EXPECT_TRUE(third.empty());
    EXPECT_EQ(server.requestsTo("/shared.png").size(), 1u);
}

TEST_F(ImageLoaderTest, ATargetThatIsGoneGetsNothing) {
    auto view = std::make_shared<int>(1);
    std::vector<Delivery> deliveries;
    loader.load(view, server.url("/head.png"), nullptr, recordInto(deliveries));
    // Drops the only strong reference before the loop has run. The loader must hold its target
    // weakly, since a shared pointer of its own would keep it alive and let the handler run.
    view.reset();
    ASSERT_TRUE(runMainLoopUntil([&] { return client.operationCount() == 0; }));
    loop.runUntilIdle();
    EXPECT_TRUE(deliveries.empty());
}

TEST_F(ImageLoaderTest, FailuresLeaveThePlaceholderAndCacheNothing) {
    // Succeeds with status 200 but brings a web page, so a good status alone must not make the
    // loader accept or cache the body.
    server.route("GET", "/page.png", CannedReply(200, "<html>login</html>", {{"Content-Type", "text/html"}}));
    server.route("GET", "/missing.png", CannedReply(404, "none"));
    const std::string urls[] = {server.url("/page.png"), server.url("/missing.png"), "", "not a url",
                                "ftp://host/a.png"};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        auto view = std::make_shared<int>(1);
        std::vector<Delivery> deliveries;
        loader.load(view, url, placeholder, recordInto(deliveries));
        // Both deliveries are expected for each URL, even for the empty and malformed ones: the
        // placeholder first, then the failure with no image.
        ASSERT_TRUE(runMainLoopUntil([&] { return deliveries.size() == 2; }));
        EXPECT_EQ(deliveries[0], (Delivery{ImageOrigin::Placeholder, "placeholder"}));
        EXPECT_EQ(deliveries[1], (Delivery{ImageOrigin::Failed, ""}));
        // A failed load must leave nothing on disk or in memory, or the next load would show the
        // bad reply as a cached image.
        EXPECT_FALSE(fs::exists(loader.cache().fileFor(url)));
        EXPECT_FALSE(loader.cache().memoryImage(url));
    }
}

}  // namespace
