// The address book: an entry's index letter, contacts.vcf read into entries
// (names, photos, numbers; damaged cards and files), and the reader's cache,
// grouping and look-up by number over the data directory's file.

#include "messaging/AddressBookManager.h"
#include "messaging/AddressBookReader.h"
#include "messaging/groups/AddressBook.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIImage.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gmock/gmock.h>

#include <fstream>

namespace {

// A 1 x 1 PNG picture.
const char* const kPhoto =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// Keeps the entries' order, so one ElementsAre check covers both which names were read and their
// sequence.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<AddressBook>>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry->name());
    return names;
}

// Joins each label and number with a colon. A TEL line without a type has an empty label, so it
// comes out as ":920001".
std::vector<std::string> numbersOf(const AddressBook& entry) {
    std::vector<std::string> numbers;
    for (const auto& phone : entry.phones) numbers.push_back(phone.label + ":" + phone.number);
    return numbers;
}

// A Chinese name is indexed by the first letter of its pinyin, a Latin one by its first letter in
// upper case. A name that starts with a digit or a plus sign, or is empty, goes under "#", even
// when Chinese characters follow.
TEST(AddressBookTest, TheIndexLetterFollowsTheName) {
    struct Case {
        std::string name;
        std::string letter;
    };
    for (const Case& c : {Case{"张三", "Z"}, Case{"李四", "L"}, Case{"amy", "A"}, Case{"Zoe Li", "Z"},
                          Case{"3号床王五", "#"}, Case{"+86 王", "#"}, Case{"", "#"}}) {
        AddressBook entry;
        entry.setName(c.name);
        EXPECT_EQ(entry.firstLetter(), c.letter) << c.name;
    }
    // The letter must be right before any name is set ("#") and must follow a later change: the
    // second setName moves this entry from Z to W. An entry without phones answers firstPhone with
    // an empty string.
    AddressBook renamed;
    EXPECT_EQ(renamed.firstLetter(), "#");
    renamed.setName("张三");
    renamed.setName("王五");
    EXPECT_EQ(renamed.firstLetter(), "W");
    EXPECT_EQ(renamed.firstPhone(), "");
}

// Gives each test a data directory of its own. The default file name is the one the manager looks
// for there, so a plain write(text) also feeds the manager tests further down.
class AddressBookFileTest : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& text, const std::string& name = "contacts.vcf") {
        const auto file = directory.path() / name;
        // Binary mode keeps the \r\n and \n endings exactly as the test spells them. The temporary
        // stream closes at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    foundation_test::DataDirectory directory;
};

TEST_F(AddressBookFileTest, CardsBecomeEntriesWithNamesPhotosAndNumbers) {
    // Four cards, each read a different way: version 2.1 with \r\n endings, version 3.0 with \n
    // endings and a type list, a quoted-printable name, and a card with a number but no name.
    const auto file = write(std::string("BEGIN:VCARD\r\nVERSION:2.1\r\nN:张;三\r\nFN:张三\r\nTEL;CELL:13800000001\r\n"
                                        "TEL;WORK;VOICE:010-1234\r\nTEL;CELL:13800000011\r\nPHOTO;ENCODING=BASE64;TYPE=PNG:") +
                            kPhoto +
                            "\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\nVERSION:3.0\nN:Smith;John;;;\nTEL;TYPE=HOME,VOICE:555 1234\n"
                            "PHOTO;ENCODING=b;TYPE=PNG:" +
                            kPhoto +
                            "\nEND:VCARD\n"
                            "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E;=E5=9B=9B\n"
                            "TEL:920001\nEND:VCARD\n"
                            "BEGIN:VCARD\nVERSION:3.0\nTEL;TYPE=CELL:13900000009\nEND:VCARD\n");
    const auto entries = readAddressBookFile(file);
    // Latin name parts are turned round and spaced (Smith;John gives "John Smith"), while Chinese
    // parts are joined as they stand: =E6=9D=8E;=E5=9B=9B decodes to 李 and 四, giving "李四". The
    // card without a name is called by its number, which is why its letter is "#" below.
    EXPECT_THAT(namesOf(entries), testing::ElementsAre("张三", "John Smith", "李四", "13900000009"));
    ASSERT_EQ(entries.size(), 4u);
    // Two numbers under one label are both kept, in the card's order.
    EXPECT_THAT(numbersOf(*entries[0]),
                testing::ElementsAre("CELL:13800000001", "WORK:010-1234", "CELL:13800000011"));
    EXPECT_EQ(entries[0]->firstPhone(), "13800000001");
    EXPECT_EQ(entries[0]->firstLetter(), "Z");
    ASSERT_TRUE(entries[0]->head);
    EXPECT_EQ(entries[0]->head->size().width, 1);
    // VOICE is not taken as a label: "TYPE=HOME,VOICE" leaves HOME here, as "WORK;VOICE" left WORK
    // in the first card.
    EXPECT_THAT(numbersOf(*entries[1]), testing::ElementsAre("HOME:555 1234"));
    ASSERT_TRUE(entries[1]->head);
    EXPECT_THAT(numbersOf(*entries[2]), testing::ElementsAre(":920001"));
    EXPECT_FALSE(entries[2]->head);
    EXPECT_EQ(entries[2]->firstLetter(), "L");
    EXPECT_EQ(entries[3]->firstLetter(), "#");
}

