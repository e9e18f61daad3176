#pragma once

// What the X server of $DISPLAY is sent as pictures, by every client, read on the server
// through its RECORD extension: the core PutImage requests and MIT-SHM's ShmPutImage. For
// benchmarks that count what a program sends to the screen.

#include <cstddef>
#include <cstdint>
#include <utility>

typedef struct _XDisplay Display;

namespace zqtest {

class ServerImages {
public:
    // Counts from now on; check Works().
    ServerImages();
    ~ServerImages();
    ServerImages(const ServerImages&) = delete;
    ServerImages& operator=(const ServerImages&) = delete;

    bool Works() const { return m_enabled; }

    struct Sent {
        int64_t pictures { 0 }; // requests
        int64_t pixels { 0 };
        int64_t bytes { 0 }; // of the requests
        int64_t largestPixels { 0 }; // of one request
    };
    // What was sent since the last call, once the server has reported everything it
    // handled until the call.
    Sent Take();

private:
    friend struct ServerImagesReader;
    void Count(const unsigned char* request, size_t size);

    Display* m_control { nullptr };
    Display* m_data { nullptr };
    unsigned long m_context { 0 };
    bool m_enabled { false };
    int m_shmMajor { 0 };
    Sent m_sent;
};

} // namespace zqtest
