#include "testing/server_images.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <cstring>
#include <poll.h>

namespace zqtest {

namespace {

constexpr unsigned char kShmPutImage = 3; // MIT-SHM's minor opcode

} // namespace

struct ServerImagesReader {
    static void Intercepted(XPointer self, XRecordInterceptData* data)
    {
        if (data->category == XRecordFromClient && data->data_len > 0)
            reinterpret_cast<ServerImages*>(self)->Count(data->data, size_t { data->data_len } * 4);
        XRecordFreeData(data);
    }
};

ServerImages::ServerImages()
{
    m_control = XOpenDisplay(nullptr);
    m_data = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (!m_control || !m_data || !XRecordQueryVersion(m_control, &major, &minor))
        return;
    int event = 0, error = 0;
    XQueryExtension(m_control, "MIT-SHM", &m_shmMajor, &event, &error);
    XRecordRange* ranges[2] = { XRecordAllocRange(), XRecordAllocRange() };
    ranges[0]->core_requests = { X_PutImage, X_PutImage };
    int count = 1;
    if (m_shmMajor) {
        const auto shm = static_cast<unsigned char>(m_shmMajor);
        ranges[1]->ext_requests.ext_major = { shm, shm };
        ranges[1]->ext_requests.ext_minor = { kShmPutImage, kShmPutImage };
        count = 2;
    }
    XRecordClientSpec clients = XRecordAllClients;
    m_context = XRecordCreateContext(m_control, 0, &clients, 1, ranges, count);
    XFree(ranges[0]);
    XFree(ranges[1]);
    XSync(m_control, False);
    if (m_context)
        m_enabled = XRecordEnableContextAsync(
            m_data, m_context, &ServerImagesReader::Intercepted, reinterpret_cast<XPointer>(this));
}

ServerImages::~ServerImages()
{
    if (m_context) {
        XRecordDisableContext(m_control, m_context);
        XSync(m_control, False);
        XRecordFreeContext(m_control, m_context);
    }
    if (m_data)
        XCloseDisplay(m_data);
    if (m_control)
        XCloseDisplay(m_control);
}

ServerImages::Sent ServerImages::Take()
{
    if (!m_enabled)
        return {};
    // A round trip on the control connection: whatever the server handled before it has
    // been recorded; the records arrive on the data connection, until it has been quiet
    // for a moment.
    XSync(m_control, False);
    for (int quiet = 0; quiet < 3;) {
        pollfd wait { ConnectionNumber(m_data), POLLIN, 0 };
        if (poll(&wait, 1, 20) > 0)
            quiet = 0;
        else
            ++quiet;
        XRecordProcessReplies(m_data);
    }
    return std::exchange(m_sent, {});
}

void ServerImages::Count(const unsigned char* request, size_t size)
{
    const auto u16 = [&](size_t at) {
        uint16_t value = 0;
        std::memcpy(&value, request + at, 2);
        return int64_t { value };
    };
    if (size < 4)
        return;
    // A big request carries its length in 32 bits after the first word.
    const size_t shift = u16(2) == 0 ? 4 : 0;
    int64_t pixels = -1;
    if (request[0] == X_PutImage && size >= 16 + shift)
        pixels = u16(12 + shift) * u16(14 + shift);
    else if (m_shmMajor && request[0] == m_shmMajor && request[1] == kShmPutImage && size >= 24 + shift)
        pixels = u16(20 + shift) * u16(22 + shift);
    if (pixels < 0)
        return;
    ++m_sent.pictures;
    m_sent.pixels += pixels;
    m_sent.bytes += static_cast<int64_t>(size);
    m_sent.largestPixels = std::max(m_sent.largestPixels, pixels);
}

} // namespace zqtest
