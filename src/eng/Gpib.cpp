#include "Gpib.h"

#include <dlfcn.h>

namespace gpib {

int32_t ibsta = 0;
int32_t iberr = 0;
int32_t ibcnt = 0;
int32_t ibcntl = 0;

namespace {

// Set once the library and its status variables were found; the library is never unloaded.
void* library = nullptr;
volatile int* libIbsta = nullptr;
volatile int* libIberr = nullptr;
volatile long* libIbcntl = nullptr;

// dlopen and dlsym set no error number, so the code in ibcntl is one of these, never whatever
// errno held: the library could not be loaded or is not a GPIB library (no status variables),
// or it lacks the entry point.
void ReportMissing(int osError) {
    ibsta = ERR;
    iberr = EDVR;
    ibcnt = ibcntl = osError;
}

bool Load() {
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ReportMissing(kLibraryUnusable);
        return false;
    }
    auto* status = static_cast<volatile int*>(dlsym(handle, "ibsta"));
    auto* error = static_cast<volatile int*>(dlsym(handle, "iberr"));
    auto* count = static_cast<volatile long*>(dlsym(handle, "ibcntl"));
    if (!status || !error || !count) {
        dlclose(handle);
        ReportMissing(kLibraryUnusable);
        return false;
    }
    library = handle;
    libIbsta = status;
    libIberr = error;
    libIbcntl = count;
    return true;
}

void CopyStatus() {
    ibsta = *libIbsta;
    iberr = *libIberr;
    ibcnt = ibcntl = static_cast<int32_t>(*libIbcntl);
}

// The cached entry point, looked up again on every call until it was found.
template <class Function>
Function* Entry(Function*& cache, const char* name) {
    if (!cache) cache = reinterpret_cast<Function*>(GpibResolve(name));
    return cache;
}

// What a wrapper returns when its entry point is missing: -1 for the calls that give a
// descriptor, the status word (ERR set by the failed lookup) for the others.
enum class Missing { kDescriptor, kStatus };

// Calls the entry point with the arguments unchanged and copies the status afterwards.
template <class Function, class... Args>
int Call(Function*& cache, const char* name, Missing missing, Args... args) {
    Function* function = Entry(cache, name);
    if (!function) return missing == Missing::kDescriptor ? -1 : ibsta;
    int result = function(args...);
    CopyStatus();
    return result;
}

using DevFn = int(int, int, int, int, int, int);
using LnFn = int(int, int, int, short*);
using UdFn = int(int);
using WrtFn = int(int, const void*, long);
using RdFn = int(int, void*, long);
using OnlFn = int(int, int);

DevFn* devEntry = nullptr;
LnFn* lnEntry = nullptr;
UdFn* clrEntry = nullptr;
WrtFn* wrtEntry = nullptr;
RdFn* rdEntry = nullptr;
OnlFn* onlEntry = nullptr;

}  // namespace

void* GpibResolve(const char* name) {
    if (!library && !Load()) return nullptr;
    void* entry = dlsym(library, name);
    if (!entry) ReportMissing(kEntryMissing);
    return entry;
}

int ibdev(int boardIndex, int pad, int sad, int tmo, int eot, int eos) {
    return Call(devEntry, "ibdev", Missing::kDescriptor, boardIndex, pad, sad, tmo, eot, eos);
}

int ibln(int ud, int pad, int sad, short* listener) {
    return Call(lnEntry, "ibln", Missing::kStatus, ud, pad, sad, listener);
}

int ibclr(int ud) { return Call(clrEntry, "ibclr", Missing::kStatus, ud); }

int ibwrt(int ud, const void* buffer, long count) {
    return Call(wrtEntry, "ibwrt", Missing::kStatus, ud, buffer, count);
}

int ibrd(int ud, void* buffer, long count) {
    return Call(rdEntry, "ibrd", Missing::kStatus, ud, buffer, count);
}

int ibonl(int ud, int online) { return Call(onlEntry, "ibonl", Missing::kStatus, ud, online); }

}  // namespace gpib
