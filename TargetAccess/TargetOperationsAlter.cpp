// Altering a table on its target: the table as the repository defines it is
// compared with the table its target's catalog shows, and every difference
// becomes an entry of the change list with a description, a status code and
// the statements that apply it in the target's dialect. Nothing here runs
// on the target but catalog reads; the deployment engine decides which
// entries it runs.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/ObjectSql.h"
#include "TargetAccess/TargetDatabaseTypes.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using Changes = structTableChangeList;

// Name of the column that holds the values while a Teradata column is rebuilt under a new type.
// The table must not have a column of this name already, or the ADD fails.
constexpr const wchar_t* TemporaryColumn = L"vq_temp_new";
constexpr ProgramSql Separator = L"{VQ_EOS}";

// Adds one change to a description: the first after "Alter", each further
// one after " & \r\n".
void AddChange(CString& description, const CString& change)
{
    // Each change text brings its own leading blank. A rename followed by a type change gives
    // "Alter name from OLD & \r\n data type to INT". An empty description is thus also the sign
    // that nothing differed.
    description += (description.empty() ? L"Alter" : L" & \r\n") + change;
}

CString TrueFalse(bool value)
{
    return value ? L"TRUE" : L"FALSE";
}

// A statement of the change, followed by the item separator.
void AddStatement(TargetSql& ddl, const TargetSql& statement)
{
    ddl += statement + Separator;
}

// The statement that gives a column the default, or drops its default when
// there is none.
TargetSql DefaultChange(const ObjectSql& take, const TargetSql& table, const TargetSql& name,
                        const CString& defaultValue)
{
    return defaultValue.empty()
               ? table + L" ALTER COLUMN " + name + L" DROP DEFAULT"
               : table + L" ALTER COLUMN " + name + L" SET DEFAULT " + take(TargetField::DefaultValue, defaultValue);
}

// The target's default as the repository would write it.
CString NormalisedDefault(int databaseType, const structVqlColumn& repository, const CString& targetDefault)
{
    // Catalogs store a default in their own notation, so each dialect undoes its own additions
    // before the comparison. The types without a case keep the catalog's text.
    CString normalised = targetDefault;
    switch (databaseType) {
        case TargetDatabaseType::SqlServer:
        case TargetDatabaseType::Pdw:
            // SQL Server wraps a stored default in parentheses, and a number in two pairs. The two
            // rounds take off at most two: ((0)) becomes (0) and then 0, while (getdate()) becomes
            // getdate() and the second round finds no opening parenthesis in front.
            for (int level = 0; level < 2; ++level) {
                if (normalised.size() >= 2 && normalised.front() == L'(' && normalised.back() == L')')
                    normalised = normalised.substr(1, normalised.size() - 2);
            }
            break;
        case TargetDatabaseType::Teradata:
        case TargetDatabaseType::Oracle:
            // A default of NULL is the same as having none, which the repository writes as an
            // empty text.
            if (EqualsIgnoreAsciiCase(normalised, L"NULL"))
                normalised.clear();
            break;
        case TargetDatabaseType::Netezza:
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel: {
            // These catalogs add a cast to the literal, so 'A'::character varying is cut to 'A' at
            // the first double colon.
            const std::size_t cast = normalised.find(L"::");
            if (cast != CString::npos)
                normalised.resize(cast);
            // A Greenplum serial column has a sequence call as its default in the catalog. The
            // repository expresses that by the type alone, so the catalog's default is cleared and
            // not compared.
            if (databaseType == TargetDatabaseType::Greenplum &&
                ContainsIgnoreAsciiCase(repository.dataType, L"SERIAL"))
                normalised.clear();
            break;
        }
        case TargetDatabaseType::Hive:
            // Handing back the repository's own default makes the two sides equal, so a Hive
            // column never counts as changed by its default.
            normalised = repository.defaultValue;
            break;
        default:
            break;
    }
    return normalised;
}

// The Teradata ADD of a column (or of the rebuild's temporary column, with
// the nullness before the default clause).
TargetSql TeradataAdd(const ObjectSql& take, const TargetSql& ddlName, const TargetSql& columnName,
                      const structVqlColumn& column, const TargetSql& nullness, bool nullnessFirst)
{
    // Every optional clause becomes an empty text when its value is missing, and the blanks around
    // it stay in the statement. Display name and format are trimmed first, so a value of blanks
    // alone gives no TITLE or FORMAT.
    const TargetSql defaultClause =
        column.defaultValue.empty() ? TargetSql() : L"DEFAULT " + take(TargetField::DefaultValue, column.defaultValue);
    const TargetSql characterSet = column.characterSet.empty()
                                       ? TargetSql()
                                       : L"CHARACTER SET " + take(TargetField::CharacterSet, column.characterSet);
    const TargetSql title = TrimText(column.displayName).empty()
                                ? TargetSql()
                                : L"TITLE " + take(TargetField::ColumnTitle, TrimText(column.displayName));
    const TargetSql compress = column.compress ? TargetSql(L"COMPRESS") : TargetSql();
    const TargetSql compressValue = column.compress && !column.compressValue.empty()
                                        ? take(TargetField::CompressValue, column.compressValue)
                                        : TargetSql();
    const TargetSql format = TrimText(column.format).empty()
                                 ? TargetSql()
                                 : L"FORMAT " + take(TargetField::ColumnFormat, TrimText(column.format));
    return L"ALTER TABLE " + ddlName + L" ADD " + columnName + L" " + take(TargetField::DataType, column.dataType) +
           L" " + (nullnessFirst ? nullness : defaultClause) + L" " + (nullnessFirst ? defaultClause : nullness) +
           L" " + characterSet + L" " + title + L" " + compress + L" " + compressValue + L" " +
           CaseSpecificSql(column.caseSpecificText) + L" " + format + L" ";
}

