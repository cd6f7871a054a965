// The trust rule of a download, over every origin the information file and
// the file may have (plain http or https, any case, without a scheme, and
// redirected to either) and every checksum listed (none, the file's, another).
#include "upgrade/DownloadTrust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::upgrade;

namespace {

struct TOrigin {
    std::string Address, Effective;
    bool Secure;  // https all the way
};

// Each address with where a redirect took it (none known, http, https).
std::vector<TOrigin> Origins(const std::string& path) {
    std::vector<TOrigin> out;
    for (const std::string scheme : {"http://", "https://", "HTTPS://", ""})
        for (const std::string end : {"", "http://", "https://"}) {
            const bool secure = (scheme == "https://" || scheme == "HTTPS://") && end != "http://";
            out.push_back(
                {scheme + "cubes.example.org" + path, end.empty() ? "" : end + "mirror.example.org" + path, secure});
        }
    return out;
}

}  // namespace

TEST(DownloadTrust, EveryOriginAndChecksum) {
    const std::string body = "5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8";  // "password"
    enum TSum {
        sNone,
        sMatch,
        sUpperCase,
        sDiffers
    };
    int cases = 0;
    for (const TOrigin& info : Origins("/info.txt"))
        for (const TOrigin& file : Origins("/setup.bin"))
            for (const TSum sum : {sNone, sMatch, sUpperCase, sDiffers}) {
                TDownloadOrigin origin{info.Address, info.Effective, file.Address, file.Effective, {}};
                if (sum == sMatch) origin.ListedSha256 = body;
                if (sum == sUpperCase)
                    origin.ListedSha256 = "5E884898DA28047151D0E56F8DC6292773603D0D6AABBDD62A11EF721D1542D8";
                if (sum == sDiffers) origin.ListedSha256 = std::string(64, '0');
                bool hashed = false;
                const TDownloadTrust trust = TrustDownload(origin, [&] {
                    hashed = true;
                    return body;
                });
                // Nothing but https vouches; a listed checksum decides; without one, https.
                TDownloadTrust expected = TDownloadTrust::dtInfoNotSecure;
                if (info.Secure)
                    expected = sum == sDiffers ? TDownloadTrust::dtChecksumDiffers
                               : sum != sNone  ? TDownloadTrust::dtTrusted
                               : file.Secure   ? TDownloadTrust::dtTrusted
                                               : TDownloadTrust::dtFileNotSecure;
                const std::string name = info.Address + " (" + info.Effective + ") lists " + file.Address + " (" +
                                         file.Effective + "), checksum " + std::to_string(int(sum));
                EXPECT_EQ(trust, expected) << name;
                EXPECT_EQ(hashed, info.Secure && sum != sNone) << name << ": the file is hashed only when it decides";
                ++cases;
            }
    EXPECT_EQ(cases, 12 * 12 * 4);
    EXPECT_FALSE(CameOverHttps("https:/cubes.example.org"));
    EXPECT_FALSE(CameOverHttps("httpss://cubes.example.org"));
}
