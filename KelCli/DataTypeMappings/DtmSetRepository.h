#pragma once
// Custom data type mapping sets in the repository: one vq_meta_wizard_set row
// per set and one vq_meta_wizard_type row per conversion. A negative key
// names a standard set, whose conversions are only ever read from its file;
// its repository row (when there is one) only gives the key to the name.
//
// The repository has no column for a set's null policy: the description
// carries it as "NullPolicy=<policy>;" and is stored and loaded whole.
//
// Every write is one transaction on the given connection (the one the table
// objects' statements run on): a failure or a cancellation part-way leaves
// the repository as it was.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "DataTypeMappingLib/DtmModel.h"
#include "DataTypeMappingLib/DtmSetXmlFile.h"

namespace Orvalin::Rdbms {
class IConnection;
}

namespace Orvalin::Dao {
class IDbcConnectTable;
class IMetaWizardSetTable;
class IMetaWizardTypeTable;
}  // namespace Orvalin::Dao

namespace Orvalin::KelCli {

// "NullPolicy=CopyNulls;" anywhere gives CopyNulls, else "NullPolicy=NoNulls;"
// gives NoNulls, else AllowNulls; both searched for exactly, case included.
DataTypeMapping::DtmNullPolicy NullPolicyFromDescription(const std::wstring& description);

// The key of the stored set of the name (any letter case), leaving out the
// set of `keyToLeaveOut` (-1: none); nothing when no set has it. Two sets of
// the name fail with the row-count message of the data-access layer.
std::optional<std::int32_t> FindDtmSetKeyByName(Dao::IMetaWizardSetTable& sets, const std::wstring& name,
                                                std::int32_t keyToLeaveOut = -1);

// The set of a positive key; the empty set (key 0, no name) when none has it.
DataTypeMapping::DtmSetReadOnly LoadDtmSetFromRepository(Dao::IMetaWizardSetTable& sets,
                                                         Dao::IMetaWizardTypeTable& types, std::int32_t key,
                                                         const std::atomic<bool>& cancelFlag);

// Any key: 0 the empty set; a negative one the standard set's file in the
// folder ("Invalid DTM set id" for a key no standard set has); a positive
// one the repository.
DataTypeMapping::DtmSetReadOnly LoadDtmSetByKey(Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                                                DataTypeMapping::IDtmSetFileReader& reader,
                                                const std::wstring& standardFolder, std::int32_t key,
                                                const std::atomic<bool>& cancelFlag);

// The set whose repository row has the name (any letter case); the empty set
// when none has.
DataTypeMapping::DtmSetReadOnly LoadDtmSetByName(Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                                                 DataTypeMapping::IDtmSetFileReader& reader,
                                                 const std::wstring& standardFolder, const std::wstring& name,
                                                 const std::atomic<bool>& cancelFlag);

// Refuses a set read from a file whose description or conversions hold a
// text longer than the column that takes it, naming the conversion by its
// number in the file and `place` (the file "x.xml"): "The output_data_type is
// too long (the data_type_mapping 3 in the file "x.xml")". The name is the
// caller's to check: it may come from elsewhere.
void RequireDtmSetFitsRepository(const DataTypeMapping::DtmSetReadOnly& set, const std::string& place);

// "The name of the data type mapping set is too long" for a name longer than
// its column.
void RequireDtmSetNameFitsRepository(const std::wstring& name);

// Stores the set as a new set (key 0 or less) or over the set of its key;
// returns the key. "That name is already in use" when another set has the
// name.
std::int32_t SaveDtmSetToRepository(const std::shared_ptr<Rdbms::IConnection>& connection,
                                    Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                                    const DataTypeMapping::DtmSetReadOnly& set, const std::atomic<bool>& cancelFlag);

// Replaces the description and conversions of the stored set that has the
// set's name, renamed to `newName` when that is not empty; returns its key.
// "No DTM set exists with that name" when none has it; "That name is already
// in use" when another set has the new name.
std::int32_t UpdateDtmSetInRepository(const std::shared_ptr<Rdbms::IConnection>& connection,
                                      Dao::IMetaWizardSetTable& sets, Dao::IMetaWizardTypeTable& types,
                                      const std::wstring& newName, const DataTypeMapping::DtmSetReadOnly& set,
                                      const std::atomic<bool>& cancelFlag);

// Deletes the set of the key, or, for a key below 1, of the name; the
// connections that used it are left without a set.
void DeleteDtmSetFromRepository(const std::shared_ptr<Rdbms::IConnection>& connection,
                                Dao::IDbcConnectTable& connections, Dao::IMetaWizardSetTable& sets,
                                Dao::IMetaWizardTypeTable& types, std::int32_t key, const std::wstring& name);

}  // namespace Orvalin::KelCli