// What one repository column gives: its description, status and DDL.
struct ColumnChange {
    // Empty means the column is the same on both sides, and AlterTable then writes no entry.
    CString description;
    // ORed together from the single changes, so a column both renamed and given other nulls
    // carries ColumnRenamed and NullsChanged at once.
    std::uint32_t bits = 0;
    std::uint32_t special = 0;  // a status that replaces the bits (512, 1024)
    TargetSql ddl;
};

// What every column and storage comparison of one table shares. AlterTable fills it once, after
// both storage records are read and before the first comparison.
struct AlterContext {
    explicit AlterContext(const structVqlObject& object) : take(object) {}

    ObjectSql take;
    int type = 0;
    TargetSql ddlName;
    // Points at AlterTable's own record and owns nothing. The Teradata and Pdw branches of
    // ChangedColumn read it without a test for null, so it has to be set before columns are
    // compared.
    const structVqlTableStorage* repositoryStorage = nullptr;
    // True only for Hive, and taken from the target's storage: it tells how the table is now, not
    // how the repository defines it.
    bool targetPartitioned = false;
};

// Handles a repository column that has no partner on the target. The description is filled in all
// cases, so the caller always writes an entry; a type without a case gets one with no statements.
ColumnChange AddedColumn(const AlterContext& alter, const structVqlColumn& column)
{
    const ObjectSql& take = alter.take;
    ColumnChange change;
    change.description = L"Add Column " + column.colName;
    change.bits = Changes::ColumnAdded;
    const TargetSql name = take(TargetField::ColumnName, column.colName);
    const TargetSql dataType = take(TargetField::DataType, column.dataType);
    const TargetSql nullness = column.nullsFlag == L"Y" ? TargetSql(L"NULL") : TargetSql(L"NOT NULL");
    const TargetSql defaultClause =
        column.defaultValue.empty() ? TargetSql() : L"DEFAULT " + take(TargetField::DefaultValue, column.defaultValue);
    const TargetSql head = L"ALTER TABLE " + alter.ddlName + L" ADD ";
    switch (alter.type) {
        case TargetDatabaseType::SqlServer:
        case TargetDatabaseType::Custom:
        case TargetDatabaseType::Netezza:
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
        case TargetDatabaseType::Pdw:
            AddStatement(change.ddl, head + name + L" " + dataType + L" " + nullness + L" " + defaultClause);
            break;
        case TargetDatabaseType::Db2:
            AddStatement(change.ddl, head + name + L" " + dataType + L" " +
                                         (column.nullsFlag == L"Y" ? TargetSql() : TargetSql(L"NOT NULL")) + L" " +
                                         defaultClause);
            break;
        case TargetDatabaseType::Oracle:
            AddStatement(change.ddl, head + name + L" " + dataType + L" " + defaultClause + L" " + nullness);
            break;
        case TargetDatabaseType::Teradata:
            // Teradata cannot add an identity column to an existing table, so the table has to be
            // created anew and the entry carries no statement.
            if (ContainsIgnoreAsciiCase(column.dataType, L"IDENTITY")) {
                change.special = Changes::Recreate;
                break;
            }
            AddStatement(change.ddl, TeradataAdd(take, alter.ddlName, name, column, nullness, false));
            break;
        case TargetDatabaseType::Hive:
            // A partitioned Hive table is not extended in place. Without partitions the column
            // goes in with name and type only, as nulls play no part in the Hive comparison and a
            // default never counts as changed.
            if (alter.targetPartitioned) {
                change.special = Changes::Recreate;
                break;
            }
            AddStatement(change.ddl,
                         L"ALTER TABLE " + alter.ddlName + L" ADD COLUMNS (" + name + L" " + dataType + L")");
            break;
        default:
            break;
    }
    return change;
}

