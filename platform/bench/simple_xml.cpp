// Parsing a 1 MB configuration-like document: our tree beside libxml2 on the same bytes;
// and text full of bare '&'.
#include "platform/simple_xml.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

namespace {

const std::string& Document()
{
    static const std::string document = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quil>\n";
        for (int i = 0; text.size() < (1u << 20); ++i) {
            text += "  <UrlInfo id=\"page" + std::to_string(i) + "\" url=\"http://web.example/p.aspx?a="
                + std::to_string(i) + "&amp;b=2\" width=\"640\" height=\"480\"/>\n";
            text += "  <TextInfo id=\"text" + std::to_string(i) + "\">\xEA\xB0\x80\xEB\x82\x98 &lt;" + std::to_string(i)
                + "&gt; <b>bold</b> tail</TextInfo>\n";
        }
        return text + "</quil>\n";
    }();
    return document;
}

void SimpleXmlParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        CSimpleXmlParser parser;
        if (!parser.Parse(text))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parser.GetRoot());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(SimpleXmlParse)->Unit(benchmark::kMillisecond);

// 300 KB of character data whose every '&' starts no reference: decoding stays linear.
void SimpleXmlBareAmpersands(benchmark::State& state)
{
    std::string text = "<a>";
    while (text.size() < 300'000)
        text += "Tom & Jerry ";
    text += "</a>"; // no ';' anywhere
    for (auto _ : state) {
        CSimpleXmlParser parser;
        if (!parser.Parse(text))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parser.GetRoot());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(SimpleXmlBareAmpersands)->Unit(benchmark::kMillisecond);

void LibXml2Parse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        xmlDocPtr doc
            = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench.xml", nullptr, XML_PARSE_NONET);
        if (!doc)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(LibXml2Parse)->Unit(benchmark::kMillisecond);

} // namespace
