// The token passes that turn an application's references to its own objects
// (connections, templates, targets, tables, databases, schemas, source
// mapping parents and hierarchy columns) into keys and names of the
// destination repository.
#include <cwctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentRegex.h"
#include "Deployment/StatementTokens.h"

namespace Orvalin::Deployment {

namespace {

// Rewrites the text of one statement at a time, replacing "_VQ&" tokens that carry keys or names
// of the application with values of the destination. Each pass edits the statement in place and
// returns whether to go on with it or to drop it; cancelled prompts and targets that cannot be
// mapped throw instead. The passes share the mappings in m_model, so an answer or key found for
// one statement serves the later ones. Order matters: ResolveTargetKeys reads target mappings that
// ResolveSubKeys makes, and template tokens also begin with the general "_VQ&SUB_" token.
constexpr int ReferencedConnectionTypeKey = 11;
const CString ConnectionObjectKeyToken = L"_VQ&CONN_OBJKEY_";
// Begins with SubKeyToken, so ResolveSubKeys would read a template token that is still in the text
// as kind "TK" and not resolve it as a template.
const CString TemplateKeyToken = L"_VQ&SUB_TKEY_";
const CString SubKeyToken = L"_VQ&SUB_";
const CString HierarchyToken = L"_VQ&HIE#";
const CString TargetKeyToken = L"_VQ&TGT_";

void ReplaceEveryReference(CString& text, const CString& from, const CString& to)
{
    // An empty search text is found at every position, so the loop below would not end.
    if (from.empty())
        return;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (std::size_t at = text.find(from); at != CString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The end of a reference's argument that starts at `from`: its first ","
// or, when there is none, its first ")".
std::size_t ReferenceArgumentEnd(const CString& sql, std::size_t from)
{
    const std::size_t comma = sql.find(L',', from);
    return comma != CString::npos ? comma : sql.find(L')', from);
}

}  // namespace

// _VQ&CONN_OBJKEY_<name>, : the key of a connection this run created.
DeployerController::PassOutcome DeployerController::ResolveConnectionObjectKey(CString& sql)
{
    // Handles the first token of the statement. With a new key of 12, "_VQ&CONN_OBJKEY_Sales ,7"
    // becomes "12,7": the blank before the comma is removed from the name, and the comma stays.
    const std::size_t position = sql.find(ConnectionObjectKeyToken);
    if (position == CString::npos)
        return PassOutcome::Continue;
    Trace(L"Processing a _VQ&CONN_OBJKEY_ token");
    Progress(L"Parsing _VQ&CONN_OBJKEY_ tokens");
    const std::size_t comma = sql.find(L',', position);
    if (comma == CString::npos) {
        Trace(L"Connection name could not be parsed.");
        return PassOutcome::DropStatement;
    }
    const std::size_t nameStart = position + ConnectionObjectKeyToken.size();
    CString name = sql.substr(nameStart, comma - nameStart);
    while (!name.empty() && std::iswspace(static_cast<wint_t>(name.back())))
        name.pop_back();

    // 0 stands both for a connection that is not in the application and for one that has no new
    // key yet. Either way the statement is dropped, as it would have no connection to refer to.
    int newKey = 0;
    for (const ApplicationObject& object : m_model->GetApplicationObjects())
        if (object.TypeKey == ReferencedConnectionTypeKey && EqualsIgnoreUpperCase(object.Name, name)) {
            newKey = object.NewKey;
            break;
        }
    if (newKey == 0) {
        Trace(L"Connection key could not be found.");
        return PassOutcome::DropStatement;
    }
    // A connection mapped to one the repository had keeps its own settings.
    if (!m_model->IsNewConnectionKey(newKey))
        return PassOutcome::DropStatement;
    sql.replace(position, comma - position, std::to_wstring(newKey));
    return PassOutcome::Continue;
}

// _VQ&SUB_TKEY_<key> : a template, by its name in the application.
DeployerController::PassOutcome DeployerController::ResolveTemplateKeys(CString& sql, const ExecuteContext& context)
{
    const CString& objectName = context.ObjectName;
    // The old key means nothing in the destination, so it is turned into the application's
    // template name and that name into the destination's key. If key 5 is "Load" and the
    // destination has "Load" as 31, the token for 5 becomes 31.
    return RepeatTokenPass(
        sql, TemplateKeyToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
            const std::size_t argument = position + TemplateKeyToken.size();
            const std::size_t end = ReferenceArgumentEnd(text, argument);
            // Without a comma or closing parenthesis the argument has no end, and the token is
            // left as it is.
            if (end == CString::npos)
                return std::nullopt;
            // Leaves out the delimiter, so the comma or parenthesis stays in the statement.
            const CString token = text.substr(position, end - position);
            const CString name = m_model->GetTemplateName(LeadingTokenNumber(text.substr(argument, end - argument)));
            if (name.empty()) {
                Information(objectName, L"Template name could not be found.");
                Trace(objectName + L" - Template name could not be found.");
                // NULL keeps the statement valid and loses only the link to the template. The user
                // is told through Information, as the statement itself still runs.
                ReplaceEveryReference(text, token, L"NULL");
                return PassOutcome::Continue;
            }
            const int key = m_dataAccess->GetObjectKey(name);
            if (key > 0) {
                ReplaceEveryReference(text, token, std::to_wstring(key));
                return PassOutcome::Continue;
            }
            const CString message =
                L"Template '" + name + L"' could not be found in the destination, the association has been dropped";
            Information(objectName, message);
            Trace(objectName + L" " + message);
            ReplaceEveryReference(text, token, L"NULL");
            return PassOutcome::Continue;
        });
}

// _VQ&SUB_<kind><argument> : targets, databases, schemas, source-mapping
// parents, connections, procedures, scripts, tables and other objects.
DeployerController::PassOutcome DeployerController::ResolveSubKeys(CString& sql, ExecuteContext& context)
{
    // A token is made of the prefix, two characters of kind and an argument up to the delimiter.
    // In "_VQ&SUB_C_17," the kind is "C_", the argument "17" and the delimiter ",".
    return RepeatTokenPass(sql, SubKeyToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
        const std::size_t kindAt = std::min(position + SubKeyToken.size(), text.size());
        const CString kind = text.substr(kindAt, 2);
        // Limited to the length of the text because substr throws when it starts behind the end,
        // as it would for a token cut off within its kind.
        const std::size_t restAt = std::min(kindAt + 2, text.size());
        const std::size_t end = ReferenceArgumentEnd(text, restAt);
        if (end == CString::npos)
            return std::nullopt;
        const CString delimiter(1, text[end]);
        const CString argument = text.substr(restAt, end - restAt);
        const CString token = SubKeyToken + kind + argument;

        if (kind == L"1_") {
            CString value = L"0";
            // The argument holds the object key and then the target key: "_VQ&SUB_1_40_7," is
            // target 7 of object 40. Without the "_" the target cannot be read and becomes 0.
            const std::size_t split = argument.find(L'_');
            if (split == CString::npos) {
                Trace(L"Target could not be mapped.");
            } else {
                const int objectKey = LeadingTokenNumber(argument.substr(0, split));
                const int targetKey = LeadingTokenNumber(argument.substr(split + 1));
                // A target is resolved only the first time it is met. ResolveTarget has to leave a
                // mapping behind, or the import ends with the exception below.
                if (!m_model->HasTargetKeyMapping(targetKey))
                    ResolveTarget(targetKey, objectKey);
                const std::optional<int> mapped = m_model->FindTargetKeyMapping(targetKey);
                if (!mapped)
                    throw DeploymentError(DeploymentError::ImportCancelled,
                                          std::string("Unable to map an old target key to a new target key"));
                value = std::to_wstring(*mapped);
            }
            ReplaceEveryReference(text, token + L",", value + L",");
            return PassOutcome::Continue;
        }

        if (kind == L"2_" || kind == L"3_") {
            const bool database = kind == L"2_";
            // Splits at the first "_" only, so a name may contain more of them:
            // "_VQ&SUB_3_40_dim_sales," asks for the schema "dim_sales".
            const std::size_t split = argument.find(L'_');
            const CString name = split == CString::npos ? CString() : argument.substr(split + 1);
            const bool known = database ? m_model->HasDatabaseMapping(name) : m_model->HasSchemaMapping(name);
            CString newName;
            if (known) {
                newName = (database ? m_model->FindDatabaseMapping(name) : m_model->FindSchemaMapping(name))
                              .value_or(CString());
            } else {
                const RenameAnswer answer =
                    database ? m_view->RequestDatabaseName(name) : m_view->RequestSchemaName(name);
                // Tested before the answer is stored, so a cancelled prompt leaves no mapping
                // behind.
                if (answer.Result == PromptResult::Cancelled)
                    throw DeploymentError(DeploymentError::ImportCancelled,
                                          std::string(database ? "User cancelled the prompt for database name dialog"
                                                               : "User cancelled the prompt for Schema name dialog"));
                newName = answer.NewName;
                // Storing the answer means the user is asked once for each name, not once for each
                // statement.
                if (database)
                    m_model->AddDatabaseMapping(name, newName);
                else
                    m_model->AddSchemaMapping(name, newName);
            }
            // The answer is a text literal of the statement: its quotes are doubled.
            CString literal;
            // For example, a'b is written into the statement as 'a''b'.
            for (const wchar_t c : newName)
                literal += c == L'\'' ? CString(L"''") : CString(1, c);
            ReplaceEveryReference(text, token + L",", L"'" + literal + L"',");
            return PassOutcome::Continue;
        }

        if (kind == L"M_") {
            const CString rest = text.substr(restAt);
            // The parent's name stands between the first two "#" behind the kind. With no "#" the
            // pass throws; with only one, the name runs to the end of the text.
            const std::size_t first = rest.find(L'#');
            if (first == CString::npos)
                throw std::out_of_range("invalid vector subscript");
            const std::size_t second = rest.find(L'#', first + 1);
            const CString parent = rest.substr(first + 1, second == CString::npos ? CString::npos : second - first - 1);
            // Without a re-keyer no parent can be found, and the reference becomes 0 like that of
            // an unknown parent.
            const int key = m_rekeyer ? m_rekeyer->FindObjectKey(parent) : 0;
            CString value = std::to_wstring(key);
            if (key < 1) {
                Trace(L"Source mapping parent " + parent + L" could not be mapped.");
                value = L"0";
            }
            // The delimiter is part of the searched text, so a token ending in 1 does not match
            // the beginning of one ending in 12.
            ReplaceEveryReference(text, token + delimiter, value + delimiter);
            return PassOutcome::Continue;
        }

        const int old = LeadingTokenNumber(argument);
        int newKey = 0;
        // A key that already has a new one is replaced here whatever its kind. The branches below
        // therefore deal only with keys that are not mapped yet.
        if (m_model->FindNewKey(old, &newKey)) {
            ReplaceEveryReference(text, token + delimiter, std::to_wstring(newKey) + delimiter);
            return PassOutcome::Continue;
        }
        if (kind == L"C_") {
            // No connection was set in the application, so there is nothing to ask for.
            if (old <= 0) {
                ReplaceEveryReference(text, token, L"0");
                return PassOutcome::Continue;
            }
            // The count is kept in the context for later statements. As 0 also means "not
            // counted", a repository without connections is counted again at each such reference.
            if (context.ConnectionCount == 0)
                context.ConnectionCount = m_dataAccess->GetObjObjectTable()->CountConnections();
            if (context.ConnectionCount == 0) {
                // With no connections in the repository there is none to choose from. The flag in
                // the context keeps the message from appearing again for every further reference.
                if (!context.UnresolvedConnectionsShown) {
                    const CString message =
                        L"Some of the imported objects have connections that were unknown and therefore not "
                        L"resolved.\n\nOnce the application has been loaded the connections for load objects and "
                        L"scripts will need to be set.";
                    m_view->DeploymentInformation({message});
                    Trace(message);
                    context.UnresolvedConnectionsShown = true;
                }
                // The old key is entered as a connection without a name, and only then is its new
                // key set to 0.
                m_model->AddApplicationObject(old, ReferencedConnectionTypeKey, CString());
                m_model->SetNewKeyByKey(old, 0);
                ReplaceEveryReference(text, token + delimiter, L"0" + delimiter);
                return PassOutcome::Continue;
            }
            AppResolveConnection(old);
            // Starts at 0, which is what gets written if the lookup leaves it unchanged.
            int resolved = 0;
            m_model->FindNewKey(old, &resolved);
            ReplaceEveryReference(text, token + delimiter, std::to_wstring(resolved) + delimiter);
            return PassOutcome::Continue;
        }
        if (kind == L"P_") {
            // An unmapped key of this kind becomes -1, not the 0 used for connections and tables.
            ReplaceEveryReference(text, token + L",", L"-1,");
            return PassOutcome::Continue;
        }
        if (kind == L"S_") {
            ReplaceEveryReference(text, token, L"-1");
            return PassOutcome::Continue;
        }
        if (kind == L"T_") {
            CString value = L"0";
            if (m_model->HasTableKeyMapping(old)) {
                value = std::to_wstring(m_model->FindTableKeyMapping(old).value_or(0));
            } else {
                // For an unmapped table the name is read from the statement itself: the first
                // quoted text after the third comma behind the token. In
                // "_VQ&SUB_T_9,1,2,'stage_x'" that is stage_x; if its key is 55, the token becomes
                // 55 and 9 is mapped to 55.
                std::size_t at = position;
                bool found = true;
                for (int comma = 0; comma < 3 && found; ++comma) {
                    at = text.find(L',', comma == 0 ? at : at + 1);
                    found = at != CString::npos;
                }
                const std::size_t quote = found ? text.find(L'\'', at + 1) : CString::npos;
                if (quote != CString::npos) {
                    const std::size_t close = text.find(L'\'', quote + 1);
                    const CString name = close == CString::npos ? CString() : text.substr(quote + 1, close - quote - 1);
                    // A negative result is raised to 0. Only a key above 0 is remembered, so a
                    // table that is missing now is searched for again at its next reference.
                    const int key = std::max(0, m_dataAccess->GetObjectKey(name));
                    if (key > 0)
                        m_model->AddTableKeyMapping(old, key);
                    value = std::to_wstring(key);
                }
            }
            ReplaceEveryReference(text, token, value);
            return PassOutcome::Continue;
        }
        // Tokens the later passes and the re-keyer resolve: this and every
        // later reference of the statement stay as they are.
        return std::nullopt;
    });
}

// _VQ&HIE#<object key>#<column name># : the key of a column of an
// application object.
DeployerController::PassOutcome DeployerController::ResolveHierarchyColumns(CString& sql)
{
    // In "_VQ&HIE#12#code#" the object key is 12 and the column "code". The token includes its
    // closing "#", and if either "#" after the prefix is missing it is left unresolved.
    return RepeatTokenPass(sql, HierarchyToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
        const CString fromToken = text.substr(position);
        const std::size_t numberAt = HierarchyToken.size();
        const std::size_t numberEnd = fromToken.find(L'#', numberAt);
        const CString number =
            fromToken.substr(numberAt, numberEnd == CString::npos ? CString::npos : numberEnd - numberAt);
        if (numberEnd == CString::npos)
            return std::nullopt;
        const std::size_t nameEnd = fromToken.find(L'#', numberEnd + 1);
        if (nameEnd == CString::npos)
            return std::nullopt;
        const CString name = fromToken.substr(numberEnd + 1, nameEnd - numberEnd - 1);
        const CString token = fromToken.substr(0, nameEnd + 1);
        // Logged before the replacement, so the statement is shown with the token still in it.
        if (m_logger) {
            m_logger->Log(L"Hierarchy column token: " + token);
            m_logger->Log(L"Hierarchy column statement: " + text);
            m_logger->Log(L"Hierarchy column object key: " + number);
            m_logger->Log(L"Hierarchy column text after the key: " + fromToken.substr(numberEnd + 1));
            m_logger->Log(L"Hierarchy column text from the token: " + fromToken);
        }
        CString value = L"0";
        const int key = LeadingTokenNumber(number);
        // The column is looked up under the object's new key, since the old one does not apply in
        // the destination. The value stays 0 when the application has no object with this key.
        if (m_model->HasApplicationObjectKey(key))
            if (const std::optional<ApplicationObject> object = m_model->FindApplicationObject(key))
                value = std::to_wstring(ColumnKeyByName(object->TypeKey, object->NewKey, name));
        ReplaceEveryReference(text, token, value);
        return PassOutcome::Continue;
    });
}