// Compares a matched pair and writes the statements that turn the target's column into the
// repository's. The comparisons come first, and the switch then works from their results.
// markRecreate is only ever set to true here, never reset, so one column's need for a new table
// outlasts the call.
ColumnChange ChangedColumn(const AlterContext& alter, const structVqlColumn& repository, const structVqlColumn& target,
                           bool& markRecreate)
{
    ColumnChange change;
    const int type = alter.type;
    const CString& name = repository.colName;
    const CString& old = target.colName;
    const CString& dataType = repository.dataType;

    // Names that differ only in ASCII case count as equal, so Customer_ID against CUSTOMER_ID is
    // no rename. Only pairs that MatchColumns joined by position can differ here.
    const bool renamed = !EqualsIgnoreAsciiCase(name, old);
    if (renamed) {
        AddChange(change.description, L" name from " + old);
        change.bits |= Changes::ColumnRenamed;
    }
    const bool typeChanged = !TargetOperations::DataTypesMatch(type, dataType, target.dataType, target.length,
                                                               target.precision, target.scale);
    if (typeChanged) {
        AddChange(change.description, L" data type to " + dataType);
        change.bits |= Changes::DataTypeChanged;
    }
    bool nullsChanged = false;
    // Hive compares the partition role where the other types compare the nullness. A column that
    // moves into or out of the partitioning gets no statement; the table is marked for a new
    // creation.
    if (type == TargetDatabaseType::Hive) {
        if (repository.partitionColumn != target.partitionColumn) {
            AddChange(change.description,
                      L" partitioning to '" + CString(repository.partitionColumn ? L"" : L"not ") + L"partitioned'");
            change.special = Changes::Recreate;
            markRecreate = true;
        }
    } else if (!EqualsIgnoreAsciiCase(repository.nullsFlag, target.nullsFlag)) {
        nullsChanged = true;
        AddChange(change.description, L" nulls to " + TrueFalse(repository.nullsFlag == L"Y"));
        change.bits |= Changes::NullsChanged;
    }
    // The default counts as changed only if it matches neither the catalog's raw text nor the
    // cleaned one. On SQL Server a repository default of 0 differs from the raw ((0)) but equals
    // the cleaned 0, so no change is reported.
    const CString targetDefault = NormalisedDefault(type, repository, target.defaultValue);
    const bool defaultChanged = !EqualsIgnoreAsciiCase(repository.defaultValue, target.defaultValue) &&
                                !EqualsIgnoreAsciiCase(repository.defaultValue, targetDefault);
    if (defaultChanged) {
        AddChange(change.description, L" default to " + repository.defaultValue);
        change.bits |= Changes::DefaultChanged;
    }
    if (change.description.empty())
        return change;

    const ObjectSql& take = alter.take;
    const TargetSql table = L"ALTER TABLE " + alter.ddlName;
    const TargetSql nameSql = take(TargetField::ColumnName, name);
    // The target's own names of its column and of the column's default,
    // taken where a statement uses them.
    const auto oldName = [&] { return take(TargetField::CatalogName, old); };
    const TargetSql dataTypeSql = take(TargetField::DataType, dataType);
    const TargetSql defaultSql = take(TargetField::DefaultValue, repository.defaultValue);
    const bool repositoryNullable = repository.nullsFlag == L"Y";
    const TargetSql nullness = repositoryNullable ? TargetSql(L"NULL") : TargetSql(L"NOT NULL");
    const TargetSql defaultClause = repository.defaultValue.empty() ? TargetSql() : L"DEFAULT " + defaultSql;
    // Used where the statement has to name a default even though the repository has none: DEFAULT
    // NULL then takes the place of the old one.
    const TargetSql defaultOrNull = repository.defaultValue.empty() ? TargetSql(L"NULL") : defaultSql;
    // ALTER COLUMN on SQL Server does not take an IDENTITY clause, so INT IDENTITY(1,1) has to go
    // in as INT.
    const TargetSql strippedType = take(TargetField::DataType, TrimText(StripIdentityClause(dataType)));
    const bool hasConstraint = !target.defaultConstraintName.empty();
    const auto constraint = [&] { return take(TargetField::CatalogName, target.defaultConstraintName); };
    TargetSql& ddl = change.ddl;

    switch (type) {
        case TargetDatabaseType::SqlServer:
        case TargetDatabaseType::Custom:
            // The rename runs first because every later statement uses the new name. The old
            // default is bound to a named constraint, and a column can have just one default, so
            // the constraint is dropped before ADD DEFAULT.
            if (renamed)
                AddStatement(ddl, L"EXEC sp_rename " + take.Literal(alter.ddlName + L"." + oldName()) + L"," +
                                      take.Literal(nameSql) + L", 'COLUMN'");
            if (defaultChanged && hasConstraint)
                AddStatement(ddl, table + L" DROP CONSTRAINT " + constraint());
            if (typeChanged || nullsChanged)
                AddStatement(ddl, table + L" ALTER COLUMN " + nameSql + L" " + strippedType + L" " + nullness);
            if (defaultChanged && !repository.defaultValue.empty())
                AddStatement(ddl, table + L" ADD DEFAULT " + defaultSql + L" FOR " + nameSql);
            break;
        case TargetDatabaseType::Db2:
            if (renamed)
                AddStatement(ddl, table + L" RENAME COLUMN " + oldName() + L" TO " + nameSql);
            if (typeChanged)
                AddStatement(ddl, table + L" ALTER COLUMN " + nameSql + L" SET DATA TYPE " + dataTypeSql);
            if (defaultChanged) {
                // A changed default is dropped and set in two steps: from 0 to 1 gives DROP
                // DEFAULT and then SET DEFAULT 1. Without a default on the target there is nothing
                // to drop, and without one in the repository nothing to set.
                if (!targetDefault.empty())
                    AddStatement(ddl, table + L" ALTER COLUMN " + nameSql + L" DROP DEFAULT");
                if (!repository.defaultValue.empty())
                    AddStatement(ddl, table + L" ALTER COLUMN " + nameSql + L" SET DEFAULT " + defaultSql);
            }
            if (nullsChanged)
                AddStatement(ddl,
                             table + L" ALTER COLUMN " + nameSql +
                                 (repositoryNullable ? TargetSql(L" DROP NOT NULL") : TargetSql(L" SET NOT NULL")));
            break;
        case TargetDatabaseType::Teradata:
            // Every type change goes through a second column: add it with the new type, copy the
            // values, drop the old column, rename the new one. A rename of the column needs no
            // statement of its own, since the last step already gives the repository's name, and
            // changed nulls or defaults are part of the ADD.
            if (typeChanged) {
                const CString& primaryIndex = alter.repositoryStorage->indexColumns;
                // Teradata can neither add an identity column to an existing table nor drop a
                // column of the primary index, so the rebuild is not possible for these and the
                // table is created anew.
                if (ContainsIgnoreAsciiCase(dataType, L"IDENTITY") || primaryIndex.find(name) != CString::npos) {
                    change.special = Changes::Recreate;
                    ddl = TargetSql();
                    break;
                }
                // Takes the place of the collected bits, so nulls or a default changed at the same
                // time show in the description but not in the status.
                change.special = Changes::ColumnRebuilt;
                // Rows already in the table would have no value for a new NOT NULL column without
                // a default. The temporary column therefore starts out nullable, and NOT NULL
                // follows as the last statement, once the values are copied and the final name is
                // in place.
                const bool notNullWithoutDefault = !repositoryNullable && repository.defaultValue.empty();
                const TargetSql temporary(TemporaryColumn);
                AddStatement(ddl, TeradataAdd(take, alter.ddlName, temporary, repository,
                                              notNullWithoutDefault ? TargetSql(L"NULL") : nullness, true));
                // The copy has to come before the drop, or the values are lost, and the drop
                // before the rename, since the new name may be the same as the old one.
                AddStatement(ddl, L"UPDATE " + alter.ddlName + L" SET " + temporary + L" = " + oldName());
                AddStatement(ddl, table + L" DROP " + oldName());
                AddStatement(ddl, table + L" RENAME " + temporary + L" TO " + nameSql);
                if (notNullWithoutDefault)
                    AddStatement(ddl, table + L" ADD " + nameSql + L" NOT NULL");
                break;
            }
            if (renamed)
                AddStatement(ddl, table + L" RENAME " + oldName() + L" TO " + nameSql);
            if (nullsChanged || defaultChanged) {
                // Teradata's ADD with the name of an existing column changes that column's
                // attributes. If the target has a default and the repository none, DEFAULT NULL
                // overrides the old one; if the target has none, the repository's clause is used
                // as it is, even when empty.
                if (targetDefault.empty())
                    AddStatement(ddl, table + L" ADD " + nameSql + L" " + defaultClause + L" " + nullness);
                else
                    AddStatement(ddl, table + L" ADD " + nameSql + L" DEFAULT " + defaultOrNull + L" " + nullness);
            }
            break;
        case TargetDatabaseType::Oracle:
            if (renamed)
                AddStatement(ddl, table + L" RENAME COLUMN " + oldName() + L" TO " + nameSql);
            // Oracle refuses NOT NULL for a column that is NOT NULL already, and NULL for one that
            // is nullable, so the nullness is written only when it changed. A default that the
            // repository no longer has is written as DEFAULT NULL.
            if (nullsChanged)
                AddStatement(ddl, table + L" MODIFY ( " + nameSql + L" " + dataTypeSql + L" DEFAULT " + defaultOrNull +
                                      L" " + nullness + L" )");
            else if (typeChanged || defaultChanged)
                AddStatement(
                    ddl, table + L" MODIFY ( " + nameSql + L" " + dataTypeSql + L" DEFAULT " + defaultOrNull + L" )");
            break;
        case TargetDatabaseType::Netezza:
            // A change of nulls ends the Netezza case before any other statement, so a rename or
            // type change of the same column is left to the new creation as well.
            if (nullsChanged) {
                change.special = Changes::Recreate;
                break;
            }
            if (renamed)
                AddStatement(ddl, table + L" RENAME COLUMN " + oldName() + L" TO " + nameSql);
            if (typeChanged)
                AddStatement(ddl, table + L" MODIFY COLUMN (" + nameSql + L" " + dataTypeSql + L")");
            if (defaultChanged)
                AddStatement(ddl, DefaultChange(take, table, nameSql, repository.defaultValue));
            break;
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel: {
            const bool serial = ContainsIgnoreAsciiCase(dataType, L"SERIAL");
            // A serial column takes its default from its sequence, so a differing default leads to
            // a new table.
            if (defaultChanged && serial) {
                change.special = Changes::Recreate;
                break;
            }
            if (renamed)
                AddStatement(ddl, table + L" RENAME COLUMN " + oldName() + L" TO " + nameSql);
            if (nullsChanged)
                AddStatement(ddl,
                             table + L" ALTER COLUMN " + nameSql +
                                 (repositoryNullable ? TargetSql(L" DROP NOT NULL") : TargetSql(L" SET NOT NULL")));
            if (typeChanged) {
                // SERIAL is a shorthand of CREATE TABLE and no real type, so ALTER COLUMN gets the
                // integer type beneath it: BIGSERIAL becomes BIGINT, any other serial INTEGER.
                const TargetSql written = !serial                                     ? dataTypeSql
                                          : ContainsIgnoreAsciiCase(dataType, L"BIG") ? TargetSql(L"BIGINT")
                                                                                      : TargetSql(L"INTEGER");
                AddStatement(ddl, table + L" ALTER COLUMN " + nameSql + L" TYPE " + written);
            }
            if (defaultChanged)
                AddStatement(ddl, DefaultChange(take, table, nameSql, repository.defaultValue));
            break;
        }
        case TargetDatabaseType::Hive:
            // On a partitioned target any change of a column, even a rename, leads to a new table.
            // The second test catches the other direction: a table without partitions whose column
            // is a partition column in the repository.
            if (alter.targetPartitioned) {
                change.special = Changes::Recreate;
                ddl = TargetSql();
                break;
            }
            if (change.special == Changes::Recreate) {
                ddl = TargetSql();
                break;
            }
            // CHANGE takes the old name, the new name and the type together, so a rename and a
            // type change fit into one statement. A pure rename repeats the type, and a pure type
            // change repeats the name.
            if (renamed || typeChanged)
                AddStatement(ddl, table + L" CHANGE " + oldName() + L" " + nameSql + L" " + dataTypeSql);
            break;
        case TargetDatabaseType::Pdw: {
            // A rename gets no statement for Pdw, and neither does any change to a column the
            // table is distributed by; both mean a new table.
            if (renamed) {
                change.special = Changes::Recreate;
                break;
            }
            const bool distributed = alter.repositoryStorage->distributionColumns.find(name) != CString::npos;
            if (distributed && (typeChanged || nullsChanged || defaultChanged)) {
                change.special = Changes::Recreate;
                break;
            }
            // The default constraint stands in the way of a type change, so it is dropped then
            // even if the default is the same, and added again afterwards. Going from INT to
            // BIGINT with a constraint for default 0 gives DROP CONSTRAINT, ALTER COLUMN and ADD
            // DEFAULT 0.
            const bool defaultWork = typeChanged || defaultChanged;
            if (defaultWork && hasConstraint)
                AddStatement(ddl, table + L" DROP CONSTRAINT " + constraint());
            if (typeChanged || nullsChanged)
                AddStatement(ddl, table + L" ALTER COLUMN " + nameSql + L" " + strippedType + L" " + nullness);
            if (defaultWork && !repository.defaultValue.empty())
                AddStatement(ddl, table + L" ADD DEFAULT " + defaultSql + L" FOR " + nameSql);
            break;
        }
        default:
            break;
    }
    // One place settles what Recreate means for a column: no statements, and the caller's flag
    // raised, whichever branch asked for it.
    if (change.special == Changes::Recreate) {
        change.ddl = TargetSql();
        markRecreate = true;
    }
    return change;
}

