// The session description model: its text form, the attribute parsers and
// the copy rules of connections, attributes and media.

#include <gtest/gtest.h>

#include <string>

#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

std::string lines(const SdpMedia& media) {
    std::string out;
    media.encode(out);
    return out;
}

TEST(SdpModelTest, TextFormStaysEmptyUntilFilled) {
    SdpSession session;
    EXPECT_EQ(session.encode(), "");
    // Setting the version marks the session as filled even though the value is 0. The other lines
    // then appear with their defaults.
    session.setVersion(0);
    const std::string id = std::to_string(session.getSessionId());
    // A new session already holds one time entry, whose start is read back because it depends on
    // the clock.
    const std::string start = session.getTimes().front().getStartTime();
    EXPECT_EQ(session.encode(), "v=0\r\no=- " + id + " 0 IN IP4 0.0.0.0\r\ns=\r\nt=" + start + " 0\r\n");
    // Such a number is beyond a signed 32-bit integer, which ends at 2147483647.
    EXPECT_GT(session.getSessionId(), 3900000000u) << "seconds since 1900";
    session.clearTimes();
    EXPECT_EQ(session.encode(), "") << "clearing the times clears the filled flag";
}

TEST(SdpModelTest, SessionLinesComeInTheirOrder) {
    SdpSession session;
    session.setUserName("alice");
    session.setSessionId(7);
    session.setVersion(9);
    session.setAddress("10.0.0.1");
    session.setSessionName("call");
    session.setInformation("info");
    session.setUri("http://x");
    session.addEmail("a@b");
    session.addPhone("+1");
    SdpConnection connection;
    connection.setUnicast("10.0.0.2");
    session.setConnection(connection);
    session.setBandwidth({SdpBandwidthModifier_CT, 128});
    // Removes the time entry a new session starts with, or its t= line would come out as well.
    // This also clears the filled flag, so the setters that follow are what make the session
    // printable again.
    session.clearTimes();
    SdpTime time;
    time.setStartTime("1");
    time.setStopTime("2");
    time.addRepeat(SdpTimeRepeat("7d", "1h", {"0", "25h"}));
    session.addTime(time);
    // Both adjustments are joined into a single z= line, unlike repeats, which get an r= line
    // below their time.
    session.addZoneAdjustment({"100", "-1h"});
    session.addZoneAdjustment({"200", "0"});
    // The prompt method prints no key text, so "ignored" must not appear in the output.
    session.setKey({SdpKeyMethod_Prompt, "ignored"});
    SdpAttributes attributes;
    attributes.setSendOnly();
    attributes.setAttribute("tool:x");
    session.setAttributes(attributes);
    EXPECT_EQ(session.encode(),
              "v=0\r\no=alice 7 9 IN IP4 10.0.0.1\r\ns=call\r\ni=info\r\nu=http://x\r\ne=a@b\r\np=+1\r\n"
              "c=IN IP4 10.0.0.2\r\nb=CT:128\r\nt=1 2\r\nr=7d 1h 0 25h\r\nz=100 -1h 200 0\r\nk=prompt\r\n"
              "a=sendonly\r\na=tool:x\r\n");
}

TEST(SdpModelTest, MediaLinesShowPortsFormatsAndAttributes) {
    SdpMedia media;
    // A new media already lists format 0, so the list is emptied before the test adds its own.
    media.clearFormatList();
    media.setPort(4000);
    media.addFormat(0);
    MediaAttributes attributes;
    SdpRtpMapAttribute pcmu;
    pcmu.setPayloadType(0);
    pcmu.setEncodingName("PCMU");
    pcmu.setClockRate(8000);
    attributes.addmap(pcmu);
    SdpRtpMapAttribute amr;
    amr.setPayloadType(97);
    amr.setEncodingName("AMR");
    amr.setClockRate(8000);
    // Encoding parameters are printed only when set: AMR gives AMR/8000/1, while PCMU above ends
    // after its clock rate.
    amr.setEncodingParameters(1);
    attributes.addmap(amr);
    attributes.setRecvOnly();
    // The expected text still has a=recvonly as its only direction line, although sendrecv is set
    // later.
    attributes.setSendRecv();
    // An attribute with an empty value keeps its colon and prints as a=ptime:.
    attributes.addValueAttribute({"ptime", ""});
    media.setMediaAttributes(attributes);
    EXPECT_EQ(lines(media),
              "m=audio 4000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:97 AMR/8000/1\r\na=recvonly\r\na=ptime:\r\n");

    SdpMedia odd;
    odd.setNumberOfPorts(2);
    odd.setTransport(SdpTransport_UDP);  // port -1: refused
    EXPECT_EQ(lines(odd), "m=audio -1/2 RTP/AVP 0\r\n");
}

