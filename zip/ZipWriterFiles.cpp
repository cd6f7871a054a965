// The writer's file list expansion and the update of an existing archive.
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "zip/Crc32.h"
#include "zip/DirSearch.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriterBuild.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace cb::zip {

using cb::rtl::TSeekOrigin;

// Passes an error_code, so a missing file or a refused removal is swallowed instead of raising.
void DeleteFileQuietly(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
}

// An empty name is false at once, without asking GetFileInfo.
bool DirectoryExists(const std::string& dir) {
    return !dir.empty() && GetFileInfo(dir).IsDirectory;
}

namespace {

// False when either name cannot be resolved, so a missing archive never matches a found file.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    return std::filesystem::equivalent(a, b, ea) && !ea && !eb;
}

}  // namespace

// Sorts each listed name into one of four kinds. A name ending in "/" passes as a folder entry. A
// mask that names no existing file is walked later. A name added with AddFile is kept even if
// excluded, and raises when missing. Anything else is checked against ExcludeList and existence.
// Under zaFreshen only names with an entry survive. Sizes of kept files add up to TotalBytes.
// FLiteralFiles and FStoredNames are rebuilt keyed by the resolved full name, which later steps
// look up.
void TZipWriter::ExpandFileList(TBuild& b) {
    b.TotalBytes = b.DoneBytes = 0;
    std::set<std::string> entryNames;
    // Built only for zaFreshen; hasEntry compares a file's StoredForm with the entries' full
    // names.
    if (ZipAction == TZipAction::zaFreshen && FDirectory)
        for (int i = 0; i < FDirectory->Count(); ++i) entryNames.insert(FDirectory->Items(i)->FullName());
    const auto hasEntry = [&](const std::string& full) { return entryNames.count(StoredForm(full)) > 0; };

    std::vector<std::string> out, wild;
    std::set<std::string> literal;
    std::map<std::string, std::string> storedNames;
    // The list as it stands: handlers called meanwhile may change FilesList.
    const std::vector<std::string> listed = FFilesList;
    for (const std::string& name : listed) {
        const bool isLiteral = FLiteralFiles.count(name) > 0;
        if (!isLiteral && !name.empty() && name.back() == '/') {
            out.push_back(name);
            continue;
        }
        // A name with wildcard characters that exists as a file is taken as that file, not as a
        // mask.
        if (!isLiteral && HasWildcard(name) && !GetFileInfo(name).Exists) {
            wild.push_back(name);
            continue;
        }
        // A bare name is prefixed with FRootDir as it stands; "copy.cub" with FRootDir "/data/"
        // gives "/data/copy.cub".
        const std::string full = name.find('/') == std::string::npos ? FRootDir + name : name;
        if (isLiteral) {
            literal.insert(full);
            if (const auto it = FStoredNames.find(name); it != FStoredNames.end()) storedNames[full] = it->second;
        } else if (MatchesList(ExcludeList, full)) {
            continue;
        }
        const TFileInfo info = GetFileInfo(full);
        if (!info.Exists) {
            if (isLiteral) throw EZipError("Cannot zip \"" + full + "\": the file does not exist");
            // Files that are not literal are dropped with an event; only literal ones raise.
            Fire(OnNoSuchFile, full);
            continue;
        }
        // A folder is listed with a trailing "/" (its entry) or through a
        // mask (its files); as a plain name it names no file.
        if (info.IsDirectory && !isLiteral) {
            Fire(OnNoSuchFile, full);
            continue;
        }
        if (ZipAction == TZipAction::zaFreshen && !hasEntry(full)) continue;
        b.TotalBytes += static_cast<std::int64_t>(info.Size);
        out.push_back(full);
    }
    // Only literal names that resolved stay marked literal; the earlier keys are dropped.
    FLiteralFiles = std::move(literal);
    FStoredNames = std::move(storedNames);

    for (std::string w : wild) {
        bool recurse = Recurse;
        if (!w.empty() && w.front() == '|') {
            recurse = false;
            w.erase(0, 1);
        } else if (!w.empty() && w.front() == '>') {
            recurse = true;
            w.erase(0, 1);
        }
        std::string dir = DirectoryOf(w);
        std::string mask = NameOf(w);
        // "*.*" becomes "*" so names without a dot match too.
        if (mask == "*.*") mask = "*";
        if (dir.empty()) dir = FRootDir.empty() ? "./" : FRootDir;
        // A folder part with wildcards is left to TDirSearch to resolve.
        if (!HasWildcard(dir) && !DirectoryExists(dir)) {
            Fire(OnNoSuchFile, dir);
            continue;
        }
        // A folder the walk cannot read is told, never passed over unseen.
        TDirSearch search(dir, recurse, mask, [this](const std::string& folder, const std::string& reason) {
            if (!OnSkippingFile) throw EZipError("Cannot zip the folder \"" + folder + "\": " + reason);
            bool retry = false;
            Fire(OnSkippingFile, TSkipReason::srFileOpenError, folder, -1, retry);
            return retry;
        });
        std::string hit;
        std::uint64_t size = 0;
        while (search.Next(hit, size)) {
            Fire(OnRecursingFile, hit);
            // Found folders end in "/" and become entries only on a recursive walk with
            // AddDirEntriesOnRecurse set.
            if (hit.back() == '/') {
                if (recurse && AddDirEntriesOnRecurse) out.push_back(hit);
                continue;
            }
            if (MatchesList(ExcludeList, hit)) continue;
            ProcessMessages();
            // Keeps the archive being built from being zipped into itself when it matches the
            // mask.
            if (SameFile(hit, b.ArchiveName)) continue;
            if (ZipAction == TZipAction::zaFreshen && !hasEntry(hit)) continue;
            out.push_back(hit);
            b.TotalBytes += static_cast<std::int64_t>(size);
        }
    }
    b.Files = std::move(out);
}

