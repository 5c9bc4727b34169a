#pragma once
// A metadata repository over a recorded data source of any RDBMS form, for
// the tests of code that works on a whole repository.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::KelCli::RecordedTesting {

using Dao::Testing::RdbmsForm;
using Dao::Testing::RecordedFactory;

// A repository over a recorded data source of any form: the connection, the
// settings and the data-access layer of a recorded factory, and a second
// connection to the same source.
class RecordedRepository : public IMetadataRepository {
public:
    explicit RecordedRepository(const RdbmsForm& form)
        : m_form(form), r(form), m_second(r.environment->Connect(r.sql.Dsn(), L"u", L"p", 1)), m_layer(&r.factory)
    {}

    std::int32_t GetRdbmsType() const override { return m_form.rdbmsType; }
    bool IsDb2() const override { return m_form.rdbmsType == 3; }
    bool IsSqlServer() const override { return m_form.rdbmsType == 2; }
    bool IsOracle() const override { return m_form.rdbmsType == 5; }
    bool IsTeradata() const override { return m_form.rdbmsType == 4; }
    bool IsAzureSqlDatabase() const override { return false; }
    bool IsAzureSynapse() const override { return false; }
    IDataAccessLayer& GetDataAccessLayer() override { return m_layer; }
    const Rdbms::IRepositorySettings& GetRepositorySettings() const override { return r.settings; }
    const std::shared_ptr<Rdbms::IConnection>& GetConnection() const override { return r.connection; }
    const std::shared_ptr<Rdbms::IConnection>& GetSecondConnection() const override { return m_second; }
    std::pair<std::wstring, std::wstring> GetPrefixAndTerminator() const override
    {
        return {m_form.prefix, m_form.terminator};
    }
    void AddApiAuditLogEntry(const std::wstring&, const std::wstring&, const std::int64_t&, const std::int64_t&,
                             std::int32_t, const std::wstring&, std::int32_t, std::int32_t, std::int32_t) override
    {}

private:
    RdbmsForm m_form;

public:
    RecordedFactory r;

private:
    std::shared_ptr<Rdbms::IConnection> m_second;
    DataAccessLayer m_layer;
};

}  // namespace Orvalin::KelCli::RecordedTesting
