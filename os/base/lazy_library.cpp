#include "os/base/lazy_library.h"

#include <cstdio>
#include <dlfcn.h>
#include <map>

namespace os {

namespace {

struct Replacements {
    std::mutex lock;
    std::map<std::string, std::string, std::less<>> files;
};

Replacements& TheReplacements()
{
    static auto* replacements = new Replacements; // a library may first be used by a static's destructor
    return *replacements;
}

std::string FileToOpen(const char* file)
{
    Replacements& replacements = TheReplacements();
    std::lock_guard hold(replacements.lock);
    const auto it = replacements.files.find(std::string_view(file));
    return it == replacements.files.end() ? std::string(file) : it->second;
}

} // namespace

namespace lazy_library_detail {

void* Open(const char* file, std::string& error)
{
    const std::string path = FileToOpen(file);
    // Local: the library's names stay out of the global scope, where they would take the
    // place of a same-named function that another library loads later. Never unloaded.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot be opened";
    }
    return library;
}

void* Find(void* library, const char* file, const char* name, std::string& error)
{
    dlerror();
    void* address = dlsym(library, name);
    if (!address)
        error = std::string(file) + " has no " + name;
    return address;
}

void Report(const char* file, const std::string& error)
{
    std::fprintf(stderr, "zelvoquil: %s is not usable, what needs it is off: %s\n", file, error.c_str());
}

} // namespace lazy_library_detail

void ReplaceLazyLibraryForTesting(std::string_view file, std::string replacement)
{
    Replacements& replacements = TheReplacements();
    std::lock_guard hold(replacements.lock);
    replacements.files.insert_or_assign(std::string(file), std::move(replacement));
}

} // namespace os