namespace {

[[noreturn]] void ThrowCutShort(const std::string& archive) {
    throw EBadZipFile(std::string(texts::kNotAZip) + " An entry of \"" + archive + "\" is cut short.");
}

// Copies exactly count bytes in 64 KiB pieces. A read of zero before the end means the archive is
// truncated; a short write means the disk is full.
void CopyRaw(cb::rtl::TStream& from, cb::rtl::TStream& to, std::uint64_t count, const std::string& archive) {
    std::vector<std::uint8_t> buf(65536);
    while (count > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, buf.size()));
        const std::size_t n = from.Read(buf.data(), want);
        if (n == 0) ThrowCutShort(archive);
        if (to.Write(buf.data(), n) < n) throw ENotEnoughRoom(texts::kNotEnoughRoom);
        count -= n;
    }
}

// Whether the password opens an encrypted entry whose 12-byte encryption
// header the archive stream stands at. The header's last byte (the CRC's
// high byte, or the time stamp's with a data descriptor) lets one wrong
// password in 128 through, so a match is confirmed by the data itself:
// decrypted, inflated when deflated, it must give the entry's CRC.
bool OpensWith(cb::rtl::TStream& archive, const std::string& password, const TZipHeaderInfo& e,
               const std::string& archiveName) {
    // Fewer than 12 bytes cannot hold the encryption header.
    if (password.empty() || e.CompressedSize < 12) return false;
    TZipCipher cipher;
    cipher.InitKeys(password);
    std::uint8_t header[12];
    if (archive.Read(header, sizeof header) != sizeof header) ThrowCutShort(archiveName);
    std::uint8_t last = 0;
    // Every byte must pass through the cipher, since each one advances its keys; only the last is
    // checked.
    for (std::uint8_t c : header) last = cipher.DecryptByte(c);
    if (last != static_cast<std::uint8_t>(e.Crc32 >> 24) && last != static_cast<std::uint8_t>(e.DateTime >> 8))
        return false;
    // For other methods the check byte alone decides.
    if (e.Method != 0 && e.Method != 8) return true;  // no way to read it further here

    z_stream z{};
    // Negative window bits select raw deflate data, without a zlib header.
    if (e.Method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    auto end = cb::rtl::OnScopeExit([&] {
        if (e.Method == 8) inflateEnd(&z);
    });
    std::vector<std::uint8_t> in(65536), out(65536);
    std::uint32_t crc = 0xFFFFFFFFu;
    std::uint64_t left = e.CompressedSize - 12;
    // Stored data has no stream end to wait for, so it counts as ended from the start.
    bool ended = e.Method == 0;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
        const std::size_t n = archive.Read(in.data(), want);
        if (n == 0) ThrowCutShort(archiveName);
        left -= n;
        cipher.Decrypt(in.data(), n);
        if (e.Method == 0) {
            crc = UpdateCrc32(crc, in.data(), n);
            continue;
        }
        // Bytes after the deflate end are still read and decrypted so the cipher keeps step; they
        // add nothing to the CRC.
        if (ended) continue;  // past the end of the deflate stream
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        while (z.avail_in > 0 && !ended) {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            const int r = inflate(&z, Z_NO_FLUSH);
            // Garbage that inflate rejects means a wrong password that slipped past the check
            // byte.
            if (r != Z_OK && r != Z_STREAM_END) return false;  // not a deflate stream: another password
            crc = UpdateCrc32(crc, out.data(), out.size() - z.avail_out);
            ended = r == Z_STREAM_END;
        }
    }
    return ended && ~crc == e.Crc32;
}

}  // namespace

