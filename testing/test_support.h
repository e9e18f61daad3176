#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zqtest {

// How long a test waits, on the real clock, for something a good run does: only a hang
// reaches it, however loaded the machine (CI shares its machine with builds). A wait for
// something that must not come is a different wait: as short as its point allows.
inline constexpr std::chrono::seconds kHangCeiling { 120 };

// "01 02 ab" or "0102AB" -> bytes. Spaces, newlines and '|' separators are ignored,
// so golden bytes can be laid out as the format describes them.
std::vector<uint8_t> FromHex(std::string_view hex);

// bytes -> "01 02 ab" (for readable failure messages).
std::string ToHex(const uint8_t* data, size_t size);
inline std::string ToHex(const std::vector<uint8_t>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}

// A fresh folder that ZQ_HOME points at for the life of the object; removed after. In a
// child process of a test it is made inside the home the child inherited.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::string m_previous;
    bool m_hadPrevious { false };
    std::optional<std::string> m_previousOwner;
};

// For programs that run GTK or the web engine: points ZQ_HOME, HOME and the XDG folders
// at one temporary home for the rest of the run (those libraries keep settings, caches
// and data there, and live as long as the process), with settings in memory and no
// accessibility bus. Removed at exit.
void UseTempHomeForDesktop();

// Sets an environment variable (nothing: removes it) for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value);
    const char* m_name;
    std::optional<std::string> m_old;
};

// GoogleTest's death test style for the life of the object; the style before comes back
// after it, so that a style one test needs does not reach the tests run after it.
class ScopedDeathTestStyle {
public:
    explicit ScopedDeathTestStyle(const char* style);
    ~ScopedDeathTestStyle();
    ScopedDeathTestStyle(const ScopedDeathTestStyle&) = delete;
    ScopedDeathTestStyle& operator=(const ScopedDeathTestStyle&) = delete;

private:
    std::string m_previous;
};

// Puts a named pipe at the path, where the call expects a file, and runs the call on
// another thread. True when it returns without waiting for a writer to the pipe. When it
// blocks, a writer that closes at once releases it, so the failing test still ends.
bool ReturnsWithNamedPipeAt(const std::filesystem::path& path, const std::function<void()>& call);

// The project's source folder (for test data kept in the repository), wherever the test
// is started from.
std::filesystem::path SourceDir();
// The build folder's root, where the program and its skin package "data.rsc" live.
std::filesystem::path BuildDir();
// The skin package built with the program (what the program itself loads).
std::filesystem::path SkinPackagePath();

} // namespace zqtest
