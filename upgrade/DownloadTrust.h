#pragma once
// The one rule for what an upgrade installs. An information file vouches
// for what it lists only when it came over https (its address, and wherever
// redirects took it; the HTTP client follows no redirect from https to plain
// http, so every hop between was https too): a checksum read over plain http vouches for nothing,
// since whoever could change the file could change its checksum. From an
// information file that came over https, a listed file is used when its
// SHA-256 is the one listed beside it, or, with none listed, when it came
// over https as well.
#include <functional>
#include <string>

namespace cb::upgrade {

enum class TDownloadTrust {
    dtTrusted,
    dtInfoNotSecure,   // the information file came over plain http
    dtFileNotSecure,   // no checksum listed, and the file came over plain http
    dtChecksumDiffers  // the file is not the one whose checksum is listed
};

// Over https all the way: the address ("http://" when it names no scheme)
// and, when given, where redirects took it.
bool CameOverHttps(const std::string& address, const std::string& effective = {});

struct TDownloadOrigin {
    std::string InfoURL, InfoEffectiveURL;  // the effective ones: after redirects; empty when not known
    std::string FileURL, FileEffectiveURL;
    std::string ListedSha256;  // hex in any case; empty: none listed
};

// fileSha256 (hex) is asked for only when the listed checksum decides.
TDownloadTrust TrustDownload(const TDownloadOrigin& origin, const std::function<std::string()>& fileSha256);

}  // namespace cb::upgrade
