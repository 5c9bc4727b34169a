/*
 * Moves mapping sets between memory and two tables, one row per set in vq_meta_wizard_set and one
 * per conversion in vq_meta_wizard_type. The sign of a key says where a set lives: positive in the
 * tables, negative among the standard sets read from files, zero nowhere. Save and update write
 * the set row and replace all its conversions in one transaction. They neither check widths nor
 * guard the name against other sessions, so callers run the Require functions first and hold a
 * NameTurn around the call, as DataTypeMappingOperations does.
 */
#include "KelCli/DataTypeMappings/DtmSetRepository.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardSetTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardTypeTable.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"
#include "DataTypeMappingLib/StandardDtmSets.h"
#include "KelCli/Files/FileValues.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

using DataTypeMapping::DtmEntry;
using DataTypeMapping::DtmFileEntry;
using DataTypeMapping::DtmNullPolicy;
using DataTypeMapping::DtmSetId;
using DataTypeMapping::DtmSetReadOnly;

namespace {

DtmSetReadOnly EmptySet()
{
    // Key 0 and no name stand for "no such set"; the loaders return this instead of throwing, and
    // callers test IsEmpty.
    return DtmSetReadOnly(DtmSetId{0, L""});
}

bool IsActiveFlag(const std::wstring& flag)
{
    // Any other text, empty included, counts as inactive.
    return flag == L"Y" || flag == L"y";
}

// Rows numbered from 1 in the set's order; the format travels in the
// attributes text, so the column of its own stays empty.
void WriteConversions(Dao::IMetaWizardTypeTable& types, std::int32_t key, const DtmSetReadOnly& set,
                      const std::atomic<bool>& cancelFlag)
{
    // The policy belongs to the whole set but is written on each of its rows. Loading does not
    // read it back from there: it takes the policy from the description.
    const std::wstring nulls = set.NullPolicy() == DtmNullPolicy::NoNulls ? L"N" : L"Y";
    CancellationCheck cancellation(cancelFlag);
    std::int32_t order = 1;
    for (const DtmEntry& entry : set.Entries()) {
        cancellation.Check();
        Dao::MetaWizardTypeValues values;
        values.dataTypeIn = entry.matchDataType;
        // Three entries get 1, 2 and 3. The numbers come from the position in the set, so rows
        // written in two calls for one key would repeat them; both callers with an existing key
        // delete the old rows first.
        values.order = order++;
        values.activeFlag = entry.active ? L"Y" : L"N";
        values.dataTypeOut = entry.outputDataType;
        values.transformType = entry.transformType;
        values.transformModel = entry.transformModel;
        values.transformCode = entry.transformCode;
        values.attributes = entry.GetAttributes();
        values.nulls = nulls;
        values.numeric = L"N";
        values.additive = L"N";
        types.Insert(key, values);
    }
}

}  // namespace

DtmNullPolicy NullPolicyFromDescription(const std::wstring& description)
{
    // The namespace must be spelled out: unqualified, the call would find this function and
    // recurse without end.
    return DataTypeMapping::NullPolicyFromDescription(description);
}

std::optional<std::int32_t> FindDtmSetKeyByName(Dao::IMetaWizardSetTable& sets, const std::wstring& name,
                                                std::int32_t keyToLeaveOut)
{
    // At most one row may match. The key to leave out lets a set that is being saved or renamed
    // skip its own row, so that only another set with the name counts as a clash.
    const auto row = Dao::ZeroOrOneRow(sets.GetByName(name, keyToLeaveOut));
    if (!row)
        return std::nullopt;
    return row->mws_wizard_set_key.Value();
}

