#pragma once
// Exceptions of the zip library and its fixed message texts.
#include "platform/rtl/Exception.h"

#include <string>

namespace cb::zip {

class EZipError : public cb::rtl::Exception {
public:
    using cb::rtl::Exception::Exception;
};
// The directory of an archive is damaged and could not be recovered.
class EBadZipFile : public EZipError {
public:
    using EZipError::EZipError;
};
// No end record: the last volume of a set is missing or the file is cut.
class EIncompleteZip : public EZipError {
public:
    using EZipError::EZipError;
};
class ENotAZipFile : public EZipError {
public:
    using EZipError::EZipError;
};
class EUserCanceled : public EZipError {
public:
    using EZipError::EZipError;
};
// A write took fewer bytes than asked (disk full).
class ENotEnoughRoom : public EZipError {
public:
    using EZipError::EZipError;
};
// An archive or entry that needs 4 GiB or more.
class EZipTooLarge : public EZipError {
public:
    using EZipError::EZipError;
};
// The component was freed by a handler of its own while it worked: the
// work ends here, touching nothing of it.
class EZipComponentGone : public EZipError {
public:
    using EZipError::EZipError;
};
// A volume file that is already there.
class EVolumeExists : public EZipError {
public:
    using EZipError::EZipError;
};

namespace texts {
inline constexpr const char* kOpenZipTitle = "Open a Zip File";
inline constexpr const char* kOpenZipFilter =
    "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files (*.JAR)|*.jar|All Files (*.*)|*.*";
inline constexpr const char* kCanceledDestDir = "User canceled Set Desination Directory";
inline constexpr const char* kIndexOutOfRange = "Index %d is out of range";
inline constexpr const char* kIncompleteZip = "Incomplete Zip File";
inline constexpr const char* kNotAZip = "Not a valid zip file!";
inline constexpr const char* kInsertDisk = "Please insert disk ";
inline constexpr const char* kOfMultiDisk = " of the multi-disk set.";
inline constexpr const char* kCanceledZipName = "User canceled setting zip file name.";
inline constexpr const char* kCanceledZip = "User canceled Zip operation";
inline constexpr const char* kCanceledLoadDisk = "User canceled loading new disk.";
inline constexpr const char* kSeekError = "Seek error";
inline constexpr const char* kInvalidSeekOrigin = "Invalid seek origin (%d)";
inline constexpr const char* kPutbackOverflow = "Putback overflow";
inline constexpr const char* kCouldNotCopy = "Could not copy from ";
inline constexpr const char* kCopyErrorCaption = "Error";
inline constexpr const char* kNotEnoughRoom = "Not enough room to write archive";
}  // namespace texts

}  // namespace cb::zip
