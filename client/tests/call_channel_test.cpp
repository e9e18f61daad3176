#include "client/call_channel.h"
#include "client/core_api.h"
#include "client/tests/fake_core.h"
#include "protocol/func.h"
#include "stream/stream_buffer.h"
#include "stream/stream_writer.h"

#include "testing/test_support.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// A request with a reply field preset to "no reply", as the authentication requests have.
class CTestAuthFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x110F;
    CTestAuthFunc()
        : CRZFunc(kCode)
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        CRZFunc::Transfer(ar);
        if (IsRequest())
            ar.U32(m_input);
        else
            ar.U32IfPresent(m_authResult);
    }
    uint32_t m_input { 7 };
    uint32_t m_authResult { 20000 };
};

class CallChannel : public ::testing::Test {
protected:
    static std::vector<uint8_t> Reply(const char* bodyHex) { return FramedReply(bodyHex); }

    // Answers 1 with `frame` copied into the offered buffer.
    void AnswerInPlace(std::vector<uint8_t> frame)
    {
        m_fake.answer = [frame](uint32_t, const uint8_t*, void** reply, uint32_t*) {
            std::memcpy(*reply, frame.data(), frame.size());
            return 1;
        };
    }

    FakeCore m_fake;
};

TEST_F(CallChannel, NullRequestNeverReachesTheCore)
{
    EXPECT_EQ(CRZCallChannel::GetInstance().CallRZFunc(nullptr), 0u);
    EXPECT_TRUE(m_fake.requests.empty());
}

TEST_F(CallChannel, WritesTheFramedRequestWithItsCode)
{
    uint32_t seenCode = 0;
    m_fake.answer = [&](uint32_t code, const uint8_t*, void**, uint32_t* length) {
        seenCode = code;
        EXPECT_EQ(*length, CRZCallChannel::kReplyBufferSize);
        return 0;
    };
    CTestAuthFunc request;
    request.m_requestValue = 5;
    EXPECT_EQ(CRZCallChannel::GetInstance().CallRZFunc(&request), 0u);
    EXPECT_EQ(seenCode, 0x110Fu);
    ASSERT_EQ(m_fake.requests.size(), 1u);
    EXPECT_EQ(zqtest::ToHex(m_fake.requests[0]),
        "34 ca 1f 00 10 00 00 00 01 01 6f 66 08 00 00 00 05 00 00 00 07 00 00 00 9e 11 8a 00");
    EXPECT_EQ(request.m_authResult, 20000u) << "a failed call keeps the preset";
}

TEST_F(CallChannel, ReplyInTheChannelBufferIsReadAndNotFreed)
{
    AnswerInPlace(Reply("03 00 00 00 00 00 00 00"));
    CTestAuthFunc request;
    EXPECT_EQ(CRZCallChannel::GetInstance().CallRZFunc(&request), 3u);
    EXPECT_EQ(request.m_authResult, 0u);
    EXPECT_TRUE(m_fake.freed.empty());
}

TEST_F(CallChannel, ReplyInTheCoresOwnBlockIsReadAndFreedOnce)
{
    std::vector<uint8_t> own = Reply("01 00 00 00 2a 00 00 00");
    m_fake.answer = [&](uint32_t, const uint8_t*, void** reply, uint32_t* length) {
        *reply = own.data();
        *length = static_cast<uint32_t>(own.size());
        return 1;
    };
    CTestAuthFunc request;
    EXPECT_EQ(CRZCallChannel::GetInstance().CallRZFunc(&request), 1u);
    EXPECT_EQ(request.m_authResult, 42u);
    ASSERT_EQ(m_fake.freed.size(), 1u);
    EXPECT_EQ(m_fake.freed[0], own.data());
}

TEST_F(CallChannel, DamagedRepliesKeepThePresets)
{
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> frame;
        int coreAnswer;
        uint32_t ownLength; // 0: answer in the channel's buffer
    };
    const auto good = [] { return Reply("05 00 00 00 00 00 00 00"); };
    const Case cases[] = {
        { "core answers 0", good, 0, 0 },
        { "core answers 2", good, 2, 0 },
        { "bad end mark",
            [&] {
                auto f = good();
                f.back() ^= 0xFF;
                return f;
            },
            1, 0 },
        { "wrong tag",
            [&] {
                auto f = good();
                f[10] = 'x';
                return f;
            },
            1, 0 },
        { "length past the buffer",
            [&] {
                auto f = good();
                f[7] = 0x40;
                return f;
            },
            1, 0 },
        { "length past the core's block",
            [&] {
                auto f = good();
                f[4] += 4;
                return f;
            },
            1, 1 },
        { "only the result word", [] { return Reply("05 00 00 00"); }, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> frame = c.frame();
        m_fake.freed.clear();
        m_fake.answer = [&](uint32_t, const uint8_t*, void** reply, uint32_t* length) {
            if (c.ownLength) {
                *reply = frame.data();
                *length = static_cast<uint32_t>(frame.size());
            } else {
                std::memcpy(*reply, frame.data(), frame.size());
            }
            return c.coreAnswer;
        };
        CTestAuthFunc request;
        const uint32_t result = CRZCallChannel::GetInstance().CallRZFunc(&request);
        EXPECT_EQ(request.m_authResult, 20000u);
        if (std::string(c.name) == "only the result word")
            EXPECT_EQ(result, 5u) << "the result word itself was read";
        else
            EXPECT_EQ(result, 0u);
        EXPECT_EQ(m_fake.freed.size(), c.ownLength && c.coreAnswer == 1 ? 1u : 0u);
    }
}

