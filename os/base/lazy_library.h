#pragma once

// Libraries that only a few features use are not linked: each is opened the first time one
// of its functions is needed, so that start-up does not pay for loading and relocating
// what the first windows never call. The file that calls a library lists the functions it
// calls once, and gets them back as a table of pointers of the declared types:
//
//   #include <mpg123.h> // for the types and constants only
//
//   #define ZQ_MPG123_FUNCTIONS(F) F(mpg123_init) F(mpg123_new) F(mpg123_delete)
//   ZQ_LAZY_FUNCTIONS(Mpg123, ZQ_MPG123_FUNCTIONS);
//
//   const Mpg123* Library()
//   {
//       static os::LazyLibrary<Mpg123> library("libmpg123.so.0");
//       return library.Get();
//   }
//   ...
//   if (const Mpg123* mpg = Library())
//       handle = mpg->mpg123_new(nullptr, &error);
//
// A name that the library's header defines as a macro (ICU versions its C names:
// ucol_open is ucol_open_72) is looked up as the macro expands.

#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace os {

namespace lazy_library_detail {

// The library opened, never to be closed (its functions may be running on any thread
// until the process ends); null with `error` set when it cannot be.
void* Open(const char* file, std::string& error);
// The function's address; null with `error` set when the library lacks it.
void* Find(void* library, const char* file, const char* name, std::string& error);
// Says once, on the standard error, why the library cannot be used.
void Report(const char* file, const std::string& error);

} // namespace lazy_library_detail

// One library with its table of functions: opened on the first Get (from any thread, once
// per process), each function of the table looked up then. Meant to be a function-local
// static in the file that calls the library.
template <class Table> class LazyLibrary {
public:
    // Run once the library is open, before anyone uses it; a library that it finds
    // unusable counts as missing.
    using SetUp = bool (*)(const Table&);

    // `file`: the library's soname ("libasound.so.2").
    explicit LazyLibrary(const char* file, SetUp setUp = nullptr)
        : m_file(file)
        , m_setUp(setUp)
    {
    }
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The functions; null when the library or one of its functions is missing, which is
    // said once, and every later call is null as well.
    const Table* Get()
    {
        std::call_once(m_once, [this] { Load(); });
        return m_loaded ? &m_table : nullptr;
    }
    // Why Get is null; empty while it is not (or before the first Get).
    const std::string& Error() const { return m_error; }

private:
    void Load()
    {
        void* library = lazy_library_detail::Open(m_file, m_error);
        bool found = library != nullptr;
        if (library) {
            m_table.ForEach([&](auto& slot, const char* name) {
                void* address = found ? lazy_library_detail::Find(library, m_file, name, m_error) : nullptr;
                found = found && address;
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
            });
        }
        if (found && m_setUp && !m_setUp(m_table)) {
            found = false;
            m_error = "its set-up failed";
        }
        if (!found) {
            m_table = Table {};
            lazy_library_detail::Report(m_file, m_error);
        }
        m_loaded = found;
    }

    const char* m_file;
    SetUp m_setUp;
    std::once_flag m_once;
    Table m_table {};
    bool m_loaded { false };
    std::string m_error;
};

// For tests only, before the library's first Get: opens `replacement` in place of the
// library whose soname is `file` (a name that does not exist plays a missing library).
void ReplaceLazyLibraryForTesting(std::string_view file, std::string replacement);

} // namespace os

#define ZQ_LAZY_NAME_(name) #name
// Expands a macro name first, then quotes it.
#define ZQ_LAZY_NAME(name) ZQ_LAZY_NAME_(name)
#define ZQ_LAZY_POINTER_(name) decltype(&::name) name { nullptr };
#define ZQ_LAZY_VISIT_(name) visit(name, ZQ_LAZY_NAME(name));

// A struct `Table` with one pointer member per function that LIST names, each of the
// type of the function's declaration and named as it is, so that calls read as the
// library's own: `table->snd_pcm_open(...)`.
#define ZQ_LAZY_FUNCTIONS(Table, LIST)                                                                                 \
    struct Table {                                                                                                     \
        LIST(ZQ_LAZY_POINTER_)                                                                                         \
        template <class Visit> void ForEach(Visit&& visit) { LIST(ZQ_LAZY_VISIT_) }                                    \
    }
