// libFuzzer target: what the HTTP client reads from a server's header. The
// input is the header as it arrives, one line per "\n"; the client keeps its
// fields within THTTPHeader::kMaxBytes, and reads the realm, the dates, the
// length and the address of a redirect from them. Build with fuzz/build.sh,
// then:
//   ./fuzz_httpheader corpus_http /work/main/fuzz/seeds/httpheader -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "upgrade/NetHTTP.h"
#include "upgrade/NetUtils.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace cb::upgrade;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    THTTPHeader header;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (!header.AddLine(text.substr(at, next - at))) break;
        at = next;
    }
    if (header.Raw.size() > THTTPHeader::kMaxBytes) std::abort();
    // A realm is shortened for its prompt.
    if (ParseRealm(header.Field("www-authenticate")).size() > kMaxRealmBytes + 3) std::abort();
    for (const char* name : {"date", "last-modified", "expires"})
        if (!std::isfinite(ParseHTTPDate(header.Field(name)))) std::abort();
    // Every line read as a date too: the parser sees any text a server sends.
    for (const auto& [name, value] : header.Fields)
        if (!std::isfinite(ParseHTTPDate(value))) std::abort();
    const std::string location = header.Field("location");
    TURLParts parts;
    if (CrackURL(location, parts) && parts.Host.empty()) std::abort();
    GetURLFileName(location);
    return 0;
}
