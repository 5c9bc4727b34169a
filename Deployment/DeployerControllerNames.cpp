// The statement passes that adapt an application statement to the names of
// the destination repository: the script language and the extended-property
// definition a statement refers to, the repository's own qualifiers, the
// connection records (already made into connections), the storage names of
// tables and the parameters the application brings.
#include <cwctype>
#include <exception>
#include <string>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/DssParameterTable.h"
#include "DaoLib/ExtendedProperties/ExtPropDefScopeJoin.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/Xml/XapText.h"

namespace Orvalin::Deployment {

namespace {

const CString NamesScriptLanguageToken = L"_VQ&SCRIPTLANG_";
const CString NamesExtPropDefKeyToken = L"_VQ&EXTPROPDEFKEY_";
const CString NamesDatabaseToken = L"_VQ&DATABASE_";
const CString NamesSchemaToken = L"_VQ&SCHEMA_";
const CString NamesConnectionToken = L"_VQ&CONNECTION_";
const CString NamesTableSpaceToken = L"_VQ&TABLESPACE_";
const CString NamesTablePartitionToken = L"_VQ&TABLEPARTITION_";
const CString NamesParameterToken = L"_VQ&PARAMETER_";

constexpr std::size_t NamesScriptLanguageNameLimit = 64;  // UTF-16 units

void NamesReplaceEveryOccurrence(CString& text, const CString& from, const CString& to)
{
    if (from.empty())
        return;
    for (std::size_t at = text.find(from); at != CString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void NamesSkipBlanks(const CString& text, std::size_t& at)
{
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at])))
        ++at;
}

// A decimal number after white space, as a formatted read takes it.
bool NamesReadNumber(const CString& text, std::size_t& at, std::int32_t& value)
{
    NamesSkipBlanks(text, at);
    std::size_t digits = at;
    if (digits < text.size() && (text[digits] == L'+' || text[digits] == L'-'))
        ++digits;
    const std::size_t first = digits;
    while (digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9')
        ++digits;
    if (digits == first || digits - first > 9)
        return false;
    value = static_cast<std::int32_t>(std::stol(text.substr(at, digits - at)));
    at = digits;
    return true;
}

// One character after white space.
bool NamesReadCharacter(const CString& text, std::size_t& at, wchar_t& value)
{
    NamesSkipBlanks(text, at);
    if (at >= text.size())
        return false;
    value = text[at++];
    return true;
}

bool NamesReadUnderscore(const CString& text, std::size_t& at)
{
    wchar_t c = 0;
    return NamesReadCharacter(text, at, c) && c == L'_';
}

}  // namespace

std::optional<DeployerController::QuotedName> DeployerController::ParseScriptLanguageName(const CString& sql,
                                                                                          std::size_t at)
{
    if (at >= sql.size() || sql[at] != L'\'')
        return std::nullopt;
    QuotedName parsed;
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] == L'\'') {
            if (i + 1 < sql.size() && sql[i + 1] == L'\'') {
                ++i;
            } else {
                parsed.End = i + 1;
                if (parsed.Name.empty())
                    return std::nullopt;
                return parsed;
            }
        }
        parsed.Name += sql[i];
        if (Utf16Length(parsed.Name) > NamesScriptLanguageNameLimit)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DeployerController::ExtPropDefReference> DeployerController::ParseExtPropDefArgument(
    const CString& argument)
{
    ExtPropDefReference parsed;
    std::size_t at = 0;
    if (!NamesReadNumber(argument, at, parsed.Scope) || !NamesReadUnderscore(argument, at))
        return std::nullopt;
    if (parsed.Scope == 11) {
        if (!NamesReadCharacter(argument, at, parsed.Letter) || !NamesReadUnderscore(argument, at))
            return std::nullopt;
        if (parsed.Letter != L'H' && parsed.Letter != L'U' && parsed.Letter != L'W') {
            std::int32_t databaseType = 0;
            if (!NamesReadNumber(argument, at, databaseType) || !NamesReadUnderscore(argument, at))
                return std::nullopt;
            parsed.DatabaseType = databaseType;
        }
    }
    for (; at < argument.size(); ++at)
        if (!std::iswspace(static_cast<wint_t>(argument[at])))
            parsed.VariableName += argument[at];
    if (parsed.VariableName.empty())
        return std::nullopt;
    return parsed;
}

