#include "os/shell/launch.h"

#include "os/text/ascii.h"

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {

std::mutex g_hookLock;
SpawnHook g_hook;

bool IsExecutableFile(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool ReadAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
}

// Splits one command into words: blanks separate, quotes group, "%%" is a '%'. The first
// word holding "%s" is marked as the address's place.
BrowserCommand SplitCommand(std::string_view text)
{
    BrowserCommand command;
    std::string word;
    bool inWord = false;
    char quote = 0;
    auto finish = [&] {
        if (!inWord)
            return;
        if (command.addressWord < 0 && word.find("%s") != std::string::npos)
            command.addressWord = static_cast<int>(command.words.size());
        command.words.push_back(word);
        word.clear();
        inWord = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            finish();
        } else {
            word += c;
            inWord = true;
        }
    }
    finish();
    // "%%" stands for '%' everywhere but the address's own "%s".
    for (std::string& w : command.words) {
        std::string plain;
        for (size_t i = 0; i < w.size(); ++i) {
            plain += w[i];
            if (w[i] == '%' && i + 1 < w.size() && w[i + 1] == '%')
                ++i;
        }
        w = plain;
    }
    return command;
}

// Kinds a desktop may start when asked to open a file of them, and their families.
constexpr const char* kRunnableKinds[] = {
    "application/x-executable", // programs, scripts, Windows programs, AppImages
    "application/x-sharedlib", // position-independent programs look like libraries
    "application/x-desktop", // launchers
    "application/x-shellscript",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/vnd.appimage",
};

bool IsRunnableKind(const gchar* type)
{
    if (!type)
        return false;
    for (const char* kind : kRunnableKinds)
        if (g_content_type_is_a(type, kind))
            return true;
    return false;
}

// The kind the shared MIME database gives for a name and bytes (either may be empty).
bool GuessedRunnable(const std::string& name, const std::string& head)
{
    gchar* type = g_content_type_guess(name.empty() ? nullptr : name.c_str(),
        head.empty() ? nullptr : reinterpret_cast<const guchar*>(head.data()), head.size(), nullptr);
    const bool runnable = IsRunnableKind(type);
    g_free(type);
    return runnable;
}

// What needs no database: the marks programs, scripts and launchers begin with.
bool LooksRunnable(std::string_view head)
{
    if (head.starts_with("\x7f"
                         "ELF")
        || head.starts_with("#!") || head.starts_with("MZ"))
        return true;
    // A launcher's first group, after blank lines and comments.
    size_t at = 0;
    while (at < head.size()) {
        const size_t end = std::min(head.find('\n', at), head.size());
        std::string_view line = head.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (!line.empty() && line.front() != '#')
            return line == "[Desktop Entry]";
        at = end + 1;
    }
    return false;
}

} // namespace

bool CouldRunAsProgram(const std::filesystem::path& path)
{
    // What cannot be looked at might be anything: it is not handed to the opener either.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return true;
    struct stat info { };
    std::string head;
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        head.resize(4096);
        ssize_t got;
        while ((got = read(fd, head.data(), head.size())) < 0 && errno == EINTR) { }
        regular = got >= 0;
        head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    ::close(fd);
    if (!regular)
        return true;
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return true;
    std::string name = path.filename().string();
    // Blanks and dots at the end are easily missed by a reader and by a pattern.
    std::string trimmed = name;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '.' || trimmed.back() == '\t'))
        trimmed.pop_back();
    return LooksRunnable(head) || GuessedRunnable(name, head) || GuessedRunnable(trimmed, {})
        || GuessedRunnable({}, head);
}

std::string FindProgram(std::string_view name)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string_view::npos)
        return IsExecutableFile(std::string(name)) ? std::string(name) : std::string();
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + std::string(name);
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        folders.remove_prefix(colon + 1);
    }
}

SpawnHook SetSpawnHook(SpawnHook hook)
{
    std::lock_guard<std::mutex> hold(g_hookLock);
    std::swap(g_hook, hook);
    return hook;
}

