// Cube and OLAP references: the application names cube dimensions,
// hierarchies, databases, OLAP attributes, measure groups, measures, actions
// and cube dimensions by name; the "_VQ&CUBE_" and "_VQ&OLAP_" passes put the
// destination repository's keys in their place. Attribute references to
// attributes that later statements insert are collected and applied after the
// application data, together with the source dimensions of virtual cubes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/Objects/HieHeaderTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Olap/CubeDbTable.h"
#include "DaoLib/Olap/CubeDimTable.h"
#include "DaoLib/Olap/CubeHieTable.h"
#include "DaoLib/Olap/CubeTabTable.h"
#include "DaoLib/Olap/OlapCubeActTable.h"
#include "DaoLib/Olap/OlapCubeDimTable.h"
#include "DaoLib/Olap/OlapDbTable.h"
#include "DaoLib/Olap/OlapDimAttTable.h"
#include "DaoLib/Olap/OlapDimHieTable.h"
#include "DaoLib/Olap/OlapMgpMeaTable.h"
#include "DaoLib/Olap/OlapMgpTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/StatementTokens.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

// Rewrites name references inside SQL text into keys. Both passes work alike: they read the kind
// and the argument behind a token, cut the argument at its dots, look the names up and replace
// that reference throughout the text. OLAP look-ups that fail mostly put "null" in and leave a
// trace; cube and OLAP databases are created when absent. SCR_ and ODR_ references are only
// collected in m_model, and ApplyOlapAttributeKeys works through them later, once the attributes
// they name can be found.
const CString CubeToken(Tokens::Cube);
const CString OlapToken(Tokens::Olap);
const CString MissingObject = L"**Missing object** ";
// Goes into the statement unquoted in the place of a key, so the column receives an SQL NULL.
const CString NullKeyText = L"null";
constexpr int VirtualCubeObjectType = 16;

// A dotted argument cut from the left: each cut takes the first "." of what
// is left and succeeds only when that "." is not the last character; after
// the last cut the remainder, dots and all, is the final part. Empty when a
// cut fails.
std::vector<CString> CutDottedArgument(const CString& argument, int cuts)
{
    // With two cuts, "Sales.Region.North.East" gives "Sales", "Region" and "North.East". With one
    // cut, "Sales" and "Sales." both give an empty vector. A result that isn't empty has exactly
    // cuts + 1 parts, which is why callers test only for empty before they index.
    std::vector<CString> parts;
    CString rest = argument;
    for (int cut = 0; cut < cuts; ++cut) {
        const std::size_t dot = rest.find(L'.');
        // Refusing a dot at the very end means the last part is never empty after a cut.
        // ApplyOlapAttributeSource relies on this when it takes the first character of its last
        // part.
        if (dot == CString::npos || dot + 1 == rest.size())
            return {};
        parts.push_back(rest.substr(0, dot));
        rest.erase(0, dot + 1);
    }
    parts.push_back(rest);
    return parts;
}

