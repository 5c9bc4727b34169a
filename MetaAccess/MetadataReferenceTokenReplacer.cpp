// The DDL tokens and object references of token substitution's last pass.
#include "MetaAccess/MetadataReferenceTokenReplacer.h"

#include <functional>
#include <string>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextHelpers.h"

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

void ReplaceEvery(CString& text, const CString& token, const CString& value)
{
    if (text.find(token) != CString::npos)
        text = ReplaceAll(text, token, value);
}

// The value of a reference to the object, or false when the reference stays.
using ReferenceValue = std::function<bool(const structVqlObject& referenced, CString& value)>;

// The search goes on after the value put in, so that a value shorter than
// its reference makes it miss no reference behind it.
void ReplaceReferences(MetadataReferenceTokenReplacer::MetadataAccess& access, CString& text, const CString& prefix,
                       const CString& suffix, const ReferenceValue& valueOf)
{
    for (std::size_t at = text.find(prefix); at != CString::npos;) {
        const std::size_t nameStart = at + prefix.size();
        const std::size_t end = text.find(suffix, nameStart);
        if (end == CString::npos)
            return;
        structVqlObject referenced;
        referenced.name = text.substr(nameStart, end - nameStart);
        referenced.objKey = 0;
        const CString reference = prefix + referenced.name + suffix;
        CString value;
        std::size_t next = nameStart;
        if (access.FindObject(referenced, true, false, true) && valueOf(referenced, value) && !value.empty()) {
            text = ReplaceAll(text, reference, value);
            next = at + value.size();
        }
        at = text.find(prefix, next);
    }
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
CString RepositoryQualifier(MetadataReferenceTokenReplacer::MetadataAccess& access)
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

}  // namespace

void MetadataReferenceTokenReplacer::ReplaceTokens(const structVqlObject& object, CString& text, bool tableAndIndexOnly)
{
    // Every token and reference opens with "$" or "[": a text with neither
    // (most statements of a long block) needs none of the searches below.
    if (text.find(L'$') == CString::npos && text.find(L'[') == CString::npos)
        return;
    const CString& table = object.parentName.empty() ? object.name : object.parentName;
    ReplaceEvery(text, L"$TABLE$", table);
    ReplaceEvery(text, L"$INDEX$", table);
    if (tableAndIndexOnly)
        return;

    const int databaseType = object.dbType;
    ReplaceEvery(text, L"$DATABASE$", object.database);
    // Asking costs a read, and on some database types a query of the target.
    const bool hasSchema = text.find(L"$SCHEMA$") != CString::npos;
    const CString schema = hasSchema ? m_access.GetObjectSchema(object) : CString();
    if (databaseType == kSqlServer)
        ReplaceEvery(text, L"$FILEGROUP$", object.tablespace);
    else if (databaseType != kTeradata)
        ReplaceEvery(text, L"$TABLESPACE$", object.tablespace);
    if (databaseType == kDb2 && text.find(L"$INDEXSPACE$") != CString::npos) {
        structVqlTableStorage storage;
        storage.objectKey = object.parentObjKey > 0 ? object.parentObjKey : object.objKey;
        storage.objectType = object.parentObjType > 0 ? object.parentObjType : object.objType;
        storage.databaseType = databaseType;
        storage.objectName = object.parentObjKey > 0 ? CString() : object.name;
        if (m_access.GetTableStorage(storage, true))
            ReplaceEvery(text, L"$INDEXSPACE$", storage.indexSpace);
    }
    if (hasSchema)
        ReplaceEvery(text, L"$SCHEMA$", schema);
    ReplaceEvery(text, L"$OBJECT$", ObjectTokenValue(object));
    ReplaceEvery(text, L"$OWNER$", object.owner);
    if (text.find(L"[METABASE]") != CString::npos)
        ReplaceEvery(text, L"[METABASE]", RepositoryQualifier(m_access));

    const bool sqlServerProcedure = object.objType == kProcedure && databaseType == kSqlServer;
    ReplaceObjectReferences(m_access, text, L"[TABLEOWNER].[", L"]", &structVqlObject::qualifiedName);
    ReplaceObjectReferences(m_access, text, L"[FUNCTIONOWNER].[", L"]", &structVqlObject::qualifiedName);
    ReplaceProcedureOwnerReferences(m_access, text, L"[PROCEDUREOWNER].[", L"]", sqlServerProcedure);
    if (databaseType == kTeradata)
        ReplaceObjectReferences(m_access, text, L"[", L"]", &structVqlObject::qualifiedName);
    ReplaceObjectReferences(m_access, text, L"[SEQUENCE.", L"]", &structVqlObject::qualifiedSequenceName);
    ReplaceSchemaReferences(m_access, text, L"[SCHEMA.", L"]", sqlServerProcedure);
    ReplaceDatabaseReferences(m_access, text, L"[DATABASE.", L"]");
    ReplaceEvery(text, L"$MAXDISPLAYDATA$", std::to_wstring(m_access.GetMaxDisplayData()));
}

void MetadataReferenceTokenReplacer::ReplaceObjectReferences(MetadataAccess& access, CString& text,
                                                             const CString& prefix, const CString& suffix,
                                                             CString structVqlObject::*field)
{
    ReplaceReferences(access, text, prefix, suffix, [field](const structVqlObject& referenced, CString& value) {
        value = referenced.*field;
        return true;
    });
}

void MetadataReferenceTokenReplacer::ReplaceProcedureOwnerReferences(MetadataAccess& access, CString& text,
                                                                     const CString& prefix, const CString& suffix,
                                                                     bool sqlServerProcedure)
{
    ReplaceReferences(
        access, text, prefix, suffix, [sqlServerProcedure](const structVqlObject& referenced, CString& value) {
            value = sqlServerProcedure ? referenced.database + L"." + referenced.schema + L"." + referenced.name
                                       : referenced.secondQualifiedName;
            return true;
        });
}

void MetadataReferenceTokenReplacer::ReplaceSchemaReferences(MetadataAccess& access, CString& text,
                                                             const CString& prefix, const CString& suffix,
                                                             bool sqlServerProcedure)
{
    ReplaceReferences(access, text, prefix, suffix,
                      [sqlServerProcedure](const structVqlObject& referenced, CString& value) {
                          value = referenced.schema.empty() && sqlServerProcedure ? CString(L"dbo") : referenced.schema;
                          return true;
                      });
}

void MetadataReferenceTokenReplacer::ReplaceDatabaseReferences(MetadataAccess& access, CString& text,
                                                               const CString& prefix, const CString& suffix)
{
    ReplaceReferences(access, text, prefix, suffix, [&access](const structVqlObject& referenced, CString& value) {
        value = referenced.database;
        return !value.empty() || access.GetConnectionDatabase(referenced.connectionKey, value);
    });
}

}  // namespace Orvalin
