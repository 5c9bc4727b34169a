#pragma once
// The application data as the deployment run reads it, twice: the text of
// the data file of a file set, read in blocks, or the lines the XML
// application's reader generates, and the cutting of that text into its
// statements.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "CommonLib/CString.h"

namespace Orvalin::Deployment {

class ApplicationTextFile;

// The marker each statement of the application data begins with.
inline constexpr const wchar_t* StatementMarker = L"_VQ&SQL_";
inline constexpr std::size_t StatementMarkerLength = 8;
// The statement handed over for execution starts this far after its marker
// (the marker and the blank behind it).
inline constexpr std::size_t StatementTextOffset = 9;
// A statement that runs after the DDL and compilation phases begins with it.
inline constexpr const wchar_t* PostStatementMarker = L"/*_VQ&POST_*/";

// The failure of the Unicode test over the first bytes of the data file at
// the path.
inline CString NotUnicodeDataText(const CString& path)
{
    return L"The application data file \"" + path +
           L"\" does not appear to be encoded as unicode.\n"
           L"This dataFile has been edited and saved with the wrong encoding.\n";
}

class ApplicationDataReader {
public:
    virtual ~ApplicationDataReader() = default;
    // The name progress lines show: the data file's path or the XML
    // application file's name.
    virtual const CString& Name() const = 0;
    // Starts over from the beginning of the data, with the buffer emptied
    // and filled with the first text. Throws on a reader error.
    virtual void Start(CString& buffer) = 0;
    // Appends more text to the buffer; false when the data has ended.
    // Throws on a reader error.
    virtual bool More(CString& buffer) = 0;
};

// The data file of a file set: blocks of FileBlockBytes bytes of UTF-16
// little-endian text, each ended after its last whole character (what is
// left goes in front of the next block).
class FileApplicationData : public ApplicationDataReader {
public:
    static constexpr std::size_t FileBlockBytes = 120'000;
    static constexpr std::size_t FileBufferBytes = 240'004;
    static constexpr std::size_t UnicodeTestBytes = 1'024;

    // The file is open; it is not owned.
    explicit FileApplicationData(ApplicationTextFile& file);
    const CString& Name() const override { return m_name; }
    void Start(CString& buffer) override;
    bool More(CString& buffer) override;
    // Whether the first bytes read by the last Start pass the Unicode test.
    bool StartsAsUnicode() const noexcept { return m_unicode; }

private:
    // Appends the text of the bytes; TextConversionError, naming the file
    // and the line, when it holds a lone surrogate.
    void AppendDecoded(CString& buffer, std::string_view bytes);

    ApplicationTextFile& m_file;
    CString m_name;
    std::string m_carry;
    // The line feeds of the text appended since the start.
    std::size_t m_lineFeeds = 0;
    bool m_unicode = false;
    bool m_ended = false;
};

// Lines appended by a function: start (true) or go on (false); the function
// reports through its result whether it appended anything and throws on a
// reader error.
class LineApplicationData : public ApplicationDataReader {
public:
    using Fill = std::function<bool(bool start, CString& buffer)>;
    LineApplicationData(CString name, Fill fill) : m_name(std::move(name)), m_fill(std::move(fill)) {}
    const CString& Name() const override { return m_name; }
    void Start(CString& buffer) override
    {
        buffer.clear();
        m_fill(true, buffer);
    }
    bool More(CString& buffer) override { return m_fill(false, buffer); }

private:
    CString m_name;
    Fill m_fill;
};

// Cuts the statements out of the data: each runs from its marker up to the
// next marker (exclusive) or the end of the data, trimmed at both ends; text
// before the first marker is dropped. The buffer never holds more than the
// unfinished statement and one further read, besides the statements looked
// at ahead.
class StatementCutter {
public:
    // `onRead` runs after every read of more data.
    StatementCutter(ApplicationDataReader& data, std::function<void()> onRead)
        : m_data(data), m_onRead(std::move(onRead))
    {}
    // Starts over from the beginning of the data.
    void Start();
    // The next statement, its marker included; false when none remains.
    bool Next(CString& statement);
    // The statement `ahead` places after the one Next gave last (0: the
    // one it gives next), cut out and kept for Next; false when the data
    // ends before it.
    bool Peek(std::size_t ahead, CString& statement);

private:
    bool Cut(CString& statement);
    bool ReadMore();

    ApplicationDataReader& m_data;
    std::function<void()> m_onRead;
    CString m_buffer;
    // Where in the buffer the text not cut out yet begins.
    std::size_t m_start = 0;
    bool m_more = false;
    std::deque<CString> m_ahead;
};

}  // namespace Orvalin::Deployment
