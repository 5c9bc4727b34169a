#include "KelCli/Commands/Connection/ConnectionShow.h"

#include <stdexcept>
#include <utility>

#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Connections/DbcDefaultTemplateTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardSetTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "DataTypeMappingLib/StandardDtmSets.h"

namespace Orvalin::KelCli {

ConnectionShowRecord BuildConnectionShowRecord(IDataAccessLayer& layer, const Dao::DbcConnectTableRow& row,
                                               const RepositoryIdentity& repository)
{
    const auto connectionType = ConnectionTypeFromCode(Dao::StoredConnectionTypeCode(row));
    if (!connectionType) {
        throw std::runtime_error("Unrecognised connection type specified");
    }
    if (row.dc_db_type_ind.IsNull()) {
        throw std::runtime_error("The connection has an absent database type indicator");
    }
    const std::int32_t indicator = row.dc_db_type_ind.Value();
    const auto databaseType = static_cast<RdbmsType>(indicator >= -1 && indicator <= 13 ? indicator : -1);
    if ((*connectionType == ConnectionType::Database || *connectionType == ConnectionType::Odbc) &&
        databaseType == RdbmsType::None) {
        throw std::runtime_error("Unrecognised database type specified or database type absent");
    }

    ConnectionShowRecord record{{},
                                {},
                                DefaultTemplates(static_cast<std::int32_t>(repository.Rdbms), row,
                                                 *layer.GetObjTypeTable(), *layer.GetDbcDefaultTemplateTable())};
    ConnectionOptionValues& values = record.Values;
    values.DbType = databaseType;
    values.ConType = connectionType;

    if (!row.dc_wizard_set_key.IsNull()) {
        const std::int32_t setKey = row.dc_wizard_set_key.Value();
        if (const auto set = Dao::ZeroOrOneRow(layer.GetMetaWizardSetTable()->GetByKey(setKey))) {
            values.DtmSetName = Rdbms::ToOptionalWString(set->mws_name);
        } else if (const auto builtIn = DataTypeMapping::FindStaticDtmSetByKey(setKey)) {
            // Add stores a built-in set's fixed key; the repository has no row of it.
            values.DtmSetName = builtIn->name;
        }
    }
    for (auto targets = layer.GetDbcTargetTable()->GetByConnectionKey(row.dc_obj_key.Value()); !targets->AtEnd();
         targets->MoveNext()) {
        record.TargetNames.push_back(Rdbms::ToOptionalWString(targets->Current().dt_name).value_or(L""));
    }

    const auto text = [](const Dao::TextColumn& column) { return Rdbms::ToOptionalWString(column); };
    values.Name = text(row.dc_name).value_or(L"");
    values.Method = text(row.dc_method);
    values.HostId = text(row.dc_host_id);
    values.DbLinkId = text(row.dc_dblink_id);
    values.DbId = text(row.dc_database_id);
    values.OdbcSource = text(row.dc_odbc_source);
    const std::pair<Credential, const Dao::TextColumn*> columnCredentials[] = {
        {Credential::ExtractUserId, &row.dc_extract_userid},
        {Credential::ExtractPassword, &row.dc_extract_pwd},
        {Credential::AdminUserId, &row.dc_admin_userid},
        {Credential::AdminPassword, &row.dc_admin_pwd},
    };
    for (const auto& [credential, column] : columnCredentials) {
        values.CredentialText(credential) = text(*column);
        values.StoredForms[static_cast<std::size_t>(credential)] = text(*column);
    }
    values.WorkDir = text(row.dc_work_dir);
    values.DbHome = text(row.dc_database_home);
    values.PreLoginAct = text(row.dc_pre_login_act);
    values.LoginPrompt = text(row.dc_login_prompt);
    values.PwdPrompt = text(row.dc_password_prompt);
    values.PostLoginAct = text(row.dc_post_login_act);
    values.CommandPrompt = text(row.dc_command_prompt);
    values.Server = text(row.dc_server);
    const Dao::TextColumn* docs[ConnectionDocumentationCount] = {
        &row.dc_doc_1,  &row.dc_doc_2,  &row.dc_doc_3,  &row.dc_doc_4,  &row.dc_doc_5,  &row.dc_doc_6,
        &row.dc_doc_7,  &row.dc_doc_8,  &row.dc_doc_9,  &row.dc_doc_10, &row.dc_doc_11, &row.dc_doc_12,
        &row.dc_doc_13, &row.dc_doc_14, &row.dc_doc_15, &row.dc_doc_16};
    for (std::size_t i = 0; i < ConnectionDocumentationCount; ++i) {
        values.Doc[i] = text(*docs[i]);
    }

    // The general reader's defaults need the effective user id, which the
    // authentication reader computes.
    if (const auto telnet = text(row.dc_telnet_attributes)) {
        values.ParseTelnetAttributes(*telnet);
    }
    if (const auto connect = text(row.dc_connect_string)) {
        values.ParseConnectString(*connect);
    }
    if (const auto authentication = text(row.dc_authentication)) {
        values.ParseAuthentication(*authentication);
    }
    if (const auto general = text(row.dc_attributes)) {
        values.ParseGeneralAttributes(*general, repository);
    }
    ReadConnectionAttributeRows(values, layer, row.dc_obj_key.Value());
    return record;
}

}  // namespace Orvalin::KelCli