// _VQ&TGT_<target key>_<n> : the target key mapped in the first pass.
DeployerController::PassOutcome DeployerController::ResolveTargetKeys(CString& sql)
{
    // Statements without the token leave here, before any trace or progress text is written.
    if (sql.find(TargetKeyToken) == CString::npos)
        return PassOutcome::Continue;
    Trace(L"Processing a _VQ&TGT_ token");
    Progress(L"Parsing _VQ&TGT_ tokens");
    try {
        static const Regex targetPattern(L"_VQ&TGT_([0-9]+)_([0-9]+)");
        // Searches from the start each time because the text has changed. Each round replaces the
        // matched token with a plain number, which cannot match the pattern, so the loop ends.
        for (auto match = targetPattern.Search(sql); match && match->Matched(1) && match->Matched(2);
             match = targetPattern.Search(sql)) {
            CheckCancelled();
            const int targetKey = LeadingTokenNumber(match->Str(1));
            // Only the first number is looked up. With 7 mapped to 19, "_VQ&TGT_7_2" becomes 19;
            // key 0 and a key without a mapping become 0.
            const int value = targetKey == 0 ? 0 : m_model->FindTargetKeyMapping(targetKey).value_or(0);
            const CString token = match->Str(0);
            ReplaceEveryReference(sql, token, std::to_wstring(value));
            Trace(L"Replaced " + token + L" with " + std::to_wstring(value));
        }
    } catch (const std::runtime_error& error) {
        // A cancellation arrives here as a runtime_error too. It has to be passed on, or
        // cancelling would merely drop this one statement and the run would continue.
        if (IsCancellation(error))
            throw;
        if (m_logger)
            m_logger->Log(L"Error while trying to resolve targets\n" + Utf8ToUtf16(error.what()));
        // After any other error some tokens may already be replaced and others not, so the
        // statement is dropped instead of being used half resolved.
        return PassOutcome::DropStatement;
    }
    return PassOutcome::Continue;
}

}  // namespace Orvalin::Deployment