void ReplaceEveryReference(CString& text, const CString& from, const CString& to)
{
    // The search resumes behind the inserted text, so a replacement that happened to contain
    // `from` would not be replaced again and the loop still ends.
    for (std::size_t at = text.find(from); at != CString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The end of a token's argument: the first "," from `start`, else the first
// ")"; none when neither follows.
std::optional<std::size_t> ReferenceArgumentEnd(const CString& sql, std::size_t start)
{
    // A token at the very end of the statement puts `start` beyond the text. The callers leave on
    // an empty result, before they call substr with that position.
    if (start > sql.size())
        return std::nullopt;
    std::size_t end = sql.find(L',', start);
    if (end == CString::npos)
        end = sql.find(L')', start);
    if (end == CString::npos)
        return std::nullopt;
    return end;
}

CString KeyText(std::int32_t key)
{
    return std::to_wstring(key);
}

}  // namespace

// The cube passes ------------------------------------------------------------

DeployerController::PassOutcome DeployerController::ResolveCubeTokens(CString& sql)
{
    // The source dimension of the dimension a CD or CH reference of this
    // statement found last; a DS reference before any such has 0.
    std::int32_t sourceDimensionKey = 0;
    // The callback runs for one token at a time and changes the text in place.
    // `sourceDimensionKey` lives outside it, so a value found for one reference is still there for
    // a later DS reference in the same statement.
    return RepeatTokenPass(sql, CubeToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
        // Two letters and an underscore follow the token, hence the step of 3. In
        // "_VQ&CUBE_CD_Sales.Date," the kind is "CD" and the argument is "Sales.Date"; the comma
        // is not part of either and stays in the text.
        const std::size_t kindAt = position + CubeToken.size();
        const CString kind = text.substr(kindAt, 2);
        const std::size_t argumentAt = kindAt + 3;
        const std::optional<std::size_t> end = ReferenceArgumentEnd(text, argumentAt);
        if (!end)
            return std::nullopt;
        const CString argument = text.substr(argumentAt, *end - argumentAt);

        // Empty means the reference couldn't be read: an unknown kind or too few dotted parts. A
        // key of 0 is a value like any other and is written as "0".
        std::optional<std::int32_t> key;
        // Cube name, then dimension name. The look-up also sets the source dimension that a
        // following DS reference reads, so the order of references within the statement matters.
        if (kind == L"CD") {
            const std::vector<CString> parts = CutDottedArgument(argument, 1);
            if (!parts.empty())
                key = FindCubeDimensionKey(m_dataAccess->GetObjectKey(parts[0]), parts[1], &sourceDimensionKey);
        } else if (kind == L"CH") {
            // Cube, dimension and hierarchy name. The dimension is resolved first because its key
            // narrows the search for the hierarchy; this also updates the source dimension, as a
            // CD reference does.
            const std::vector<CString> parts = CutDottedArgument(argument, 2);
            if (!parts.empty()) {
                const std::int32_t cubeKey = m_dataAccess->GetObjectKey(parts[0]);
                const std::int32_t dimensionKey = FindCubeDimensionKey(cubeKey, parts[1], &sourceDimensionKey);
                key = FindCubeHierarchyKey(cubeKey, dimensionKey, parts[2]);
            }
        } else if (kind == L"DD") {
            key = m_dataAccess->GetObjectKey(argument);
        } else if (kind == L"DS") {
            // Takes no name of its own into account: the value depends entirely on the CD or CH
            // references handled before it in this statement.
            key = sourceDimensionKey;
        } else if (kind == L"DB") {
            key = FindOrCreateCubeDatabase(argument);
        }
        // A reference that cannot be read stays, and the pass ends when it
        // finds it again.
        if (key)
            ReplaceEveryReference(text, CubeToken + kind + L"_" + argument, KeyText(*key));
        // Returned even when nothing was replaced, so a reference that can't be read doesn't by
        // itself fail the statement.
        return PassOutcome::Continue;
    });
}

