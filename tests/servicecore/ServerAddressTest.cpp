// The server address list of the core: the file, the selection of each kind,
// a damaged file, the composite selection and the connector failover with
// the download of a newer list, the transfer orders; and, through the flat
// interface against the fake IM service, the IpTransfer and IpUpdate orders
// and a picture attachment sent and fetched back.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "IpTransfer.pb.h"
#include "IpUpdate.pb.h"
#include "media/RecordingMediaLayer.h"
#include "platform/foundation/Settings.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/ServerAddrFile.h"
#include "servicecore/source/servicecore.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/servicecore/ClientFixture.h"
#include "tools/sandbox/files/FileServer.h"

namespace {

// Builds address lists as text, hands them to the core as files and checks what the core chose,
// rewrote or downloaded. The tests of ServerAddressTest call a DravikCore directly, with the
// random choice pinned so that results are known. Those of ServerOrderClientTest go through
// KWBClient: the addresses are set, the login follows, and then orders or transfers start, whose
// results arrive later and are polled for or awaited as recorded callbacks. A file server in the
// same process gives out newer lists and keeps attachments; its port is known only once it runs,
// so lists naming it are built afterwards.
struct Server {
    const char* host;
    int port;
    int priority;  // -1: no element
};

// Writes one kind's servers in the order given. A negative priority leaves the element out, which
// lets a test tell a missing priority from a zero one. Names and hosts go in unescaped, so they
// must not hold characters special to XML.
std::string section(const char* name, std::initializer_list<Server> servers) {
    std::string text = std::string("<") + name + ">";
    for (const Server& server : servers) {
        text += "<server><host>" + std::string(server.host) + "</host><port>" + std::to_string(server.port) + "</port>";
        if (server.priority >= 0) text += "<priority>" + std::to_string(server.priority) + "</priority>";
        text += "</server>";
    }
    return text + "</" + name + ">";
}

// The text is the same for the same arguments, and tests rely on that: they compare a downloaded
// or rewritten file with a freshly built list byte for byte.
std::string listText(unsigned version, const std::string& sections) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ServerAddr version=\"" + std::to_string(version) + "\">" +
           sections + "</ServerAddr>\n";
}

// Reads in binary so that comparisons are exact. A file that cannot be opened gives an empty
// string, so a loop polling for a new content just goes round again.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The balancers announced through onChoiceLvsIP in order of arrival, so a test can count the
// choices as well as read them. An empty host stands for no balancer.
struct LvsChoices {
    std::mutex lock;
    std::vector<ChosenServer> chosen;
};

}  // namespace

// Works on a core of its own for each test, without a login to a service; where a test needs the
// logged-in state it sets the flags by hand.
class ServerAddressTest : public ::testing::Test {
protected:
    ServerAddressTest() {
        DravikCoreCallbacks callbacks;
        callbacks.onChoiceLvsIP = [this](const char* host, std::int32_t port) {
            std::lock_guard guard(lvs.lock);
            lvs.chosen.push_back({host, port});
        };
        core = std::make_unique<DravikCore>(callbacks, CallEnvironment{std::make_shared<RecordingMediaLayer>()});
        // The first candidate in key order, so that choices are known.
        core->addresses().proxyAddrMap().SetRandomNumber([](int) { return 1; });
    }

    // Replaces the list file and has the core read it. The stream is a temporary, so the file is
    // flushed and closed at the end of its statement, before the core opens it. Returns the core's
    // result: 0, or kServerFileUnreadable for a damaged file.
    int load(const std::string& text) {
        std::ofstream(list) << text;
        return core->addresses().dravik_core_set_ServerArr(list.c_str(), "3.0.4r");
    }
    // The connector the next login would go to; an empty host and port 0 mean none is chosen.
    ChosenServer connector() {
        ChosenServer chosen;
        core->serviceManage().ServiceAddress(chosen.host, chosen.port);
        return chosen;
    }

