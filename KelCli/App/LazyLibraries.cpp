// The libraries of the JSON and XML documents (cpprest, libxml2 and what is
// built on it) serve a few output modes and document files only, yet loading
// them with what they bring along (TLS, compression, Unicode tables) cost more
// than everything else the program does to start and run "--version". The
// program is therefore not linked with them: its link (App/LazyLibraries.sh)
// gives every function of theirs that the program calls a stub, and the first
// call of a stub comes here to load the library and find the function.
//
// Only programs linked through kel_link_lazily (App/LazyLibraries.cmake) are
// built this way; the tests of the program's code link the libraries directly.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

// The tables the link writes beside the stubs.
extern "C" {
// Slot of each stub: where its next call goes.
extern void* KelLazySlots[];
extern const char* const KelLazySymbolNames[];
// Library of each stub, as an index into the library tables.
extern const std::uint16_t KelLazySymbolLibraries[];
// File name each library is loaded by (its soname).
extern const char* const KelLazyLibraryFiles[];
// Per library, a bit for each of the others that it needs: they are loaded
// first, so that each is set up by its own loading.
extern const std::uint64_t KelLazyLibraryNeeds[];
extern const std::uint32_t KelLazyLibraryCount;

// Called by the first call of stub `symbol`, and by further calls that come
// before it has returned: returns the function and points the slot at it.
void* KelLazyResolve(std::uint32_t symbol);
}