DeployerController::PassOutcome DeployerController::ResolveOlapTokens(CString& sql, const ExecuteContext& context)
{
    return RepeatTokenPass(sql, OlapToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
        const std::size_t kindAt = position + OlapToken.size();
        // The four characters include the underscore, so the argument follows at once and the step
        // is 4. For "_VQ&OLAP_HIE_Date.Calendar," the kind is "HIE_" and the argument is
        // "Date.Calendar".
        const CString kind = text.substr(kindAt, 4);
        const std::size_t argumentAt = kindAt + 4;
        const std::optional<std::size_t> end = ReferenceArgumentEnd(text, argumentAt);
        if (!end)
            return std::nullopt;
        const CString argument = text.substr(argumentAt, *end - argumentAt);
        const auto parts = [&](int cuts) { return CutDottedArgument(argument, cuts); };

        // Left empty for an unknown kind or an argument with too few parts, and the text then
        // stays as it is. A look-up that fails is different: it supplies "null", which does
        // replace the reference.
        std::optional<CString> value;
        // ATT_ and KEY_ take the comma after the argument with them.
        bool withComma = false;
        if (kind == L"COL_") {
            if (const auto p = parts(1); !p.empty())
                value = ResolveOlapColumnKey(p[0], p[1]);
        } else if (kind == L"ATT_") {
            withComma = true;
            if (const auto p = parts(2); !p.empty())
                value = ResolveOlapAttributeKey(p[0], p[1], p[2]);
        } else if (kind == L"KEY_") {
            withComma = true;
            const int key = m_dataAccess->GetObjectKey(argument);
            // Only positive keys count as found, since 0 and negative values would otherwise land
            // in the statement as if they were real keys.
            value = key > 0 ? KeyText(key) : NullKeyText;
            // The NULL it leaves (a cube's or load table's connection, an
            // OLAP cube's dimension) is only understood with its name.
            if (key <= 0) {
                const CString missing = MissingObject + L"Object name " + argument + L" could not be found.";
                Information(context.ObjectName, missing);
                Trace(context.ObjectName + L" - " + missing);
            }
        } else if (kind == L"HIE_") {
            if (const auto p = parts(1); !p.empty())
                value = ResolveHierarchyKey(p[0], p[1]);
        } else if (kind == L"ACT_") {
            if (const auto p = parts(1); !p.empty())
                value = ResolveOlapCubeActionKey(p[0], p[1]);
        } else if (kind == L"MGP_") {
            if (const auto p = parts(1); !p.empty())
                value = ResolveOlapMeasureGroupKey(p[0], p[1]);
        } else if (kind == L"OHI_") {
            if (const auto p = parts(2); !p.empty())
                value = ResolveOlapDimensionHierarchyKey(p[0], p[1], p[2]);
        } else if (kind == L"DIM_") {
            if (const auto p = parts(2); !p.empty())
                value = ResolveOlapCubeDimensionKey(p[0], p[1], p[2]);
        } else if (kind == L"MEA_") {
            if (const auto p = parts(2); !p.empty())
                value = ResolveOlapMeasureKey(p[0], p[1], p[2]);
        } else if (kind == L"SCR_") {
            // The attribute can't be updated yet, so the argument is kept for
            // ApplyOlapAttributeSource and the column starts as NULL. ODR_ below does the same for
            // ApplyOlapAttributeOrder.
            m_model->AddOlapSourceKeyStatement(argument);
            value = NullKeyText;
        } else if (kind == L"DBK_") {
            value = FindOrCreateOlapDatabase(argument);
        } else if (kind == L"ODR_") {
            m_model->AddOlapOrderKeyStatement(argument);
            value = NullKeyText;
        }
        if (value) {
            // The comma is part of the text searched for and is put back behind the value.
            // "_VQ&OLAP_KEY_Sales," becomes "12,", while "_VQ&OLAP_KEY_SalesOld," in the same
            // statement isn't touched, as no comma follows "Sales" there.
            const CString comma = withComma ? L"," : L"";
            ReplaceEveryReference(text, OlapToken + kind + argument + comma, *value + comma);
        }
        return PassOutcome::Continue;
    });
}

// The cube look-ups ---------------------------------------------------------

std::int32_t DeployerController::FindCubeDimensionKey(std::int32_t cubeKey, const CString& name,
                                                      std::int32_t* sourceDimensionKey)
{
    // When no row is found, the result is 0 and the caller's source dimension keeps its earlier
    // value.
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetCubeDimTable()->GetByName(cubeKey, name));
    if (!row)
        return 0;
    // A dimension of an ordinary cube has no source dimension: its DS
    // references read 0 rather than failing the statement.
    if (sourceDimensionKey)
        *sourceDimensionKey = row->cd_src_dim_key.IsNull() ? 0 : row->cd_src_dim_key.Value();
    return row->cd_dim_key.Value();
}

std::int32_t DeployerController::FindCubeHierarchyKey(std::int32_t cubeKey, std::int32_t dimensionKey,
                                                      const CString& name)
{
    // A dimension key of 0, as FindCubeDimensionKey returns for an unknown dimension, is passed on
    // as no dimension at all and not as the key 0.
    const std::optional<std::int32_t> dimension =
        dimensionKey > 0 ? std::optional<std::int32_t>(dimensionKey) : std::nullopt;
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetCubeHieTable()->GetByName(cubeKey, name, dimension));
    return row ? row->ch_hie_key.Value() : 0;
}

// Creates the database on first mention, with the name in both columns. Later references to the
// same name then find that row, so this look-up always ends in a key unless the database access
// throws.
std::int32_t DeployerController::FindOrCreateCubeDatabase(const CString& name)
{
    const auto databases = m_dataAccess->GetCubeDbTable();
    if (const auto row = Dao::ZeroOrOneRow(databases->GetByName(name)))
        return row->cdb_db_key.Value();
    return databases->Insert(name, name);
}