// The statements of a drop of a target column; empty where the type has
// none.
TargetSql DropStatements(const AlterContext& alter, const structVqlColumn& target)
{
    // The names come from the target's catalog, as the repository no longer has the column. Hive's
    // drops do not reach this function; AlterTable collects them for one REPLACE COLUMNS.
    const ObjectSql& take = alter.take;
    TargetSql ddl;
    const TargetSql table = L"ALTER TABLE " + alter.ddlName;
    const TargetSql column = take(TargetField::CatalogName, target.colName);
    switch (alter.type) {
        case TargetDatabaseType::SqlServer:
        case TargetDatabaseType::Custom:
        case TargetDatabaseType::Pdw:
            // SQL Server does not drop a column that a default constraint still depends on, so the
            // constraint goes first.
            if (!target.defaultConstraintName.empty())
                AddStatement(
                    ddl, table + L" DROP CONSTRAINT " + take(TargetField::CatalogName, target.defaultConstraintName));
            AddStatement(ddl, table + L" DROP COLUMN " + column);
            break;
        case TargetDatabaseType::Db2:
            AddStatement(ddl, table + L" DROP COLUMN " + column);
            break;
        case TargetDatabaseType::Teradata:
            AddStatement(ddl, table + L" DROP " + column);
            break;
        case TargetDatabaseType::Oracle:
            AddStatement(ddl, table + L" DROP ( " + column + L" )");
            break;
        case TargetDatabaseType::Netezza:
            AddStatement(ddl, table + L" DROP COLUMN " + column + L" CASCADE");
            break;
        default:
            break;
    }
    return ddl;
}