// A bad line costs only itself, and a card is kept as long as a name or number can be read from
// it. The reader must return normally for every text in the table.
TEST_F(AddressBookFileTest, DamagedCardsAndFilesGiveWhatCanBeRead) {
    struct Case {
        std::string what;
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"not a card", "hello world\nthis is not\n", {}},
        {"neither name nor number",
         "BEGIN:VCARD\nNOTE:nothing\nEND:VCARD\nBEGIN:VCARD\nFN:B\nTEL:2\nEND:VCARD\n",
         {"B"}},
        {"line without a colon", "BEGIN:VCARD\ngarbage line\nFN:Broken\nTEL:3\nEND:VCARD\n", {"Broken"}},
        {"photo that is no picture",
         "BEGIN:VCARD\nPHOTO;ENCODING=BASE64;TYPE=PNG:@@@notbase64\nFN:C\nEND:VCARD\n",
         {"C"}},
        {"missing end", "BEGIN:VCARD\nFN:NoEnd\nTEL:1\n", {"NoEnd"}},
        {"calendar", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:x\nEND:VEVENT\nEND:VCALENDAR\n", {}},
        {"empty number", "BEGIN:VCARD\nFN:D\nTEL:\nTEL: 4 \nEND:VCARD\n", {"D"}},
        // Lines that crash the vCard library when handed to it.
        {"bare begin", "BEGIN:", {}},
        {"empty group names", "BEGIN:VCARD\nFN:E\n.B:1\nA..B:2\nOS.BEGIN:VCARD\nEND:VCARD\n", {"E"}},
        {"padding inside base64",
         "BEGIN:VCARD\nFN:F\nPHOTO;ENCODING=BASE64:V======R\nBASE64;PE=P:.R:2\nEND:VCARD\n",
         {"F"}},
        {"quoted-printable soft break", "BEGIN:VCARD\nFN:G\nQUOTED-PRINTABLE:=\n.\nEND:VCARD\n", {"G"}},
        {"lone carriage return", "BEGIN:VCARD\nFN:H\nN;CHARSET=UTF-8:a\rb\nEND:VCARD\n", {"H"}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same contacts.vcf, since opening the stream for output empties
        // the file first.
        const auto entries = readAddressBookFile(write(c.text));
        EXPECT_EQ(namesOf(entries), c.names) << c.what;
        // No case holds a decodable picture, so a head on any entry would mean that damaged photo
        // data was accepted.
        for (const auto& entry : entries) EXPECT_FALSE(entry->head) << c.what;
    }
    // The "empty number" card once more, this time for its numbers: the blank TEL is dropped and "
    // 4 " is trimmed, which leaves the single entry ":4".
    const auto numbers = readAddressBookFile(write("BEGIN:VCARD\nFN:D\nTEL:\nTEL: 4 \nEND:VCARD\n"));
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_THAT(numbersOf(*numbers[0]), testing::ElementsAre(":4"));
    EXPECT_TRUE(readAddressBookFile(directory.path() / "missing.vcf").empty());
    EXPECT_TRUE(readAddressBookFile(directory.path()).empty()) << "a folder";
}

// The manager is one shared instance whose cache outlives a test, so it is cleared on both sides
// of each one. Without that, entries read from an earlier test's directory would answer here.
class AddressBookManagerTest : public AddressBookFileTest {
protected:
    void SetUp() override {
        platform::MainLoop::shared().reset();
        book.clearAllData();
    }
    void TearDown() override { book.clearAllData(); }
    AddressBookManager& book = AddressBookManager::sharedInstance();
};

// Finding no file is cached like any other result: the book stays empty after the file is written,
// until clearAllData makes the next call read again.
TEST_F(AddressBookManagerTest, NoFileIsAnEmptyBookUntilReadAgain) {
    EXPECT_TRUE(book.allContacts().empty());
    EXPECT_TRUE(book.NewallContactsBySorted().empty());
    EXPECT_FALSE(book.checkAddressBook("13800000001"));
    write("BEGIN:VCARD\nFN:张三\nTEL:13800000001\nEND:VCARD\n");
    EXPECT_TRUE(book.allContacts().empty()) << "kept until cleared";
    book.clearAllData();
    EXPECT_THAT(namesOf(book.allContacts()), testing::ElementsAre("张三"));
}

TEST_F(AddressBookManagerTest, EntriesAreGroupedByLetterAndFoundByAnyOfTheirNumbers) {
    write(
        "BEGIN:VCARD\nFN:张三\nTEL:13800000001\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:李四\nTEL;HOME:010-1\nTEL;CELL:920001\nTEL;CELL:920004\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:赵六\nTEL:920002\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:5号\nTEL:920003\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:李四重名\nTEL:920001\nEND:VCARD\n");
    // The five cards fall into three groups: "5号" under "#", two names under L and two under Z.
    // Only letters that have entries get a key.
    auto grouping = book.NewallContactsBySorted();
    std::vector<std::string> keys;
    for (const auto& [key, entries] : grouping) keys.push_back(key);
    EXPECT_THAT(keys, testing::ElementsAre("#", "L", "Z"));
    EXPECT_THAT(namesOf(grouping["Z"]), testing::ElementsAre("张三", "赵六"));
    EXPECT_THAT(namesOf(grouping["L"]), testing::ElementsAre("李四", "李四重名"));
    EXPECT_EQ(book.allContactsBySorted().at("#").size(), 1u);

    // Each call is a grouping of its own over the same entries.
    grouping["Z"].clear();
    // Emptying the caller's own Z group above must not reach the manager, so a new call has both
    // entries again. The pointer comparison below shows that the groupings share the entry objects
    // and do not copy them.
    auto again = book.NewallContactsBySorted();
    EXPECT_EQ(again["Z"].size(), 2u);
    EXPECT_EQ(again["Z"][0], book.allContacts()[0]);

    // The first entry holding the number, whichever of its numbers it is.
    ASSERT_TRUE(book.checkAddressBook("920001"));
    // Two cards hold 920001: 李四 as a second number and 李四重名 as its only one. The earlier card
    // wins, although the number is not its first.
    EXPECT_EQ(book.checkAddressBook("920001")->name(), "李四");
    EXPECT_EQ(book.checkAddressBook("920003")->name(), "5号");
    ASSERT_TRUE(book.checkAddressBook("920004")) << "a second number under the same label";
    EXPECT_EQ(book.checkAddressBook("920004")->name(), "李四");
    // Numbers are compared whole: "92000" is the start of several stored numbers and still finds
    // nothing.
    EXPECT_FALSE(book.checkAddressBook("92000"));
}

}  // namespace