DeployerController::PassOutcome DeployerController::ResolveScriptLanguage(CString& sql, ExecuteContext& context)
{
    const std::size_t position = sql.find(NamesScriptLanguageToken);
    if (position == CString::npos)
        return PassOutcome::Continue;
    Progress(L"Parsing _VQ&SCRIPTLANG_ tokens");
    const std::optional<QuotedName> name = ParseScriptLanguageName(sql, position + NamesScriptLanguageToken.size());
    if (!name) {
        Trace(L"Script language name could not be parsed.");
        return PassOutcome::DropStatement;
    }
    const auto languages = m_dataAccess->GetScriptLanguageTable();
    std::optional<Dao::ScriptLanguageTableRow> language = languages->GetByName(name->Name);
    if (!language) {
        const CString message = L"Script language does not exist. Adding new language " + name->Name;
        Information(context.ObjectName, message);
        Trace(message);
        languages->Insert(name->Name, L"", L"", L"");
        language = languages->GetByName(name->Name);
        if (!language) {
            Trace(L"Failed to add new script language.");
            return PassOutcome::DropStatement;
        }
    }
    sql.replace(position, name->End - position, std::to_wstring(language->sl_key.Value()));
    return PassOutcome::Continue;
}

DeployerController::PassOutcome DeployerController::ResolveExtPropDefKey(CString& sql, ExecuteContext& context)
{
    const std::size_t position = sql.find(NamesExtPropDefKeyToken);
    if (position == CString::npos)
        return PassOutcome::Continue;
    Trace(L"Processing a _VQ&EXTPROPDEFKEY_ token");
    Progress(L"Parsing _VQ&EXTPROPDEFKEY_ tokens");
    const std::size_t start = position + NamesExtPropDefKeyToken.size();
    const std::size_t comma = sql.find(L',', start);
    const std::optional<ExtPropDefReference> reference =
        comma == CString::npos ? std::nullopt : ParseExtPropDefArgument(sql.substr(start, comma - start));
    if (!reference) {
        Trace(L"Extended Property scope and variable name could not be parsed.");
        return PassOutcome::DropStatement;
    }
    std::optional<std::int32_t> key;
    try {
        const auto join = m_dataAccess->GetExtPropDefScopeJoin();
        if (reference->Scope != 11)
            key = join->GetEnabledExtPropDefKeyByVariableName(reference->VariableName,
                                                              Dao::ObjectTypeScope{reference->Scope});
        else if (reference->DatabaseType)
            key = join->GetEnabledExtPropDefKeyByVariableName(reference->VariableName,
                                                              Dao::DatabaseTypeScope{*reference->DatabaseType});
        else
            key = join->GetEnabledExtPropDefKeyByVariableName(reference->VariableName,
                                                              Dao::ConnectionTypeScope{reference->Letter});
    } catch (const std::exception& error) {
        Trace(L"An error occurred while getting an Extended Property definition key by variable name.\n" +
              WideFromExceptionText(error.what()));
        return PassOutcome::DropStatement;
    }
    if (!key) {
        const CString message = L"Skipping import of Extended Property with variable name " + reference->VariableName +
                                L", because it is either not defined or is not in scope.";
        Information(context.ObjectName, message);
        Trace(context.ObjectName + L" - " + message);
        return PassOutcome::DropStatement;
    }
    sql.replace(position, comma - position, std::to_wstring(*key));
    return PassOutcome::Continue;
}

void DeployerController::ResolveRepositoryQualifiers(CString& sql)
{
    const bool qualified = m_dataAccess->IsTeradata() || m_dataAccess->IsDb2();
    if (sql.find(NamesDatabaseToken) != CString::npos)
        NamesReplaceEveryOccurrence(sql, NamesDatabaseToken, qualified ? m_model->GetMetaSchemaPrefix() : CString());
    const std::size_t position = sql.find(NamesSchemaToken);
    if (position == CString::npos)
        return;
    if (!m_dataAccess->IsDb2()) {
        NamesReplaceEveryOccurrence(sql, NamesSchemaToken, L"");
        return;
    }
    const std::size_t start = position + NamesSchemaToken.size();
    const std::size_t quote = sql.find(L'\'', start);
    const CString name = quote == CString::npos ? CString() : TrimWhiteSpace(sql.substr(start, quote - start));
    NamesReplaceEveryOccurrence(sql, NamesSchemaToken + name, ToAsciiLower(m_model->GetMetaSchema()));
}

