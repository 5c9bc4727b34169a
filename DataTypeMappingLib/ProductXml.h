#pragma once
// What the product's XML files share: the namespace of their elements, the
// error of a failed document operation, and the stylesheet that indents a
// document before it is saved.
#include <cstdint>
#include <stdexcept>
#include <string>

struct _xmlError;

namespace Orvalin {

// The default namespace of every element of the product's XML files, the
// first half of their schema location and the namespace their paths select.
inline constexpr const char* ProductXmlNamespaceUri = "urn:orvalin:kel:files";
inline constexpr const char* XmlSchemaInstanceNamespaceUri = "http://www.w3.org/2001/XMLSchema-instance";

// Codes of a failed document operation, as the component-object error codes
// of the product's other platforms number them.
inline constexpr std::uint32_t XmlErrorInvalidPointer = 0x80004003;  // a node or document missing
inline constexpr std::uint32_t XmlErrorOutOfMemory = 0x8007000E;
inline constexpr std::uint32_t XmlErrorFailed = 0x80004005;

// A document operation that failed, or a node that is missing where one is
// needed. what() is the message of the code, or the cause when one is known;
// callers report it as "Caught an XML parser error " and the text quoted.
class XmlDomError : public std::runtime_error {
public:
    explicit XmlDomError(std::uint32_t code);
    XmlDomError(std::uint32_t code, const std::string& message);
    std::uint32_t Code() const { return m_code; }

private:
    std::uint32_t m_code;
};

// While it lives, the XML libraries report their errors to it instead of the
// program's standard error, on this thread; the last message is kept.
class XmlErrorCapture {
public:
    XmlErrorCapture();
    ~XmlErrorCapture();
    XmlErrorCapture(const XmlErrorCapture&) = delete;
    XmlErrorCapture& operator=(const XmlErrorCapture&) = delete;

    // The last message reported, without its line end; empty when none was.
    const std::string& LastMessage() const { return m_lastMessage; }

private:
    static void Generic(void* context, const char* format, ...);
    static void Structured(void* context, _xmlError* error);

    void* m_genericContext;
    void (*m_generic)(void*, const char*, ...);
    void* m_structuredContext;
    void (*m_structured)(void*, _xmlError*);
    std::string m_lastMessage;
};

// An XSLT 1.0 identity transform that writes indented UTF-8 with
// standalone="yes". Built once, on first use.
const std::string& IndentingStylesheetText();

}  // namespace Orvalin