    foundation_test::DataDirectory data;
    // Initialised from data, so it must stay declared after it.
    std::filesystem::path list = data.path() / "ServerAddr.xml";
    LvsChoices lvs;
    // Declared last and so destroyed first: its callback writes to lvs, which has to be there as
    // long as the core is.
    std::unique_ptr<DravikCore> core;
};

// A fixed service address: the logins go to its connector with its SDK
// version, the transfers to its file server, and both join the list, an
// empty file server too.
TEST_F(ServerAddressTest, AServiceAddressIsAConnectorAndAFileServerOfTheList) {
    struct Case {
        const char* fileHost;
        int filePort;
    };
    for (const Case& c : {Case{"10.2.0.5", 8090}, Case{"", 0}}) {
        SCOPED_TRACE(c.fileHost);
        // Both rounds use one core, so the first round's entries must go, or the count of two
        // below would not hold in the second.
        core->addresses().proxyAddrMap().clear();
        ASSERT_EQ(core->setServiceAddress("3.0.4r", "10.0.0.5", 8000, c.fileHost, c.filePort), 0);
        EXPECT_EQ(connector().host, "10.0.0.5");
        EXPECT_EQ(connector().port, 8000);
        EXPECT_EQ(core->serviceManage().SdkVersion(), "3.0.4r");
        EXPECT_EQ(core->fileClient().FileServer().host, c.fileHost);
        EXPECT_EQ(core->fileClient().FileServer().port, c.filePort);
        const auto entries = core->addresses().proxyAddrMap().entries();
        EXPECT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries.count(proxy_addr_key(kServerConnector, "10.0.0.5", 8000)), 1u);
        // The empty file server has a key as well, made of its kind, an empty host and port 0.
        EXPECT_EQ(entries.count(proxy_addr_key(kServerFile, c.fileHost, static_cast<std::uint32_t>(c.filePort))), 1u);
    }

    // Without a load balancer in the list, choosing one announces none, and
    // the file client takes that as its download server first.
    core->fileClient().SetDownloadServer("10.1.0.9", 80);
    core->addresses().dravik_core_set_ServerArr_policy(1, kServerAnyKind);
    // One announcement in all: neither setServiceAddress call above announced a balancer.
    ASSERT_EQ(lvs.chosen.size(), 1u);
    EXPECT_EQ(lvs.chosen[0].host, "");
    EXPECT_EQ(core->fileClient().DownloadServer().host, "");
}

TEST_F(ServerAddressTest, EachKindIsChosenByItsPolicy) {
    // Priority 2 marks the preferred server, 1 a formerly preferred one, 0 an ordinary one. The
    // wanted connector and the wanted balancer both stand second in their sections, so taking the
    // first of the file would fail here.
    ASSERT_EQ(load(listText(7, section("Connector", {{"10.0.0.2", 8000, 0}, {"10.0.0.1", 8000, 2}}) +
                                   section("LVS", {{"10.1.0.2", 80, -1}, {"10.1.0.1", 80, 0}}) +
                                   section("FileServer", {{"10.2.0.1", 8090, 1}}))),
              0);
    EXPECT_EQ(connector().host, "10.0.0.1") << "the preferred connector";
    ASSERT_EQ(lvs.chosen.size(), 1u);
    EXPECT_EQ(lvs.chosen[0].host, "10.1.0.1") << "at random: the first in key order here";
    EXPECT_EQ(core->fileClient().FileServer().host, "") << "only formerly preferred file servers: none";
    EXPECT_EQ(core->fileClient().FileServer().port, 0);
    EXPECT_EQ(core->addresses().serverFileState().xmlVersion, 7u);
    // The directory is kept with its closing slash.
    EXPECT_EQ(core->addresses().serverFileState().fileDir, data.path().string() + "/");
    EXPECT_EQ(core->serviceManage().SdkVersion(), "3.0.4r");
}

