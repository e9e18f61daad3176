#include "portal/promotion_list.h"

#include "client/client.h"
#include "os/base/clock.h"
#include "os/base/lazy_library.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "platform/helpers.h"
#include "shell/app_utilities.h"

// Types and constants: the library itself is opened by the first list read.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>
#include <optional>

namespace {

constexpr size_t kMaxDecodedBytes = 4095;

#define ZQ_LIBXML_FUNCTIONS(F)                                                                                         \
    F(xmlInitParser)                                                                                                   \
    F(xmlCreateMemoryParserCtxt)                                                                                       \
    F(xmlCtxtUseOptions)                                                                                               \
    F(xmlParseDocument)                                                                                                \
    F(xmlStopParser)                                                                                                   \
    F(xmlGetPredefinedEntity)                                                                                          \
    F(xmlFreeDoc)                                                                                                      \
    F(xmlFreeParserCtxt)
ZQ_LAZY_FUNCTIONS(LibXml, ZQ_LIBXML_FUNCTIONS);

// The parser, opened and set up by the first list read; null when it is missing, and
// every list then reads as one that cannot be read.
const LibXml* Library()
{
    static os::LazyLibrary<LibXml> library("libxml2.so.2", [](const LibXml& xml) {
        xml.xmlInitParser();
        return true;
    });
    return library.Get();
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Most values are plain ASCII: those skip the code-page converter.
std::u16string AnsiText(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return os::AnsiToUtf16(bytes);
    return std::u16string(bytes.begin(), bytes.end());
}

// One parse: the SAX callbacks' shared state.
struct ListReader {
    const LibXml* xml { nullptr };
    std::u16string_view category;
    std::string_view recordElement;
    const RZPromotionSink* sink { nullptr };
    xmlParserCtxtPtr context { nullptr };
    bool failed { false };
    std::vector<RZPromotionAttribute> attributes; // reused between elements

    void Fail()
    {
        failed = true;
        xml->xmlStopParser(context);
    }
};

std::string LowerName(const xmlChar* name)
{
    return os::AsciiLower(std::string_view(reinterpret_cast<const char*>(name)));
}

void OnStartElement(void* user, const xmlChar* name, const xmlChar** attributes)
{
    ListReader& reader = *static_cast<ListReader*>(user);
    if (reader.failed)
        return;
    const std::string lower = LowerName(name);
    if (lower == "zelvoquil") {
        // The attributes as the document lists them: namespace declarations count.
        if (!attributes || !attributes[0] || !attributes[1]
            || std::strcmp(reinterpret_cast<const char*>(attributes[0]), "Category") != 0
            || os::Utf8ToUtf16(reinterpret_cast<const char*>(attributes[1])) != reader.category)
            reader.Fail();
        return;
    }
    if (lower != reader.recordElement)
        return;
    reader.attributes.clear();
    for (size_t i = 0; attributes && attributes[i]; i += 2) {
        reader.attributes.push_back({ LowerName(attributes[i]),
            DecodePromotionValue(reinterpret_cast<const char*>(attributes[i + 1] ? attributes[i + 1] : BAD_CAST "")) });
    }
    (*reader.sink)(reader.attributes);
}

// A document type declaration ends the parse before anything in it is read.
void OnDocumentType(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
{
    static_cast<ListReader*>(user)->Fail();
}

xmlEntityPtr OnGetEntity(void* user, const xmlChar* name)
{
    return static_cast<ListReader*>(user)->xml->xmlGetPredefinedEntity(name);
}

} // namespace

std::u16string DecodePromotionValue(std::string_view utf8)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes += utf8[i];
        } else if (i + 2 >= utf8.size()) {
            return {};
        } else {
            const int high = HexValue(utf8[i + 1]);
            const int low = HexValue(utf8[i + 2]);
            if (high < 0 || low < 0) {
                bytes += '%';
                continue;
            }
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (bytes.size() > kMaxDecodedBytes)
            return {};
    }
    return AnsiText(bytes);
}

