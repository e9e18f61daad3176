#pragma once

#include "client/core_api.h"
#include "protocol/func.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A scripted core for the client's tests. It records every framed request and answers
// through `answer`; by default it answers "failed". Installing it replaces the core's
// exports until it is destroyed.
class FakeCore {
public:
    using Answer = std::function<int(uint32_t code, const uint8_t* frame, void** reply, uint32_t* replyLength)>;

    FakeCore();
    ~FakeCore();

    // Answers every call with the reply that `fill` writes into a fresh request of the
    // call's class (read from the request first, so request fields are echoed).
    void ReplyWith(std::function<void(CRZFunc& reply)> fill);

    // The n-th request as its class, read back through the request factory.
    std::unique_ptr<CRZFunc> Request(size_t n) const;
    size_t RequestCount() const { return requests.size(); }

    Answer answer;
    std::vector<std::vector<uint8_t>> requests;
    std::vector<uint32_t> codes;
    std::vector<void*> freed;
    std::atomic<int> inside { 0 };
    std::atomic<int> maxInside { 0 };
    int localeResult { 1 };

private:
    std::vector<uint8_t> m_reply;
};

// A framed reply of tag 'fo' holding `bodyHex` (result word first).
std::vector<uint8_t> FramedReply(const char* bodyHex);
