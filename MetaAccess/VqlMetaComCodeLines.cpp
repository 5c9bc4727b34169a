// Code lines: the code of a procedure, script or template stored as numbered
// lines by generated INSERT statements, batched per RDBMS with a check of the
// rows each batch inserted; and the fast save, which hands a procedure's
// code whole to the repository's save procedure where the repository offers
// one.
#include <sqlext.h>

#include <array>
#include <string>
#include <string_view>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/MetaStatementSlot.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin {
namespace {

using namespace VqOdbc;

constexpr int FastSaveChunkCount = 10;
constexpr std::size_t FastSaveMessageBytes = 512;
// A pending batch is run before it reaches this many bytes of wide text.
constexpr std::size_t BatchByteLimit = 1000000;
// Db2 takes at most this many lines in its first statement; every later
// line but the last goes alone.
constexpr int Db2LinesPerStatement = 10;

bool Succeeded(SQLRETURN code)
{
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

SQLRETURN ExecuteText(SQLHSTMT statement, const CString& sql)
{
    std::u16string units = ToUtf16Units(sql);
    return SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(units.data()), static_cast<SQLINTEGER>(units.size()));
}

// The call of the save procedure with its arguments: braces except on
// Teradata, then the terminator.
CString ProcedureSaveCall(const CString& arguments)
{
    const bool teradata = GetMetaRepositoryRdbmsType() == Rdbms::RdbmsTypeTeradata;
    return CString(teradata ? L"" : L"{") + L"call " + MetaSchemaPrefix() + L"Vq_Procedure_Save(" + arguments +
           L",?,?)" + (teradata ? L"" : L"}") + MetaStatementTerminator();
}

// The code cut into the chunks of a fast save, counted in UTF-16 units (a
// character outside the Basic Multilingual Plane is never cut in two): a
// short text whole, else chunks of chunkUnits and the rest (possibly empty)
// as the last. Nothing when the text is too long for the procedure.
std::optional<std::vector<CString>> FastSaveChunks(const CString& code, std::size_t wholeBelow, std::size_t chunkUnits,
                                                   std::size_t tooLongFrom)
{
    const std::size_t length = Utf16Length(code);
    if (length >= tooLongFrom)
        return std::nullopt;
    if (length < wholeBelow)
        return std::vector<CString>{code};
    std::vector<CString> chunks;
    std::wstring_view rest(code);
    for (std::size_t i = 0; i < length / chunkUnits; ++i) {
        const std::wstring_view chunk = Utf16Prefix(rest, chunkUnits);
        chunks.emplace_back(chunk);
        rest.remove_prefix(chunk.size());
    }
    chunks.emplace_back(rest);
    return chunks;
}

// The table, column prefix and word of a kind of code.
struct CodeLineTable {
    const wchar_t* table;
    const wchar_t* workTable;  // Teradata's
    const wchar_t* columnPrefix;
    const wchar_t* word;
};

const CodeLineTable* CodeLineTableOf(int kind)
{
    static constexpr CodeLineTable procedure{L"vq_pro_line", L"vq_zt_pro_line", L"pl_", L"procedure"};
    static constexpr CodeLineTable script{L"vq_scr_line", L"vq_zt_scr_line", L"sl_", L"script"};
    static constexpr CodeLineTable templateLines{L"vq_tem_line", L"vq_zt_tem_line", L"tl_", L"template"};
    switch (kind) {
        case CVqlMetaCom::ProcedureCode:
            return &procedure;
        case CVqlMetaCom::ScriptCode:
            return &script;
        case CVqlMetaCom::TemplateCode:
            return &templateLines;
        default:
            return nullptr;
    }
}

}  // namespace

bool CVqlMetaCom::IsFastSaveAvailable()
{
    if (fastSaveProbed)
        return fastSaveAvailable;
    fastSaveProbed = true;
    const int rdbmsType = GetMetaRepositoryRdbmsType();
    if (rdbmsType == Rdbms::RdbmsTypeSqlServer || rdbmsType == Rdbms::RdbmsTypeDb2) {
        fastSaveAvailable = false;
        return false;
    }
    if (rdbmsType == Rdbms::RdbmsTypeOracle)
        return fastSaveAvailable;
    std::int32_t resultCode = 0;
    CString resultMessage;
    fastSaveAvailable = CallProcedureSave(ProcedureSaveCall(L"0,'CHECKIT','','','','','','','','',''"), resultCode,
                                          resultMessage) == FastSaveOutcome::Saved &&
                        resultCode == -99;
    return fastSaveAvailable;
}