bool ReadPromotionList(
    std::string_view bytes, std::u16string_view category, std::string_view recordElement, const RZPromotionSink& sink)
{
    if (bytes.empty() || bytes.size() > kMaxPromotionListBytes)
        return false;
    const LibXml* xml = Library();
    if (!xml)
        return false;
    xmlParserCtxtPtr context = xml->xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
    if (!context)
        return false;

    // SAX1 callbacks: element and attribute names come as written, and the attributes in
    // document order, namespace declarations included, as a DOM lists them.
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = 1;
    handler.startElement = OnStartElement;
    handler.internalSubset = OnDocumentType;
    handler.externalSubset = OnDocumentType;
    handler.getEntity = OnGetEntity;

    ListReader reader;
    reader.xml = xml;
    reader.category = category;
    reader.recordElement = recordElement;
    reader.sink = &sink;
    reader.context = context;

    xmlSAXHandlerPtr own = context->sax;
    context->sax = &handler;
    context->userData = &reader;
    // References are replaced by their text, as a DOM gives attribute values; with the
    // document type refused, the only ones are the predefined and character references.
    xml->xmlCtxtUseOptions(context, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const int result = xml->xmlParseDocument(context);
    const bool ok = result == 0 && context->wellFormed && !reader.failed;
    context->sax = own;
    context->userData = nullptr;
    // A declaration the parser read on after an error (a document type without a name,
    // say) leaves a document of its own behind, which freeing the context does not free.
    if (context->myDoc) {
        xml->xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    xml->xmlFreeParserCtxt(context);
    return ok;
}

int64_t ReadPromotionDate(std::u16string_view text)
{
    if (text.size() != 19)
        return 0;
    const os::CalendarTime local = ParseDateTime(text);
    if (local.year < 1900)
        return 0;
    // Local to UTC: the offset of the instant itself, found from a first guess.
    const std::optional<int64_t> asUtc = os::FromCalendar(local, 0);
    if (!asUtc)
        return 0;
    os::Clock& clock = os::CurrentClock();
    int offset = clock.LocalOffsetMinutes(*asUtc);
    offset = clock.LocalOffsetMinutes(*asUtc - int64_t(offset) * 60'000);
    const std::optional<int64_t> unixMs = os::FromCalendar(local, offset);
    if (!unixMs)
        return 0;
    return *unixMs / 1000;
}

std::vector<uint32_t> ReadPromotionGameCodes(std::u16string_view text)
{
    std::vector<uint32_t> codes;
    while (!text.empty()) {
        const size_t blank = text.find(u' ');
        const std::u16string_view piece = text.substr(0, blank);
        if (piece.empty())
            break;
        codes.push_back(static_cast<uint32_t>(os::ParseLong(piece)));
        if (blank == std::u16string_view::npos)
            break;
        text.remove_prefix(blank + 1);
    }
    return codes;
}

std::u16string CutPromotionText(std::u16string_view text, size_t capacity)
{
    return std::u16string(text.substr(0, capacity - 1));
}

bool ApplyCommonPromotionAttribute(RZPromotionInfo& info, const RZPromotionAttribute& attribute)
{
    const std::string& name = attribute.name;
    const std::u16string& value = attribute.value;
    if (name == "title")
        info.title = CutPromotionText(value, RZPromotionInfo::kTitleCapacity);
    else if (name == "strlinkurl")
        info.link = CutPromotionText(value, RZPromotionInfo::kTextCapacity);
    else if (name == "strimageurl")
        info.imageUrl = CutPromotionText(value, RZPromotionInfo::kTextCapacity);
    else if (name == "strclosevivirozparameter")
        info.closeLogParameter = CutPromotionText(value, RZPromotionInfo::kTextCapacity);
    else if (name == "gender") {
        const std::u16string lower = os::AsciiLower(value);
        info.gender = lower == u"male" ? 1 : lower == u"female" ? 2 : 0;
    } else if (name == "age_range_from")
        info.minAge = os::ParseLong(value);
    else if (name == "age_range_to")
        info.maxAge = os::ParseLong(value);
    else if (name == "dtexposestartdate")
        info.firstMoment = ReadPromotionDate(value);
    else if (name == "dtexposeenddate")
        info.lastMoment = ReadPromotionDate(value);
    else if (name == "gamecode")
        info.games = ReadPromotionGameCodes(value);
    else
        return false;
    return true;
}

int64_t PromotionNow()
{
    const os::CalendarTime local = os::LocalTime();
    return local.year < 1900 ? 0 : os::UnixMs() / 1000;
}

bool IsPromotionEligible(const RZPromotionInfo& info, const RZPromotionAudience& user, int64_t now)
{
    for (uint32_t game : info.games)
        if (game != 0 && !(user.hasCharacter && user.hasCharacter(game)))
            return false;
    // Ages compare as the signed numbers the list gives.
    const int64_t age = user.age;
    if (info.minAge != 0 && age < info.minAge)
        return false;
    if (info.maxAge != 0 && age > info.maxAge)
        return false;
    if ((info.gender == 1 || info.gender == 2) && user.gender != static_cast<uint32_t>(info.gender))
        return false;
    return info.firstMoment != 0 && info.lastMoment != 0 && info.firstMoment <= now && now <= info.lastMoment;
}

RZPromotionAudience GetClientAudience()
{
    const CRZClient& client = CRZClient::GetInstance();
    return { client.GetMyAge(), client.GetMyGender(), [](uint32_t game) { return HasMyCharacter(game); } };
}