// A damaged file: the list holds what was read before the damage, and no
// address is chosen from it; the connector is none until one is.
TEST_F(ServerAddressTest, ADamagedFileKeepsWhatWasReadAndChoosesNothing) {
    // Four servers but three entries, as the file server is given twice.
    const std::string good =
        listText(1, section("Connector", {{"10.0.0.1", 8000, 0}}) + section("LVS", {{"10.1.0.1", 80, 0}}) +
                        section("FileServer", {{"10.2.0.1", 8090, 0}, {"10.2.0.1", 8090, 0}}));
    // A good list goes first so that the cases below start with a chosen connector; otherwise an
    // empty one would prove nothing.
    ASSERT_EQ(load(good), 0);
    EXPECT_EQ(core->addresses().proxyAddrMap().size(), 3u) << "a repeated address is one entry";
    EXPECT_EQ(connector().host, "10.0.0.1");
    struct Case {
        const char* text;
        std::size_t entries;
        unsigned version;
    };
    // The order matters, since the cases share one core. The first is well-formed but names only a
    // connector, and still counts as damaged. In the second the server without a port is dropped
    // and the one before it stays. The third yields no version, so the 5 of the second case is
    // still there.
    const Case damaged[] = {
        {"<ServerAddr version=\"4\"><Connector><server><host>10.9.9.9</host><port>1</port></server></Connector>"
         "</ServerAddr>",
         1, 4},
        {"<ServerAddr version=\"5\"><Connector><server><host>10.9.9.8</host><port>1</port></server>"
         "<server><host>10.9.9.9</host></server></Connector></ServerAddr>",
         1, 5},
        {"not xml at all <", 0, 5},
    };
    for (const Case& c : damaged) {
        EXPECT_EQ(load(c.text), kServerFileUnreadable) << c.text;
        EXPECT_EQ(core->addresses().proxyAddrMap().size(), c.entries) << c.text;
        EXPECT_EQ(core->addresses().serverFileState().xmlVersion, c.version) << c.text;
        // Even where the damaged file left a connector in the list, it is not used.
        EXPECT_EQ(connector().host, "") << c.text;
        EXPECT_EQ(connector().port, 0) << c.text;
    }
    // An empty path is refused as a missing argument, a different result from an unreadable file.
    EXPECT_EQ(core->addresses().dravik_core_set_ServerArr("", "3.0.4r"), static_cast<int>(rvcode::MISSING_ARGUMENT));
}

TEST_F(ServerAddressTest, CompositeSelectionsTryEachConnectorOnce) {
    ASSERT_EQ(
        load(listText(0, section("Connector", {{"10.0.0.1", 1, 0}, {"10.0.0.2", 1, 0}, {"10.0.0.3", 1, 0}}) +
                             section("LVS", {{"10.1.0.1", 80, 0}}) + section("FileServer", {{"10.2.0.1", 8090, 0}}))),
        0);
    // The random number is pinned to 1, so three different hosts can only come from the map's
    // record of what was tried.
    std::set<std::string> chosen;
    for (int i = 0; i < 3; ++i) {
        ChosenServer next;
        ASSERT_EQ(core->addresses().proxyAddrMap().ProxyAddrMapCompositeSelect(next, kServerConnector), 0);
        chosen.insert(next.host);
    }
    EXPECT_EQ(chosen.size(), 3u);
    bool allTried = false;
    EXPECT_EQ(core->addresses().proxyAddrMap().ProxyAddrMapGetSelectStat(kServerConnector, allTried), 0);
    EXPECT_TRUE(allTried);
    ChosenServer fourth;
    // With all of them tried a further selection still succeeds; it is up to the caller to ask
    // ProxyAddrMapGetSelectStat. An unknown kind such as 9 is an error.
    EXPECT_EQ(core->addresses().proxyAddrMap().ProxyAddrMapCompositeSelect(fourth, kServerConnector), 0);
    EXPECT_EQ(core->addresses().proxyAddrMap().ProxyAddrMapCompositeSelect(fourth, 9), 171034);
}

