// Reading the portal's outside documents at 1 MB: a promotion list, a notice download, and
// one whole notice update against the loopback server (two files, CRC, parse, cache); and
// what a notice cache of 16 MB of tiny entries leaves held.
#include "os/text/encoding.h"
#include "portal/ad_toast_manager.h"
#include "portal/info_panel_manager.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

constexpr size_t kSize = 1u << 20;

const std::string& PromotionList()
{
    static const std::string list = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<zelvoquil Category=\"Promotion_Toast\">\n";
        for (int i = 0; text.size() < kSize; ++i) {
            const std::string n = std::to_string(i);
            text += "<toast id=\"" + n + "\" title=\"%C0%CC%BA%A5%C6%AE " + n
                + "\" strLinkUrl=\"http://web.example/event.aspx?no=" + n
                + "&amp;from=quil\" strImageUrl=\"http://"
                  "img.example/toast/"
                + n + ".png\" strCloseVivirozParameter=\"toast_close_" + n
                + "\" type=\"event\" gender=\"female\" age_range_from=\"12\" age_range_to=\"40\" "
                  "dtExposeStartDate=\"2026-01-01 00:00:00\" dtExposeEndDate=\"2026-12-31 23:59:59\" "
                  "delay_time=\"3000\" gamecode=\"65538 65539 65540\"/>\n";
        }
        return text + "</zelvoquil>\n";
    }();
    return list;
}

// One notice file of about `size` bytes; `salt` makes files of one size differ.
std::string NoticeFile(size_t size, int salt)
{
    std::string text = "1\n";
    for (int category = 0x10000; text.size() < size; ++category) {
        text += std::to_string(category) + "\n20\n";
        for (int i = 0; i < 20; ++i)
            text += "\xEC\x83\x88 \xEC\x86\x8C\xEC\x8B\x9D " + std::to_string(i + salt)
                + " \xEC\x9D\xB4\xEB\xB2\xA4\xED\x8A\xB8\r\nhttp://web.example/notice.aspx?no=" + std::to_string(i)
                + "\r\n" + std::to_string(i % 8) + "\r\nfirst\r\nsecond\r\n";
    }
    return text;
}

void AdToastListParse(benchmark::State& state)
{
    const std::string& list = PromotionList();
    std::vector<CRZAdToastInfo> records;
    for (auto _ : state) {
        if (!CRZAdToastManager::ParseList(list, records))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * list.size());
}
BENCHMARK(AdToastListParse)->Unit(benchmark::kMillisecond);

void NoticeDownloadParse(benchmark::State& state)
{
    const std::string download = NoticeFile(kSize, 0) + "!@#$FileEnd!@#$\n";
    RZInfoPanelCategories map;
    for (auto _ : state) {
        if (!CRZInfoPanelUpdateThread::Parse(download, map))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(map.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * download.size());
}
BENCHMARK(NoticeDownloadParse)->Unit(benchmark::kMillisecond);

// Each cycle's download differs from the last, so every one is parsed and cached.
void NoticeUpdateCycle(benchmark::State& state)
{
    zqtest::TempHome home;
    zqtest::HttpServer server;
    const std::string list = server.Url("/a.txt") + "\r\n" + server.Url("/b.txt") + "\r\n";
    server.Route("/ZelvoQuil/HTML/quilnoticepanel.htm", zqtest::HttpReply { .body = list });
    const std::string files[2][2] = { { NoticeFile(kSize / 2, 0), NoticeFile(kSize / 2, 1) },
        { NoticeFile(kSize / 2, 2), NoticeFile(kSize / 2, 3) } };
    std::atomic<int> turn { 0 };
    server.Route("/a.txt", [&](const zqtest::HttpRecord&) { return zqtest::HttpReply { .body = files[turn % 2][0] }; });
    server.Route("/b.txt", [&](const zqtest::HttpRecord&) { return zqtest::HttpReply { .body = files[turn % 2][1] }; });
    CRZInfoPanelManager manager(
        os::Utf8ToUtf16(server.Url("/ZelvoQuil/HTML/quilnoticepanel.htm")), home.Path() / "pnpfa.dat");
    for (auto _ : state) {
        ++turn;
        manager.GetUpdateThread().RunCycle();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(NoticeUpdateCycle)->Unit(benchmark::kMillisecond);

// A notice cache of 16 MB (the largest accepted) made of the smallest entries, as a broken
// or hostile server could leave it, loaded as at start-up. Reported: the heap held by the
// manager afterwards (held_MB), for the whole run, against the file's 16 MB.
void NoticeCacheOf16MB(benchmark::State& state)
{
    zqtest::TempHome home;
    const std::string entry = "t\nl\n0\n\n\n";
    std::string cache
        = "1\n65536\n" + std::to_string(CRZInfoPanelUpdateThread::kMaxDownloadBytes / entry.size()) + "\n";
    while (cache.size() + entry.size() <= CRZInfoPanelUpdateThread::kMaxDownloadBytes)
        cache += entry;
    std::ofstream(home.Path() / "pnpfa.dat", std::ios::binary) << cache;
    cache = std::string();
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        CRZInfoPanelManager manager(u"http://127.0.0.1:9/list", home.Path() / "pnpfa.dat");
        held = std::max(held, mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(manager.GetCategories().size());
    }
    state.counters["held_MB"] = static_cast<double>(held) / (1 << 20);
}
BENCHMARK(NoticeCacheOf16MB)->Unit(benchmark::kMillisecond);

} // namespace