// The OLAP look-ups ---------------------------------------------------------

CString DeployerController::ResolveOlapColumnKey(const CString& objectName, const CString& columnName)
{
    // Two steps, since the column look-up needs the object's key and its type. Each step has its
    // own trace, so the log tells a missing object from a missing column.
    const auto object = Dao::ZeroOrOneRow(m_dataAccess->GetObjObjectTable()->GetByName(objectName));
    if (!object) {
        Trace(MissingObject + L"Object name " + objectName + L" could not be found.");
        return NullKeyText;
    }
    const std::int32_t objectKey = object->oo_obj_key.Value();
    // The type selects the table and the column prefix to search with. An object without a type
    // passes -1 to both helpers.
    const int type = object->oo_type_key.IsNull() ? -1 : object->oo_type_key.Value();
    const auto column = Dao::ZeroOrOneRow(m_dataAccess->GetObjColumnsTable(false)->GetByObjKeyAndColumnName(
        objectKey, columnName, MetaColumnTableName(type), MetaColumnPrefix(type)));
    if (!column) {
        Trace(MissingObject + L"Column name of " + columnName + L" in table " + objectName + L" could not be found.");
        return NullKeyText;
    }
    return KeyText(column->col_key.Value());
}

CString DeployerController::ResolveOlapAttributeKey(const CString& dimensionName, const CString& sourceTable,
                                                    const CString& attributeName)
{
    // One query matches all three names together, so a miss doesn't tell which of them was wrong.
    // The trace therefore lists all three.
    if (const auto row = Dao::ZeroOrOneRow(
            m_dataAccess->GetOlapDimAttTable()->GetByDimensionAndName(dimensionName, sourceTable, attributeName)))
        return KeyText(row->oda_att_key.Value());
    Trace(MissingObject + L"od_dim_name of " + dimensionName + L" could not be found or od_source_table of " +
          sourceTable + L" could not be found or oda_att_name of " + attributeName + L" could not be found.");
    return NullKeyText;
}

CString DeployerController::ResolveHierarchyKey(const CString& objectName, const CString& hierarchyName)
{
    // The object's name and the hierarchy's name must match together. A miss is traced and gives
    // NULL instead of stopping the statement.
    if (const auto row =
            Dao::ZeroOrOneRow(m_dataAccess->GetHieHeaderTable()->GetByObjectNameAndName(objectName, hierarchyName)))
        return KeyText(row->hh_hie_key.Value());
    Trace(MissingObject + L"Object name " + objectName + L" could not be found or odh_hie_name of " + hierarchyName +
          L" could not be found.");
    return NullKeyText;
}

CString DeployerController::ResolveOlapCubeActionKey(const CString& cubeName, const CString& actionName)
{
    if (const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetOlapCubeActTable()->GetByNames(cubeName, actionName)))
        return KeyText(row->oca_act_key.Value());
    Trace(MissingObject + L"Object name " + cubeName + L" could not be found or oca_name of " + actionName +
          L" could not be found.");
    return NullKeyText;
}

CString DeployerController::ResolveOlapMeasureGroupKey(const CString& cubeName, const CString& groupName)
{
    // The group is searched within its cube, so groups of the same name in other cubes don't
    // interfere. Actions are looked up in the same way.
    if (const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetOlapMgpTable()->GetByNames(cubeName, groupName)))
        return KeyText(row->om_mgp_key.Value());
    Trace(MissingObject + L"Object name " + cubeName + L" could not be found or om_name of " + groupName +
          L" could not be found.");
    return NullKeyText;
}

CString DeployerController::ResolveOlapDimensionHierarchyKey(const CString& dimensionName, const CString& sourceTable,
                                                             const CString& hierarchyName)
{
    // The source table is matched along with the dimension's name, so dimensions that share a name
    // but not a source table stay apart.
    if (const auto row = Dao::ZeroOrOneRow(
            m_dataAccess->GetOlapDimHieTable()->GetByNames(dimensionName, sourceTable, hierarchyName)))
        return KeyText(row->odh_hie_key.Value());
    Trace(MissingObject + L"od_dim_name of " + dimensionName + L" could not be found or od_source_table of " +
          sourceTable + L" could not be found or odh_hie_name of " + hierarchyName + L" could not be found.");
    return NullKeyText;
}