CVqlMetaCom::FastSaveOutcome CVqlMetaCom::CallProcedureSave(const CString& call, std::int32_t& resultCode,
                                                            CString& resultMessage)
{
    resultCode = 0;
    resultMessage.clear();
    MetaStatementSlot slot(*this);
    if (!slot.Held())
        return FastSaveOutcome::NoStatement;
    const SQLHSTMT statement = slot.Statement();
    std::array<char, FastSaveMessageBytes> message{};
    SQLLEN messageIndicator = 0;
    SQLINTEGER code = 0;
    SQLLEN codeIndicator = 0;
    SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, message.size(), 0, message.data(),
                     static_cast<SQLLEN>(message.size()), &messageIndicator);
    SQLBindParameter(statement, 2, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &code, 0, &codeIndicator);
    const SQLRETURN executed = ExecuteText(statement, call);
    if (slot.Failed(executed, call, L"Attempt to exec Vq_Procedure_Save failed!\n"))
        return FastSaveOutcome::StoreLines;
    resultCode = codeIndicator == SQL_NULL_DATA ? 0 : code;
    if (messageIndicator != SQL_NULL_DATA) {
        message.back() = '\0';
        resultMessage = WideFromExceptionText(message.data());
    }
    return FastSaveOutcome::Saved;
}

bool CVqlMetaCom::SaveTemplateLines(int key, CString code)
{
    return SaveCodeLines(key, code, TemplateCode);
}

bool CVqlMetaCom::SaveCodeLines(int key, const CString& code, int kind)
{
    if (CodeLineTableOf(kind) == nullptr) {
        lastError = L"Invalid code kind " + std::to_wstring(kind) + L" for saving code lines.";
        return false;
    }
    // Views into the code: a procedure of many lines is not held twice.
    const std::vector<std::wstring_view> lines = StoredCodeLineViews(code);
    // Code without any line stores nothing.
    if (lines.empty())
        return true;
    if (kind == ProcedureCode && IsFastSaveAvailable()) {
        const FastSaveOutcome outcome = FastSaveProcedure(key, code);
        if (outcome != FastSaveOutcome::StoreLines)
            return outcome == FastSaveOutcome::Saved;
    }
    return StoreCodeLines(key, lines, kind);
}

CVqlMetaCom::FastSaveOutcome CVqlMetaCom::FastSaveProcedure(int key, const CString& code)
{
    const bool teradata = GetMetaRepositoryRdbmsType() == Rdbms::RdbmsTypeTeradata;
    const auto chunks = teradata ? FastSaveChunks(code, 8000, 8000, 64000) : FastSaveChunks(code, 32767, 32000, 320000);
    if (!chunks) {
        lastError = teradata ? L"Procedure too big for fast save > 64000 bytes"
                             : L"Procedure too big for fast save > 320000 bytes";
        return FastSaveOutcome::StoreLines;
    }
    // A procedure that saves procedures cannot go through the save procedure.
    if (ToUpperCase(code).find(L"VQ_PROCEDURE_SAVE") != CString::npos)
        return FastSaveOutcome::StoreLines;

    CString arguments = std::to_wstring(key);
    for (int i = 0; i < FastSaveChunkCount; ++i)
        arguments += L",'" + (i < static_cast<int>(chunks->size()) ? EscapeSqlQuotes((*chunks)[i]) : CString()) + L"'";
    std::int32_t resultCode = 0;
    CString resultMessage;
    const FastSaveOutcome called = CallProcedureSave(ProcedureSaveCall(arguments), resultCode, resultMessage);
    if (called != FastSaveOutcome::Saved)
        return called;
    lastError = resultMessage;
    return resultCode < 0 ? FastSaveOutcome::StoreLines : FastSaveOutcome::Saved;
}