DtmSetReadOnly LoadDtmSetFromRepository(Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                                        std::int32_t key, const std::atomic<bool>& cancelFlag)
{
    // A missing row gives the empty set, so a key whose set has been deleted is not an error here.
    const auto setRow = Dao::ZeroOrOneRow(sets.GetByKey(key));
    if (!setRow)
        return EmptySet();
    const std::wstring name = Rdbms::ToWString(setRow->mws_name);
    const std::wstring description = Rdbms::ToWString(setRow->mws_description);
    ThrowIfCancelled(cancelFlag);

    std::vector<DtmEntry> entries;
    const auto rows = types.GetBySetKey(key);
    CancellationCheck cancellation(cancelFlag);
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        const auto& row = rows->Current();
        DtmFileEntry file;
        file.active = IsActiveFlag(Rdbms::ToWString(row.mwt_active_flag));
        file.matchDataType = Rdbms::ToWString(row.mwt_data_type_in);
        file.outputDataType = Rdbms::ToWString(row.mwt_data_type_out);
        file.transformCode = Rdbms::ToWString(row.mwt_transform_code);
        file.transformType = Rdbms::ToWString(row.mwt_transform_type);
        file.transformModel = Rdbms::ToWString(row.mwt_transform_model);
        // Older rows kept the format in a column of its own; the attributes
        // text, when it names one, wins.
        file.formatValue = Rdbms::ToWString(row.mwt_format_out);
        // The order matters: the entry first takes the format from the old column, then the
        // attributes replace it if they name one. The other way round, an old column value would
        // override the newer text.
        DtmEntry entry = DtmEntry::FromFileEntry(file);
        entry.ApplyAttributes(Rdbms::ToWString(row.mwt_attributes));
        entries.push_back(std::move(entry));
    }
    return DtmSetReadOnly(DtmSetId{key, name}, description, NullPolicyFromDescription(description), std::move(entries));
}

DtmSetReadOnly LoadDtmSetByKey(Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                               DataTypeMapping::IDtmSetFileReader& reader, const std::wstring& standardFolder,
                               std::int32_t key, const std::atomic<bool>& cancelFlag)
{
    // Zero is answered without touching the tables or the folder.
    if (key == 0)
        return EmptySet();
    if (key < 0) {
        // Standard sets can share a key, and the key alone cannot tell them apart. A caller that
        // knows the name should load by the full identity, as Show does.
        const auto standard = DataTypeMapping::FindStaticDtmSetByKey(key);
        if (!standard)
            throw std::runtime_error("Invalid DTM set id");
        return *DataTypeMapping::LoadStaticDtmSet(*standard, reader, standardFolder, cancelFlag);
    }
    return LoadDtmSetFromRepository(sets, types, key, cancelFlag);
}

DtmSetReadOnly LoadDtmSetByName(Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                                DataTypeMapping::IDtmSetFileReader& reader, const std::wstring& standardFolder,
                                const std::wstring& name, const std::atomic<bool>& cancelFlag)
{
    // An unknown name ends in an empty set; it is for the caller to turn that into an error.
    const auto key = FindDtmSetKeyByName(sets, name);
    if (!key)
        return EmptySet();
    return LoadDtmSetByKey(sets, types, reader, standardFolder, *key, cancelFlag);
}

void RequireDtmSetFitsRepository(const DtmSetReadOnly& set, const std::string& place)
{
    using SetWidth = Dao::MetaWizardSetTableRow::Width;
    using TypeWidth = Dao::MetaWizardTypeTableRow::Width;
    // Each text is measured twice: against the width declared for the row, with a message naming
    // the file's element, and then as the repository's database counts it. The second can refuse
    // what the first accepts, when a character takes more than one byte.
    CheckingAt(place, [&] {
        RequireFitsColumn(set.Description(), SetWidth::mws_description, "The mapping_set_description");
        Dao::RequireFitsColumn(L"vq_meta_wizard_set", L"mws_description", set.Description());
    });
    std::size_t number = 0;
    for (const DtmEntry& entry : set.Entries()) {
        // The count starts at 1, so a failure in the second entry reads "the data_type_mapping 2
        // in the file ...". The first misfit ends the check.
        CheckingAt("the data_type_mapping " + std::to_string(++number) + " in " + place, [&] {
            RequireFitsColumn(entry.matchDataType, TypeWidth::mwt_data_type_in, "The match_data_type");
            RequireFitsColumn(entry.outputDataType, TypeWidth::mwt_data_type_out, "The output_data_type");
            // The model column takes the code as well.
            RequireFitsColumn(entry.transformCode,
                              std::min(TypeWidth::mwt_transform_code, TypeWidth::mwt_transform_model),
                              "The transform_code");
            // These values share one column, so it is their joined text that has to fit; each
            // could be short enough alone and still be too long together.
            RequireFitsColumn(entry.GetAttributes(), TypeWidth::mwt_attributes,
                              "The match_parameters, format_value, default_value and charset_value together");
            // As the repository's RDBMS takes them (an Oracle repository's
            // bytes), before anything of the set is written.
            Dao::RequireFitsColumn(L"vq_meta_wizard_type", L"mwt_data_type_in", entry.matchDataType);
            Dao::RequireFitsColumn(L"vq_meta_wizard_type", L"mwt_data_type_out", entry.outputDataType);
            Dao::RequireFitsColumn(L"vq_meta_wizard_type", L"mwt_transform_code", entry.transformCode);
            Dao::RequireFitsColumn(L"vq_meta_wizard_type", L"mwt_transform_model", entry.transformCode);
            Dao::RequireFitsColumn(L"vq_meta_wizard_type", L"mwt_attributes", entry.GetAttributes());
        });
    }
}

