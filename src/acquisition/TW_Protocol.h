/*
 * Defines the vocabulary of a request: a group, a data argument type and a message say what is
 * asked, and a pointer carries the matching record. The receiver answers with a result code and
 * fills the record; details of a failure are fetched by a separate status request. Every record
 * starts zeroed through its member initialisers, so a field the other side leaves alone has a
 * known value.
 */
#pragma once
// The scanner-source protocol the session speaks with its source manager:
// the request groups, requests, messages, result and condition codes and
// the records passed with them (version 1.9 numbering). Strings are
// length-prefixed: byte 0 holds the length, at most 32 characters follow.

#include <cstdint>
#include <string>

using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_BOOL = uint16_t;
using TW_STR32 = char[34];

// Groups.
constexpr TW_UINT32 DG_CONTROL = 0x0001;
// Groups are single bits, so an identity can combine them with | in SupportedGroups.
constexpr TW_UINT32 DG_IMAGE = 0x0002;

// Data argument types.
constexpr TW_UINT16 DAT_NULL = 0x0000;
constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
constexpr TW_UINT16 DAT_PARENT = 0x0004;
// Goes with MSG_ENDXFER to finish one image and with MSG_RESET to drop those still waiting.
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x0006;
constexpr TW_UINT16 DAT_STATUS = 0x0008;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
constexpr TW_UINT16 DAT_CALLBACK = 0x0012;
constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x0103;

// Messages.
constexpr TW_UINT16 MSG_GET = 0x0001;
constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
constexpr TW_UINT16 MSG_SET = 0x0006;
constexpr TW_UINT16 MSG_RESET = 0x0007;
// This message and the next travel the other way, from the source to the application's callback.
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
constexpr TW_UINT16 MSG_OPENDS = 0x0401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
constexpr TW_UINT16 MSG_ENDXFER = 0x0701;
constexpr TW_UINT16 MSG_REGISTER_CALLBACK = 0x0902;

// Results.
constexpr TW_UINT16 TWRC_SUCCESS = 0;
constexpr TW_UINT16 TWRC_FAILURE = 1;
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
// The strip just delivered completes the image; TWRC_SUCCESS on a strip means more follow.
constexpr TW_UINT16 TWRC_XFERDONE = 6;
constexpr TW_UINT16 TWRC_ENDOFLIST = 7;

// Condition codes.
constexpr TW_UINT16 TWCC_SUCCESS = 0;
constexpr TW_UINT16 TWCC_BUMMER = 1;
constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
constexpr TW_UINT16 TWCC_NODS = 3;
constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
constexpr TW_UINT16 TWCC_BADVALUE = 10;
constexpr TW_UINT16 TWCC_SEQERROR = 11;
// The session asks for this code before it closes or disables anything.
constexpr TW_UINT16 TWCC_CHECKDEVICEONLINE = 23;

// Memory flags, languages, countries, groups, compression.
constexpr TW_UINT32 TWMF_APPOWNS = 0x0001;
// TheMem is a plain address, not a handle to be locked first.
constexpr TW_UINT32 TWMF_POINTER = 0x0008;
constexpr TW_UINT16 TWLG_USA = 13;
constexpr TW_UINT16 TWCY_USA = 1;
constexpr TW_UINT16 TWCP_NONE = 0;
constexpr TW_UINT16 TWON_DONTCARE16 = 0xFFFF;
// Put into a field before a request; if it is still there afterwards, the source gave no value.
constexpr TW_UINT32 TWON_DONTCARE32 = 0xFFFFFFFF;

struct TW_VERSION {
    TW_UINT16 MajorNum = 0;
    TW_UINT16 MinorNum = 0;
    TW_UINT16 Language = 0;
    TW_UINT16 Country = 0;
    TW_STR32 Info = {};
};

// Describes the application as well as a source. The session takes a source Id of 0 to mean that
// none was chosen yet.
struct TW_IDENTITY {
    TW_UINT32 Id = 0;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor = 0;
    TW_UINT16 ProtocolMinor = 0;
    TW_UINT32 SupportedGroups = 0;
    TW_STR32 Manufacturer = {};
    TW_STR32 ProductFamily = {};
    TW_STR32 ProductName = {};
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI = 0;
    TW_BOOL ModalUI = 0;
    uintptr_t hParent = 0;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode = 0;
    TW_UINT16 Reserved = 0;
};

struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize = 0;
    TW_UINT32 MaxBufSize = 0;
    TW_UINT32 Preferred = 0;
};

// The value is Whole + Frac / 65536: 300.5 is Whole 300 with Frac 32768, and -1.5 is Whole -2 with
// Frac 32768.
struct TW_FIX32 {
    TW_INT16 Whole = 0;
    TW_UINT16 Frac = 0;
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth = 0;
    // The height in rows. TW_ChooseBitmap makes no bitmap when it or the width is 0 or negative.
    TW_INT32 ImageLength = 0;
    TW_INT16 SamplesPerPixel = 0;
    TW_INT16 BitsPerSample[8] = {};
    // Counts all samples together: three of 8 bits make 24.
    TW_INT16 BitsPerPixel = 0;
    TW_BOOL Planar = 0;
    TW_INT16 PixelType = 0;
    TW_UINT16 Compression = 0;
};

struct TW_MEMORY {
    TW_UINT32 Flags = 0;
    TW_UINT32 Length = 0;
    void* TheMem = nullptr;
};

// Describes one strip; the offsets place it within the whole image.
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression = 0;
    TW_UINT32 BytesPerRow = 0;
    TW_UINT32 Columns = 0;
    TW_UINT32 Rows = 0;
    TW_UINT32 XOffset = 0;
    TW_UINT32 YOffset = 0;
    TW_UINT32 BytesWritten = 0;
    TW_MEMORY Memory;
};

struct TW_PENDINGXFERS {
    // Images still waiting after the one just ended. As the field is unsigned, a count of -1 reads
    // as 65535, meaning more to come.
    TW_UINT16 Count = 0;
    TW_UINT32 EOJ = 0;
};

// The routine a source manager calls back with MSG_XFERREADY and MSG_CLOSEDSREQ.
using TW_CALLBACKPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                      TW_UINT16 msg, void* data);

struct TW_CALLBACK {
    TW_CALLBACKPROC CallBackProc = nullptr;
    TW_UINT32 RefCon = 0;
    TW_INT16 Message = 0;
};

// Length-prefixed strings: text cut to 32 bytes.
void TW_SetStr32(TW_STR32& out, const std::string& text);
std::string TW_GetStr32(const TW_STR32& in);
