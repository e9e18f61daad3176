// Arbitrary bytes as a world file's text, and as a request of any code in a whole
// frame, answered by the stand-in core; every reply block is given back. A request that
// starts with 'o' meets a fresh demo world with the account online in the first guild's
// chat room (key 1) and channel (key 2).
#include "core/exports.h"
#include "core/test_controls.h"
#include "core/world.h"
#include "protocol/login_requests.h"
#include "protocol/session_requests.h"
#include "stream/stream_buffer.h"
#include "stream/tests/stream_helpers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Requests that change the account must not reach a file: the stand-in keeps nothing here.
[[maybe_unused]] const bool g_inMemory = setenv("ZQ_CORE_STORAGE", "memory", 1) == 0;

void Ask(CRZFunc& request)
{
    CRZStreamBuffer stream;
    request.SetRequest();
    request.Serialize(stream);
    void* reply = nullptr;
    uint32_t length = 0;
    if (RZCO_CallRZFunc(request.GetCode(), stream.Finalize(), &reply, &length) == 1)
        RZCO_MemoryFree(reply);
}

void GoOnline()
{
    zqcore::Reset();
    const RZWorld world = zqcore::GetWorld();
    CRZLoginAuthFunc auth(world.m_loginId.c_str(), world.m_password.c_str(), 0);
    Ask(auth);
    CRZLoginMessengerFunc login(0x7FFFFFFF);
    Ask(login);
    if (world.m_guilds.empty())
        return;
    const uint64_t guild = world.m_guilds.front().m_serial;
    CRZJoinToChatRoomExFunc room(RZLow32(guild), RZHigh32(guild), 0, u"", u"", 0, 0, 1);
    Ask(room);
    CRZJoinChannelFunc channel;
    channel.m_channel.m_channelIdHigh = RZHigh32(guild);
    channel.m_channel.m_channelIdLow = RZLow32(guild);
    Ask(channel);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] == 'w') {
        RZWorld world;
        std::string error;
        ParseRZWorld(std::string(reinterpret_cast<const char*>(data + 1), size - 1), world, error);
        return 0;
    }
    if (size < 5)
        return 0;
    if (data[0] == 'o')
        GoOnline();
    // A request of the code in bytes 1 to 4 whose payload is the rest.
    const uint32_t code = RZLoad32(data + 1);
    const std::vector<uint8_t> frame = streamtest::Frame(std::vector<uint8_t>(data + 5, data + size));
    std::vector<uint8_t> offered(64);
    void* reply = offered.data();
    uint32_t length = static_cast<uint32_t>(offered.size());
    if (RZCO_CallRZFunc(code, frame.data(), &reply, &length) == 1 && reply != offered.data())
        RZCO_MemoryFree(reply);
    zqcore::WaitIdle();
    return 0;
}