bool SpawnDetached(const std::vector<std::string>& words, uint32_t* processId, int* error)
{
    if (processId)
        *processId = 0;
    if (error)
        *error = 0;
    SpawnHook hook;
    {
        std::lock_guard<std::mutex> hold(g_hookLock);
        hook = g_hook;
    }
    if (hook)
        return hook(words, processId);

    auto fail = [&](int code) {
        if (error)
            *error = code;
        return false;
    };
    if (words.empty())
        return fail(EINVAL);
    const std::string program = FindProgram(words[0]);
    if (program.empty())
        return fail(ENOENT);
    // Everything the children use is made before forking: after fork they may only
    // call what is safe in a copy of a threaded process.
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    int report[2]; // the started program's id, or the reason it did not start
    if (pipe2(report, O_CLOEXEC) != 0)
        return fail(errno);
    const pid_t middle = fork();
    if (middle < 0) {
        const int code = errno;
        close(report[0]);
        close(report[1]);
        return fail(code);
    }
    if (middle == 0) {
        // A child in between, which ends at once, so that the program is adopted by the
        // system and never lingers as our zombie.
        close(report[0]);
        setsid();
        const pid_t started = fork();
        if (started == 0) {
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); // none of our files go with it
            // Nor the signals our threads block (the end requests, end_request.h).
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            const int devNull = open("/dev/null", O_RDONLY);
            if (devNull >= 0) {
                dup2(devNull, 0);
                if (devNull != 0)
                    close(devNull);
            }
            execve(program.c_str(), argv.data(), environ);
            const int32_t message[2] = { 0, errno };
            WriteAll(report[1], message, sizeof message);
            _exit(127);
        }
        const int32_t message[2] = { started > 0 ? static_cast<int32_t>(started) : 0, started > 0 ? 0 : errno };
        WriteAll(report[1], message, sizeof message);
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    int32_t child[2] = { 0, EIO };
    int32_t failed[2] = { 0, 0 };
    const bool haveId = ReadAll(report[0], child, sizeof child);
    // Nothing more arrives once the program runs: its copy of the pipe closed on exec.
    const bool execFailed = haveId && child[0] > 0 && ReadAll(report[0], failed, sizeof failed);
    close(report[0]);
    if (!haveId || child[0] <= 0)
        return fail(haveId ? child[1] : EIO);
    if (execFailed)
        return fail(failed[1]);
    if (processId)
        *processId = static_cast<uint32_t>(child[0]);
    return true;
}

std::vector<std::string> BrowserCommand::With(std::string_view address) const
{
    std::vector<std::string> result = words;
    if (addressWord >= 0 && static_cast<size_t>(addressWord) < result.size()) {
        std::string& word = result[static_cast<size_t>(addressWord)];
        word.replace(word.find("%s"), 2, address);
    } else {
        result.emplace_back(address);
    }
    return result;
}

int FindBrowserCommand(bool preferUserBrowser, BrowserCommand& command)
{
    command = {};
    if (preferUserBrowser) {
        const char* list = std::getenv("BROWSER");
        std::string_view entries = list ? list : "";
        while (!entries.empty()) {
            const size_t colon = entries.find(':');
            BrowserCommand candidate = SplitCommand(entries.substr(0, colon));
            if (!candidate.Empty()) {
                const std::string program = FindProgram(candidate.words[0]);
                if (!program.empty()) {
                    candidate.words[0] = program;
                    command = std::move(candidate);
                    return 0;
                }
            }
            if (colon == std::string_view::npos)
                break;
            entries.remove_prefix(colon + 1);
        }
    }
    const std::string opener = FindProgram("xdg-open");
    if (opener.empty())
        return ENOENT;
    command.words = { opener };
    return 0;
}

bool IsWebAddress(std::u16string_view address)
{
    size_t rest = 0;
    if (AsciiEqualNoCase(address.substr(0, 7), u"http://"))
        rest = 7;
    else if (AsciiEqualNoCase(address.substr(0, 8), u"https://"))
        rest = 8;
    else
        return false;
    if (rest >= address.size() || address[rest] == u'/')
        return false;
    for (char16_t c : address)
        if (c <= 0x20 || c == 0x7F || c == u'\\')
            return false;
    return true;
}

} // namespace os