bool CVqlMetaCom::StoreCodeLines(int key, const std::vector<std::wstring_view>& lines, int kind)
{
    const CodeLineTable& table = *CodeLineTableOf(kind);
    const int rdbmsType = GetMetaRepositoryRdbmsType();
    const bool unionForm = rdbmsType == Rdbms::RdbmsTypeOracle || rdbmsType == Rdbms::RdbmsTypeDb2;
    const bool countRows = !unionForm;
    const CString prefix = MetaSchemaPrefix();
    const CString terminator = MetaStatementTerminator();
    const CString word = table.word;
    const CString columnPrefix = table.columnPrefix;
    CString head = L"INSERT INTO " + prefix + (rdbmsType == Rdbms::RdbmsTypeTeradata ? table.workTable : table.table) +
                   L" (" + columnPrefix + L"obj_key, " + columnPrefix + L"line_no, " + columnPrefix + L"line" + L")";
    if (!unionForm)
        head += L" VALUES (";
    const CString keyText = std::to_wstring(key);
    const CString rowSource = rdbmsType == Rdbms::RdbmsTypeOracle
                                  ? CString(L" FROM DUAL")
                                  : L" FROM " + prefix + L"vq_obj_object WHERE oo_obj_key = " + keyText;

    MetaStatementSlot slot(*this);
    if (!slot.Held())
        return false;
    const SQLHSTMT statement = slot.Statement();

    const CString failed = L"Attempt to insert " + word + L" line has failed!\n";
    const int lineCount = static_cast<int>(lines.size());
    CString batch;
    // The batch's length in UTF-16 units, kept as it grows: measuring the
    // whole batch for each line made a procedure's save quadratic.
    std::size_t batchUnits = 0;
    int batchStart = 1;
    for (int n = 1; n <= lineCount; ++n) {
        const bool last = n == lineCount;
        const CString literal = EscapeSqlQuotes(lines[n - 1]);
        const CString numbers = keyText + L"," + std::to_wstring(n) + L",'";
        // The line's own statement text, and what joins it to the line
        // before it in a batch.
        CString text;
        CString joiner;
        if (!unionForm) {
            text = head + numbers + literal + L"')" + (last ? CString() : terminator + L"\r\n");
        } else if (n == 1) {
            text = head + L" SELECT " + numbers + literal + L"'" + rowSource;
        } else if (last) {
            text = L" UNION ALL SELECT " + numbers + literal + L"'" + rowSource;
        } else {
            text = L" SELECT " + numbers + literal + L"'" + rowSource;
            joiner = L" UNION ALL ";
        }
        const std::size_t textUnits = Utf16Length(text);
        const bool full = (batchUnits + textUnits) * 2 >= BatchByteLimit;
        const bool db2Alone = rdbmsType == Rdbms::RdbmsTypeDb2 && n > Db2LinesPerStatement;
        if (!last && n > batchStart && (full || db2Alone)) {
            const SQLRETURN code = ExecuteText(statement, batch);
            if (!Succeeded(code) && slot.Failed(code, batch, failed))
                return false;
            if (countRows && !CheckInsertedRows(slot, batch, n - batchStart - 1, word))
                return false;
            SQLFreeStmt(statement, SQL_CLOSE);
            batch = unionForm ? head + text : text;
            batchUnits = (unionForm ? Utf16Length(head) : 0) + textUnits;
            batchStart = n;
        } else {
            batch += joiner;
            batch += text;
            batchUnits += Utf16Length(joiner) + textUnits;
        }
    }
    batch += terminator;
    const SQLRETURN code = ExecuteText(statement, batch);
    if (!Succeeded(code) && slot.Failed(code, batch, failed, true))
        return false;
    if (countRows && !CheckInsertedRows(slot, batch, lineCount - batchStart, word))
        return false;
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLFreeStmt(statement, SQL_CLOSE);
    slot.Release();
    return true;
}

bool CVqlMetaCom::CheckInsertedRows(MetaStatementSlot& slot, const CString& sql, long long expected,
                                    const CString& word)
{
    const SQLHSTMT statement = slot.Statement();
    // The first statement's count is the current one and is not read.
    long long inserted = 0;
    SQLRETURN more = SQLMoreResults(statement);
    while (more == SQL_SUCCESS) {
        SQLLEN count = 0;
        const SQLRETURN counted = SQLRowCount(statement, &count);
        if (Succeeded(counted) && count >= 0)
            inserted += count;
        more = SQLMoreResults(statement);
    }
    if (inserted == expected)
        return true;
    const CString message =
        L"Attempt to insert " + word + L" line has failed, not all rows saved. Please retry to save.\n";
    if (!slot.Failed(more, sql, message)) {
        // The last result was no failure of its own: the count still is.
        lastError = message;
        slot.Release();
    }
    return false;
}

}  // namespace Orvalin
