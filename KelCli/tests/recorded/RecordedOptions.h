#pragma once
// The options model over a recorded repository: the repository's and the
// options' data-access layers on a recorded factory, a checked-out item
// querier with a fixed answer, and the rows every options load needs.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/IDataAccessLayer.h"

namespace Orvalin::KelOptions::RecordedTesting {

// The repository's layer and the options' layer over a recorded factory.
struct Layers {
    explicit Layers(Dao::Testing::RecordedFactory& recorded) : repository(&recorded.factory), options(repository) {}

    KelCli::DataAccessLayer repository;
    ForwardingDataAccessLayer options;
};

class FixedCheckOuts : public ICheckedOutItemQuerier {
public:
    explicit FixedCheckOuts(bool checkedOut = false) : m_checkedOut(checkedOut) {}
    bool IsCheckedOut() override { return m_checkedOut; }

private:
    bool m_checkedOut;
};

using NamedValues = std::map<std::wstring, std::optional<std::wstring>>;

// A repository holding the rows every load needs (and no documentation
// rows): the vq_meta row (when
// `identification`, with the given values beside its name "Repo") and the
// general attributes row (when `generalAttributes`, with the given values).
inline void AnswerLoadRows(Dao::Testing::RecordedFactory& r, bool identification = true, bool generalAttributes = true,
                           NamedValues meta = {}, NamedValues attributes = {})
{
    r.Answer<Dao::MetaAdminTableRow>(L"vq_meta_admin", {});
    r.Answer<Dao::ObjTypeTableRow>(L"vq_obj_type", {});
    r.Answer<Dao::MetaNamesTableRow>(L"vq_meta_names", {});
    r.Answer<Dao::MetaDocTableRow>(L"vq_meta_doc", {});
    r.Answer<Dao::DatabaseTypeAttributesTableRow>(L"vq_database_type_attributes", {});
    r.Answer<Dao::GetExternalTargetsJoinRow>(L"SELECT dt_target_key", {});
    r.Answer<Dao::FindDeprecatedObjectUsageJoinRow>(L"SELECT DISTINCT", {});
    meta.emplace(L"meta_name", L"Repo");
    r.AnswerNamed<Dao::MetaTableRow>(L"SELECT meta_name",
                                     identification ? std::vector<NamedValues>{meta} : std::vector<NamedValues>{});
    attributes[L"ta_obj_key"] = L"0";
    attributes[L"ta_type"] = L"M";
    r.AnswerNamed<Dao::TableAttributesTableRow>(
        L"WHERE ta_obj_key = 0 AND ta_type = 'M'",
        generalAttributes ? std::vector<NamedValues>{attributes} : std::vector<NamedValues>{});
    // The groups' own rows: none.
    r.Answer<Dao::DisabledLoadTypeMappingsTableRow>(L"WHERE ta_type = 'Y'", {});
    r.Answer<Dao::TableAttributesTableRow>(L"vq_table_attributes", {});
}

}  // namespace Orvalin::KelOptions::RecordedTesting
