#include "DataTypeMappingLib/ProductXml.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdio>

namespace Orvalin {

namespace {

std::string MessageOfCode(std::uint32_t code)
{
    switch (code) {
        case XmlErrorInvalidPointer:
            return "Invalid pointer";
        case XmlErrorOutOfMemory:
            return "Not enough memory resources are available to complete this operation.";
        default:
            return "Unspecified error";
    }
}

}  // namespace

XmlDomError::XmlDomError(std::uint32_t code) : XmlDomError(code, MessageOfCode(code)) {}

XmlDomError::XmlDomError(std::uint32_t code, const std::string& message) : std::runtime_error(message), m_code(code) {}

XmlErrorCapture::XmlErrorCapture()
    : m_genericContext(xmlGenericErrorContext),
      m_generic(xmlGenericError),
      m_structuredContext(xmlStructuredErrorContext),
      m_structured(xmlStructuredError)
{
    xmlSetGenericErrorFunc(this, &XmlErrorCapture::Generic);
    xmlSetStructuredErrorFunc(this, &XmlErrorCapture::Structured);
}

XmlErrorCapture::~XmlErrorCapture()
{
    xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    xmlSetGenericErrorFunc(m_genericContext, m_generic);
}

void XmlErrorCapture::Generic(void* context, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Messages arrive in pieces; a piece that only ends a line keeps the last.
    std::string piece(text);
    while (!piece.empty() && (piece.back() == '\n' || piece.back() == ' '))
        piece.pop_back();
    if (!piece.empty())
        static_cast<XmlErrorCapture*>(context)->m_lastMessage = piece;
}

void XmlErrorCapture::Structured(void* context, xmlErrorPtr error)
{
    if (error == nullptr || error->message == nullptr)
        return;
    std::string message(error->message);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    static_cast<XmlErrorCapture*>(context)->m_lastMessage = message;
}

const std::string& IndentingStylesheetText()
{
    static const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "  <xsl:output method=\"xml\" indent=\"yes\" encoding=\"UTF-8\" standalone=\"yes\"/>\n"
        "  <xsl:template match=\"@* | node()\">\n"
        "    <xsl:copy>\n"
        "      <xsl:apply-templates select=\"@* | node()\"/>\n"
        "    </xsl:copy>\n"
        "  </xsl:template>\n"
        "</xsl:stylesheet>\n";
    return text;
}

}  // namespace Orvalin