// Compares the two storage records by the table's database type; the
// description, status and statements of the table entry.
struct StorageChange {
    CString description;
    std::uint32_t status = 0;
    TargetSql ddl;
};

// The types without a case never report a difference. The tablespace comes in three forms:
// repositoryTablespace, with its parameter tokens replaced, is compared and described;
// storedTablespace, as the repository keeps it, goes into the statement; targetTablespace is what
// the target gave.
StorageChange CompareStorage(const AlterContext& alter, const structVqlTableStorage& repository,
                             const structVqlTableStorage& target, const CString& repositoryTablespace,
                             const CString& storedTablespace, const CString& targetTablespace)
{
    const ObjectSql& take = alter.take;
    StorageChange change;
    CString& description = change.description;
    const TargetSql table = L"ALTER TABLE " + alter.ddlName;
    switch (alter.type) {
        case TargetDatabaseType::SqlServer:
        case TargetDatabaseType::Custom: {
            // With [PRIMARY] taken out, a table set to the primary filegroup compares equal to an
            // empty target name. A difference means a new table, without statements.
            const CString filegroup = ReplaceAll(repositoryTablespace, L"[PRIMARY]", L"");
            if (filegroup != targetTablespace) {
                AddChange(description, L" " + StorageAreaLabel(alter.type) + L" to '" + repositoryTablespace + L"'");
                change.status = Changes::Recreate;
            }
            break;
        }
        case TargetDatabaseType::Db2: {
            TargetSql clauses;
            struct Switch {
                const wchar_t* marker;
                ProgramSql on;
                ProgramSql off;
            };
            // Each row pairs a marker in the attributes text with the clause for its presence and
            // the one for its absence. Found in the repository alone, Append=TRUE; gives APPEND
            // ON; found on the target alone, it gives APPEND OFF.
            const Switch switches[] = {{L"Append=TRUE;", L"APPEND ON", L"APPEND OFF"},
                                       {L"Volatile=TRUE;", L"VOLATILE", L"NOT VOLATILE"},
                                       {L"compress=TRUE;", L"COMPRESS YES", L"COMPRESS NO"}};
            for (const Switch& item : switches) {
                const bool inRepository = repository.attributes.find(item.marker) != CString::npos;
                const bool inTarget = target.attributes.find(item.marker) != CString::npos;
                if (inRepository == inTarget)
                    continue;
                const ProgramSql clause = inRepository ? item.on : item.off;
                AddChange(description, L" " + CString(clause.Text()));
                clauses += clause;
                clauses += L" ";
            }
            struct LogValue {
                const wchar_t* marker;
                ProgramSql value;
            };
            const LogValue logValues[] = {{L"IndexBuildLog=0002;On;", L"ON"},
                                          {L"IndexBuildLog=0003;Off;", L"OFF"},
                                          {L"IndexBuildLog=0004;Null;", L"NULL"}};
            // Gives the first marker found, or null. Both uses get pointers into the same array,
            // so comparing the pointers compares the settings.
            const auto logValue = [&](const CString& attributes) -> const LogValue* {
                for (const LogValue& value : logValues)
                    if (attributes.find(value.marker) != CString::npos)
                        return &value;
                return nullptr;
            };
            const LogValue* repositoryLog = logValue(repository.attributes);
            // A repository without any log marker asks for nothing, whatever the target has. If it
            // has one, a target without a marker differs as well.
            if (repositoryLog != nullptr && repositoryLog != logValue(target.attributes)) {
                AddChange(description, L" LOG INDEX BUILD " + CString(repositoryLog->value.Text()) + L" ");
                clauses += L"LOG INDEX BUILD " + TargetSql(repositoryLog->value) + L" ";
            }
            // Values below 1 count as 0, so -1 against 0 is no change.
            const int repositoryFree = repository.pctFree < 1 ? 0 : repository.pctFree;
            const int targetFree = target.pctFree < 1 ? 0 : target.pctFree;
            if (repositoryFree != targetFree) {
                AddChange(description, L" Percent Free to " + std::to_wstring(repositoryFree));
                clauses += L"PCTFREE " + TargetSql::Number(repositoryFree) + L" ";
            }
            // All clauses share a single ALTER TABLE: append switched on and a free percentage of
            // 10 give APPEND ON PCTFREE 10 in one statement.
            if (!clauses.empty()) {
                AddStatement(change.ddl, table + L" " + clauses);
                change.status = Changes::StorageAltered;
            }
            break;
        }
        case TargetDatabaseType::Teradata:
            // Neither flag gets a statement: a difference in either means the table is created
            // anew.
            if (repository.fallback != target.fallback)
                AddChange(description, L" Fallback to " + TrueFalse(repository.fallback));
            if (repository.multiset != target.multiset)
                AddChange(description, L" Multiset to " + TrueFalse(repository.multiset));
            if (!description.empty())
                change.status = Changes::Recreate;
            break;
        case TargetDatabaseType::Oracle: {
            const auto number = [](long long value) { return std::to_wstring(value); };
            // An empty tablespace in the repository asks for nothing, so the table stays where it
            // is.
            if (!repositoryTablespace.empty() && repositoryTablespace != targetTablespace) {
                AddChange(description, L" Tablespace to '" + repositoryTablespace + L"'");
                AddStatement(change.ddl,
                             table + L" MOVE TABLESPACE " + take(TargetField::Tablespace, storedTablespace));
            }
            // The repository's kilobytes become bytes for the statement, computed in long long: 64
            // gives NEXT 65536.
            const long long nextBytes = static_cast<long long>(repository.nextKb) * 1024;
            if (repository.nextKb != 0 && nextBytes != target.nextKb) {
                AddChange(description, L" Next Extent from '" + number(target.nextKb) + L"' to '" +
                                           number(repository.nextKb) + L"'");
                AddStatement(change.ddl, table + L" STORAGE (NEXT " + TargetSql::Number(nextBytes) + L")");
            }
            // Zero for the next, minimum or maximum extents means that the repository sets none,
            // and the setting is skipped. The two percentages below have no such exception: 0 is
            // compared and written like any other value.
            if (repository.minExtents != 0 && repository.minExtents != target.minExtents) {
                AddChange(description, L" Min Extent from '" + number(target.minExtents) + L"' to '" +
                                           number(repository.minExtents) + L"'");
                AddStatement(change.ddl,
                             table + L" STORAGE(MINEXTENTS " + TargetSql::Number(repository.minExtents) + L")");
            }
            if (repository.maxExtents != 0 && repository.maxExtents != target.maxExtents) {
                AddChange(description, L" Max Extent from '" + number(target.maxExtents) + L"' to '" +
                                           number(repository.maxExtents) + L"'");
                AddStatement(change.ddl,
                             table + L" STORAGE(MAXEXTENTS " + TargetSql::Number(repository.maxExtents) + L")");
            }
            if (repository.pctIncrease != target.pctIncrease) {
                AddChange(description, L" Percent Increase from '" + number(target.pctIncrease) + L"' to '" +
                                           number(repository.pctIncrease) + L"'");
                AddStatement(change.ddl,
                             table + L" STORAGE(PCTINCREASE " + TargetSql::Number(repository.pctIncrease) + L")");
            }
            if (repository.pctFree != target.pctFree) {
                AddChange(description, L" Percent Free from '" + number(target.pctFree) + L"' to '" +
                                           number(repository.pctFree) + L"'");
                AddStatement(change.ddl, table + L" PCTFREE " + TargetSql::Number(repository.pctFree));
            }
            if (!description.empty())
                change.status = Changes::StorageAltered;
            break;
        }
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            if (!repositoryTablespace.empty() && repositoryTablespace != targetTablespace) {
                AddChange(description, L" Tablespace to '" + repositoryTablespace + L"'");
                AddStatement(change.ddl, table + L" SET TABLESPACE " + take(TargetField::Tablespace, storedTablespace));
            }
            // Only the column lists decide whether the distribution changed; the type's text then
            // chooses between RANDOMLY and BY with the columns. REORGANIZE=TRUE makes the target
            // redistribute the rows already stored.
            if (!EqualsIgnoreAsciiCase(repository.distributionColumns, target.distributionColumns)) {
                const bool random = repository.distributionType.find(L"Random") != CString::npos;
                AddStatement(
                    change.ddl,
                    table + L" SET WITH (REORGANIZE=TRUE) DISTRIBUTED " +
                        (random ? TargetSql(L"RANDOMLY")
                                : L"BY (" + take(TargetField::DistributionColumns, repository.distributionColumns) +
                                      L")"));
                const CString lead = description.empty()
                                         ? CString(random ? L"Alter Distribution Method" : L"Alter Distribution Keys")
                                         : CString(L" & \r\n");
                description +=
                    lead + L" to '" + (random ? repository.distributionType : repository.distributionColumns) + L"'";
            }
            if (!description.empty())
                change.status = Changes::StorageAltered;
            break;
        case TargetDatabaseType::Hive:
            // Any nonzero value counts as partitioned, so 1 against 2 is no difference.
            if ((repository.partitioned != 0) != (target.partitioned != 0)) {
                AddChange(description, L" Partitioned to " + TrueFalse(repository.partitioned != 0));
                change.status = Changes::Recreate;
            }
            break;
        case TargetDatabaseType::Pdw:
            if (!EqualsIgnoreAsciiCase(repository.distributionColumns, target.distributionColumns)) {
                AddChange(description,
                          L" Distribution to " + repository.distributionType +
                              (repository.distributionColumns.empty() ? CString()
                                                                      : L"(" + repository.distributionColumns + L")"));
                change.status = Changes::Recreate;
            }
            break;
        default:
            break;
    }
    return change;
}

}  // namespace