DeployerController::PassOutcome DeployerController::EraseConnectionRecord(CString& sql)
{
    if (sql.find(NamesConnectionToken) == CString::npos)
        return PassOutcome::Continue;
    CheckCancelled();
    Trace(L"Erasing a _VQ&CONNECTION_ token");
    sql.clear();
    return PassOutcome::DropStatement;
}

DeployerController::PassOutcome DeployerController::ResolveStorageNames(CString& sql, ExecuteContext& context,
                                                                        bool partitions)
{
    const CString& token = partitions ? NamesTablePartitionToken : NamesTableSpaceToken;
    const wchar_t delimiter = partitions ? L'#' : L'\'';
    return RepeatTokenPass(sql, token, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
        const std::size_t start = position + token.size();
        const std::size_t end = text.find(delimiter, start);
        if (end == CString::npos)
            return std::nullopt;
        const CString written = text.substr(start, end - start);
        // The closing "#" of a partition goes with the token; the quote stays.
        const CString tokenText = token + written + (partitions ? L"#" : L"");
        const CString name = TrimWhiteSpace(written);
        if (name.empty()) {
            text.erase(position, partitions ? tokenText.size() : token.size());
            return PassOutcome::Continue;
        }
        if (m_model->HasTableSpaceMapping(name)) {
            NamesReplaceEveryOccurrence(text, tokenText,
                                        EscapeSqlQuotes(m_model->FindTableSpaceMapping(name).value_or(CString())));
            return PassOutcome::Continue;
        }
        const bool autoResolve = context.Options && context.Options->AutoResolveStorage.Value;
        const NameAnswer answer = m_view->RequestTableSpace(name, autoResolve);
        if (answer.Result == AnswerCode(PromptResult::Cancelled))
            throw DeploymentError(DeploymentError::ImportCancelled,
                                  std::string("User cancelled prompt for tablespace dialog"));
        CString replacement = answer.Name;
        if (m_dataAccess->IsSqlServer() && EqualsIgnoreAsciiCase(replacement, L"PRIMARY"))
            replacement.clear();
        m_model->AddTableSpaceMapping(name, replacement);
        // The name stands inside a literal of the statement.
        NamesReplaceEveryOccurrence(text, tokenText, EscapeSqlQuotes(replacement));
        return PassOutcome::Continue;
    });
}

DeployerController::PassOutcome DeployerController::ResolveParameters(CString& sql, ExecuteContext& context)
{
    return RepeatTokenPass(
        sql, NamesParameterToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
            const CString name = text.substr(0, position);
            NameUnit(L"parameter", name);
            text.erase(0, position + NamesParameterToken.size());
            CString message;
            if (m_dataAccess->ParameterExists(name)) {
                switch (context.Options ? context.Options->ParameterExists.Value : ParameterJobRename) {
                    case ParameterJobRetain:
                        message = L"Parameter " + name;
                        m_view->DeploymentInformation({message, L"Retained"});
                        Trace(message + L" - Retained");
                        return PassOutcome::DropStatement;
                    case ParameterJobUpdate: {
                        // The old row goes with the new one's insert.
                        const std::shared_ptr<Dao::IDssParameterTable> parameters =
                            m_dataAccess->GetDssParameterTable();
                        WriteWithStatement(
                            parameters->DeleteText(name), [parameters, name] { parameters->Delete(name); }, context);
                        message = L"Updating Parameter " + name;
                        break;
                    }
                    default:
                        message = L"Existing Parameter " + name + L" has been renamed to " +
                                  RenameExistingParameter(name, &context);
                        break;
                }
            } else {
                message = L"Adding Parameter " + name;
            }
            m_view->DeploymentInformation({message, L"Updating Metadata....."});
            Trace(message + L" - Updating Metadata.....");
            return PassOutcome::Continue;
        });
}

}  // namespace Orvalin::Deployment
