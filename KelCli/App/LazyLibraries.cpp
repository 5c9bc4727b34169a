// The libraries of the JSON and XML documents (cpprest and libxml2) serve a
// few output modes and the batch files only, yet loading them with what they
// bring along (TLS, compression, Unicode tables) cost more than everything
// else the program does to start and run "--version". The program is
// therefore not linked with them: each of their functions that it calls is
// defined here under the library's own symbol name, and loads the library on
// its first call. A function of either library that the program begins to use
// needs its line here; until it has one, linking the program fails on it.
//
// Only the program is built this way; the tests link both libraries directly.
#include <dlfcn.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <cpprest/json.h>

namespace Orvalin::KelCli::LazyLibraries {

namespace {

class LazyLibrary {
public:
    using LoadedHook = void (*)(void* handle);

    explicit LazyLibrary(const char* fileName, LoadedHook loaded = nullptr) : m_fileName(fileName), m_loaded(loaded) {}

    // Loads the library on the first call (a failed load is tried again by
    // the next one) and finds the symbol in it.
    void* Symbol(const char* name)
    {
        std::call_once(m_once, [this] { Load(); });
        void* address = dlsym(m_handle, name);
        if (address == nullptr) {
            throw std::runtime_error(std::string(m_fileName) + " has no " + name);
        }
        return address;
    }

private:
    void Load()
    {
        // Kept until the process ends: the program holds values the library made.
        void* handle = dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* message = dlerror();
            throw std::runtime_error(std::string("Error loading ") + m_fileName + ": " +
                                     (message != nullptr ? message : "unknown error"));
        }
        if (m_loaded != nullptr) {
            m_loaded(handle);
        }
        m_handle = handle;
    }

    const char* m_fileName;
    LoadedHook m_loaded;
    std::once_flag m_once;
    void* m_handle = nullptr;
};

LazyLibrary& CppRest()
{
    static LazyLibrary library(KEL_CPPREST_LIBRARY);
    return library;
}

// libxml2 is initialised once, before any thread uses it: on loading, which
// every use waits for.
LazyLibrary& LibXml2()
{
    static LazyLibrary library("libxml2.so.2", [](void* handle) {
        if (void* initialise = dlsym(handle, "xmlInitParser")) {
            reinterpret_cast<void (*)()>(initialise)();
        }
    });
    return library;
}

}  // namespace

// Defines a function whose symbol is `symbol` of the library: on the first call
// it finds the library's own function and from then on every call goes to it.
// A member function is written as a free one taking the object first, and a
// constructor as one returning nothing: the calling convention is the same.
#define KEL_LAZY_CONCAT_(a, b) a##b
#define KEL_LAZY_CONCAT(a, b) KEL_LAZY_CONCAT_(a, b)
#define KEL_LAZY_FUNCTION(library, symbol, Return, Parameters, Arguments) \
    Return KEL_LAZY_CONCAT(Function, __LINE__) \
    Parameters __asm__(symbol); \
    Return KEL_LAZY_CONCAT(Function, __LINE__) Parameters \
    { \
        static const auto real = reinterpret_cast<Return(*) Parameters>(library().Symbol(symbol)); \
        return real Arguments; \
    }

// clang-format off
// ------------------------------------------------------------------ cpprest

using web::json::value;
using Members = std::vector<std::pair<utility::string_t, value>>;

KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value5arrayESt6vectorIS1_SaIS1_EE", value, (std::vector<value> elements),
                  (std::move(elements)))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value5parseERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", value,
                  (const std::string& text), (text))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value6numberEi", value, (std::int32_t number), (number))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value6numberEj", value, (std::uint32_t number), (number))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value6numberEl", value, (std::int64_t number), (number))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value6numberEm", value, (std::uint64_t number), (number))
