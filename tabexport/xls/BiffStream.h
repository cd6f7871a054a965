#pragma once
// Where BIFF records go: the record body assembled in one fixed buffer, and
// two outputs (memory for the workbook globals, a buffered temporary file
// for the worksheets) that remember positions for later patches.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace cb::rtl {
class TFileStream;
}

namespace cb::tabexport {

// Record ids.
namespace biff {
constexpr std::uint16_t kBOF = 0x0809, kEOFRec = 0x000A, kCONTINUE = 0x003C, kWRITEACCESS = 0x005C, kCODEPAGE = 0x0042,
                        kDSF = 0x0161, kFNGROUPCOUNT = 0x009C, kWINDOWPROTECT = 0x0019, kPROTECT = 0x0012,
                        kPASSWORD = 0x0013, kPROT4REV = 0x01AF, kPROT4REVPASS = 0x01BC, kWINDOW1 = 0x003D,
                        kBACKUP = 0x0040, kHIDEOBJ = 0x008D, kDATEMODE = 0x0022, kPRECISION = 0x000E,
                        kREFRESHALL = 0x01B7, kBOOKBOOL = 0x00DA, kFONT = 0x0031, kFORMAT = 0x041E, kXF = 0x00E0,
                        kSTYLE = 0x0293, kBOUNDSHEET = 0x0085, kCOUNTRY = 0x008C, kMSODRAWINGGROUP = 0x00EB,
                        kMSODRAWING = 0x00EC, kOBJ = 0x005D, kSST = 0x00FC, kCALCMODE = 0x000D, kCALCCOUNT = 0x000C,
                        kREFMODE = 0x000F, kITERATION = 0x0011, kDELTA = 0x0010, kSAVERECALC = 0x005F,
                        kPRINTHEADERS = 0x002A, kPRINTGRIDLINES = 0x002B, kGRIDSET = 0x0082, kGUTS = 0x0080,
                        kDEFCOLWIDTH = 0x0055, kDEFAULTROWHEIGHT = 0x0225, kWSBOOL = 0x0081, kHEADER = 0x0014,
                        kFOOTER = 0x0015, kHCENTER = 0x0083, kVCENTER = 0x0084, kCOLINFO = 0x007D, kDIMENSIONS = 0x0200,
                        kLABELSST = 0x00FD, kNUMBER = 0x0203, kBLANK = 0x0201, kBOOLERR = 0x0205, kFORMULA = 0x0006,
                        kMERGEDCELLS = 0x00E5, kWINDOW2 = 0x023E, kSELECTION = 0x001D, kROW = 0x0208;
// The largest record body.
constexpr std::size_t kMaxBody = 8224;
// The largest piece of a body that is split over CONTINUE records.
constexpr std::size_t kMaxPiece = 8220;
}  // namespace biff

// One record body, at most biff::kMaxBody bytes.
class TBiffBody {
public:
    void Clear() { FLength = 0; }
    std::size_t Length() const { return FLength; }
    const std::uint8_t* Data() const { return FData; }
    void U8(std::uint8_t v) { Put(&v, 1); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void F64(double v);
    void Zeros(std::size_t n);
    void Bytes(const void* data, std::size_t n) { Put(data, n); }
    void Utf16(std::u16string_view s);
    // Overwrites bytes already in the body.
    void SetU16(std::size_t offset, std::uint16_t v);

private:
    void Put(const void* data, std::size_t n);
    std::uint8_t FData[biff::kMaxBody];
    std::size_t FLength = 0;
};

class TBiffOut {
public:
    virtual ~TBiffOut() = default;
    virtual void Put(const void* data, std::size_t n) = 0;
    virtual std::uint64_t Position() const = 0;
    // Overwrites n bytes at an earlier position.
    virtual void Patch(std::uint64_t pos, const void* data, std::size_t n) = 0;

    void Record(std::uint16_t id, const TBiffBody& body);
    void Record(std::uint16_t id, const void* body, std::size_t n);
    void WordRecord(std::uint16_t id, std::uint16_t value);
    // A body of any length: the first 8220 bytes in the record, the rest in
    // CONTINUE records of at most 8220 bytes.
    void LongRecord(std::uint16_t id, std::string_view body);
};

class TBiffMemory : public TBiffOut {
public:
    void Put(const void* data, std::size_t n) override;
    std::uint64_t Position() const override { return FData.size(); }
    void Patch(std::uint64_t pos, const void* data, std::size_t n) override;
    const std::string& Data() const { return FData; }

private:
    std::string FData;
};

// A temporary file of its own, removed when the object goes. A failed
// transfer is an error in writing target, the workbook it becomes part of.
class TBiffSpill : public TBiffOut {
public:
    explicit TBiffSpill(std::string target);
    ~TBiffSpill() override;
    void Put(const void* data, std::size_t n) override;
    std::uint64_t Position() const override { return FFlushed + FBuffer.size(); }
    void Patch(std::uint64_t pos, const void* data, std::size_t n) override;
    // Hands the whole contents to sink in pieces.
    template <class F>
    void ReadAll(F&& sink);

private:
    void Flush();
    [[noreturn]] void Fail(const std::exception& e) const;
    void ReadChunks(void (*sink)(void*, const void*, std::size_t), void* context);
    std::string FFileName;
    std::string FTarget;
    std::unique_ptr<cb::rtl::TFileStream> FFile;
    std::string FBuffer;
    std::uint64_t FFlushed = 0;
};

template <class F>
void TBiffSpill::ReadAll(F&& sink) {
    ReadChunks([](void* ctx, const void* data, std::size_t n) { (*static_cast<F*>(ctx))(data, n); }, &sink);
}

}  // namespace cb::tabexport
