// The work log: audit, error and task rows written through the repository's
// work-log procedures, from the messages a target returns or directly.
#include <sqlext.h>

#include <optional>
#include <string_view>

#include "CommonLib/MetaSession.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin {
namespace {

using namespace VqOdbc;

constexpr std::wstring_view AuditPrefix = L"VqWrkAudit:";
constexpr std::wstring_view ErrorPrefix = L"VqWrkError:";
constexpr std::wstring_view TaskPrefix = L"VqWrkTask:";

// A text argument of a work-log call: cut to its width in UTF-16 units, then
// written between single quotes with its own quotes doubled.
CString Argument(const CString& text, std::size_t width)
{
    return L"'" + EscapeSqlQuotes(Utf16Prefix(text, width)) + L"',";
}

CString Number(int value)
{
    return std::to_wstring(value);
}

// The fields of a work-log message after its prefix, one after the other.
class WorkLogFields {
public:
    WorkLogFields(CString rest, std::optional<wchar_t> delimiter) : m_rest(std::move(rest)), m_delimiter(delimiter) {}

    // The text before the next delimiter, which is then passed; an empty
    // field (the rest kept) when no delimiter follows.
    CString Next()
    {
        const std::size_t at = m_delimiter ? m_rest.find(*m_delimiter) : CString::npos;
        if (at == CString::npos)
            return {};
        CString field = m_rest.substr(0, at);
        m_rest.erase(0, at + 1);
        return field;
    }
    int NextNumber() { return LeadingDecimal(Next()); }
    // The last field: up to the next delimiter, or all that is left.
    CString Last() const
    {
        const std::size_t at = m_delimiter ? m_rest.find(*m_delimiter) : CString::npos;
        return m_rest.substr(0, at);
    }

private:
    CString m_rest;
    std::optional<wchar_t> m_delimiter;
};

}  // namespace

bool CVqlMetaCom::WriteWorkLog(CString& message)
{
    std::wstring_view prefix;
    for (const std::wstring_view candidate : {AuditPrefix, ErrorPrefix, TaskPrefix}) {
        if (message.find(candidate) != CString::npos) {
            prefix = candidate;
            break;
        }
    }
    if (prefix.empty())
        return false;

    // The quotes of the fields are doubled where they are written into the
    // call, so the message itself stays as the caller gave it.
    CString rest = ReplaceAll(message, L"<NULL>", L"");
    rest.erase(0, rest.find(prefix) + prefix.size());
    CString status;
    if (prefix != TaskPrefix) {
        status = rest.substr(0, 1);
        rest.erase(0, status.size());
    }
    std::optional<wchar_t> delimiter;
    if (!rest.empty()) {
        delimiter = rest.front();
        rest.erase(0, 1);
    }
    WorkLogFields fields(std::move(rest), delimiter);

    bool written = false;
    if (prefix == TaskPrefix) {
        int numbers[10] = {};
        for (int i = 0; i < 9; ++i)
            numbers[i] = fields.NextNumber();
        numbers[9] = LeadingDecimal(fields.Last());
        written = InsertTaskLog(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], numbers[6],
                                numbers[7], numbers[8], numbers[9]);
    } else {
        const CString text1 = fields.Next();
        const CString text2 = fields.Next();
        const int number1 = fields.NextNumber();
        const CString text3 = fields.Next();
        const CString text4 = fields.Next();
        const CString text5 = fields.Next();
        if (prefix == AuditPrefix) {
            const int number2 = fields.NextNumber();
            const int number3 = LeadingDecimal(fields.Last());
            written = InsertAuditLog(status, text1, text2, number1, text3, text4, text5, number2, number3);
        } else {
            const int number2 = fields.NextNumber();
            const int number3 = fields.NextNumber();
            const CString text6 = fields.Last();
            written = InsertErrorLog(status, text1, text2, number1, text3, text4, text5, number2, number3, text6);
        }
    }
    if (written)
        message.clear();
    return written;
}

bool CVqlMetaCom::InsertAuditLog(const CString& status, const CString& text1, const CString& text2, int number1,
                                 const CString& text3, const CString& text4, const CString& text5, int number2,
                                 int number3)
{
    const CString call = L"VqWrkAudit(\t " + Argument(status, 1) + Argument(text1, 64) + Argument(text2, 64) + L" " +
                         Number(number1) + L" ," + Argument(text3, 1024) + Argument(text4, 10) + Argument(text5, 1024) +
                         L" " + Number(number2) + L" , " + Number(number3) + L" )";
    return RunWorkLogCall(call, L"Attempt to insert audit log has failed!\n");
}

bool CVqlMetaCom::InsertErrorLog(const CString& status, const CString& text1, const CString& text2, int number1,
                                 const CString& text3, const CString& text4, const CString& text5, int number2,
                                 int number3, const CString& text6)
{
    CString call = L"VqWrkError(\t " + Argument(status, 1) + Argument(text1, 64) + Argument(text2, 64) + L" " +
                   Number(number1) + L" ," + Argument(text3, 1024) + Argument(text4, 10) + Argument(text5, 1024) +
                   L" " + Number(number2) + L" , " + Number(number3) + L" ," + Argument(text6, 10);
    call.back() = L')';
    return RunWorkLogCall(call, L"Attempt to insert error log has failed!\n");
}

bool CVqlMetaCom::InsertTaskLog(int number1, int number2, int number3, int number4, int number5, int number6,
                                int number7, int number8, int number9, int number10)
{
    CString call = L"VqWrkTask(\t " + Number(number1) + L" ,";
    for (const int number : {number2, number3, number4, number5, number6, number7, number8, number9})
        call += Number(number) + L" ,";
    call += Number(number10) + L" )";
    return RunWorkLogCall(call, L"Attempt to insert VqWrkTask log for job has failed!\n");
}

bool CVqlMetaCom::RunWorkLogCall(const CString& procedureAndArguments, const CString& failureMessage)
{
    // A held stamp that fails writes its row before this one.
    SendHeldMetaStamps();
    int slot = 0;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    if (!OpenMetaStatement(slot, environment, connection, statement))
        return false;
    const MetaSessionValues session = GetMetaSessionValues();
    const CString opening = session.rdbmsType == Rdbms::RdbmsTypeOracle     ? L"{?=call "
                            : session.rdbmsType == Rdbms::RdbmsTypeTeradata ? L"call "
                                                                            : L"{call ";
    const CString closing = session.rdbmsType == Rdbms::RdbmsTypeTeradata ? L"" : L"}";
    const CString text = opening + session.schemaPrefix + procedureAndArguments + closing;

    // The procedure's return value on Oracle; it is not used.
    SQLINTEGER returned = 0;
    SQLLEN indicator = 0;
    if (session.rdbmsType == Rdbms::RdbmsTypeOracle)
        SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &returned, 0, &indicator);
    std::u16string units = ToUtf16Units(text);
    const SQLRETURN code =
        SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(units.data()), static_cast<SQLINTEGER>(units.size()));
    if (ReportOdbcError(slot, code, text, failureMessage, false, true, true, false, true))
        return false;
    CloseMetaStatement(slot);
    return true;
}

}  // namespace Orvalin