TEST(SdpModelTest, TransportNeedsAFittingPort) {
    // One attempt to change the transport: the transport held before, the port in force, the
    // transport asked for and the one held afterwards.
    struct Case {
        int from;
        int port;
        int transport;
        int expected;
    };
    constexpr int kAvp = SdpTransport_RTPAVP;
    constexpr int kUdp = SdpTransport_UDP;
    // RTP/AVP needs an even port of at least 1024: 5002 is taken, while 5001, 0 and 1022 are
    // refused. UDP also takes odd ports, such as 5001, but not 1023 or 70000. A refused change
    // raises no error and leaves the former transport in place.
    for (Case c : {Case{kUdp, 5001, kAvp, kUdp}, Case{kUdp, 0, kAvp, kUdp}, Case{kUdp, 5002, kAvp, kAvp},
                   Case{kUdp, 1022, kAvp, kUdp}, Case{kAvp, 5001, kUdp, kUdp}, Case{kAvp, 70000, kUdp, kAvp},
                   Case{kAvp, 1024, kUdp, kUdp}, Case{kAvp, 1023, kUdp, kAvp}}) {
        SdpMedia media;
        // Port 5000 fits both transports, so the starting transport is accepted whichever it is.
        // The port under test is set only after that.
        media.setPort(5000);
        media.setTransport(c.from);
        media.setPort(c.port);
        media.setTransport(c.transport);
        EXPECT_EQ(media.getTransport(), c.expected) << c.port << " " << c.transport;
    }
}

TEST(SdpModelTest, ConnectionsPrintUnicastOrMulticast) {
    SdpConnection connection;
    connection.setUnicast("192.168.1.5");
    // Once a multicast address is set, it is printed in place of the unicast one. An address count
    // of 0 is left out, while the 3 below is added after the time to live.
    connection.setMulticast({"224.2.1.1", 127, 0});
    std::string out;
    connection.encode(out);
    EXPECT_EQ(out, "c=IN IP4 224.2.1.1/127\r\n");
    connection.setMulticast({"224.2.1.1", 127, 3});
    out.clear();
    connection.encode(out);
    EXPECT_EQ(out, "c=IN IP4 224.2.1.1/127/3\r\n");

    SdpConnection target;
    target.setUnicast("10.1.1.1");
    target = connection;
    EXPECT_TRUE(target.getMulticast());
    EXPECT_EQ(target.getUnicast(), "10.1.1.1") << "a multicast source keeps the own unicast text";
    SdpConnection plain;
    plain.setUnicast("10.2.2.2");
    // A unicast source replaces the unicast text and switches multicast off again.
    target = plain;
    EXPECT_FALSE(target.getMulticast());
    EXPECT_EQ(target.getUnicast(), "10.2.2.2");
}

