/*
 * Splits a text stream into items: a line beginning with a known token opens an item, the rest of
 * that line is its name, and the lines up to the next token are its text. Advance calls ReadToken
 * twice, first to consume the token line and then to peek, which collects the body and puts the
 * stream back at the next token. The iterator holds only a pointer, so the stream must outlive it
 * and not be moved by others meanwhile.
 */
#include "KelCli/Commands/Repository/VqtFile.h"

#include <cctype>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::KelCli {
namespace {

bool IsSpace(char c)
{
    // The cast is needed because std::isspace is undefined for negative values, which bytes above
    // 127 can be as plain char.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

// The line is matched untrimmed, so an indented token is body text. The first match in the order
// of Tokens wins.
std::optional<std::string> VqtFile::FindToken(const std::string& line)
{
    for (const char* token : Tokens) {
        const std::string_view tokenText(token);
        if (line.size() >= tokenText.size() &&
            EqualsIgnoreAsciiCase(std::string_view(line).substr(0, tokenText.size()), tokenText))
            return std::string(tokenText);
    }
    return std::nullopt;
}

std::int32_t VqtFile::KindOfToken(const std::string& token)
{
    // The kind is the token's position in Tokens, so reordering that table changes the kinds.
    for (std::size_t i = 0; i < Tokens.size(); ++i) {
        if (EqualsIgnoreAsciiCase(token, Tokens[i]))
            return static_cast<std::int32_t>(i);
    }
    throw std::runtime_error("Unexpected token found");
}

VqtFile::ScanResult VqtFile::ReadToken(std::istream& stream, bool peek)
{
    ScanResult result;
    std::string line;
    while (!stream.eof()) {
        const std::istream::pos_type lineStart = stream.tellg();
        if (!std::getline(stream, line))
            break;
        // Lines whose first non-blank character is '#' are left out of the body too.
        if (const std::string trimmed = Trimmed(line); !trimmed.empty() && trimmed.front() == '#')
            continue;
        if (auto token = FindToken(line)) {
            result.found = true;
            result.rest = Trimmed(line.substr(token->size()));
            result.token = std::move(*token);
            if (peek) {
                // A last line without a line break sets the end-of-file state, which is cleared so
                // the token can be read again.
                stream.clear();
                stream.seekg(lineStart);
            }
            return result;
        }
        result.body += line;
        result.body += '\n';
    }
    if (!stream.eof())
        throw std::runtime_error("Suffered a read error while parsing the input stream");
    return result;
}

VqtFile::Iterator::Iterator(std::istream* stream) : m_stream(stream)
{
    if (m_stream == nullptr)
        throw std::invalid_argument("nullptr passed into ctor");
    // Read to its end before, the stream is read again from its start.
    m_stream->clear();
    m_stream->seekg(0, std::ios::beg);
    Advance();
}

VqtFile::Item& VqtFile::Iterator::operator*()
{
    if (m_stream == nullptr)
        throw std::runtime_error("Dereferencing an end iterator");
    return m_item;
}

VqtFile::Iterator& VqtFile::Iterator::operator++()
{
    if (m_stream == nullptr)
        throw std::runtime_error("Incrementing an end iterator");
    Advance();
    return *this;
}

bool VqtFile::Iterator::operator==(const Iterator& other) const
{
    if (Ended() || other.Ended())
        return Ended() && other.Ended();
    // Iterators on one stream share its position, so two that have not ended compare equal.
    return m_stream == other.m_stream;
}

void VqtFile::Iterator::Advance()
{
    // Text before the first token is dropped, as this scan's body is not used.
    const ScanResult scan = ReadToken(*m_stream, false);
    if (!scan.found) {
        if (m_atEnd)
            throw std::runtime_error("Reached eof before finding next token");
        m_atEnd = true;
        return;
    }
    m_item.kind = KindOfToken(scan.token);
    m_item.name = scan.rest;
    m_item.text = ReadToken(*m_stream, true).body;
}

}  // namespace Orvalin::KelCli