CString DeployerController::ResolveOlapCubeDimensionKey(const CString& cubeName, const CString& dimensionName,
                                                        const CString& cubeDimensionName)
{
    // A cube can hold the same dimension under several names, so the name within the cube is
    // needed as well as the dimension's own.
    if (const auto row = Dao::ZeroOrOneRow(
            m_dataAccess->GetOlapCubeDimTable()->GetByNames(cubeName, dimensionName, cubeDimensionName)))
        return KeyText(row->ocd_cube_dim_key.Value());
    Trace(MissingObject + L"Object name " + cubeName + L" could not be found or od_dim_name of " + dimensionName +
          L" could not be found or ocd_name of " + cubeDimensionName + L" could not be found.");
    return NullKeyText;
}

CString DeployerController::ResolveOlapMeasureKey(const CString& cubeName, const CString& groupName,
                                                  const CString& measureName)
{
    // Cube, group and measure are matched in one query; a measure name alone wouldn't say which
    // group is meant.
    if (const auto row =
            Dao::ZeroOrOneRow(m_dataAccess->GetOlapMgpMeaTable()->GetByNames(cubeName, groupName, measureName)))
        return KeyText(row->omm_mea_key.Value());
    Trace(MissingObject + L"Object name " + cubeName + L" could not be found or om_name of " + groupName +
          L" could not be found or omm_name of " + measureName + L" could not be found.");
    return NullKeyText;
}

// Works as FindOrCreateCubeDatabase does, on the OLAP table, but returns the key as text ready for
// the statement. It never returns "null".
CString DeployerController::FindOrCreateOlapDatabase(const CString& name)
{
    const auto databases = m_dataAccess->GetOlapDbTable();
    if (const auto row = Dao::ZeroOrOneRow(databases->GetByName(name)))
        return KeyText(row->odb_db_key.Value());
    return KeyText(databases->Insert(name, name));
}

// After the application data -------------------------------------------------

void DeployerController::ApplyOlapAttributeSource(const CString& argument)
{
    // object name, (not used), attribute name, column name, kind
    const std::vector<CString> parts = CutDottedArgument(argument, 4);
    // Four cuts give five parts, or none at all. An argument that is too short is traced and
    // skipped, so the remaining collected arguments are still applied.
    if (parts.empty()) {
        Trace(MissingObject + L"String " + argument +
              L" passed from _VQ&OLAP_SCR_ could not be resolved to 5 properties.");
        return;
    }
    const auto attributes = m_dataAccess->GetOlapDimAttTable();
    // The attribute is looked up by object and attribute name; the second part of the argument
    // plays no role. It must have been inserted by now, which is why this isn't done during the
    // token pass.
    const auto attribute = Dao::ZeroOrOneRow(attributes->GetByObjectAndName(parts[0], parts[2]));
    if (!attribute) {
        Trace(MissingObject + L"We are expecting to fetch an attribute key from " + parts[0] +
              L" but no valid key was found.");
        return;
    }
    const std::int32_t attributeKey = attribute->oda_att_key.Value();
    // The first letter of the last part picks the column to set. "DimDate.x.Month.month_name.N"
    // sets the name column of "Month" from "month_name"; "K" sets the key column and "V" the value
    // column. Other letters change nothing.
    switch (parts[4].front()) {
        case L'N':
            attributes->UpdateNameColumnKey(parts[3], attributeKey);
            break;
        case L'K':
            attributes->UpdateKeyColumnKey(parts[3], attributeKey);
            break;
        case L'V':
            attributes->UpdateValueColumnKey(parts[3], attributeKey);
            break;
        default:
            break;
    }
}

void DeployerController::ApplyOlapAttributeOrder(const CString& argument)
{
    // object name, (not used), attribute name, name of the attribute to order by
    const std::vector<CString> parts = CutDottedArgument(argument, 3);
    if (parts.empty()) {
        Trace(MissingObject + L"String " + argument +
              L" passed from _VQ&OLAP_ODR_ could not be resolved to 4 properties.");
        return;
    }
    const auto attributes = m_dataAccess->GetOlapDimAttTable();
    const auto ordered = Dao::ZeroOrOneRow(attributes->GetByObjectAndName(parts[0], parts[2]));
    // Both attributes are searched under the same object, so an attribute can be ordered only by
    // one of its own dimension. The second query is skipped if the first finds nothing.
    const auto orderBy = ordered ? Dao::ZeroOrOneRow(attributes->GetByObjectAndName(parts[0], parts[3])) : std::nullopt;
    if (!ordered || !orderBy) {
        Trace(MissingObject + L"We are expecting to fetch an attribute key from " + parts[0] +
              L" but no valid key was found.");
        return;
    }
    // The key to order by comes first and the key of the row to change second. Both are plain
    // integers, so the compiler wouldn't notice if they were swapped.
    attributes->UpdateOrderByAttributeKey(orderBy->oda_att_key.Value(), ordered->oda_att_key.Value());
}