TEST(SdpModelTest, AttributeTextsAreParsed) {
    SdpAttributes attributes;
    // Six texts give three value attributes. The split is at the first colon, so "a:b:c" becomes a
    // and b:c, and "x:" keeps an empty value. "sendonly" sets the direction instead, and "foo" and
    // the empty text add nothing.
    attributes.setAttribute("rtcp-fb:96 nack");
    attributes.setAttribute("a:b:c");
    attributes.setAttribute("sendonly");
    attributes.setAttribute("foo");
    attributes.setAttribute("");
    attributes.setAttribute("x:");
    ASSERT_EQ(attributes.getValueAttributes().size(), 3u);
    EXPECT_EQ(attributes.getValueAttributes()[0].getName(), "rtcp-fb");
    EXPECT_EQ(attributes.getValueAttributes()[0].getValue(), "96 nack");
    EXPECT_EQ(attributes.getValueAttributes()[1].getName(), "a");
    EXPECT_EQ(attributes.getValueAttributes()[1].getValue(), "b:c");
    EXPECT_EQ(attributes.getValueAttributes()[2].getValue(), "");
    EXPECT_TRUE(attributes.isSendOnly());
    EXPECT_FALSE(attributes.isSendRecv() || attributes.isRecvOnly() || attributes.isInactive());

    const std::string huge(10000, 'v');
    attributes.setAttribute("fmtp:" + huge);
    EXPECT_EQ(attributes.getValueAttributes().back().getValue(), huge) << "no fixed field cuts a value";
}

TEST(SdpModelTest, RtpMapTextsAreParsedOrRefused) {
    MediaAttributes attributes;
    attributes.decode("rtpmap:97 AMR/8000/1");
    // Text after the blank is ignored, so the encoding parameters stay 0. In the next line "x" is
    // no number and there is no clock rate, so payload type and rate are both 0.
    attributes.decode("rtpmap:18 G729/8000 extra");
    attributes.decode("rtpmap:x ilbc");
    ASSERT_EQ(attributes.getmap().size(), 3u);
    EXPECT_EQ(attributes.getmap()[0].getPayloadType(), 97);
    EXPECT_EQ(attributes.getmap()[0].getEncodingName(), "AMR");
    EXPECT_EQ(attributes.getmap()[0].getClockRate(), 8000);
    EXPECT_EQ(attributes.getmap()[0].getEncodingParameters(), 1);
    EXPECT_EQ(attributes.getmap()[1].getEncodingParameters(), 0);
    EXPECT_EQ(attributes.getmap()[2].getPayloadType(), 0);
    EXPECT_EQ(attributes.getmap()[2].getClockRate(), 0);

    // A text is refused when no encoding name follows the marker. In the last one the marker is
    // found behind "fmtp:", with nothing after it.
    for (const char* refused : {"rtpmap:96", "rtpmap:", "fmtp:rtpmap:"}) {
        try {
            attributes.decode(refused);
            ADD_FAILURE() << refused << " was taken";
        } catch (const SdpExceptions& error) {
            EXPECT_EQ(error.getType(), SDPErrorType_MalformedAttribute) << refused;
        }
    }
    EXPECT_EQ(attributes.getmap().size(), 3u) << "a refused text changes nothing";
    EXPECT_TRUE(attributes.getValueAttributes().empty());
    attributes.decode("x-rtpmap:1 y/2");
    ASSERT_EQ(attributes.getmap().size(), 4u) << "\"rtpmap:\" is looked for anywhere";
    EXPECT_EQ(attributes.getmap()[3].getEncodingName(), "y");
    attributes.decode("inactive");
    EXPECT_TRUE(attributes.isInactive());

    SdpRtpMapAttribute longName;
    // The encoding name is cut to 255 characters, whereas the values of plain attributes are kept
    // in full.
    longName.setEncodingName(std::string(300, 'n'));
    EXPECT_EQ(longName.getEncodingName().size(), 255u);
}