void RequireDtmSetNameFitsRepository(const std::wstring& name)
{
    // Kept apart from the other checks because the name may come from the user instead of the
    // file, and then must not be reported as the file's fault.
    RequireFitsColumn(name, Dao::MetaWizardSetTableRow::Width::mws_name, "The name of the data type mapping set");
}

std::int32_t SaveDtmSetToRepository(const std::shared_ptr<Rdbms::IConnection>& connection,
                                    Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                                    const DtmSetReadOnly& set, const std::atomic<bool>& cancelFlag)
{
    std::int32_t key = set.Key();
    // A stored set with key 7 may keep its own name, since row 7 is left out of the search. A new
    // set has no row to leave out and passes -1.
    if (FindDtmSetKeyByName(sets, set.Name(), key >= 1 ? key : -1))
        throw std::runtime_error("That name is already in use");
    Rdbms::Transaction transaction(connection);
    // A key of zero or below has no row in the table, so the set is inserted and gets a new key;
    // this includes a standard set's negative key.
    if (key <= 0) {
        key = sets.Insert(set.Name(), set.Description());
    } else {
        sets.Update(key, set.Name(), set.Description());
        // Conversions are replaced as a whole, not merged. The delete and the new rows share the
        // transaction, so the set is not committed with only part of them.
        types.DeleteBySetKey(key);
    }
    // Asked here because a set without entries never reaches the check inside the loop.
    ThrowIfCancelled(cancelFlag);
    WriteConversions(types, key, set, cancelFlag);
    transaction.Commit();
    return key;
}

std::int32_t UpdateDtmSetInRepository(const std::shared_ptr<Rdbms::IConnection>& connection,
                                      Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                                      const std::wstring& newName, const DtmSetReadOnly& set,
                                      const std::atomic<bool>& cancelFlag)
{
    // Found by the name the set carries, not by the new one; the new name only decides what is
    // stored.
    const auto key = FindDtmSetKeyByName(sets, set.Name());
    if (!key)
        throw std::runtime_error("No DTM set exists with that name");
    // Two sets of one name would make every later look-up of it fail.
    if (!newName.empty() && FindDtmSetKeyByName(sets, newName, *key))
        throw std::runtime_error("That name is already in use");
    const std::wstring storedName = newName.empty() ? set.Name() : newName;
    Rdbms::Transaction transaction(connection);
    // The row is updated in place and keeps its key, so connections that refer to the set by key
    // still find it after a rename.
    sets.Update(*key, storedName, set.Description());
    types.DeleteBySetKey(*key);
    ThrowIfCancelled(cancelFlag);
    WriteConversions(types, *key, set, cancelFlag);
    transaction.Commit();
    return *key;
}

void DeleteDtmSetFromRepository(const std::shared_ptr<Rdbms::IConnection>& connection,
                                Dao::IDbcConnectTable& connections, Dao::IMetaWizardSetTable& sets,
                                Dao::IMetaWizardTypeTable& types, std::int32_t key, const std::wstring& name)
{
    // A caller without a usable key can pass the name instead; the name is ignored when the key is
    // 1 or more.
    if (key < 1) {
        const auto found = FindDtmSetKeyByName(sets, name);
        if (!found)
            throw std::runtime_error(Dao::NoRowMessage);
        key = *found;
    }
    Rdbms::Transaction transaction(connection);
    // What points at the set goes before the set itself: first the references held by connections,
    // then the conversions, then the set row. At no step does a row refer to a set that is already
    // gone.
    connections.ClearWizardSetKey(key);
    types.DeleteBySetKey(key);
    sets.DeleteByKey(key);
    transaction.Commit();
}

}  // namespace Orvalin::KelCli
