#pragma once
// The last pass of token substitution: the DDL tokens of an object's texts
// ("$TABLE$", "$OBJECT$", "$SCHEMA$", ...) and the bracket references to
// other objects ("[TABLEOWNER].[name]", "[SEQUENCE.name]", ...) replaced
// from the object's record and from the repository. Tokens are exact and
// case-sensitive; every occurrence outside the statement's values is
// replaced, and a token whose value cannot be found stays as it is, for the
// target database to report. Each value put in is taken through the table
// of target fields as the object's target takes it, and stays a value: no
// later token or reference is read into it. A value the table refuses
// raises TargetValueRefused.
#include "CommonLib/CString.h"
#include "CommonLib/TargetSql.h"
#include "MetaAccess/VqlRecords.h"
#include "MetaAccess/VqlTableStorage.h"

namespace Orvalin {

class MetadataReferenceTokenReplacer {
public:
    // What the replacer asks of the repository. Implementations are never
    // deleted through it.
    struct MetadataAccess {
        // The schema (or Teradata and Hive database) the object lives in.
        virtual CString GetObjectSchema(const structVqlObject& object) = 0;
        // Fills the record from the repository by its key or name; true when
        // found.
        virtual bool FindObject(structVqlObject& object, bool quiet, bool basicOnly, bool resolveDatabase) = 0;
        virtual bool GetTableStorage(structVqlTableStorage& storage, bool primaryIndexDefault) = 0;
        // The database of a connection; a key below 1 stands for the data
        // warehouse connection.
        virtual bool GetConnectionDatabase(int connectionKey, CString& databaseName) = 0;
        virtual int GetMaxDisplayData() = 0;

    protected:
        ~MetadataAccess() = default;
    };

    explicit MetadataReferenceTokenReplacer(MetadataAccess& access) : m_access(access) {}

    // Replaces the tokens of the object in the statement; with
    // tableAndIndexOnly only "$TABLE$" and "$INDEX$".
    void ReplaceTokens(const structVqlObject& object, TargetSql& sql, bool tableAndIndexOnly);

private:
    MetadataAccess& m_access;
};

}  // namespace Orvalin