TEST_F(CallChannel, ASentAgainRequestDoesNotReportItsOldResult)
{
    AnswerInPlace(Reply("09 00 00 00 00 00 00 00"));
    CTestAuthFunc request;
    EXPECT_EQ(CRZCallChannel::GetInstance().CallRZFunc(&request), 9u);
    m_fake.answer = nullptr;
    EXPECT_EQ(CRZCallChannel::GetInstance().CallRZFunc(&request), 0u);
    EXPECT_EQ(request.GetResult(), 0u);
}

TEST_F(CallChannel, ASuccessWithoutAReplyIsNotReadAsThePreviousReply)
{
    AnswerInPlace(Reply("07 00 00 00 2a 00 00 00"));
    CTestAuthFunc first;
    ASSERT_EQ(CRZCallChannel::GetInstance().CallRZFunc(&first), 7u);
    m_fake.answer = [](uint32_t, const uint8_t*, void**, uint32_t*) { return 1; }; // writes nothing
    CTestAuthFunc second;
    EXPECT_EQ(CRZCallChannel::GetInstance().CallRZFunc(&second), 0u);
    EXPECT_EQ(second.m_authResult, 20000u) << "the preset, not the first call's 42";
}

TEST_F(CallChannel, ACallFromInsideACallIsRefused)
{
    uint32_t inner = 99;
    m_fake.answer = [&](uint32_t, const uint8_t*, void**, uint32_t*) {
        if (m_fake.requests.size() == 1) {
            CTestAuthFunc nested;
            inner = CRZCallChannel::GetInstance().CallRZFunc(&nested);
        }
        return 0;
    };
    CTestAuthFunc request;
    CRZCallChannel::GetInstance().CallRZFunc(&request);
    EXPECT_EQ(inner, 0u);
    EXPECT_EQ(m_fake.requests.size(), 1u);
}

TEST_F(CallChannel, CallsFromTwoThreadsNeverOverlap)
{
    const std::vector<uint8_t> frame = Reply("01 00 00 00 00 00 00 00");
    m_fake.answer = [&](uint32_t, const uint8_t*, void** reply, uint32_t*) {
        std::this_thread::yield();
        std::memcpy(*reply, frame.data(), frame.size());
        return 1;
    };
    std::atomic<int> succeeded { 0 };
    auto caller = [&] {
        for (int i = 0; i < 200; ++i) {
            CTestAuthFunc request;
            succeeded += CRZCallChannel::GetInstance().CallRZFunc(&request) == 1;
        }
    };
    std::thread a(caller), b(caller);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 400);
    EXPECT_EQ(m_fake.maxInside.load(), 1);
}

// A request whose reply is one long text: a list that fills much of the reply buffer.
class CTestListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1201;
    CTestListFunc()
        : CRZFunc(kCode)
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        CRZFunc::Transfer(ar);
        if (!IsRequest())
            ar.Text(m_list);
    }
    std::u16string m_list;
};

// The reply frame of a CTestListFunc holding `list`, as the core would write it.
std::vector<uint8_t> ListReply(const std::u16string& list, uint32_t result)
{
    CTestListFunc reply;
    reply.SetReply();
    reply.m_result = result;
    reply.m_list = list;
    CRZStreamBuffer stream;
    reply.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    return { frame, frame + stream.GetPayloadEnd() + 4 };
}

TEST_F(CallChannel, LargeRepliesOneAfterAnotherAreReadWhole)
{
    // Replies beyond what the buffer keeps between calls: each must be read whole before
    // that part is given back, and the next one must be written into it again.
    const size_t kept = CRZCallChannel::kReplyBytesKept;
    const std::u16string lists[] = {
        std::u16string(kept, u'가'), // 2 bytes a unit: well past what is kept
        std::u16string(kept * 3, u'b'), u"short", std::u16string(kept / 2 + 7, u'c'), // ends near the kept bytes' end
    };
    uint32_t result = 10;
    for (const std::u16string& list : lists) {
        SCOPED_TRACE(list.size());
        const std::vector<uint8_t> frame = ListReply(list, ++result);
        ASSERT_LE(frame.size(), CRZCallChannel::kReplyBufferSize);
        AnswerInPlace(frame);
        CTestListFunc request;
        EXPECT_EQ(CRZCallChannel::GetInstance().CallRZFunc(&request), result);
        EXPECT_TRUE(request.m_list == list) << "read " << request.m_list.size() << " units";
    }
}

} // namespace
