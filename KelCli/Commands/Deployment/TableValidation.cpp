// The validation of a table against its create DDL through a temporary copy
// in its target, the display of the changes found and their Alter DDL.
#include "KelCli/Commands/Deployment/TableValidation.h"

#include <sql.h>

#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/DeploymentRegex.h"
#include "MetaAccess/TemplateClientSupport.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlTemplateCom.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/Statement.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin {

namespace {

constexpr int TemporaryNameCandidates = 9;

// The text as a literal part of a regular expression.
std::wstring RegexLiteral(const CString& text)
{
    static const std::wstring special = L"\\^$.|?*+()[]{}/";
    std::wstring escaped;
    for (wchar_t c : text) {
        if (special.find(c) != std::wstring::npos)
            escaped += L'\\';
        escaped += c;
    }
    return escaped;
}

CString TemporaryLocation(const structVqlObject& object)
{
    if (object.database.empty() && object.schema.empty())
        return {};
    CString place = object.database;
    if (!object.database.empty() && !object.schema.empty())
        place += L".";
    place += object.schema;
    return L" in '" + place + L"'";
}

// Runs one statement of the temporary table on its own pooled connection.
void RunTemporaryStatement(TargetAccess::TargetOperations& operations, int connectionKey, const TargetSql& statement)
{
    TargetAccess::TargetOperations::PooledConnection pooled;
    if (!operations.Acquire(connectionKey, pooled))
        throw std::runtime_error("Unable to connect to target");
    struct Lease {
        TargetAccess::TargetOperations& operations;
        int slot;
        ~Lease() { operations.ReleaseConnection(slot); }
    } lease{operations, pooled.slot};
    const auto wrapped = Rdbms::Statement::FromHandle(pooled.statement);
    operations.ReportLastSql(statement.Text());
    const SQLRETURN code = TargetAccess::ExecuteText(pooled.statement, statement);
    if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO && code != SQL_NO_DATA)
        throw Rdbms::ExceptionBase(code, L"Execution of a SQL statement returned an error",
                                   std::static_pointer_cast<const Rdbms::Statement>(wrapped));
}

}  // namespace

// The temporary table -------------------------------------------------------

CString TemporaryTablePrefix(const structVqlObject& object)
{
    return L"vq_tmp_" + object.shortName;
}

TemporaryTable::TemporaryTable(TargetAccess::TargetOperations* operations, structVqlObject object)
    : m_operations(operations), m_object(std::move(object))
{}

TemporaryTable::TemporaryTable(TemporaryTable&& other) noexcept
    : m_operations(std::exchange(other.m_operations, nullptr)), m_object(std::move(other.m_object))
{}

TemporaryTable::~TemporaryTable()
{
    if (m_operations == nullptr)
        return;
    try {
        m_object.existsInTarget = -1;
        m_operations->DropTable(m_object, true);
    } catch (...) {
    }
}

TemporaryTable FetchTableInformationViaTemporaryTable(const structVqlObject& object,
                                                      TargetAccess::TargetOperations& operations,
                                                      const std::function<SuspectDdlAction(const CString&)>& suspectDdl)
{
    const CString prefix = TemporaryTablePrefix(object);
    std::optional<structVqlObject> free;
    for (int n = 1; n <= TemporaryNameCandidates && !free; ++n) {
        structVqlObject copy = object;
        operations.RenameInObjectRecord(copy, prefix + std::to_wstring(n));
        copy.existsInTarget = -1;
        if (operations.TableExists(copy) && copy.existsInTarget == 0)
            free = std::move(copy);
    }
    if (!free)
        throw std::runtime_error(
            CStringToAnsiString(L"Unable to find an unused temporary table name.  Please clean "
                                L"up tables beginning with '" +
                                prefix + L"'" + TemporaryLocation(object) + L"."));
    structVqlObject copy = std::move(*free);

    operations.messageBuffer.clear();
    std::vector<TargetSql> composed;
    operations.composedInto = &composed;
    const bool made = operations.CreateOrRecreateTable(copy, false, false, true, false);
    operations.composedInto = nullptr;
    if (!made)
        throw std::runtime_error(
            CStringToAnsiString(L"Unable to create DDL for temporary table for comparison: " + operations.lastError));
    copy.existsInTarget = 1;
    // From here on, a creation that fails part-way drops what it made: a
    // table left behind would hold one of the nine names.
    TemporaryTable temporary(&operations, copy);

    const Deployment::Regex named(L"\\b" + RegexLiteral(copy.name) + L"\\b", Deployment::LetterCase::Ignored);
    const CString ownName = L"[TABLEOWNER].[" + object.name + L"]";
    CVqlMetaCom& meta = *operations.metaCom;
    for (const TargetSql& block : composed) {
        std::vector<TargetSql> statements = operations.SplitStatements(copy, block, false);
        for (TargetSql& statement : statements) {
            statement.ReplaceInCode(ownName, TargetSql(L"$OBJECT$"));
            meta.StringSubstitutions(copy, statement, false);
            if (!named.Contains(statement.Text()) && suspectDdl &&
                suspectDdl(statement.Text()) == SuspectDdlAction::Abort)
                throw std::runtime_error(
                    "Create DDL template or override does not contain table name in a substitutable format");
        }
        for (const TargetSql& statement : statements)
            RunTemporaryStatement(operations, object.connectionKey, statement);
    }
    return temporary;
}

