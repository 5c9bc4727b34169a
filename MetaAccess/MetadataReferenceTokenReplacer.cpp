// The DDL tokens and object references of token substitution's last pass.
#include "MetaAccess/MetadataReferenceTokenReplacer.h"

#include <functional>
#include <optional>
#include <string>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TargetFields.h"

namespace Orvalin {
namespace {

// Database types as the object records carry them.
constexpr int kSqlServer = 2;
constexpr int kDb2 = 3;
constexpr int kTeradata = 4;
constexpr int kCustomDatabase = 13;
constexpr int kProcedure = 1;
constexpr int kDimensionView = 12;
constexpr int kView = 18;

using MetadataAccess = MetadataReferenceTokenReplacer::MetadataAccess;

// The values of one object's tokens, each as its target takes it.
class TokenValues {
public:
    explicit TokenValues(const structVqlObject& object)
        : m_rdbms(static_cast<RdbmsType>(object.dbType)), m_subject(L"The object " + object.name)
    {}

    TargetSql operator()(TargetField field, const CString& text) const
    {
        return TakeTargetFieldSql(m_rdbms, field, m_subject, text);
    }

private:
    RdbmsType m_rdbms;
    CString m_subject;
};

// The value of a reference to the object; none when the reference stays.
using ReferenceValue = std::function<std::optional<CString>(const structVqlObject& referenced)>;

// Each prefix + name + suffix whose object is found and gives a value that is
// not empty, replaced by that value, taken as the field.
void ReplaceReferences(MetadataAccess& access, const TokenValues& values, TargetSql& sql, std::wstring_view prefix,
                       TargetField field, const ReferenceValue& valueOf)
{
    if (!sql.CodeHolds(prefix))
        return;
    sql.ReplaceDelimitedInCode(
        prefix, L"]",
        [&](const std::wstring& name) -> std::optional<TargetSql> {
            structVqlObject referenced;
            referenced.name = name;
            referenced.objKey = 0;
            if (!access.FindObject(referenced, true, false, true))
                return std::nullopt;
            const std::optional<CString> value = valueOf(referenced);
            if (!value || value->empty())
                return std::nullopt;
            return values(field, *value);
        },
        false);
}

// "$OBJECT$": a view's name qualified by its schema, any other object's
// fully qualified name.
const CString& ObjectTokenValue(const structVqlObject& object)
{
    const bool view = object.objType == kView || object.objType == kDimensionView;
    if (object.dbType == kTeradata)
        return object.qualifiedName;
    if (object.dbType == kCustomDatabase)
        return object.objType == kDimensionView ? object.schemaQualifiedName : object.qualifiedName;
    return view ? object.schemaQualifiedName : object.qualifiedName;
}

// "[METABASE]": how the repository's own tables are qualified.
CString RepositoryQualifier(MetadataAccess& access)
{
    if (GetMetaRepositoryRdbmsType() != kSqlServer)
        return MetaDatabase();
    CString qualifier;
    CString prefix = MetaSchemaPrefix();
    if (!prefix.empty()) {
        while (!prefix.empty() && prefix.back() == L'.')
            prefix.pop_back();
        if (prefix.find(L'.') != CString::npos) {
            qualifier = prefix;
        } else {
            CString database;
            if (access.GetConnectionDatabase(0, database) && !database.empty())
                qualifier = database + L"." + prefix;
        }
    }
    return qualifier.empty() ? CString(L"dbo") : qualifier;
}

void ReplaceEvery(TargetSql& sql, std::wstring_view token, const std::function<TargetSql()>& value)
{
    if (sql.CodeHolds(token))
        sql.ReplaceInCode(token, value());
}

}  // namespace

void MetadataReferenceTokenReplacer::ReplaceTokens(const structVqlObject& object, TargetSql& sql,
                                                   bool tableAndIndexOnly)
{
    // Every token and reference opens with "$" or "[": a statement with
    // neither (most statements of a long block) needs none of the searches
    // below.
    if (!sql.CodeHolds(L"$") && !sql.CodeHolds(L"["))
        return;
    const TokenValues values(object);
    const CString& table = object.parentName.empty() ? object.name : object.parentName;
    ReplaceEvery(sql, L"$TABLE$", [&] { return values(TargetField::ObjectName, table); });
    ReplaceEvery(sql, L"$INDEX$", [&] { return values(TargetField::ObjectName, table); });
    if (tableAndIndexOnly)
        return;

    const int databaseType = object.dbType;
    ReplaceEvery(sql, L"$DATABASE$", [&] { return values(TargetField::TargetDatabase, object.database); });
    // Asking costs a read, and on some database types a query of the target.
    ReplaceEvery(sql, L"$SCHEMA$", [&] { return values(TargetField::Schema, m_access.GetObjectSchema(object)); });
    if (databaseType == kSqlServer)
        ReplaceEvery(sql, L"$FILEGROUP$", [&] { return values(TargetField::Tablespace, object.tablespace); });
    else if (databaseType != kTeradata)
        ReplaceEvery(sql, L"$TABLESPACE$", [&] { return values(TargetField::Tablespace, object.tablespace); });
    if (databaseType == kDb2 && sql.CodeHolds(L"$INDEXSPACE$")) {
        structVqlTableStorage storage;
        storage.objectKey = object.parentObjKey > 0 ? object.parentObjKey : object.objKey;
        storage.objectType = object.parentObjType > 0 ? object.parentObjType : object.objType;
        storage.databaseType = databaseType;
        storage.objectName = object.parentObjKey > 0 ? CString() : object.name;
        if (m_access.GetTableStorage(storage, true))
            sql.ReplaceInCode(L"$INDEXSPACE$", values(TargetField::IndexSpace, storage.indexSpace));
    }
    ReplaceEvery(sql, L"$OBJECT$", [&] { return values(TargetField::QualifiedName, ObjectTokenValue(object)); });
    ReplaceEvery(sql, L"$OWNER$", [&] { return values(TargetField::Owner, object.owner); });
    ReplaceEvery(sql, L"[METABASE]",
                 [&] { return values(TargetField::RepositoryQualifier, RepositoryQualifier(m_access)); });

    const bool sqlServerProcedure = object.objType == kProcedure && databaseType == kSqlServer;
    const auto qualified = [](const structVqlObject& referenced) {
        return std::optional<CString>(referenced.qualifiedName);
    };
    ReplaceReferences(m_access, values, sql, L"[TABLEOWNER].[", TargetField::QualifiedName, qualified);
    ReplaceReferences(m_access, values, sql, L"[FUNCTIONOWNER].[", TargetField::QualifiedName, qualified);
    ReplaceReferences(
        m_access, values, sql, L"[PROCEDUREOWNER].[", TargetField::QualifiedName,
        [sqlServerProcedure](const structVqlObject& referenced) {
            return std::optional<CString>(sqlServerProcedure
                                              ? referenced.database + L"." + referenced.schema + L"." + referenced.name
                                              : referenced.secondQualifiedName);
        });
    if (databaseType == kTeradata)
        ReplaceReferences(m_access, values, sql, L"[", TargetField::QualifiedName, qualified);
    ReplaceReferences(
        m_access, values, sql, L"[SEQUENCE.", TargetField::QualifiedName,
        [](const structVqlObject& referenced) { return std::optional<CString>(referenced.qualifiedSequenceName); });
    ReplaceReferences(m_access, values, sql, L"[SCHEMA.", TargetField::Schema,
                      [sqlServerProcedure](const structVqlObject& referenced) {
                          return std::optional<CString>(
                              referenced.schema.empty() && sqlServerProcedure ? CString(L"dbo") : referenced.schema);
                      });
    ReplaceReferences(m_access, values, sql, L"[DATABASE.", TargetField::TargetDatabase,
                      [this](const structVqlObject& referenced) -> std::optional<CString> {
                          CString value = referenced.database;
                          if (value.empty() && !m_access.GetConnectionDatabase(referenced.connectionKey, value))
                              return std::nullopt;
                          return value;
                      });
    ReplaceEvery(sql, L"$MAXDISPLAYDATA$", [&] { return TargetSql::Number(m_access.GetMaxDisplayData()); });
}

}  // namespace Orvalin