void DeployerController::ResolveVirtCubeDimKeys(const ApplicationObject& object)
{
    // The key in the destination repository, not the application's, since the cube's row is read
    // from there.
    const std::int32_t cubeKey = object.NewKey;
    const auto cube = Dao::ZeroOrOneRow(m_dataAccess->GetCubeTabTable()->GetByObject(cubeKey));
    if (!cube)
        return;
    // The source cubes by name, as they stand between the commas.
    CString keys;
    CString rest = Rdbms::ToWString(cube->ct_attributes);
    // Appends one key to a comma-separated list. Names without a positive key drop out and leave
    // no gap: if "CubeA" has key 12, "CubeB" is unknown and "CubeC" has key 15, the list is
    // "12,15".
    const auto add = [&](const CString& name) {
        const int key = m_dataAccess->GetObjectKey(name);
        if (key > 0)
            keys += (keys.empty() ? L"" : L",") + std::to_wstring(key);
    };
    for (std::size_t comma = rest.find(L','); comma != CString::npos; comma = rest.find(L',')) {
        add(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
    // The loop handles only names followed by a comma, so the last one, or the only one, is added
    // here.
    add(rest);
    // With no source cube found there is nothing to take source dimensions from, and the update is
    // not run with an empty list.
    if (keys.empty())
        return;

    const auto dimensions = m_dataAccess->GetCubeDimTable();
    std::vector<CString> names;
    {
        // Every name is read before the first update runs on the same table.
        const auto rows = Dao::TransformRowSet(dimensions->ListByObject(cubeKey), [](const Dao::CubeDimTableRow& row) {
            return Rdbms::ToWString(row.cd_dim_name);
        });
        for (; !rows->AtEnd(); rows->MoveNext())
            names.push_back(rows->Current());
    }
    // Each dimension of the virtual cube is updated by name against the whole list of source
    // cubes.
    for (const CString& name : names)
        dimensions->UpdateSourceDimKey(keys, cubeKey, name);
}

void DeployerController::ResolveVirtualCubeDimensions()
{
    Trace(L"Resolving vitual cube dimension keys.");
    int count = 0;
    // Relies on the model holding the deployed objects with their new keys, so it belongs after
    // the application data. Objects of other types are passed over before the cancellation check
    // and aren't counted.
    for (const ApplicationObject& object : m_model->GetApplicationObjects()) {
        if (object.TypeKey != VirtualCubeObjectType)
            continue;
        CheckCancelled();
        ResolveVirtCubeDimKeys(object);
        Progress(L"Resolved " + std::to_wstring(++count) + L" cube dimension keys");
    }
}

void DeployerController::ApplyOlapAttributeKeys()
{
    Trace(L"Updating OLAP dimension attribute source keys.");
    int count = 0;
    // Arguments are applied in the order the model returns them. An argument that can't be
    // resolved still counts as progress, because the apply methods trace the problem and return
    // normally.
    for (const CString& argument : m_model->GetOlapSourceKeyStatements()) {
        CheckCancelled();
        ApplyOlapAttributeSource(argument);
        Progress(L"Updated " + std::to_wstring(++count) + L" OLAP dimention attribute source keys");
    }
    Trace(L"Updating OLAP dimension attribute order by keys.");
    // Starts again from 0, so the order-by messages have a count of their own.
    count = 0;
    for (const CString& argument : m_model->GetOlapOrderKeyStatements()) {
        CheckCancelled();
        ApplyOlapAttributeOrder(argument);
        Progress(L"Updated " + std::to_wstring(++count) + L" OLAP dimention attribute order by keys");
    }
}

}  // namespace Orvalin::Deployment