TEST_F(ServerAddressTest, TransferOrdersJoinTheListAndRewriteTheFile) {
    const std::string original =
        listText(3, section("Connector", {{"10.0.0.1", 8000, 2}}) + section("LVS", {{"10.1.0.1", 80, 0}}) +
                        section("FileServer", {{"10.2.0.1", 8090, 2}}));
    ASSERT_EQ(load(original), 0);
    // The last argument is the kind, 3 for a file server and 1 for a connector. The one before it
    // says when a connector changes: 1 at once, 2 at the next re-login. The file client moves to
    // the new server right away even with 2.
    EXPECT_EQ(core->addresses().dravik_core_chang_connetcted_tcp("10.2.0.9", 8091, 2, 3), 0);
    EXPECT_EQ(core->fileClient().FileServer().host, "10.2.0.9");
    EXPECT_EQ(readFile(data.path() / "ServerAddr.xml.bak"), original) << "the old file stays as the backup";
    ServerAddrDocument written;
    // Reading the file back shows what was rewritten: the version stays 3, the new server is the
    // preferred one with 2, and the old one drops from 2 to 1.
    ASSERT_EQ(read_server_addr_file(list, ServerFileKind::Initial, "test", written), 0);
    EXPECT_EQ(written.version, 3u);
    EXPECT_EQ(written.entries.at(proxy_addr_key(kServerFile, "10.2.0.9", 8091)).priority, 2);
    EXPECT_EQ(written.entries.at(proxy_addr_key(kServerFile, "10.2.0.1", 8090)).priority, 1)
        << "the former preferred one";

    // A connector at the next re-login, and one at once.
    core->connection().dravik_core_set_login_requested(true);
    core->connection().dravik_core_set_auth_state(true);
    ASSERT_EQ(core->addresses().dravik_core_chang_connetcted_tcp("10.0.0.7", 8001, 2, 1), 0);
    EXPECT_EQ(connector().host, "10.0.0.1");
    ASSERT_EQ(core->connection().dravik_core_reinit_network(0), 0);
    EXPECT_EQ(connector().host, "10.0.0.7");
    core->connection().dravik_core_set_reg_state(2);
    // An order for at once goes where it says, whatever an earlier order
    // left for the next re-login.
    ASSERT_EQ(core->addresses().dravik_core_chang_connetcted_tcp("10.0.0.6", 8003, 2, 1), 0);
    ASSERT_EQ(core->addresses().dravik_core_chang_connetcted_tcp("10.0.0.8", 8002, 1, 1), 0);
    EXPECT_EQ(connector().host, "10.0.0.8");
    // Kind 4 is not reported as an error, so the result is 0 and only the list shows that nothing
    // was added.
    EXPECT_EQ(core->addresses().dravik_core_chang_connetcted_tcp("10.0.0.9", 1, 1, 4), 0);
    const auto entries = core->addresses().proxyAddrMap().entries();
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.second.host == "10.0.0.9"; }))
        << "another kind is ignored";
}

// A single machine may be the list's balancer and file server at one address.
TEST_F(ServerAddressTest, OneAddressOfTwoKindsIsAnEntryOfEachAndWritesBackWhole) {
    ASSERT_EQ(load(listText(5, section("Connector", {{"10.0.0.1", 8000, 0}}) + section("LVS", {{"10.1.0.1", 80, 0}}) +
                                   section("FileServer", {{"10.1.0.1", 80, 1}}))),
              0);
    const ProxyAddrMap& map = core->addresses().proxyAddrMap();
    EXPECT_EQ(map.countOfType(kServerLvs), 1u);
    EXPECT_EQ(map.countOfType(kServerFile), 1u);
    const auto copy = data.path() / "copy.xml";
    ASSERT_EQ(write_server_addr_file(copy.string(), 5, map.entries()), 0);
    ServerAddrDocument again;
    ASSERT_EQ(read_server_addr_file(copy.string(), ServerFileKind::Downloaded, "test", again), 0)
        << "the written file names a server of every kind";
    EXPECT_EQ(again.entries.size(), 3u);
}