TEST(SdpModelTest, MediaAttributesKeepTheirRtpMapsForAnEmptySource) {
    MediaAttributes target;
    target.decode("rtpmap:0 PCMU/8000");
    target.setAttribute("old:1");
    MediaAttributes source;
    source.setSendRecv();
    source.setAttribute("new:2");
    // The source has no rtpmap, so the target keeps its PCMU entry, while its value attributes and
    // direction are replaced. With a PCMA entry in the source, the second assignment replaces the
    // map too.
    target = source;
    ASSERT_EQ(target.getmap().size(), 1u);
    ASSERT_EQ(target.getValueAttributes().size(), 1u);
    EXPECT_EQ(target.getValueAttributes()[0].getName(), "new");
    EXPECT_TRUE(target.isSendRecv());
    source.decode("rtpmap:8 PCMA/8000");
    target = source;
    ASSERT_EQ(target.getmap().size(), 1u);
    EXPECT_EQ(target.getmap()[0].getEncodingName(), "PCMA");
}

TEST(SdpModelTest, FormatsAreRecordedAsTextsAndNumbers) {
    SdpMedia media;
    EXPECT_EQ(media.getFormatList(), std::vector<int>{0});
    media.clearFormatList();
    // Every format is kept as text, but a number is recorded only if the text starts with one:
    // "abc" gives none, " -5x" gives -5, and the long one is held at 2147483647. Four texts thus
    // face three numbers, so an index into one list does not fit the other.
    media.addFormat("abc");
    media.addFormat(96);
    media.addFormat(" -5x");
    media.addFormat("99999999999999999999");
    EXPECT_EQ(media.getStringFormatList(), (std::vector<std::string>{"abc", "96", " -5x", "99999999999999999999"}));
    EXPECT_EQ(media.getFormatList(), (std::vector<int>{96, -5, 2147483647}));
    media.setMediaTypeString("video");
    EXPECT_EQ(media.getMediaType(), SdpMediaKind_Video);
    // Media type names are matched by case, so "Video" is unknown although "video" is not.
    media.setMediaTypeString("Video");
    EXPECT_EQ(media.getMediaType(), SdpMediaKind_Unknown);
    media.setMediaType(SdpMediaKind_Audio);
    EXPECT_EQ(media.getMediaTypeString(), "audio");
}

TEST(SdpModelTest, MediaCopiesAreDeepAndDropMissingParts) {
    SdpMedia source;
    SdpConnection connection;
    connection.setUnicast("10.0.0.9");
    source.setConnection(connection);
    MediaAttributes attributes;
    attributes.decode("rtpmap:0 PCMU/8000");
    source.setMediaAttributes(attributes);
    SdpMedia copy = source;
    // Changing the source after the copy shows that the copy owns its parts: it still has one
    // rtpmap entry.
    source.setMediaAttributes(MediaAttributes());
    ASSERT_NE(copy.getConnection(), nullptr);
    EXPECT_EQ(copy.getConnection()->getUnicast(), "10.0.0.9");
    EXPECT_EQ(copy.getMediaAttributes()->getmap().size(), 1u);
    SdpMedia bare;
    // Assigning from a media without these parts removes them from the target, so both getters
    // must return null and not the former values.
    copy = bare;
    EXPECT_EQ(copy.getConnection(), nullptr);
    EXPECT_EQ(copy.getMediaAttributes(), nullptr);
}

TEST(SdpModelTest, LeadingNumbersAreHeldWithinTheirBounds) {
    // Reads the number at the start of a text, after blanks and a sign, and moves it to the
    // nearest bound when it lies outside: -3 becomes 0, and +12 becomes 5 between -5 and 5. A text
    // without a leading number gives nullopt, which callers can tell apart from a real 0.
    EXPECT_EQ(leadingNumber("175486", 0, UINT32_MAX), 175486);
    EXPECT_EQ(leadingNumber("486 busy", 0, UINT32_MAX), 486);
    EXPECT_EQ(leadingNumber("abc", 0, UINT32_MAX), std::nullopt);
    EXPECT_EQ(leadingNumber("", 0, UINT32_MAX), std::nullopt);
    EXPECT_EQ(leadingNumber("99999999999999999999999", 0, 65535), 65535);
    EXPECT_EQ(leadingNumber("-3", 0, 65535), 0);
    EXPECT_EQ(leadingNumber("  +12", -5, 5), 5);
}

}  // namespace