namespace Orvalin::KelCli::LazyLibraries {

namespace {

constexpr std::uint32_t MostLibraries = 64;

struct LoadedLibrary {
    std::once_flag once;
    void* handle = nullptr;
};

// Constant-initialised: a stub may be called before any dynamic
// initialisation of this file has run.
LoadedLibrary loaded[MostLibraries];

// What a library needs done once it is loaded, before any of its functions
// runs: libxml2 initialises itself once, on the thread that loads it, which
// every other use waits for.
void SetUp(const char* fileName, void* handle)
{
    if (std::strncmp(fileName, "libxml2.so", 10) == 0) {
        if (void* initialise = dlsym(handle, "xmlInitParser")) {
            reinterpret_cast<void (*)()>(initialise)();
        }
    }
}

constexpr char OwnFolderPrefix[] = "$ORIGIN/";
constexpr std::size_t OwnFolderPrefixLength = sizeof OwnFolderPrefix - 1;

// A library of this build lies beside the program: its file name stands
// after "$ORIGIN/", which becomes the folder of the program's file (links
// resolved, as the install lays it out). Other names are looked for as the
// system looks for libraries.
std::string LibraryPath(const char* fileName)
{
    if (std::strncmp(fileName, OwnFolderPrefix, OwnFolderPrefixLength) != 0)
        return fileName;
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
    const std::size_t slash = folder.find_last_of('/');
    folder.erase(slash == std::string::npos ? 0 : slash + 1);
    return folder + (fileName + OwnFolderPrefixLength);
}

const char* ShownName(const char* fileName)
{
    return std::strncmp(fileName, OwnFolderPrefix, OwnFolderPrefixLength) == 0 ? fileName + OwnFolderPrefixLength
                                                                               : fileName;
}

// Loads library `index` on the first call; a failed load is tried again by the
// next call. Kept until the process ends: the program holds values the library
// made.
void* Load(std::uint32_t index)
{
    LoadedLibrary& library = loaded[index];
    std::call_once(library.once, [index, &library] {
        const std::uint64_t needs = KelLazyLibraryNeeds[index];
        for (std::uint32_t other = 0; other < KelLazyLibraryCount; ++other) {
            if ((needs >> other) & 1u) {
                Load(other);
            }
        }
        const char* fileName = KelLazyLibraryFiles[index];
        void* handle = dlopen(LibraryPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* message = dlerror();
            throw std::runtime_error(std::string("Error loading ") + ShownName(fileName) + ": " +
                                     (message != nullptr ? message : "unknown error"));
        }
        SetUp(fileName, handle);
        library.handle = handle;
    });
    return library.handle;
}

void* Find(std::uint32_t library, const char* name)
{
    void* address = dlsym(Load(library), name);
    if (address == nullptr) {
        throw std::runtime_error(std::string(ShownName(KelLazyLibraryFiles[library])) + " has no " + name);
    }
    return address;
}

// The symbol `name` of the library whose file name starts with `prefix`.
void* Symbol(const char* prefix, const char* name)
{
    for (std::uint32_t library = 0; library < KelLazyLibraryCount; ++library) {
        if (std::strncmp(KelLazyLibraryFiles[library], prefix, std::strlen(prefix)) == 0) {
            return Find(library, name);
        }
    }
    throw std::runtime_error(std::string("No library ") + prefix + " is loaded on first use");
}

// libxml2's allocator is a set of variables the program reads and calls. A
// variable has no stub (it is read, not called), so the program has its own,
// each pointing at a function that calls through the library's variable once
// the library is loaded. Reading that variable at each call follows a change
// of allocator made in the library.
template <typename Function>
Function LibXml2Allocator(std::atomic<void*>& variable, const char* name)
{
    void* address = variable.load(std::memory_order_acquire);
    if (address == nullptr) {
        address = Symbol("libxml2.so", name);
        variable.store(address, std::memory_order_release);
    }
    return *static_cast<Function*>(address);
}

using FreeFunction = void (*)(void*);
using MallocFunction = void* (*)(std::size_t);
using ReallocFunction = void* (*)(void*, std::size_t);
using StrdupFunction = char* (*)(const char*);

void FreeThroughLibrary(void* memory)
{
    static std::atomic<void*> variable{nullptr};
    LibXml2Allocator<FreeFunction>(variable, "xmlFree")(memory);
}
void* MallocThroughLibrary(std::size_t size)
{
    static std::atomic<void*> variable{nullptr};
    return LibXml2Allocator<MallocFunction>(variable, "xmlMalloc")(size);
}
void* MallocAtomicThroughLibrary(std::size_t size)
{
    static std::atomic<void*> variable{nullptr};
    return LibXml2Allocator<MallocFunction>(variable, "xmlMallocAtomic")(size);
}
void* ReallocThroughLibrary(void* memory, std::size_t size)
{
    static std::atomic<void*> variable{nullptr};
    return LibXml2Allocator<ReallocFunction>(variable, "xmlRealloc")(memory, size);
}
char* StrdupThroughLibrary(const char* text)
{
    static std::atomic<void*> variable{nullptr};
    return LibXml2Allocator<StrdupFunction>(variable, "xmlMemStrdup")(text);
}

}  // namespace

// Hidden: a library loaded later must find its own variables, never these.
#define KEL_LAZY_VARIABLE(Type, name, value) \
    extern __attribute__((visibility("hidden"))) Type name##Variable __asm__(#name); \
    Type name##Variable = value;

KEL_LAZY_VARIABLE(FreeFunction, xmlFree, &FreeThroughLibrary)
KEL_LAZY_VARIABLE(MallocFunction, xmlMalloc, &MallocThroughLibrary)
KEL_LAZY_VARIABLE(MallocFunction, xmlMallocAtomic, &MallocAtomicThroughLibrary)
KEL_LAZY_VARIABLE(ReallocFunction, xmlRealloc, &ReallocThroughLibrary)
KEL_LAZY_VARIABLE(StrdupFunction, xmlMemStrdup, &StrdupThroughLibrary)

#undef KEL_LAZY_VARIABLE

}  // namespace Orvalin::KelCli::LazyLibraries

void* KelLazyResolve(std::uint32_t symbol)
{
    using namespace Orvalin::KelCli::LazyLibraries;
    void* address = Find(KelLazySymbolLibraries[symbol], KelLazySymbolNames[symbol]);
    // Another thread may read the slot meanwhile: it sees the resolver (and
    // comes here too) or the function, never a torn value.
    __atomic_store_n(&KelLazySlots[symbol], address, __ATOMIC_RELEASE);
    return address;
}
