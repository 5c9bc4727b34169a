#include "CommonLib/MetaBatchRequest.h"

#include <string_view>

namespace Orvalin {

std::optional<MetaBatchRequest> MakeMetaBatchRequest(RdbmsType form, const std::vector<CString>& statements)
{
    if (statements.empty())
        return std::nullopt;
    const auto joined = [&statements](std::wstring_view separator) {
        std::size_t size = 0;
        for (const CString& statement : statements)
            size += statement.size() + separator.size();
        CString text;
        text.reserve(size);
        for (const CString& statement : statements)
            text.append(statement).append(separator);
        return text;
    };
    switch (form) {
        case RdbmsType::Oracle:
            return MetaBatchRequest{L"BEGIN\n" + joined(L";\n") + L"END;", L""};
        case RdbmsType::SqlServer:
            return MetaBatchRequest{L"SET XACT_ABORT ON;\nBEGIN TRANSACTION;\n" + joined(L";\n") +
                                        L"COMMIT TRANSACTION;\nSET XACT_ABORT OFF;",
                                    L"IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION;\nSET XACT_ABORT OFF;"};
        case RdbmsType::Teradata: {
            CString text = joined(L";\n");
            text.resize(text.size() - 2);
            return MetaBatchRequest{text, L""};
        }
        case RdbmsType::Db2:
            return MetaBatchRequest{L"BEGIN ATOMIC\n" + joined(L";\n") + L"END", L""};
        default:
            return std::nullopt;
    }
}

bool HasMetaBatchRequest(RdbmsType form)
{
    return MakeMetaBatchRequest(form, {L""}).has_value();
}

CString WithoutStatementTerminator(const CString& sql)
{
    CString text = sql;
    const auto trimBlanks = [&text] {
        while (!text.empty() &&
               (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r' || text.back() == L'\n'))
            text.pop_back();
    };
    trimBlanks();
    if (!text.empty() && text.back() == L';')
        text.pop_back();
    trimBlanks();
    return text;
}

}  // namespace Orvalin
