// The view table and FROM lists of a database-link load table.
#include "Deployment/LoadTableSourceTexts.h"

#include <cstddef>
#include <vector>

namespace Orvalin::Deployment {

namespace {

constexpr const wchar_t* LoadTableWhiteSpace = L" \t\r\n";

std::wstring LoadTableTrimStart(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(LoadTableWhiteSpace);
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

std::wstring LoadTableTrimEnd(const std::wstring& text)
{
    const std::size_t last = text.find_last_not_of(LoadTableWhiteSpace);
    return last == std::wstring::npos ? std::wstring() : text.substr(0, last + 1);
}

// A "." as the first character does not make a qualified name.
bool HoldsNoDot(const std::wstring& piece)
{
    return piece.find(L'.', 1) == std::wstring::npos;
}

bool HoldsNoBlank(const std::wstring& text)
{
    return text.find(L' ') == std::wstring::npos;
}

// The pieces of a table list and whether the last one stood after the last
// comma (the others each ended at a comma). An empty remainder is no piece:
// a list ending in "," gives no empty last table.
struct TableListPiece {
    std::wstring Text;
    bool Last = false;
};

// The view table list: the schema put before each table that is not
// qualified; nothing trimmed.
std::wstring BuildViewTable(const LoadTableSource& source)
{
    if (source.ViewName.empty())
        return {};
    if (source.SourceSchema.empty())
        return source.SourceTables;
    std::wstring view;
    std::wstring rest = source.SourceTables;
    bool first = true;
    const auto write = [&](const std::wstring& piece) {
        if (!first)
            view += L',';
        first = false;
        view += HoldsNoDot(piece) ? source.SourceSchema + L"." + piece : piece;
    };
    for (std::size_t comma = rest.find(L','); comma != std::wstring::npos; comma = rest.find(L',')) {
        write(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
    if (!rest.empty())
        write(rest);
    return view;
}

// The pieces of the list with leading white space taken from the list and
// from what follows each cutting comma. With delimiters, a comma that lies
// between an opening delimiter and the closing one after it does not cut;
// the search goes on after that closing delimiter.
std::vector<TableListPiece> CutTableList(const std::wstring& tables, wchar_t open, wchar_t close, bool delimited)
{
    std::vector<TableListPiece> pieces;
    std::wstring rest = LoadTableTrimStart(tables);
    std::size_t from = 0;
    for (std::size_t comma = rest.find(L',', from); comma != std::wstring::npos; comma = rest.find(L',', from)) {
        if (delimited) {
            const std::size_t opening = rest.find(open, from);
            const std::size_t closing =
                opening == std::wstring::npos ? std::wstring::npos : rest.find(close, opening + 1);
            if (opening < comma && closing != std::wstring::npos && closing > comma) {
                // Past the closing delimiter: where opening and closing are the
                // same character, the closing one must not open a name again.
                from = closing + 1;
                continue;
            }
        }
        pieces.push_back({rest.substr(0, comma), false});
        rest = LoadTableTrimStart(rest.substr(comma + 1));
        from = 0;
    }
    if (!rest.empty())
        pieces.push_back({rest, true});
    return pieces;
}

// SQL Server and Db2: linked server (and on SQL Server the database) in
// brackets before each table, unless the connection goes through the Oracle
// provider, whose tables the linked server's catalogue does not qualify.
std::wstring BuildBracketedFromTable(const LoadTableSource& source, bool sqlServer)
{
    const std::wstring database = sqlServer ? source.Database : std::wstring();
    std::wstring from;
    bool first = true;
    for (const TableListPiece& piece :
         CutTableList(source.SourceTables, sqlServer ? L'[' : L'"', sqlServer ? L']' : L'"', true)) {
        if (!first)
            from += L',';
        first = false;
        if (source.HostId != L"MSDAORA") {
            if (!source.DatabaseLink.empty())
                from += L"[" + source.DatabaseLink + L"].";
            if (sqlServer) {
                if (!database.empty())
                    from += L"[" + database + L"]";
                from += L'.';
            }
        }
        if (HoldsNoDot(piece.Text))
            from += source.SourceSchema.empty() ? L"." : source.SourceSchema + L".";
        from += piece.Text;
        // An alias stands after the closing bracket of a delimited name.
        std::wstring tail = LoadTableTrimStart(piece.Text);
        const std::size_t bracket = tail.find(L']');
        if (bracket != std::wstring::npos)
            tail.erase(0, bracket + 1);
        if (HoldsNoBlank(LoadTableTrimEnd(tail)))
            from += L" " + piece.Text;
    }
    return from;
}

// Oracle and Teradata: "@" and the database link after each table name,
// before its alias. With a link the last table gets no alias.
std::wstring BuildLinkedFromTable(const LoadTableSource& source)
{
    const std::wstring& link = source.DatabaseLink;
    std::wstring from;
    bool first = true;
    for (const TableListPiece& piece : CutTableList(source.SourceTables, L'\0', L'\0', false)) {
        if (!first)
            from += L',';
        first = false;
        if (HoldsNoDot(piece.Text) && !source.SourceSchema.empty())
            from += source.SourceSchema + L".";
        if (link.empty()) {
            from += piece.Text;
        } else {
            const std::size_t blank = piece.Text.find(L' ', 1);
            if (blank != std::wstring::npos)
                from += piece.Text.substr(0, blank) + L"@" + link + piece.Text.substr(blank);
            else
                from += piece.Text + L"@" + link;
        }
        if ((!piece.Last || link.empty()) && HoldsNoBlank(LoadTableTrimEnd(LoadTableTrimStart(piece.Text))))
            from += L" " + piece.Text;
    }
    return from;
}

}  // namespace

LoadTableSourceTexts BuildLoadTableSourceTexts(const LoadTableSource& source, LoadTableSourceDialect dialect)
{
    LoadTableSourceTexts texts;
    texts.ViewTable = BuildViewTable(source);
    texts.FromTable = dialect == LoadTableSourceDialect::Other
                          ? BuildLinkedFromTable(source)
                          : BuildBracketedFromTable(source, dialect == LoadTableSourceDialect::SqlServer);
    return texts;
}

}  // namespace Orvalin::Deployment
