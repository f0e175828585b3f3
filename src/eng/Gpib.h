// The instrument bus through the Linux GPIB library, which the program does not link: the
// library is loaded by name on the first call, each entry point is looked up on its first use,
// and the library's status is copied after every call into the variables below, which the
// callers and the error report read. A missing library or entry point reports ERR with EDVR.
#pragma once

#include <cerrno>
#include <cstdint>

namespace gpib {

// Status word bits.
constexpr int32_t ERR = 0x8000;
constexpr int32_t TIMO = 0x4000;
constexpr int32_t END = 0x2000;
constexpr int32_t SRQI = 0x1000;
constexpr int32_t RQS = 0x0800;
constexpr int32_t CMPL = 0x0100;
constexpr int32_t LOK = 0x0080;
constexpr int32_t REM = 0x0040;
constexpr int32_t CIC = 0x0020;
constexpr int32_t ATN = 0x0010;
constexpr int32_t TACS = 0x0008;
constexpr int32_t LACS = 0x0004;
constexpr int32_t DTAS = 0x0002;
constexpr int32_t DCAS = 0x0001;

constexpr int32_t EDVR = 0;  // system error: the library or an entry point is missing
// The system error codes that come with EDVR in ibcnt/ibcntl (dlopen and dlsym set none):
constexpr int32_t kLibraryUnusable = ELIBACC;  // not loadable, or without its status variables
constexpr int32_t kEntryMissing = ENOSYS;      // the library lacks the entry point

constexpr const char* kLibraryName = "libgpib.so.0";
// Told below the error report when the library could not be used.
constexpr const char* kLibraryMissingNote =
    "The instrument is reached through the Linux GPIB library, libgpib.so.0: none was found, "
    "or it could not be loaded. The README's section on instruments tells where it comes from.";

// The status of the last call.
extern int32_t ibsta;
extern int32_t iberr;
extern int32_t ibcnt;
extern int32_t ibcntl;

// The entry point of that name, loading the library first when needed; null (with the status
// set to ERR, EDVR and kLibraryUnusable or kEntryMissing) when the library or the name is missing.
void* GpibResolve(const char* name);

// The same arguments and results as the library's functions of these names.
int ibdev(int boardIndex, int pad, int sad, int tmo, int eot, int eos);  // -1 when missing
int ibln(int ud, int pad, int sad, short* listener);
int ibclr(int ud);
int ibwrt(int ud, const void* buffer, long count);
int ibrd(int ud, void* buffer, long count);
int ibonl(int ud, int online);

}  // namespace gpib
