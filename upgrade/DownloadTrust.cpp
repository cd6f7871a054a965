/*
 * Decides whether a downloaded upgrade file may be used. The information file must have come over
 * https, both at its address and after redirects. Then a listed SHA-256 must match the file's
 * digest, ignoring case; with none listed, the file itself must have come over https.
 */
#include "upgrade/DownloadTrust.h"

#include "platform/rtl/Strings.h"

namespace cb::upgrade {

namespace {

// The scheme is whatever precedes the first "://", in any case; an address with no "://" never
// counts as https.
bool IsHttps(const std::string& address) {
    const auto scheme = address.find("://");
    return scheme != std::string::npos && cb::rtl::LowerCase(address.substr(0, scheme)) == "https";
}

}  // namespace

bool CameOverHttps(const std::string& address, const std::string& effective) {
    // An empty effective address means the redirects are unknown, so the address alone decides.
    return IsHttps(address) && (effective.empty() || IsHttps(effective));
}

TDownloadTrust TrustDownload(const TDownloadOrigin& origin, const std::function<std::string()>& fileSha256) {
    if (!CameOverHttps(origin.InfoURL, origin.InfoEffectiveURL)) return TDownloadTrust::dtInfoNotSecure;
    // A listed checksum decides even for a file fetched over plain http; this is the only place
    // fileSha256 is called.
    if (!origin.ListedSha256.empty())
        return cb::rtl::LowerCase(fileSha256()) == cb::rtl::LowerCase(origin.ListedSha256)
                   ? TDownloadTrust::dtTrusted
                   : TDownloadTrust::dtChecksumDiffers;
    return CameOverHttps(origin.FileURL, origin.FileEffectiveURL) ? TDownloadTrust::dtTrusted
                                                                  : TDownloadTrust::dtFileNotSecure;
}

}  // namespace cb::upgrade