// Pairs the two column lists in two passes, by name and then by position. Columns count from 1, so
// both results have one slot more than there are columns, and 0 means no partner. The two results
// mirror each other: if repository column 2 has target column 3, target column 3 has repository
// column 2. AlterTable takes what is left without a partner as added or dropped.
void TargetOperations::MatchColumns(int databaseType, const structVqlColumns& targetColumns,
                                    const structVqlColumns& repositoryColumns, std::vector<int>& targetToRepository,
                                    std::vector<int>& repositoryToTarget)
{
    // A negative count is treated as an empty list, since the casts below would turn it into a
    // huge size.
    const int targetCount = std::max(targetColumns.count, 0);
    const int repositoryCount = std::max(repositoryColumns.count, 0);
    targetToRepository.assign(static_cast<std::size_t>(targetCount) + 1, 0);
    repositoryToTarget.assign(static_cast<std::size_t>(repositoryCount) + 1, 0);
    const auto column = [](const structVqlColumns& list, int at) -> const structVqlColumn& {
        return list.columns[static_cast<std::size_t>(at)];
    };

    for (int i = 1; i <= repositoryCount; ++i) {
        for (int j = 1; j <= targetCount; ++j) {
            // A target column already taken is skipped, so it cannot get two partners if a name
            // occurs twice.
            if (targetToRepository[static_cast<std::size_t>(j)] == 0 &&
                EqualsIgnoreAsciiCase(column(repositoryColumns, i).colName, column(targetColumns, j).colName)) {
                targetToRepository[static_cast<std::size_t>(j)] = i;
                repositoryToTarget[static_cast<std::size_t>(i)] = j;
                break;
            }
        }
    }
    // A column renamed in the repository stands where it stood, with its
    // type.
    for (int i = 1; i <= std::min(targetCount, repositoryCount); ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Both places must still be free. With Id, CustName, City in the repository and Id, Name,
        // City on the target, the first pass leaves place 2 open on both sides. If the types
        // match, the pair becomes a rename that keeps the data; if not, CustName is added and Name
        // dropped.
        if (repositoryToTarget[at] != 0 || targetToRepository[at] != 0)
            continue;
        const structVqlColumn& target = column(targetColumns, i);
        if (DataTypesMatch(databaseType, column(repositoryColumns, i).dataType, target.dataType, target.length,
                           target.precision, target.scale)) {
            repositoryToTarget[at] = i;
            targetToRepository[at] = i;
        }
    }
}

