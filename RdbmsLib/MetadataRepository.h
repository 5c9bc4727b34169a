/*
 * Holds the values that describe a repository together with the environment used to connect to it.
 * Code that needs only the values can take the interface; code that opens connections needs the
 * concrete class, which alone exposes the environment. The values are set in the constructor and
 * have no setters.
 */
#pragma once
// The description of a connected metadata repository, with its own
// environment.
#include "RdbmsLib/Environment.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Orvalin::Rdbms {

// The string getters return references, so with the implementation below a result is valid only
// while the repository object lives.
class IMetadataRepository {
public:
    virtual ~IMetadataRepository() = default;
    virtual int RdbmsType() const = 0;
    virtual const std::wstring& Dsn() const = 0;
    virtual const std::wstring& UserName() const = 0;
    virtual const std::wstring& Password() const = 0;
    virtual int Architecture() const = 0;
    virtual const std::wstring& TablePrefix() const = 0;
    virtual const std::wstring& SecondPrefix() const = 0;
    virtual const std::wstring& StatementTerminator() const = 0;
};

class MetadataRepository : public IMetadataRepository {
public:
    MetadataRepository(int rdbmsType, std::wstring dsn, std::wstring userName, std::wstring password,
                       std::wstring tablePrefix, std::wstring secondPrefix, std::wstring statementTerminator,
                       int architecture, std::uint64_t poolCapacity);

    int RdbmsType() const override { return rdbmsType_; }
    const std::wstring& Dsn() const override { return dsn_; }
    const std::wstring& UserName() const override { return userName_; }
    const std::wstring& Password() const override { return password_; }
    int Architecture() const override { return architecture_; }
    const std::wstring& TablePrefix() const override { return tablePrefix_; }
    const std::wstring& SecondPrefix() const override { return secondPrefix_; }
    const std::wstring& StatementTerminator() const override { return statementTerminator_; }

    // Not part of IMetadataRepository. A caller may copy the pointer to keep the environment alive
    // beyond this object.
    const std::shared_ptr<Environment>& GetEnvironment() const noexcept { return environment_; }

private:
    // Copying the repository copies this pointer, so the copies share one environment.
    std::shared_ptr<Environment> environment_;
    int rdbmsType_;
    std::wstring dsn_;
    std::wstring userName_;
    std::wstring password_;
    std::wstring tablePrefix_;
    std::wstring secondPrefix_;
    std::wstring statementTerminator_;
    int architecture_;
};

}  // namespace Orvalin::Rdbms