TableInformationCompareResult ValidateTable(const structVqlObject& object, TargetAccess::TargetOperations& operations,
                                            bool allowNoncompliantDdl,
                                            const std::function<void(const std::vector<CString>&)>& notify)
{
    const std::optional<TableInformation> actual = FetchTableInformation(object, operations);
    const auto suspect = [&](const CString& statement) {
        if (notify)
            notify({object.name,
                    L"** NOTE ** Create DDL statement does not contain table name in a substitutable format: " +
                        statement});
        if (allowNoncompliantDdl)
            return SuspectDdlAction::Proceed;
        if (notify)
            notify({object.name,
                    L"** NOTE ** To allow validation anyway, set the option 'Allow alter table "
                    L"processing with noncompliant DDL'."});
        return SuspectDdlAction::Abort;
    };
    const TemporaryTable temporary = FetchTableInformationViaTemporaryTable(object, operations, suspect);
    const std::optional<TableInformation> desired = FetchTableInformation(temporary.Object(), operations);
    if (!desired)
        throw std::runtime_error("Unable to fetch table information for temporary table for comparison");
    return CompareTableInformation(*desired, actual);
}

// Alter DDL -------------------------------------------------------------------

TargetSql GenerateAlterDdl(CVqlMetaCom& meta, TargetAccess::TargetOperations& operations, const CString& objectName,
                           std::int32_t objectKey, int objectType, const TableInformationCompareResult& comparison)
{
    meta.lastError.clear();
    operations.lastError.clear();
    const std::unique_ptr<IVqlTemplateCom> linked =
        CVqlTemplateCom::OpenLinked(meta, objectKey, objectType, OperationType::TableAlterDDL);
    if (!linked) {
        CString error = meta.lastError;
        if (error.empty())
            error = operations.lastError;
        if (error.empty())
            error = L"No Alter DDL template defined for object '" + objectName + L"'";
        throw std::runtime_error(CStringToAnsiString(error));
    }
    CString ddl;
    CString error;
    std::vector<CString> messages;
    if (!meta.GetTemplateClient()->EvaluateAlterDDLSynchronous(
            linked->GetName(), objectKey, static_cast<ObjectType>(objectType), comparison, ddl, error, messages))
        throw std::runtime_error(CStringToAnsiString(error));
    return TargetFieldSql(RdbmsType::Other, TargetField::TemplateDdl, ddl).value_or(TargetSql());
}

// Display -------------------------------------------------------------------------

std::pair<CString, std::int32_t> DescribeChange(const TableChange& change, const structVqlObject& object)
{
    struct Describe {
        const structVqlObject& object;
        std::pair<CString, std::int32_t> operator()(const TableCreation&) const
        {
            return {object.qualifiedName + L" does not exist", 1};
        }
        std::pair<CString, std::int32_t> operator()(const TableAdditionalInformationChange& c) const
        {
            return {L"Alter " + c.changedDescription + L" from " + c.actualValue + L" to " + c.expectedValue, 2048};
        }
        std::pair<CString, std::int32_t> operator()(const ColumnOrderChange&) const
        {
            return {L"Columns validate OK - but different column order", 0};
        }
        std::pair<CString, std::int32_t> operator()(const ColumnDeletion& c) const
        {
            return {L"Drop column " + c.columnName, 256};
        }
        std::pair<CString, std::int32_t> operator()(const ColumnAddition& c) const
        {
            return {L"Add column " + c.columnName, 8};
        }
        std::pair<CString, std::int32_t> operator()(const ColumnNameChange& c) const
        {
            return {L"Alter name from " + c.actualColumnName, 16};
        }
        std::pair<CString, std::int32_t> operator()(const ColumnDataTypeChange& c) const
        {
            return {L"Alter data type from " + c.actualDataType + L" to " + c.dataType, 32};
        }
        std::pair<CString, std::int32_t> operator()(const ColumnAdditionalInformationChange& c) const
        {
            return {L"Alter " + c.changedDescription + L" from " + c.actualValue + L" to " + c.expectedValue, 2048};
        }
    };
    return std::visit(Describe{object}, change);
}

TableDifferenceDescription DescribeTableDifference(const structVqlObject& object, const structVqlColumns& columns,
                                                   const TableChange& change)
{
    CString columnName = std::visit(
        [](const auto& c) -> CString {
            if constexpr (requires { c.columnName; })
                return c.columnName;
            else
                return {};
        },
        change);
    if (!columnName.empty()) {
        for (int i = 1; i <= columns.count && i <= structVqlColumns::MaxColumns; ++i)
            if (EqualsIgnoreAsciiCase(columns.columns[static_cast<std::size_t>(i)].colName, columnName)) {
                columnName = columns.columns[static_cast<std::size_t>(i)].colName;
                break;
            }
    }
    TableDifferenceDescription description;
    description.qualifiedName = columnName.empty() ? object.name : object.name + L"." + columnName;
    auto [text, code] = DescribeChange(change, object);
    description.description = std::move(text);
    description.changeCode = code;
    description.columnName = std::move(columnName);
    return description;
}

}  // namespace Orvalin
