// Loads arbitrary bytes as a skin package file and uses what was loaded: template
// lookups, the shared resources and every embedded file. Nothing may crash, hang, read
// outside the bytes or allocate without bound.
#include "skin/ctrl.h"
#include "skin/resource_manager.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The package is read from a file; an in-memory one keeps the fuzzer off the disk.
    const int fd = memfd_create("skin_package", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        CSkinResourceManager manager;
        if (manager.Load(std::u16string(path.begin(), path.end()))) {
            manager.FindTemplate(u"main_pane");
            manager.FindSharedResource(u"img_logo");
            for (const CSkinFileEntry& entry : manager.GetDirectory())
                manager.OpenFileStream(entry.name);
        }
    }
    close(fd);
    return 0;
}