// Fills the change list in a fixed order: storage, repository columns, dropped columns; a missing
// table gives a single entry instead. The result tells whether the comparison could be made, not
// whether the table matched. A failed column read returns false with a storage entry possibly
// already in the list. leaveUnsubstituted matters only for a missing table.
bool TargetOperations::AlterTable(structVqlObject object, structTableChangeList& changes, int leaveUnsubstituted)
try {
    if (metaCom == nullptr) {
        lastError = L"No repository access for the table.";
        return false;
    }
    const auto objectKey = static_cast<std::uint32_t>(object.objKey);
    if (object.existsInTarget < 0)
        TableExists(object);
    if (object.existsInTarget != 1) {
        // The statements of the table's creation, joined.
        messageBuffer.clear();
        // composedInto hands the local list to the creation, whose statements arrive there. They
        // are joined in their order into the DDL of a single Missing entry, with no separator
        // added here.
        std::vector<TargetSql> composed;
        composedInto = &composed;
        CreateOrRecreateTable(object, false, false, leaveUnsubstituted != 0, true);
        composedInto = nullptr;
        TargetSql ddl;
        for (const TargetSql& statement : composed)
            ddl += statement;
        changes.Append(Changes::Missing, objectKey, 0, object.name, object.qualifiedName + L" does not exist.\n", ddl);
        return true;
    }

    // The target's storage overwrites a copy of the repository's.
    structVqlObject onTarget = object;
    ClearDiagnostics();
    structVqlTableStorage repositoryStorage;
    repositoryStorage.objectKey = object.objKey;
    repositoryStorage.objectType = object.objType;
    repositoryStorage.databaseType = object.dbType;
    repositoryStorage.objectName = object.name;
    if (!metaCom->GetTableStorage(repositoryStorage, true)) {
        TakeMetaComError();
        return false;
    }
    // Starting from the repository's record gives the target's one the same key, type and names
    // for the read that follows, while the repository's record itself stays untouched for the
    // comparison.
    structVqlTableStorage targetStorage = repositoryStorage;
    if (!GetTargetTableStorage(onTarget, targetStorage))
        return false;

    AlterContext alter(object);
    alter.type = object.dbType;
    alter.ddlName = alter.take.Qualified(object.secondQualifiedName);
    alter.repositoryStorage = &repositoryStorage;
    alter.targetPartitioned = object.dbType == TargetDatabaseType::Hive && targetStorage.partitioned != 0;

    bool differed = false;
    const StorageChange storageChange =
        CompareStorage(alter, repositoryStorage, targetStorage, metaCom->ReplaceParameterTokens(object.tablespace),
                       object.tablespace, onTarget.tablespace);
    if (!storageChange.description.empty()) {
        changes.Append(storageChange.status, objectKey, 0, object.name, storageChange.description, storageChange.ddl);
        differed = true;
    }

    const std::unique_ptr<structVqlColumns> targetColumns = structVqlColumns::Create();
    targetColumns->objKey = object.objKey;
    targetColumns->objType = object.objType;
    targetColumns->dbType = object.dbType;
    if (!GetDbColumnInfo(onTarget, *targetColumns))
        return false;
    const std::unique_ptr<structVqlColumns> repositoryColumns = structVqlColumns::Create();
    repositoryColumns->objKey = object.objKey;
    repositoryColumns->objType = object.objType;
    repositoryColumns->dbType = object.dbType;
    if (!metaCom->GetColumnInfo(object, *repositoryColumns)) {
        TakeMetaComError();
        return false;
    }
    std::vector<int> targetToRepository;
    std::vector<int> repositoryToTarget;
    MatchColumns(object.dbType, *targetColumns, *repositoryColumns, targetToRepository, repositoryToTarget);

    // Stays true once set. Column entries from that point on carry Recreate, while those written
    // earlier keep the status they had.
    bool recreate = false;
    for (int i = 1; i <= repositoryColumns->count; ++i) {
        const structVqlColumn& repository = repositoryColumns->columns[static_cast<std::size_t>(i)];
        const int partner = repositoryToTarget[static_cast<std::size_t>(i)];
        ColumnChange change =
            partner == 0
                ? AddedColumn(alter, repository)
                : ChangedColumn(alter, repository, targetColumns->columns[static_cast<std::size_t>(partner)], recreate);
        if (change.description.empty())
            continue;
        if (change.special == Changes::Recreate)
            recreate = true;
        // Recreate outranks everything, then comes a special status, and the ORed bits serve only
        // when neither is given.
        const std::uint32_t status =
            recreate ? Changes::Recreate : (change.special != 0 ? change.special : change.bits);
        changes.Append(status, objectKey, static_cast<std::uint32_t>(repository.colKey),
                       object.name + L" - " + repository.colName, change.description + L".", change.ddl);
        differed = true;
    }

    // Target columns the repository no longer has.
    const std::uint32_t dropStatus = alter.targetPartitioned ? Changes::Recreate : Changes::ColumnDropped;
    // Hive has no statement to drop a single column, so the names are collected and handled
    // together after the loop.
    std::vector<CString> hiveDrops;
    for (int j = 1; j <= targetColumns->count; ++j) {
        if (targetToRepository[static_cast<std::size_t>(j)] != 0)
            continue;
        const structVqlColumn& target = targetColumns->columns[static_cast<std::size_t>(j)];
        differed = true;
        if (object.dbType == TargetDatabaseType::Hive) {
            hiveDrops.push_back(target.colName);
            continue;
        }
        // A dropped column has no repository key, so DropColumnKey stands in its place.
        changes.Append(dropStatus, objectKey, Changes::DropColumnKey, object.name + L" - " + target.colName,
                       L"Drop Column " + target.colName + L".", DropStatements(alter, target));
    }
    if (!hiveDrops.empty()) {
        CString names;
        for (const CString& dropped : hiveDrops)
            names += (names.empty() ? L"" : L", ") + dropped;
        TargetSql ddl;
        // REPLACE COLUMNS states the whole list that remains, here all repository columns with
        // their types. Dropping old1 and old2 from a table that keeps id and city thus gives one
        // statement with id and city. Once a column has asked for a new table, the entry goes
        // without a statement.
        if (!recreate) {
            TargetSql list;
            for (int i = 1; i <= repositoryColumns->count; ++i) {
                const structVqlColumn& repository = repositoryColumns->columns[static_cast<std::size_t>(i)];
                list += (i == 1 ? TargetSql() : TargetSql(L", ")) +
                        alter.take(TargetField::ColumnName, repository.colName) + L" " +
                        alter.take(TargetField::DataType, repository.dataType);
            }
            ddl = L"ALTER TABLE " + alter.ddlName + L" REPLACE COLUMNS (" + list + L")" + Separator;
        }
        changes.Append(dropStatus, objectKey, Changes::DropColumnKey, object.name + L" - " + names,
                       L"Drop Column(s) " + names, ddl);
    }

    if (!differed) {
        // As nothing differed, every column has a partner and the lists are equally long; only the
        // order is left to test. Id, Name against Name, Id gives the partners 2 and 1.
        bool reordered = false;
        for (int i = 1; i <= repositoryColumns->count; ++i)
            reordered = reordered || repositoryToTarget[static_cast<std::size_t>(i)] != i;
        // A different order is reported in any case and still counts as Validates; quiet
        // suppresses only the plain OK entry.
        if (reordered)
            changes.Append(Changes::Validates, objectKey, 0, object.name,
                           L"Columns validate OK - but different column order.\n", TargetSql());
        else if (changes.quiet == 0)
            changes.Append(Changes::Validates, objectKey, 0, object.name, L"Validate OK.\n", TargetSql());
    }
    return true;
} catch (const TargetValueRefused& refusal) {
    // The handler belongs to the whole function body, so a value refused at any step ends up here,
    // with the body's locals already gone. Entries appended before that stay in the caller's list.
    return Refused(refusal);
}

}  // namespace Orvalin::TargetAccess
