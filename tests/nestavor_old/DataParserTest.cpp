/*
 * Feeds hand-built byte sequences straight to dataParser, with no socket, and checks which
 * messages come out, what is logged and how the buffer's capacity changes. packData() builds a
 * 20-byte header followed by as many payload bytes as its last argument asks for, so a header can
 * announce a size that its payload does not have. Messages leave through the recordData callback
 * into the record that seen() returns, and the parser's complaints go into errors. A refused
 * header ends the use of a parser, so the tests that provoke one build parsers of their own.
 */
#include "ClientFixture.h"
#include "SharedMemoryFixture.h"

#include "nestavor_old/dataParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class DataParserTest : public ::testing::Test
{
protected:
    // recordData and its record live outside the fixture object, so messages of an earlier test
    // would still be there without the clearing.
    void SetUp() override
    {
        clearSeen();
        parser.setCallback(recordData);
    }
    bool feed(const Bytes& bytes) { return parser.parse(bytes.data(), bytes.size()); }

    std::vector<std::string> errors;
    // The callback writes to errors through this, so errors is declared first: it then exists
    // before the parser and is destroyed after it.
    dataParser parser{[this](const std::string& e) { errors.push_back(e); }};
};
}

TEST_F(DataParserTest, ManyMessagesInOneReceiptAndOneSplitIntoSingleBytes)
{
    Bytes three;
    for (int i = 0; i < 3; ++i)
    {
        // Frame i announces 5 + i bytes and carries exactly that many. The middle one has 0x101 in
        // its cine word and the others 0x100, so a parser testing the whole word for non-zero
        // would mark all three as cine.
        const Bytes m = packData(1, 4, 5 + i, i == 1 ? 0x100 | 1 : 0x100, 10 + i, static_cast<std::size_t>(5 + i));
        three.insert(three.end(), m.begin(), m.end());
    }
    ASSERT_TRUE(feed(three));
    auto got = seen();
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(got[i].frame, 10 + i);
        EXPECT_EQ(got[i].size, 5 + i);
        EXPECT_EQ(got[i].first, 10 + i);
        EXPECT_EQ(got[i].cine, i == 1);  // only the lowest byte counts
    }

    clearSeen();
    const Bytes one = packData(1, 2, 9, 0, 77, 9);
    for (std::size_t i = 0; i < one.size(); ++i)
    {
        // An incomplete message is no error: parse() returns true for each of the 29 bytes (20 of
        // header, 9 of payload), and the message appears only with the last one.
        ASSERT_TRUE(parser.parse(&one[i], 1));
        EXPECT_EQ(seen().size(), i + 1 == one.size() ? 1u : 0u);
    }
    EXPECT_EQ(seen()[0].frame, 77);
    EXPECT_EQ(seen()[0].sum, bytesSum(one.data() + 20, 9));
    // An empty receipt is accepted even with a null pointer.
    EXPECT_TRUE(parser.parse(nullptr, 0));
}

TEST_F(DataParserTest, FramesLargerThanTheFirstBufferAreDeliveredWhole)
{
    const std::size_t big = dataParser::kInitialBuffer + 1000;
    const Bytes frame = packData(1, 0x10, static_cast<std::int32_t>(big), 0, 3, big);
    const Bytes next = packData(1, 0x10, 4, 0, 4, 4);
    // The cut must fall inside the frame, so this needs kInitialBuffer + 1020 to be above 100000.
    ASSERT_TRUE(feed(Bytes(frame.begin(), frame.begin() + 100000)));
    ASSERT_TRUE(feed(Bytes(frame.begin() + 100000, frame.end())));
    // A small message after the large one shows that exactly the announced bytes were consumed:
    // one byte more or less and this header would be read from the wrong place.
    ASSERT_TRUE(feed(next));
    const auto got = seen();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size, static_cast<int>(big));
    EXPECT_EQ(got[0].sum, bytesSum(frame.data() + 20, big));
    EXPECT_EQ(got[1].frame, 4);
}

TEST_F(DataParserTest, TheBufferGrowsWithTheFrameAsItArrivesAndShrinksAfterIt)
{
    // A header alone, announcing the largest frame, makes no room for it.
    const Bytes largest = packData(1, 0x10, static_cast<std::int32_t>(dataParser::kMaxFrameSize), 0, 1, 0);
    ASSERT_TRUE(feed(largest));
    EXPECT_EQ(parser.capacity(), dataParser::kInitialBuffer);
    // The announced frame is still pending here. Without dropping it, the bytes fed next would be
    // taken as its payload.
    parser.clearBuffer();

    // A frame larger than the first buffer, then a small one: the buffer
    // is back to its first size once the large one is through.
    const std::size_t big = 3 * dataParser::kInitialBuffer;
    const Bytes frame = packData(1, 0x10, static_cast<std::int32_t>(big), 0, 3, big);
    const std::size_t half = frame.size() / 2;
    ASSERT_TRUE(feed(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(half))));
    // About one and a half times kInitialBuffer has arrived of a frame three times that size.
    // Capacity below the full frame shows that room follows the bytes received and not the size
    // announced.
    EXPECT_LT(parser.capacity(), frame.size());
    ASSERT_TRUE(feed(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(half), frame.end())));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].sum, bytesSum(frame.data() + 20, big));
    EXPECT_EQ(parser.capacity(), dataParser::kInitialBuffer);
    ASSERT_TRUE(feed(packData(1, 0x10, 4, 0, 4, 4)));
    EXPECT_EQ(seen().size(), 2u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DataParserTest, AFrameLargerThanAnyTheHostSendsIsRefusedWithALogLine)
{
    // The first size is one past the limit. The second, 0x7FFFFFEB, plus the 20 header bytes is
    // exactly 0x7FFFFFFF, the largest total a signed 32-bit count holds, so here it is the frame
    // limit that refuses and not an overflow.
    for (const std::size_t size : {dataParser::kMaxFrameSize + 1, std::size_t{0x7FFFFFEB}})
    {
        SCOPED_TRACE(size);
        errors.clear();
        // A new parser for each size, because the first refusal leaves its parser stopped.
        dataParser refusing{[this](const std::string& e) { errors.push_back(e); }};
        const Bytes header = packData(1, 0x10, static_cast<std::int32_t>(size), 0, 1, 0);
        // The header alone is enough for the refusal; no payload byte has been fed.
        EXPECT_FALSE(refusing.parse(header.data(), header.size()));
        EXPECT_TRUE(refusing.stopped());
        EXPECT_EQ(refusing.capacity(), dataParser::kInitialBuffer);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::to_string(size) + " bytes is larger than"), std::string::npos) << errors[0];
    }
}