// Every connector failed: the next one is chosen each time, and once all were
// tried a newer list comes from the file server and replaces the old one.
TEST_F(ServerAddressTest, FailoverMovesOnAndFetchesANewerList) {
    sandbox::FileServerOptions options;
    options.dataDirectory = data.path() / "server";
    sandbox::FileServer files(options);
    // Built after the server has started, because the list names its port.
    const std::string newer =
        listText(2, section("Connector", {{"10.5.0.1", 9000, 0}}) + section("LVS", {{"10.5.1.1", 80, 0}}) +
                        section("FileServer", {{"127.0.0.1", files.port(), 0}}));
    std::ofstream(options.dataDirectory / "ServerAddr.xml") << newer;
    // The download address comes from the settings and holds the port just taken, so the file is
    // written now and the shared settings are read again.
    std::ofstream(data.path() / "settings.json")
        << R"({"IM_SERVER_FILE_URL": "http://127.0.0.1:)" << files.port() << R"(/v1/Corp/tessaline/Download/Attach"})";
    platform::Settings::shared().reload();

    ASSERT_EQ(load(listText(1, section("Connector", {{"10.0.0.1", 1, 0}, {"10.0.0.2", 1, 0}}) +
                                   section("LVS", {{"10.1.0.1", 80, 0}}) +
                                   section("FileServer", {{"127.0.0.1", files.port(), 0}}))),
              0);
    // Two connectors, two failovers: a set, as only the visit to both matters and not the order.
    std::set<std::string> moved;
    for (int i = 0; i < 2; ++i) {
        core->addresses().dravik_core_connector_failover();
        moved.insert(connector().host);
    }
    EXPECT_EQ(moved, (std::set<std::string>{"10.0.0.1", "10.0.0.2"}));
    // While an untried connector is left, the file server is not asked.
    EXPECT_EQ(files.requestCount(), 0u);

    // The third failover finds both connectors tried and starts the download. It ends in the
    // background, so the test polls the version for up to 200 times 50 ms, ten seconds.
    core->addresses().dravik_core_connector_failover();
    for (int wait = 0; wait < 200 && core->addresses().serverFileState().xmlVersion != 2; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(core->addresses().serverFileState().xmlVersion, 2u);
    EXPECT_EQ(readFile(list), newer);
    // The download's temporary file must not stay behind beside the list.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "ServerAddr.xml.tmp"));
    EXPECT_EQ(core->addresses().proxyAddrMap().entries().count(proxy_addr_key(kServerConnector, "10.5.0.1", 9000)), 1u);
    // Had the lists been merged there would be six: three connectors, two balancers and the file
    // server common to both.
    EXPECT_EQ(core->addresses().proxyAddrMap().size(), 3u) << "the newer list alone";
}

// Through the flat interface and the fake IM service.
class ServerOrderClientTest : public ClientFixture {
protected:
    // The fixture of the client comes first, the file server after it; TearDown goes the other way
    // only in that the server is the last to stop, so it is there while the client closes.
    void SetUp() override {
        ClientFixture::SetUp();
        sandbox::FileServerOptions options;
        options.dataDirectory = data.path() / "server";
        files = std::make_unique<sandbox::FileServer>(options);
    }
    void TearDown() override {
        ClientFixture::TearDown();
        // Does nothing when a test has already stopped the server itself.
        files.reset();
    }
    // Everything points at this machine: the connector at the fake service, the other two kinds at
    // the file server. Lists differ only in their version, so comparing with fileList(n) tells
    // which one is in place. It needs a running file server for the port.
    std::string fileList(unsigned version) {
        return listText(version, section("Connector", {{"127.0.0.1", port, 0}}) +
                                     section("LVS", {{"127.0.0.1", files->port(), 0}}) +
                                     section("FileServer", {{"127.0.0.1", files->port(), 0}}));
    }

    foundation_test::DataDirectory data;
    std::unique_ptr<sandbox::FileServer> files;
};

TEST_F(ServerOrderClientTest, IpTransferAndIpUpdateOrdersChangeTheList) {
    const auto list = data.path() / "ServerAddr.xml";
    std::ofstream(list) << fileList(1);
    ASSERT_EQ(KWBClient::setServerAddrFile(list.c_str(), "3.0.4r"), 0);
    loginAndWait();

    IpTransferInner fileServer;
    fileServer.set_ipaddr("127.0.0.2");
    fileServer.set_ipport(8090);
    // The same number for a file server as in the direct calls above.
    fileServer.set_type(3);
    // The first argument is the message kind: 3 carries a transfer order, 8 below an update order.
    fake.pushMessage(3, fileServer);
    bool moved = false;
    // The order is carried out some time after the push, so the test looks again every 25 ms for
    // up to five seconds.
    for (int wait = 0; wait < 200 && !moved; ++wait) {
        moved = KWBClient::core()->fileClient().FileServer().host == "127.0.0.2";
        if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(moved);

    // The newer list must lie on the server before the order is pushed, since the order makes the
    // client fetch it.
    std::ofstream(data.path() / "server" / "ServerAddr.xml") << fileList(4);
    IpUpdateInner update;
    update.set_version(4);
    update.set_policy(2);
    update.set_url("http://127.0.0.1:" + std::to_string(files->port()) + "/v1/Corp/tessaline/Download/Attach");
    fake.pushMessage(8, update);
    const SlotCall downloaded =
        recorder().waitFor([](const SlotCall& call) { return call.slot == "onDownloadServerFile"; });
    EXPECT_EQ(downloaded.reason, 0u);
    EXPECT_EQ(readFile(list), fileList(4));
    const std::string backup = readFile(data.path() / "ServerAddr.xml.bak");
    EXPECT_NE(backup.find("127.0.0.2"), std::string::npos) << "the list the order rewrote";
}

// An address file that cannot be reached is asked for three times more, a
// second apart, and then left alone.
TEST_F(ServerOrderClientTest, AnUnreachableAddressFileIsTriedThreeTimesMore) {
    const auto list = data.path() / "ServerAddr.xml";
    // Kept now, because fileList() asks the file server for its port and the server is stopped
    // below.
    const std::string original = fileList(1);
    std::ofstream(list) << original;
    ASSERT_EQ(KWBClient::setServerAddrFile(list.c_str(), "3.0.4r"), 0);
    loginAndWait();
    // Taken before the stop, so that the order names a port where nothing listens any more.
    const int closedPort = files->port();
    files.reset();
    IpUpdateInner update;
    update.set_version(2);
    update.set_policy(2);
    update.set_url("http://127.0.0.1:" + std::to_string(closedPort) + "/v1/Corp/tessaline/Download/Attach");
    fake.pushMessage(8, update);
    auto downloads = [] { return recorder().count("onDownloadServerFile"); };
    // Four reports are due, the first attempt and three more; with a second between them they take
    // at least three seconds, and the loop allows ten.
    for (int wait = 0; wait < 400 && downloads() < 4; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(downloads(), 4u);
    for (const SlotCall& call : recorder().calls()) {
        if (call.slot == "onDownloadServerFile") EXPECT_EQ(call.reason, 171251u);
    }
    EXPECT_EQ(readFile(list), original);
}

// A private cloud named at run time: the download of the address list signs
// with its company id and password from then on; the settings stay.
TEST_F(ServerOrderClientTest, TransfersAfterSetPrivateCloudSignWithItsCredentials) {
    // A second file server that accepts another company than the settings name, so a download
    // succeeds or fails by the credentials it was signed with.
    sandbox::FileServerOptions options;
    options.dataDirectory = data.path() / "private";
    options.companyId = "pharmacyab";
    options.companyPassword = "abc123";
    sandbox::FileServer privateFiles(options);
    const auto list = data.path() / "ServerAddr.xml";
    std::ofstream(list) << fileList(1);
    ASSERT_EQ(KWBClient::setServerAddrFile(list.c_str(), "3.0.4r"), 0);
    loginAndWait();
    const std::string url =
        "http://127.0.0.1:" + std::to_string(privateFiles.port()) + "/v1/Corp/pharmacyab/Download/Attach";
    // Puts a list of this version on the private server, pushes the order for it and waits for the
    // report. The recorder is cleared first, or the wait would find the report of an earlier
    // order. A report also comes for a failed download, so callers check the file to see which it
    // was.
    auto order = [&](unsigned version) {
        std::ofstream(options.dataDirectory / "ServerAddr.xml") << fileList(version);
        IpUpdateInner update;
        update.set_version(version);
        update.set_policy(2);
        update.set_url(url);
        recorder().clear();
        fake.pushMessage(8, update);
        return recorder().waitFor([](const SlotCall& call) { return call.slot == "onDownloadServerFile"; });
    };

    ASSERT_EQ(order(2).slot, "onDownloadServerFile");
    EXPECT_EQ(readFile(list), fileList(1)) << "refused: signed with the settings' credentials";

    // Either text may be missing; the one that is given is not taken over alone.
    KWBClient::setPrivateCloud("pharmacyab", nullptr);
    KWBClient::setPrivateCloud(nullptr, "abc123");
    EXPECT_EQ(KWBClient::privateCloud().companyId, "tessaline") << "a missing text changes nothing";
    KWBClient::setPrivateCloud("", "");
    EXPECT_EQ(KWBClient::privateCloud().companyId, "") << "empty texts are given ones";
    KWBClient::setPrivateCloud("pharmacyab", "abc123");
    EXPECT_EQ(KWBClient::privateCloud().companyPassword, "abc123");
    ASSERT_EQ(order(3).slot, "onDownloadServerFile");
    EXPECT_EQ(readFile(list), fileList(3)) << "signed with the private cloud's credentials";
    // The new credentials are held apart from the settings, which still name the first company.
    EXPECT_EQ(platform::Settings::shared().string("IM_FILE_COMPANY_ID", "tessaline"), "tessaline");

    // A new core of the library signs with them too.
    ASSERT_EQ(KWBClient::unInitialize(), 0);
    ASSERT_EQ(KWBClient::initialize(&table), 0);
    EXPECT_EQ(KWBClient::core()->fileCredentials().current().companyId, "pharmacyab");
    // They outlive the core, so they are put back for the tests that run after this one.
    KWBClient::setPrivateCloud("tessaline", "tessaline-files");
}

// A newer list that asks for a re-login moves the connection only once the
// request in flight has its answer.
TEST_F(ServerOrderClientTest, ANewerListMovesTheConnectionOnceTheRequestInFlightIsAnswered) {
    const auto list = data.path() / "ServerAddr.xml";
    std::ofstream(list) << fileList(1);
    ASSERT_EQ(KWBClient::setServerAddrFile(list.c_str(), "3.0.4r"), 0);
    loginAndWait();
    // Counted before the order, so that a re-login shows as a higher number.
    const std::size_t loginsBefore = logins.logins().size();
    // 29 is the kind of request a text message goes out as; its reply is held back to keep it in
    // flight.
    fake.holdReplies(29);
    std::uint32_t sent = 0;
    ASSERT_EQ(KWBClient::sendTextMessage(&sent, 1, "clerk02", "in flight", nullptr, nullptr), 0);
    // The request must have reached the service before the order is pushed, or there would be
    // nothing in flight to wait for.
    ASSERT_TRUE(waitForRequestsOf(29, 1));

    std::ofstream(data.path() / "server" / "ServerAddr.xml") << fileList(4);
    IpUpdateInner update;
    update.set_version(4);
    // Policy 1 asks for a re-login; the other update tests use 2, which does not.
    update.set_policy(1);
    update.set_url("http://127.0.0.1:" + std::to_string(files->port()) + "/v1/Corp/tessaline/Download/Attach");
    fake.pushMessage(8, update);
    for (int wait = 0; wait < 400 && readFile(list) != fileList(4); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_EQ(readFile(list), fileList(4)) << "the newer list is in place";
    // The file is replaced at once, but the report and the re-login are held until the reply
    // comes.
    EXPECT_EQ(recorder().count("onDownloadServerFile"), 0u) << "its step waits for the request in flight";
    EXPECT_EQ(logins.logins().size(), loginsBefore);

    fake.releaseHeld();
    // Releasing the reply lets things run in order: the message is reported first, then the
    // download, then the connection moves.
    EXPECT_EQ(recorder().waitFor("onSendMessage", sent).reason, 200u);
    EXPECT_EQ(recorder().waitFor([](const SlotCall& call) { return call.slot == "onDownloadServerFile"; }).reason, 0u);
    ASSERT_TRUE(waitForRelogin()) << "then the connection moves";
    EXPECT_GT(logins.logins().size(), loginsBefore);
}

TEST_F(ServerOrderClientTest, APictureAttachmentGoesUpAndComesBackByteForByte) {
    ASSERT_EQ(KWBClient::setServiceAddress("3.0.4r", "127.0.0.1", port, "127.0.0.1", files->port()), 0);
    loginAndWait();  // an attachment is its sender's
    std::string picture(50000, '\0');
    // Runs through all byte values, as 7 is odd: 3, 10 and so on up to 255 at i = 36, then 6. Zero
    // bytes and line ends are among them, so a transfer treating the data as text would show.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7 + 3);
    const auto original = data.path() / "picture.jpg";
    std::ofstream(original, std::ios::binary) << picture;
    std::uint32_t up = 0;
    ASSERT_EQ(KWBClient::sendMediaMessage(&up, nullptr, "msg-uuid-1", "tessaline", "tessaline-files", original.c_str(),
                                          "clerk02", "", 4, 0, 1),
              0);
    const SlotCall uploaded = recorder().waitFor("onUploadFile", up, 20000);
    EXPECT_EQ(uploaded.reason, 0u);
    // For an upload this field of the recorded call carries the file's size.
    EXPECT_EQ(uploaded.version, 50000u);

    std::uint32_t down = 0;
    const auto copy = data.path() / "copy.jpg";
    ASSERT_EQ(KWBClient::downloadFile(&down, files->attachmentURL(kUser, "msg-uuid-1", "picture.jpg").c_str(),
                                      "msg-uuid-1", copy.c_str(), 0, 4),
              0);
    EXPECT_EQ(recorder().waitFor("onDownloadFile", down, 20000).reason, 0u);
    EXPECT_EQ(readFile(copy), picture);
    // Counts the upload and the download together, as the recorder is not cleared in between.
    EXPECT_GE(recorder().count("onFileProgress"), 10u);
}

TEST_F(ServerOrderClientTest, AFileMessageGoesUpCompressedAndComesBackWhole) {
    ASSERT_EQ(KWBClient::setServiceAddress("3.0.4r", "127.0.0.1", port, "127.0.0.1", files->port()), 0);
    loginAndWait();
    // One repeated letter packs very small, which makes the limit of 1000 bytes below a clear sign
    // of compression.
    const std::string text(40000, 'r');
    const auto original = data.path() / "report.txt";
    std::ofstream(original, std::ios::binary) << text;
    std::uint32_t up = 0;
    // Type 6 is the file message, sent compressed; the picture above went as 4.
    ASSERT_EQ(KWBClient::sendMediaMessage(&up, nullptr, "msg-uuid-2", "tessaline", "tessaline-files", original.c_str(),
                                          "clerk02", "", 6, 0, 1),
              0);
    EXPECT_EQ(recorder().waitFor("onUploadFile", up, 20000).reason, 0u);
    EXPECT_EQ(readFile(original), text) << "the original is back under its name";
    // The server's own copy is looked at: 40000 bytes were sent from the disk, and under 1000 are
    // stored.
    EXPECT_LT(std::filesystem::file_size(files->attachmentFile(kUser, "msg-uuid-2", "report.txt")), 1000u);

    std::uint32_t down = 0;
    const auto copy = data.path() / "copy.txt";
    // The same type 6 is given for the download, and the text comes back unpacked.
    ASSERT_EQ(KWBClient::downloadFile(&down, files->attachmentURL(kUser, "msg-uuid-2", "report.txt").c_str(),
                                      "msg-uuid-2", copy.c_str(), 0, 6),
              0);
    EXPECT_EQ(recorder().waitFor("onDownloadFile", down, 20000).reason, 0u);
    EXPECT_EQ(readFile(copy), text);
}