int TZipWriter::ProcessExistingEntries(TBuild& b) {
    int replaced = 0;
    std::vector<std::string> stored;
    stored.reserve(b.Files.size());
    // Kept parallel to b.Files; both are erased at the same index.
    for (const auto& name : b.Files) stored.push_back(StoredForm(name));
    for (int i = 0; i < FDirectory->Count(); ++i) {
        TZipHeaderInfo* old = FDirectory->Items(i);
        auto e = NewEntry();
        e->Assign(*old);
        // Comments are loaded lazily; this fetches the comment before the copy outlives the old
        // directory.
        if (e->HasComment() && !e->CommentLoaded()) e->SetComment(EntryComment(i));
        const std::string key = e->FullName();
        int match = -1;
        for (std::size_t j = 0; j < stored.size(); ++j)
            if (stored[j] == key) {
                match = static_cast<int>(j);
                break;
            }
        if (match >= 0) {
            // Copied before erasing, since the erase would leave a dangling reference.
            const std::string name = b.Files[static_cast<std::size_t>(match)];
            b.Files.erase(b.Files.begin() + match);
            stored.erase(stored.begin() + match);
            bool keep = false;
            // Only zaReplace skips the date test. Both times pass through DOS date time, so a file
            // a second newer can share the entry's time and the entry is kept.
            if (ZipAction != TZipAction::zaReplace) {
                // Compared at the archive's two-second resolution.
                const TFileInfo info = GetFileInfo(name.back() == '/' ? name.substr(0, name.size() - 1) : name);
                const std::time_t fileTime = DosDateTimeOrNow(UnixToDosDateTime(info.ModTime));
                keep = DosDateTimeOrNow(e->DateTime) >= fileTime;
            }
            if (!keep) {
                Fire(OnUpdate, TUpdateAction::uaReplacing, i);
                auto fresh = NewEntry();
                if (AddOneFile(b, name, *fresh)) {
                    ++replaced;
                    Bookkeep(b, std::move(fresh), name);
                    continue;
                }
                // A file that could not be added (skipped, not opened)
                // leaves its entry as it was rather than losing it.
            } else if (Dispose) {
                // A kept entry already holds the file, so its source is disposed of like a written
                // one.
                b.DisposeList.push_back(name);
            }
            Fire(OnUpdate, TUpdateAction::uaKeeping, i);
        }
        // Copy the kept entry: a new local header, the old extra field and data.
        FArchive->Seek(old->LocalHeaderOffset, TSeekOrigin::soBeginning);
        const std::string local = FArchive->ReadString(kLocalHeaderFixedSize);
        if (cb::rtl::GetLE32(local.data()) != kLocalSignature)
            throw EBadZipFile(std::string(texts::kNotAZip) + " Entry \"" + old->FullName() + "\" has no local header.");
        // In the local header, offsets 26 and 28 hold the name and extra field lengths.
        const std::uint16_t nameLen = cb::rtl::GetLE16(local.data() + 26);
        const std::uint16_t extraLen = cb::rtl::GetLE16(local.data() + 28);
        // A kept entry is copied as it is: one with another password than
        // the update's would leave an archive no single password opens.
        if (e->Flags & 1) {
            FArchive->Seek(static_cast<std::int64_t>(old->LocalHeaderOffset) + kLocalHeaderFixedSize + nameLen +
                               extraLen,
                           TSeekOrigin::soBeginning);
            if (!OpensWith(*FArchive, b.Password, *e, FZipName))
                throw EZipError("Cannot update the archive \"" + FZipName + "\": entry \"" + old->FullName() +
                                "\" is encrypted with another password");
        }
        // An encrypted entry with a data descriptor checks its password
        // against the time stamp: it keeps the descriptor and its flag.
        const bool descriptor = e->HasDataDescriptor() && (e->Flags & 1);
        // Sizes are now known and written in the local header, so bit 3 (data descriptor) is
        // cleared unless kept for the check above.
        if (!descriptor) e->Flags &= static_cast<std::uint16_t>(~8u);
        e->LocalExtraLength = extraLen;
        e->DiskNumberStart = 0;
        // Checked before writing anything, so an archive that would pass the 4 GiB limit raises
        // with no partial entry written.
        const std::uint64_t need = static_cast<std::uint64_t>(b.Output->Position()) + kLocalHeaderFixedSize +
                                   e->NameLength() + extraLen + e->CompressedSize + (descriptor ? 16 : 0);
        if (need >= kMaxZipSize) throw EZipTooLarge("Cannot update the archive: it would reach 4 GiB");
        e->WriteLocal(*b.Output);
        // Skips the old name only; the old extra field and the data are copied together.
        FArchive->Seek(static_cast<std::int64_t>(old->LocalHeaderOffset) + kLocalHeaderFixedSize + nameLen,
                       TSeekOrigin::soBeginning);
        CopyRaw(*FArchive, *b.Output, static_cast<std::uint64_t>(extraLen) + e->CompressedSize, FZipName);
        if (descriptor) {
            // Signature, CRC and both sizes: four 32-bit fields, matching the 16 bytes counted in
            // need.
            cb::rtl::TMemoryStream d;
            d.WriteU32(0x08074B50);
            d.WriteU32(e->Crc32);
            d.WriteU32(e->CompressedSize);
            d.WriteU32(e->UncompressedSize);
            b.Output->WriteBuffer(d.Memory(), d.DataSize());
        }
        if (old->CentralExtraLength > 0) {
            // Offset 28 in the central header is the name length; seeking past the name reaches
            // the extra field.
            FArchive->Seek(old->CentralHeaderOffset, TSeekOrigin::soBeginning);
            const std::string central = FArchive->ReadString(kCentralHeaderFixedSize);
            FArchive->Seek(cb::rtl::GetLE16(central.data() + 28), TSeekOrigin::soCurrent);
            // Keyed by the entry's address, which moving the unique_ptr into Bookkeep does not
            // change.
            b.CentralExtras[e.get()] = FArchive->ReadString(old->CentralExtraLength);
        }
        Bookkeep(b, std::move(e), {});
    }
    // Counts replaced entries only; kept and copied ones are not included.
    return replaced;
}

}  // namespace cb::zip