TEST_F(DataParserTest, AnUnframableHeaderStopsTheStreamForGood)
{
    struct Case
    {
        std::int32_t marker, size;
    };
    // The last: a message whose length no 32-bit count holds, which the
    // parser could not make room for.
    for (const Case c : {Case{2, 4}, Case{1, 0}, Case{1, -5}, Case{1, 0x7FFFFFFF}})
    {
        SCOPED_TRACE(std::to_string(c.marker) + " " + std::to_string(c.size));
        clearSeen();
        dataParser stopped;
        stopped.setCallback(recordData);
        const Bytes bad = packData(c.marker, 1, c.size, 0, 1, 0);
        EXPECT_FALSE(stopped.parse(bad.data(), bad.size()));
        const Bytes good = packData(1, 1, 3, 0, 2, 3);
        // This message is well formed, yet it is refused as well: after a bad header the parser
        // does not search for the next good one.
        EXPECT_FALSE(stopped.parse(good.data(), good.size()));
        EXPECT_TRUE(stopped.stopped());
        EXPECT_TRUE(seen().empty());
    }
}

TEST_F(DataParserTest, WithoutACallbackMessagesAreParsedAndDropped)
{
    parser.setCallback(nullptr);
    ASSERT_TRUE(feed(packData(1, 1, 8, 0, 1, 8)));
    parser.setCallback(recordData);
    // Only frame 2 is recorded, so frame 1 was used up while no callback was set and is not kept
    // for a later one.
    ASSERT_TRUE(feed(packData(1, 1, 8, 0, 2, 8)));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].frame, 2);
}

TEST_F(DataParserTest, SharedMemoryFramesAreCopiedOutOfTheMappingAndBoundedByIt)
{
    HostSharedMemory shm(4096);
    ASSERT_TRUE(shm.ready());
    parser.setSharedMemoryName(shm.name());
    // The name has to be set before this call, which takes the mapping and returns false if it
    // cannot.
    ASSERT_TRUE(parser.setShared(true));
    EXPECT_TRUE(parser.shared());

    // Only headers travel: two back to back, then one a byte beyond the
    // mapping, which is dropped while the stream goes on.
    Bytes headers = packData(1, 1, 1000, 0, 1, 0);
    const Bytes whole = packData(1, 1, 4096, 0, 2, 0);
    const Bytes beyond = packData(1, 1, 4097, 0, 3, 0);
    const Bytes after = packData(1, 1, 10, 0, 4, 0);
    for (const Bytes* b : {&whole, &beyond, &after})
        headers.insert(headers.end(), b->begin(), b->end());
    // The frame of 4097 bytes is logged and skipped but does not make parse() fail. Its header is
    // complete, so the place of the next one is known, unlike after a bad marker or size.
    ASSERT_TRUE(feed(headers));
    const auto got = seen();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].size, 1000);
    EXPECT_EQ(got[0].sum, bytesSum(shm.bytes(), 1000));
    EXPECT_EQ(got[1].sum, bytesSum(shm.bytes(), 4096));
    EXPECT_EQ(got[2].frame, 4);
    EXPECT_EQ(errors, std::vector<std::string>{"parse(): frame larger than the shared memory"});

    // Off again: frame bytes follow each header.
    ASSERT_TRUE(parser.setShared(false));
    EXPECT_FALSE(parser.shared());
    ASSERT_TRUE(feed(packData(1, 1, 6, 0, 5, 6)));
    ASSERT_EQ(seen().size(), 4u);
    EXPECT_EQ(seen()[3].first, 5);
}

TEST_F(DataParserTest, AMappingThatCannotBeTakenLeavesSharedOff)
{
    // The process id in the name keeps it from matching a mapping of another test run.
    parser.setSharedMemoryName("NESTAVORSHMEM-none-" + std::to_string(::getpid()));
    EXPECT_FALSE(parser.setShared(true));
    EXPECT_FALSE(parser.shared());

    HostSharedMemory foreign(4096, "-foreign");
    ASSERT_TRUE(foreign.ready());
    // Changing the owner needs rights the current user may not have. The skip returns from the
    // test, so the checks below run only with a mapping that really belongs to someone else.
    if (!foreign.giveToAnotherUser())
        GTEST_SKIP() << "this user cannot give a mapping away";
    parser.setSharedMemoryName(foreign.name());
    EXPECT_FALSE(parser.setShared(true));
    EXPECT_FALSE(parser.shared());
    // After both refusals the parser still expects payload bytes in the stream, and gets them.
    ASSERT_TRUE(feed(packData(1, 1, 6, 0, 5, 6)));
    EXPECT_EQ(seen().size(), 1u);
}