KEL_LAZY_FUNCTION(CppRest,
                  "_ZN3web4json5value6objectESt6vectorISt4pairINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES1_"
                  "ESaISA_EEb",
                  value, (Members members, bool keepOrder), (std::move(members), keepOrder))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value6objectEb", value, (bool keepOrder), (keepOrder))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value6stringENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", value,
                  (utility::string_t text), (std::move(text)))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5value7booleanEb", value, (bool flag), (flag))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5valueC1EOS1_", void, (value* self, value&& other), (self, std::move(other)))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5valueC1ERKS1_", void, (value* self, const value& other), (self, other))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5valueaSEOS1_", value&, (value* self, value&& other),
                  (self, std::move(other)))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5valueaSERKS1_", value&, (value* self, const value& other), (self, other))
KEL_LAZY_FUNCTION(CppRest, "_ZN3web4json5valueixERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", value&,
                  (value* self, const utility::string_t& key), (self, key))
KEL_LAZY_FUNCTION(CppRest, "_ZNK3web4json5value2atERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
                  const value&, (const value* self, const utility::string_t& key), (self, key))
KEL_LAZY_FUNCTION(CppRest, "_ZNK3web4json5value7as_boolEv", bool, (const value* self), (self))
KEL_LAZY_FUNCTION(CppRest, "_ZNK3web4json5value8as_arrayEv", const web::json::array&, (const value* self), (self))
KEL_LAZY_FUNCTION(CppRest, "_ZNK3web4json5value9as_numberEv", const web::json::number&, (const value* self), (self))
KEL_LAZY_FUNCTION(CppRest, "_ZNK3web4json5value9as_stringB5cxx11Ev", const utility::string_t&, (const value* self),
                  (self))
KEL_LAZY_FUNCTION(CppRest, "_ZNK3web4json5value9serializeB5cxx11Ev", utility::string_t, (const value* self), (self))

// ------------------------------------------------------------------ libxml2
// Documents, nodes and name spaces are only passed along here.

KEL_LAZY_FUNCTION(LibXml2, "xmlAddChild", void*, (void* parent, void* child), (parent, child))
KEL_LAZY_FUNCTION(LibXml2, "xmlDocDumpMemoryEnc", void,
                  (void* document, unsigned char** text, int* size, const char* encoding),
                  (document, text, size, encoding))
KEL_LAZY_FUNCTION(LibXml2, "xmlDocSetRootElement", void*, (void* document, void* root), (document, root))
KEL_LAZY_FUNCTION(LibXml2, "xmlFreeDoc", void, (void* document), (document))
KEL_LAZY_FUNCTION(LibXml2, "xmlFreeNode", void, (void* node), (node))
KEL_LAZY_FUNCTION(LibXml2, "xmlInitParser", void, (), ())
KEL_LAZY_FUNCTION(LibXml2, "xmlNewDoc", void*, (const unsigned char* version), (version))
KEL_LAZY_FUNCTION(LibXml2, "xmlNewDocNode", void*,
                  (void* document, void* nameSpace, const unsigned char* name, const unsigned char* content),
                  (document, nameSpace, name, content))
KEL_LAZY_FUNCTION(LibXml2, "xmlNewDocTextLen", void*, (void* document, const unsigned char* text, int length),
                  (document, text, length))
KEL_LAZY_FUNCTION(LibXml2, "xmlNewNs", void*, (void* node, const unsigned char* reference, const unsigned char* prefix),
                  (node, reference, prefix))
KEL_LAZY_FUNCTION(LibXml2, "xmlSetNs", void, (void* node, void* nameSpace), (node, nameSpace))
KEL_LAZY_FUNCTION(LibXml2, "xmlStrdup", unsigned char*, (const unsigned char* text), (text))

// clang-format on

namespace {

// What the library has as its deallocator once it is loaded: memory it handed
// out (a dumped document) goes back to it.
void FreeThroughLibrary(void* memory)
{
    static const auto real = *static_cast<void (**)(void*)>(LibXml2().Symbol("xmlFree"));
    real(memory);
}

}  // namespace

// libxml2's deallocator is a variable the program reads and calls.
extern void (*Free)(void*) __asm__("xmlFree");
void (*Free)(void*) = &FreeThroughLibrary;

}  // namespace Orvalin::KelCli::LazyLibraries
