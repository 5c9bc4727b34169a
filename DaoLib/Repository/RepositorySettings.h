#pragma once
// The settings of the connected metadata repository: which RDBMS it is, the
// login, and the schema prefix and statement terminator that every repository
// statement is written with. Fixed at connect; read-only afterwards.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvalin::Rdbms {

// RDBMS type codes shared by the whole system.
inline constexpr std::int32_t RdbmsTypeSqlServer = 2;
inline constexpr std::int32_t RdbmsTypeDb2 = 3;
inline constexpr std::int32_t RdbmsTypeTeradata = 4;
inline constexpr std::int32_t RdbmsTypeOracle = 5;

class IMetadataRepository {
public:
    virtual ~IMetadataRepository() = default;
    virtual std::int32_t GetRdbmsType() const = 0;
    virtual const std::wstring& GetDsn() const = 0;
    virtual const std::wstring& GetUserName() const = 0;
    // Kept for opening further connections with the same login; never logged.
    virtual const std::wstring& GetPassword() const = 0;
    virtual std::int32_t GetArchitecture() const = 0;
    virtual const std::wstring& GetTablePrefix() const = 0;
    virtual const std::wstring& GetSecondPrefix() const = 0;
    virtual const std::wstring& GetStatementTerminator() const = 0;
};

class MetadataRepository : public IMetadataRepository {
public:
    // No ODBC environment of its own is created: nothing ever asks the
    // settings for one, and the connections use the environment made by the
    // connect function. The pool capacity is kept for those who need it.
    MetadataRepository(std::int32_t rdbmsType, std::wstring dsn, std::wstring userName, std::wstring password,
                       std::wstring tablePrefix, std::wstring secondPrefix, std::wstring statementTerminator,
                       std::int32_t architecture, std::size_t poolCapacity);
    MetadataRepository(const MetadataRepository&) = default;
    MetadataRepository& operator=(const MetadataRepository&) = default;
    ~MetadataRepository() override;

    std::int32_t GetRdbmsType() const override { return rdbmsType_; }
    const std::wstring& GetDsn() const override { return dsn_; }
    const std::wstring& GetUserName() const override { return userName_; }
    const std::wstring& GetPassword() const override { return password_; }
    std::int32_t GetArchitecture() const override { return architecture_; }
    const std::wstring& GetTablePrefix() const override { return tablePrefix_; }
    const std::wstring& GetSecondPrefix() const override { return secondPrefix_; }
    const std::wstring& GetStatementTerminator() const override { return statementTerminator_; }
    std::size_t GetPoolCapacity() const { return poolCapacity_; }

private:
    std::int32_t rdbmsType_;
    std::wstring dsn_;
    std::wstring userName_;
    std::wstring password_;
    std::wstring tablePrefix_;
    std::wstring secondPrefix_;
    std::wstring statementTerminator_;
    std::int32_t architecture_;
    std::size_t poolCapacity_;
};

}  // namespace Orvalin::Rdbms
