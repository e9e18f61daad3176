#pragma once

#include <cstdint>
#include <sys/types.h>

// How files and named objects that other processes of this user may open are created:
// here the permission bits, which keep them to the user who made them.
struct CSSecurityAttribute {
    uint32_t length { 0 }; // 0 = not built
    mode_t mode { 0 };
    bool inheritHandle { false };
};

// The process-wide set of attributes: one for files, one for named kernel objects
// (events, shared memory). Built on the first call, kept for the life of the process.
class CSSecurityAttributes {
public:
    static CSSecurityAttributes* GetInstance();
    virtual ~CSSecurityAttributes() = default;

    // Null when not built; callers then create with the default security.
    const CSSecurityAttribute* GetFileSA() const { return m_file.length ? &m_file : nullptr; }
    const CSSecurityAttribute* GetObjectSA() const { return m_object.length ? &m_object : nullptr; }

private:
    CSSecurityAttributes();

    CSSecurityAttribute m_file;
    CSSecurityAttribute m_object;
};
