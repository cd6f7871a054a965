/*
 * Makes a new temporary folder for a mail attachment, first removing earlier hand-over folders
 * that are older than maxAge.
 */
#include "chartexport/dialog/MailHandOver.h"

#include "chart/core/PlotTexts.h"
#include "chartexport/core/PlotExportFormat.h"
#include "platform/os/Files.h"

#include <filesystem>
#include <system_error>

namespace cb::chartexport {

namespace {
const char kPrefix[] = "cb-mail-";
}

std::string NewMailHandOverFolder(std::chrono::hours maxAge) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // Any listing error ends the scan quietly. Only prefixed real directories are aged; symlinks
    // are skipped, so no link is followed into a removal.
    for (fs::directory_iterator it(cb::os::GetTempDirectory(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPrefix, 0) != 0 || !it->is_directory(ec) || it->is_symlink(ec)) continue;
        const auto changed = fs::last_write_time(it->path(), ec);
        if (!ec && now - changed > maxAge) cb::os::RemoveDirectoryTree(it->path().string());
    }
    try {
        return cb::os::CreateTempDirectory(kPrefix);
    } catch (const std::exception&) {
        throw EExportError(cb::chart::PlotText(cb::chart::TPlotText::txtNoTempFolder));
    }
}

}  // namespace cb::chartexport
